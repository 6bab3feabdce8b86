#pragma once

#include "duplicate_policy.h"
#include "stack_split.h"

#include <QString>
#include <optional>

namespace orvo {

class IniFile;

// What an import does to pages and stacks before they are stored: the cleaning steps, the blank
// threshold, splitting by separator sheets with the first pages' labels, and the duplicate choice.
// One struct for every way files come in, kept in the configuration file. Every step is off until
// chosen: files come in as they are, as before, and a born-digital JPEG is never encoded again.
struct CaptureOptions {
    bool despeckle = false;
    bool deskew = false;
    bool turnUpright = false;
    bool dropBlank = false;              // blank pages are not stored
    double blankThresholdPercent = 0.02; // a page with less ink than this (of its area) is blank
    bool splitByBarcode = false;         // multi-page picture files split at separator sheets
    BatchSplitOptions split;             // the separator's text and what a first page's label sets
    DuplicatePolicy duplicates = DuplicatePolicy::Warn;

    bool cleans() const { return despeckle || deskew || turnUpright || dropBlank; }
    bool operator==(const CaptureOptions&) const = default;
};

// Reads the options from section [Capture] and the duplicate choice from [Import] Duplicates;
// a missing or unreadable key keeps its default.
CaptureOptions readCaptureOptions(const IniFile& ini);
bool writeCaptureOptions(IniFile& ini, const CaptureOptions& options);

// The page cleaning the options ask for, and how they cut a stack of pages; the orientation
// detector's files go into `workDir`.
capture::CleanOptions cleanOptions(const CaptureOptions& options, const QString& workDir);
StackCutOptions stackCutOptions(const CaptureOptions& options, const QString& workDir);

// What a label sets, as the file and the command line spell it (name, keywords, folder), and back
// (any case); nothing for another word.
QString labelTargetName(LabelTarget target);
std::optional<LabelTarget> parseLabelTarget(const QString& name);

} // namespace orvo
