#pragma once

#include <QString>

class QWidget;

namespace orvo {

// Asks whether the damaged settings table `file` may be set aside (renamed, never deleted) and
// start-up go on with the default settings.
bool askSetAsideSettings(QWidget* parent, const QString& file, const QString& cause);

// Tells why start-up could not open the database: a local file (the settings table, an embedded
// database) by its name and the cause, or else the server (resource message 1).
void showStartupFailure(QWidget* parent, const QString& failedFile, const QString& error);

} // namespace orvo
