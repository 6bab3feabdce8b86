/*
 * Gives the command-line programs their shared start and log-on. readPassword and startRun obtain
 * the password and route Qt messages so that only critical and fatal ones reach the message
 * stream. logOn walks the window's log-on path on a Session: configuration, an optional private
 * configuration for another alias, schema prefix, connection, credential check, opening the
 * database, settings, a private Temp, then the audit record and rights map. error, progress and
 * summary all write to the stream setMessageStream chose, stderr by default. progress and summary
 * print only when that stream is a terminal.
 */
#include "cli_session.h"

#include "app_settings.h"
#include "audit.h"
#include "config_paths.h"
#include "log_file.h"
#include "logon.h"
#include "message_catalog.h"
#include "orvo_config.h"
#include "startup.h"
#include "table_prefix.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace orvo::cli {

namespace {
// Null until setMessageStream is called; messages() falls back to stderr while it is.
std::FILE* g_messages = nullptr;
std::FILE* messages() {
    return g_messages ? g_messages : stderr;
}
} // namespace

void setMessageStream(std::FILE* stream) {
    g_messages = stream;
}

void error(const char* program, const QString& message) {
    // simplified() turns line breaks and runs of spaces into single spaces, so a multi-line
    // library message still prints as one line.
    std::fprintf(messages(), "%s: %s\n", program, qPrintable(message.simplified()));
}

void progress(const char* what, int done, int total) {
    if (isatty(fileno(messages())))
        std::fprintf(messages(), "\r%s: %d / %d%s", what, done, total, done >= total ? "\n" : "");
}

void summary(const char* program, const QString& message) {
    if (isatty(fileno(messages())))
        error(program, message);
}

std::optional<QString> readPassword() {
    if (qEnvironmentVariableIsSet("ORVO_PASSWORD")) {
        const QString password = qEnvironmentVariable("ORVO_PASSWORD");
        qunsetenv("ORVO_PASSWORD");
        return password;
    }
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    // Echo is switched off only on a terminal; piped input is read as it comes, with no prompt.
    if (terminal) {
        std::fputs("Password: ", stderr);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    const bool got = bool(std::getline(std::cin, line));
    if (terminal) {
        // The saved mode is restored before the result is looked at, so even at end of input the
        // terminal echoes again.
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fputs("\n", stderr);
    }
    if (!got)
        return std::nullopt;
    // A line ended by "\r\n" would otherwise keep the carriage return as part of the password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

namespace {

// Copies the configuration directory's files into a private directory with `alias` as the data
// source, and points this process (and so the transfer library) at it.
bool usePrivateConfig(Session& session, const QString& alias, QString* error) {
    // The Session owns the temporary directory, so the private copy lasts as long as the session
    // does.
    session.privateConfig = std::make_unique<QTemporaryDir>();
    if (!session.privateConfig->isValid()) {
        *error = "no private configuration directory: " + session.privateConfig->errorString();
        return false;
    }
    const QDir from(paths::configDir());
    // Hidden files are copied as well; subdirectories are not.
    for (const QString& name : from.entryList(QDir::Files | QDir::Hidden))
        if (!QFile::copy(from.filePath(name), session.privateConfig->filePath(name))) {
            *error = "the configuration file " + from.filePath(name) + " cannot be read";
            return false;
        }
    qputenv("ORVO_CONFIG_DIR", QFile::encodeName(session.privateConfig->path()));
    IniFile ini = configIni();
    ini.writeString("DBase", "ODBC", alias);
    return true;
}

} // namespace

namespace {

// Set by startRun so that quietHandler, which is given no program name, can prefix its lines.
const char* g_program = "";

void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Debug, info and warning messages are dropped here.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        error(g_program, message);
}

} // namespace

std::optional<QString> startRun(const char* program) {
    const std::optional<QString> password = readPassword();
    if (!password) {
        error(program, QStringLiteral("no password: set ORVO_PASSWORD or give it on standard input"));
        return std::nullopt;
    }
    g_program = program;
    qInstallMessageHandler(quietHandler);
    installLogFile(QString::fromLatin1(program));
    installMessageCatalog();
    return password;
}

bool logOn(Session& session, const QString& alias, const QString& user, const QString& password,
           QString* error, bool adminOnly) {
    AppContext& ctx = session.ctx;
    {
        IniFile ini = configIni();
        if (!prepareConfiguration(ctx, ini, error))
            return false;
    }
    // Compared without case, so "Orvo" and "ORVO" count as the configured alias and need no
    // private copy.
    if (!alias.isEmpty() && alias.compare(ctx.dbase.alias, Qt::CaseInsensitive) != 0) {
        if (!usePrivateConfig(session, alias, error))
            return false;
        ctx.dbase.alias = alias;
    }
    bool ownerValid = true;
    ctx.prefix = prefixFromOwner(ctx.dbase.owner, &ownerValid);
    if (!ownerValid) {
        *error = "[DBase] OWNER is not a valid schema name";
        return false;
    }
    QString why;
    // adminOnly selects connectExistingDatabase; otherwise connectDatabase is used.
    if (!(adminOnly ? connectExistingDatabase(ctx.db, ctx.dbase, ctx.prefix, &why)
                    : connectDatabase(ctx.db, ctx.dbase, ctx.prefix, &why))) {
        *error = QStringLiteral("cannot open %1: %2").arg(ctx.dbase.alias, why);
        return false;
    }
    ctx.audit.open(&ctx.db);
    const LogonResult r = checkLogon(ctx.db, user, password, adminOnly, &ctx.audit);
    if (r.status != LogonStatus::Ok) {
        *error = r.status == LogonStatus::WrongNameOrPassword
                     ? QStringLiteral("wrong user name or password")
                     : QStringLiteral("the database could not be read");
        return false;
    }
    ctx.user = r.user;
    // Surrounding whitespace is removed from name and groups before they go into the audit trail
    // and the rights map.
    ctx.user.name = ctx.user.name.trimmed();
    ctx.user.groups = ctx.user.groups.trimmed();
    const IniFile ini = configIni();
    // A local file at fault (the settings table, an embedded database) is named, as the window
    // names it; the program cannot ask whether to set a damaged one aside, so it stops there.
    QString failedFile;
    if (!openDatabase(
            ctx, ini, [](int) {}, &why, {}, &failedFile)) {
        *error = failedFile.isEmpty()
                     ? QStringLiteral("cannot open %1: %2").arg(ctx.dbase.alias, why)
                     : QStringLiteral("%1 cannot be read: %2").arg(QDir::toNativeSeparators(failedFile), why);
        return false;
    }
    if (auto settings = GetSetupParameters(ctx.workspace.configTablePath()))
        ctx.settings = *settings;
    // ProcessWorkDir is made only after openDatabase has filled ctx.workspace. ctx.workspace.temp
    // is then repointed at it, so every later step of the run works inside the private directory.
    session.privateTemp =
        std::make_unique<ProcessWorkDir>(ctx.workspace.temp, QCoreApplication::applicationName());
    if (!session.privateTemp->isValid()) {
        *error = ctx.workspace.temp + ": no working directory: " + session.privateTemp->errorString();
        return false;
    }
    ctx.workspace.temp = session.privateTemp->path();
    ctx.audit.setUser(ctx.user.id, ctx.user.name);
    // The Logon audit record is written only once every earlier step has succeeded.
    ctx.audit.AppendAuditRecord(audit::Logon);
    session.rights = RightsMap::FillUserGroupsACLMap(ctx.db, ctx.user.groups);
    return true;
}

} // namespace orvo::cli
