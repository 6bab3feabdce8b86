#pragma once

#include "app_context.h"
#include "config_paths.h"
#include "rights.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <optional>

// What the command-line programs share: their exit codes, one-line errors, the progress line and
// the log-on, which reads the program's configuration file and data sources as the window does.
namespace orvo::cli {

constexpr int kExitDone = 0;    // everything asked for was done
constexpr int kExitRefused = 1; // some files or pages were refused
constexpr int kExitUsage = 2;   // wrong usage, or the log-on failed

// A line on stderr: "program: message".
void error(const char* program, const QString& message);
// Where the program's own lines go from now on, for a program that keeps the libraries' words
// off the standard error: the standard error as it was.
void setMessageStream(std::FILE* stream);
// The progress line, on a terminal only, overwritten in place and ended at the last item.
void progress(const char* what, int done, int total);
// The closing summary of a run, "program: message", for the person at a terminal only: a script
// reads the standard output, and a scheduled run stays quiet when all went well.
void summary(const char* program, const QString& message);

// The user's password: the environment variable ORVO_PASSWORD, else the first line of standard
// input (read without echo from a terminal). Nothing when neither gives one. The variable is
// removed once read, so that no program this one starts (the OCR engine, an office converter)
// inherits the password.
std::optional<QString> readPassword();

// The password, once the options were understood: warnings then go to the program's log file and
// only the program's own one-line messages reach stderr; the message catalog is installed as the
// window installs it. Nothing (the message said) without a password.
std::optional<QString> startRun(const char* program);

// A run's options and password.
template <typename Options> struct Start {
    Options options;
    QString password;
};
// What every program does first: --help, its own options (`parse` gives nothing with an *error),
// then the password. Nothing when the run ends there, with the program's exit code in *exitCode.
template <typename Options>
std::optional<Start<Options>> begin(const char* program, const char* help, const QStringList& args,
                                    std::optional<Options> (*parse)(const QStringList&, QString*),
                                    int* exitCode) {
    paths::useOwnerOnlyFiles();
    *exitCode = kExitUsage;
    if (args.contains("--help") || args.contains("-h")) {
        std::fputs(help, stdout);
        *exitCode = kExitDone;
        return std::nullopt;
    }
    QString problem;
    std::optional<Options> options = parse(args, &problem);
    if (!options) {
        error(program, problem);
        return std::nullopt;
    }
    const std::optional<QString> password = startRun(program);
    if (!password)
        return std::nullopt;
    return Start<Options>{std::move(*options), *password};
}

struct Session {
    AppContext ctx;
    RightsMap rights;
    // A private copy of the configuration when --alias names another data source: the transfer
    // library reads the alias from the configuration file, and the user's file stays as it is.
    std::unique_ptr<QTemporaryDir> privateConfig;
    // The program's own working directory inside Temp, so that its archives and working copies
    // never meet those of a window working in the same data root; removed at the end.
    std::unique_ptr<ProcessWorkDir> privateTemp;
};

// Opens the database of `alias` (empty: the configured one) and logs the user on as the window
// does, with the same audit records. False with a one-line *error. `adminOnly` logs on as the
// administration programs do: administrators only, on a database that already exists.
bool logOn(Session& session, const QString& alias, const QString& user, const QString& password,
           QString* error, bool adminOnly = false);

} // namespace orvo::cli
