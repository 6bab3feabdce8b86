#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <atomic>
#include <optional>

// Reading the words of pictures by running the `tesseract` program, one page at a time.
namespace orvo::ocr {

// The OCR languages when the settings name none: English and Arabic.
inline constexpr const char* kDefaultLanguages = "eng+ara";

// The languages the settings ask for (the configuration's [Content] OcrLanguages).
QString configuredLanguages();
// Stores the languages for the settings; false when the configuration file cannot be written.
bool setConfiguredLanguages(const QString& languages);

// The program found on the PATH; empty when it is not installed.
QString program();

// The languages the installed program reads (its trained data), without the script detector.
QStringList installedLanguages();

// The wanted languages ("eng+ara") that are installed, in the wanted order and joined by '+';
// empty when none is.
QString usableLanguages(const QString& wanted, const QStringList& installed);

// The languages ("eng+ara") split by the script they are written in: those of Latin letters, and
// the others, each joined by '+' in the order given.
struct ScriptGroups {
    QString latin;
    QString other;
};
ScriptGroups scriptGroups(const QString& languages);

// A page read in the Latin languages alone is taken as a page of Latin script when the mean
// confidence (0-100) of its words is at least this, and no more than kLatinDoubtfulShare of its
// words are doubtful (under kDoubtfulWord): a few lines of another script among Latin ones leave
// the mean high, but not the share.
inline constexpr int kLatinConfidence = 60;
inline constexpr int kDoubtfulWord = 30;
inline constexpr double kLatinDoubtfulShare = 0.05;

// What a reading in tab-separated form says: the words as lines and paragraphs, and how sure the
// program was of them.
struct TsvText {
    QString text;
    int words = 0;
    int doubtful = 0;      // words whose confidence is under kDoubtfulWord
    double confidence = 0; // mean over the words

    // Whether the page reads as one of Latin script (see kLatinConfidence).
    bool readsAsLatin() const;
};
TsvText parseTsv(const QByteArray& tsv);

// The text of a picture in the given languages, at `dpi` when the picture was rendered at a known
// resolution (0: as the picture says). Where the languages mix Latin and other scripts, the page is
// read in the Latin ones alone first, which costs as much as one language; a page that reads
// poorly that way (another script, some lines of one, or no words) is read again in all of them, and `otherScript`
// (may be null) is set, so that the document's further pages are read in all of them at once. The
// picture goes through a file in `workDir`, removed afterwards. Nothing, with *error, when the
// program is missing, fails or runs out of time. *languagesUsed (may be null) gets the languages
// whose reading is returned.
std::optional<QString> readImage(const QImage& image, const QString& languages, const QString& workDir,
                                 int dpi, QString* error, std::atomic<bool>* otherScript = nullptr,
                                 QString* languagesUsed = nullptr);

} // namespace orvo::ocr
