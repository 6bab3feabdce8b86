/*
 * Maps CaptureOptions to and from the [Capture] section and turns them into the cleaning and
 * stack-cut options the import uses. Reads start from the struct's defaults and overwrite a field
 * only when the file gives a usable value; writes stop at the first key that fails.
 */
#include "capture_options.h"

#include "ini_file.h"

namespace orvo {

namespace {
constexpr const char* kSection = "Capture";
} // namespace

// Name is the fallback return, so any value outside the listed cases is also spelled "name".
QString labelTargetName(LabelTarget target) {
    switch (target) {
    case LabelTarget::Keywords:
        return QStringLiteral("keywords");
    case LabelTarget::FolderPath:
        return QStringLiteral("folder");
    case LabelTarget::Name:
        break;
    }
    return QStringLiteral("name");
}

std::optional<LabelTarget> parseLabelTarget(const QString& name) {
    // The trimmed input is compared case-insensitively against each spelling, so " Folder " parses
    // as FolderPath.
    for (LabelTarget t : {LabelTarget::Name, LabelTarget::Keywords, LabelTarget::FolderPath})
        if (name.trimmed().compare(labelTargetName(t), Qt::CaseInsensitive) == 0)
            return t;
    return std::nullopt;
}

capture::CleanOptions cleanOptions(const CaptureOptions& options, const QString& workDir) {
    capture::CleanOptions clean;
    clean.despeckle = options.despeckle;
    clean.deskew = options.deskew;
    clean.orient = options.turnUpright;
    clean.detectBlank = options.dropBlank;
    clean.blankThresholdPercent = options.blankThresholdPercent;
    clean.workDir = workDir;
    return clean;
}

StackCutOptions stackCutOptions(const CaptureOptions& options, const QString& workDir) {
    StackCutOptions cut;
    // Cleaning is switched on when any of the four steps is on; the cleaning options are filled in
    // either way.
    cut.clean = options.cleans();
    cut.cleaning = cleanOptions(options, workDir);
    cut.split = options.splitByBarcode;
    cut.batch = options.split;
    return cut;
}

CaptureOptions readCaptureOptions(const IniFile& ini) {
    CaptureOptions o;
    o.despeckle = ini.readBool(kSection, QStringLiteral("Despeckle"), o.despeckle);
    o.deskew = ini.readBool(kSection, QStringLiteral("Deskew"), o.deskew);
    o.turnUpright = ini.readBool(kSection, QStringLiteral("TurnUpright"), o.turnUpright);
    o.dropBlank = ini.readBool(kSection, QStringLiteral("DropBlank"), o.dropBlank);
    bool ok = false;
    // The threshold is read as text: a non-number or a value outside 0..100 keeps the default of
    // 0.02, so "150" is ignored.
    const double threshold = ini.readString(kSection, QStringLiteral("BlankThreshold")).toDouble(&ok);
    if (ok && threshold >= 0 && threshold <= 100)
        o.blankThresholdPercent = threshold;
    o.splitByBarcode = ini.readBool(kSection, QStringLiteral("SplitByBarcode"), o.splitByBarcode);
    // A blank separator keeps the default text, whereas the label prefix below is taken as read,
    // even when blank.
    const QString separator = ini.readString(kSection, QStringLiteral("SeparatorText")).trimmed();
    if (!separator.isEmpty())
        o.split.separatorText = separator;
    o.split.labelPrefix = ini.readString(kSection, QStringLiteral("LabelPrefix")).trimmed();
    // An unknown target word falls back to Name.
    o.split.labelTarget =
        parseLabelTarget(ini.readString(kSection, QStringLiteral("LabelTarget"))).value_or(LabelTarget::Name);
    o.duplicates = readDuplicatePolicy(ini);
    return o;
}

bool writeCaptureOptions(IniFile& ini, const CaptureOptions& o) {
    // The && chain stops at the first failed write, leaves the later keys as they were, and
    // returns false.
    return ini.writeBool(kSection, QStringLiteral("Despeckle"), o.despeckle) &&
           ini.writeBool(kSection, QStringLiteral("Deskew"), o.deskew) &&
           ini.writeBool(kSection, QStringLiteral("TurnUpright"), o.turnUpright) &&
           ini.writeBool(kSection, QStringLiteral("DropBlank"), o.dropBlank) &&
           ini.writeString(kSection, QStringLiteral("BlankThreshold"),
                           QString::number(o.blankThresholdPercent)) &&
           ini.writeBool(kSection, QStringLiteral("SplitByBarcode"), o.splitByBarcode) &&
           ini.writeString(kSection, QStringLiteral("SeparatorText"), o.split.separatorText) &&
           ini.writeString(kSection, QStringLiteral("LabelPrefix"), o.split.labelPrefix) &&
           ini.writeString(kSection, QStringLiteral("LabelTarget"), labelTargetName(o.split.labelTarget)) &&
           writeDuplicatePolicy(ini, o.duplicates);
}

} // namespace orvo
