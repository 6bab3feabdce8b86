#pragma once

#include "app_settings.h"
#include "db_engine.h"
#include "odbc_aliases.h"
#include "orvo_config.h"
#include "schema.h"
#include "test_db.h"
#include "test_env.h"
#include "test_files.h"
#include "test_main.h"
#include "world.h"
#include "zip_archive.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>

using namespace orvo;

// A database of one dialect named in the configuration file, with a clerk, a reader and their
// folders, and orvo_import and orvo_export run on it as from a shell.
class ImportExportToolsFixture : public QObject {
protected:
    void setUp() { m_env = std::make_unique<test::TestEnv>(); }
    void tearDown() {
        m_db.reset();
        m_env.reset();
    }
    static constexpr const char* kImport = ORVO_IMPORT_PROGRAM;
    static constexpr const char* kExport = ORVO_EXPORT_PROGRAM;

    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };
    // `password` goes into ORVO_PASSWORD unless it is "-". The programs run as a scheduled job runs
    // them: without a display and without a platform chosen for them.
    void start(QProcess& p, const char* program, const QStringList& args, const QString& password = "pw") {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"ORVO_PASSWORD", "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(name);
        if (password != "-")
            env.insert("ORVO_PASSWORD", password);
        p.setProcessEnvironment(env);
        p.start(program, args);
        QVERIFY(p.waitForStarted());
    }
    Run run(const char* program, const QStringList& args, const QString& password,
            const QByteArray& input = QByteArray()) {
        QProcess p;
        start(p, program, args, password);
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(120000))
            return {};
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    // A database with a clerk who may archive and process in Inbox and its Sub, a reader who may
    // only look, a processor, and a drawer closed to them, holding a folder open to them.
    void prepare(const QString& dialect) {
        m_db = std::make_unique<DbEngine>("tools-test");
        QVERIFY(m_env->openFresh(*m_db, dialect));
        QVERIFY(InitDatabase(*m_db, "qolst"));
        IniFile ini = configIni();
        ini.writeString("DBase", "ODBC", m_db->alias().name);
        ini.writeString("DBase", "USERID", qEnvironmentVariable("ORVO_TEST_PGUSER", "orvo"));
        ini.writeString("DBase", "PASSWORD", "KQZT");
        ini.writeString("DBase", "Root32", m_env->path("root"));
        test::World world(*m_db);
        const int clerk = 1 << 0 | 1 << 3 | 1 << 8 | 1 << 12, reader = 1 << 0 | 1 << 8;
        QVERIFY(world.addGroup(2, "Clerks", clerk) && world.addGroup(3, "Readers", reader));
        QVERIFY(world.addUser(2, "clerk", "pw", ":0002:") && world.addUser(3, "reader", "pw", ":0003:"));
        // A processor may process what his group Processors is named on, but view it only through
        // the readers' group.
        QVERIFY(world.addGroup(4, "Processors", 1 << 0 | 1 << 12) &&
                world.addUser(4, "processor", "pw", ":0003:0004:"));
        QVERIFY(world.addFolders({{1, 0, "Inbox", ":0001:0002:0003:"},
                                  {2, 1, "Sub", ":0001:0002:0003:"},
                                  {3, 0, "Closed", ":0001:"},
                                  {4, 3, "Open", ":0001:0002:0003:"}}));
        QVERIFY(test::writeFile(m_env->path("disk/a.txt"), "a"));
        QVERIFY(test::writeFile(m_env->path("disk/b.txt"), "b"));
    }
    int pageIdOf(const QString& name) {
        return test::count(*m_db, "SELECT PAGEID FROM pages WHERE OrvName = ?", {name});
    }
    static int mode(const QString& path) {
        struct stat st {};
        return stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    }

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<DbEngine> m_db;
};
