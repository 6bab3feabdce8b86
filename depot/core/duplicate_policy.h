#pragma once

#include <QString>
#include <optional>

namespace orvo {

class IniFile;

// What an import does with a file whose content is already stored. In every case the content is
// not stored a second time: the file becomes a new page of the stored document. A stored document
// the user may not view is never named: the file is then shared without a word, whatever the
// choice, so that neither a warning nor a refusal gives it away.
enum class DuplicatePolicy {
    Share,  // a new page on the stored document, nothing said
    Warn,   // shared as above, and the pages the user may view with the same content are named
    Refuse, // not stored when the user may view a page with the same content, which is named
};

// The workstation's choice, kept in the configuration file: [Import] Duplicates = share, warn or
// refuse. Warn when the key is missing or unknown: nothing a user imports is lost or stored twice,
// and he learns where it already is.
DuplicatePolicy readDuplicatePolicy(const IniFile& ini);
bool writeDuplicatePolicy(IniFile& ini, DuplicatePolicy policy);
// The choice's word as the file and the command line spell it, and back (any case); nothing for
// another word.
QString duplicatePolicyName(DuplicatePolicy policy);
std::optional<DuplicatePolicy> parseDuplicatePolicy(const QString& name);

} // namespace orvo
