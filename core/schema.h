#pragma once

#include <QString>
#include <functional>
#include <stdexcept>

namespace orvo {

class DbEngine;

// Raised when a counter could not be advanced (a lost connection, a CONTROL table without a row,
// or contention that outlasted the allowed time): the action that wanted the identifier is
// abandoned. The text says why.
class CounterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SafeIdOptions {
    int retryDelayMs = 100;
    // Rounds lost to other workstations are retried until this long has passed; a failure that is
    // no contention (a lost connection, no CONTROL row) ends the attempt at once.
    int maxWaitMs = 5000;
    // Called between reading the counter and writing it back; lets a test put another writer there.
    std::function<void()> afterRead;
    int* retries = nullptr; // receives the number of failed rounds
};

// Takes `increment` consecutive identifiers from the CONTROL counter `counter` (LastFolder,
// LastImage, LastMsg, LastUser or LastGroup, any case) and returns the first. The counter is
// advanced by an optimistic update that only succeeds when no other workstation changed it in
// between; a round lost that way, or to another connection's lock, is retried after a short wait.
int GetSafeID(DbEngine& db, const QString& counter, int increment, const SafeIdOptions& options = {});

// The column name of a counter, or an empty string when the name is not a counter.
QString counterColumn(const QString& counter);

// Creates the initial rows of an empty database, all in one transaction: the CONTROL row with the
// type lists, the group Admins with every right and the user "admin". A database whose LASTIMAGE is
// not 0 keeps its rows, except that one without any user (a first logon that broke off) receives
// Admins and "admin". Returns false when a statement failed; then nothing was written.
// `beforeStep`, when given, is called before each part of the work ("control", "group", "user",
// "commit"): a test ends the process there to see that nothing half-made is left behind.
bool InitDatabase(DbEngine& db, const QString& adminPassword,
                  const std::function<void(const char* step)>& beforeStep = {});

// Default document-type lists of a new CONTROL row. An extension matches every entry it begins,
// so " .DOCX" also serves ".DOC"; the first two OLE entries must start at the second and seventh
// character (Word and Excel), which is why ".XLSX" follows ".DOCX" without a blank.
namespace typelists {
inline constexpr const char* kGraphics =
    " .BMP .TIF .JPG .GIF .PCX .PNG .PSD .TGA .EPS .WPG .WMF .ICO .PCD .TIFF .JPEG .WEBP";
inline constexpr const char* kOle = " .DOCX.XLSX .VSD .WRI .PPTX .ODT .ODS .ODP .ODG .RTF .VSDX";
inline constexpr const char* kMultimedia =
    " .AVI .WAV .MID .MIDI .MP3 .MP4 .MPG .MPEG .MOV .MKV .WEBM .OGG .FLAC .M4A";
inline constexpr const char* kInternet = " .HTM .HTML .XML .ASP .PDF .XHTML .SVG";
inline constexpr const char* kText = " .TXT .C .CPP .PAS .H .INI .BAT .CSV .LOG .JSON .HPP";
} // namespace typelists

// Rights mask of the Admins group: all 24 rights bits.
inline constexpr int kAllRights = 0xFFFFFF;

} // namespace orvo
