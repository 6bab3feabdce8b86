#pragma once

#include <QString>

namespace orvo {

// What the user typed into the scan dialog that makes up the name of the next scanned file.
struct ScanNaming {
    QString destination;
    QString id;
    bool useAdf = false;
    QString start = QStringLiteral("01"); // the running number, with its leading zeros
    QString increment = QStringLiteral("1");
    bool prefix = false; // running number before the ID instead of after it
};

struct ScanSample {
    QString name;             // file name of the next scan without directory and extension
    bool scanEnabled = false; // whether "Scan" may be pressed
};

// The sample name and whether scanning is allowed. An ID that could leave the destination
// directory or break the one-path-per-line scan list never enables scanning.
ScanSample createSample(const ScanNaming& naming);

// True when the ID holds one of : \ / | ; , * ? or a control character.
bool idHasForbiddenCharacter(const QString& id);

// A running number or increment as the dialog accepts it: decimal digits only, at most nine.
bool isWholeNumber(const QString& text);

// start + increment, padded on the left with zeros to the width the start had ("08" + 2 = "10",
// "9" + 1 = "10", "0999" + 1 = "1000"). A start or increment that is not a whole number leaves
// the start as it was.
QString advanceRunningNumber(const QString& start, const QString& increment);

// Full path of the file a scan with this sample name is written to.
QString scanFilePath(const QString& destination, const QString& sample);

} // namespace orvo
