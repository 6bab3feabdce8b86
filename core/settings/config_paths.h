#pragma once

#include <QString>

namespace orvo {

// Where the system keeps its files on this platform.
namespace paths {

// Directory of the configuration files: $ORVO_CONFIG_DIR, else $XDG_CONFIG_HOME/orvo, else ~/.config/orvo.
QString configDir();
// A configuration file named by its bare file name ("ORVO_ORA.INI").
QString configFile(const QString& bareName);
// Default data root for a new installation: ~/.local/share/orvo (or $XDG_DATA_HOME/orvo).
QString defaultDataRoot();
// Directory of the log file: $XDG_STATE_HOME/orvo, else ~/.local/state/orvo.
QString logDir();
// Directory of the running executable, without a trailing separator.
QString programDir();
// Installed read-only data (message catalog, help pages): next to the build tree or /usr/share/orvo.
QString resourceDir();

// Everything the programs write may hold a document or a password: every file and directory they
// make from now on is owner-only (umask 077). Called first thing by every program.
void useOwnerOnlyFiles();

// A file name that, with `reserve` more bytes (a number, a prefix or a working suffix added to it),
// still fits the file system's 255 bytes: the stem gives way, never the extension, and is cut on a
// character's boundary. A name that fits comes back as it is.
QString fitFileName(const QString& name, int reserve = 0);

} // namespace paths
} // namespace orvo
