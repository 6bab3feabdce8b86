/*
 * Converts each duplicate policy to and from its word and keeps it under [Import] Duplicates.
 * Parsing compares against duplicatePolicyName, so reading and writing share one spelling.
 */
#include "duplicate_policy.h"

#include "ini_file.h"

namespace orvo {

namespace {
constexpr const char* kSection = "Import";
constexpr const char* kKey = "Duplicates";
} // namespace

QString duplicatePolicyName(DuplicatePolicy policy) {
    switch (policy) {
    case DuplicatePolicy::Share:
        return QStringLiteral("share");
    case DuplicatePolicy::Refuse:
        return QStringLiteral("refuse");
    case DuplicatePolicy::Warn:
        break;
    }
    // Warn is left out of the switch so that it, and any value outside the enum, both end here as
    // "warn".
    return QStringLiteral("warn");
}

std::optional<DuplicatePolicy> parseDuplicatePolicy(const QString& name) {
    // Surrounding spaces and case are ignored, so " SHARE " parses to Share.
    for (DuplicatePolicy p : {DuplicatePolicy::Share, DuplicatePolicy::Warn, DuplicatePolicy::Refuse})
        if (name.trimmed().compare(duplicatePolicyName(p), Qt::CaseInsensitive) == 0)
            return p;
    return std::nullopt;
}

DuplicatePolicy readDuplicatePolicy(const IniFile& ini) {
    return parseDuplicatePolicy(ini.readString(kSection, kKey)).value_or(DuplicatePolicy::Warn);
}

bool writeDuplicatePolicy(IniFile& ini, DuplicatePolicy policy) {
    return ini.writeString(kSection, kKey, duplicatePolicyName(policy));
}

} // namespace orvo
