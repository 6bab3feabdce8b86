#pragma once

#include "ini_file.h"

namespace orvo {

// The configuration file of the main program and its [DBase] keys with their defaults.
namespace config {
inline constexpr const char* kFileName = "ORVO_ORA.INI";
inline constexpr const char* kDefaultAlias = "ORVO_ORACLE";
inline constexpr const char* kDefaultUser = "ORVO";
inline constexpr const char* kDefaultPassword = "KQZT";
inline constexpr const char* kDefaultAdminPassword = "qolst";
} // namespace config

// The configuration file, opened with owner-only permissions since it holds the database password.
IniFile configIni();

struct DbaseSettings {
    QString root32;
    QString alias;
    QString userId;
    QString password;
    QString owner;
    QString mssqlServer;
    // Password given to the "admin" user that an empty database receives.
    QString initialAdminPassword;

    static DbaseSettings read(const IniFile& ini);
};

} // namespace orvo
