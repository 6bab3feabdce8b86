#pragma once

#include <QString>

namespace orvo {

// The page list's style as each user last chose it (thumbnails true, the report style false), kept
// in the configuration file's section [ListStyle] under the user's log-on name, so that it
// returns at the user's next logon. A user who never chose one gets the report style; without a
// user name nothing is kept.
bool readListStyle(const QString& userName);
bool writeListStyle(const QString& userName, bool thumbnails);

} // namespace orvo
