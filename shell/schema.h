#pragma once

#include <QString>
#include <functional>
#include <stdexcept>

namespace orvo {

class DbEngine;

// Raised when a counter could not be advanced within the allowed time (a lost connection, a
// CONTROL table without a row): the action that wanted the identifier is abandoned.
class CounterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SafeIdOptions {
    int retryDelayMs = 100;
    int maxWaitMs = 30000; // give up after this long
    // Called between reading the counter and writing it back; lets a test put another writer there.
    std::function<void()> afterRead;
    int* retries = nullptr; // receives the number of failed rounds
};

// Takes `increment` consecutive identifiers from the CONTROL counter `counter` (LastFolder,
// LastImage, LastMsg, LastUser or LastGroup, any case) and returns the first. The counter is
// advanced by an optimistic update that only succeeds when no other workstation changed it in
// between; a failed round is retried after a short wait.
int GetSafeID(DbEngine& db, const QString& counter, int increment, const SafeIdOptions& options = {});

// The column name of a counter, or an empty string when the name is not a counter.
QString counterColumn(const QString& counter);

// Creates the initial rows of an empty database: the CONTROL row with the type lists, the group
// Admins with every right and the user "admin". A database whose LASTIMAGE is not 0 is left alone.
// Returns false when a statement failed.
bool InitDatabase(DbEngine& db, const QString& adminPassword);

// Default document-type lists of a new CONTROL row.
namespace typelists {
inline constexpr const char* kGraphics = " .BMP .TIF .JPG .GIF .PCX .PNG .PSD .TGA .EPS .WPG .WMF .ICO .PCD";
inline constexpr const char* kOle = " .DOC .XLS .VSD .WRI";
inline constexpr const char* kMultimedia = " .AVI .WAV .MID .MIDI";
inline constexpr const char* kInternet = " .HTM .HTML .XML .ASP .PDF";
inline constexpr const char* kText = " .TXT .C .CPP .PAS .H .INI .BAT";
} // namespace typelists

// Rights mask of the Admins group: all 24 rights bits.
inline constexpr int kAllRights = 0xFFFFFF;

} // namespace orvo
