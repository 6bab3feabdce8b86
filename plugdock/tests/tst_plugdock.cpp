#include "modal_driver.h"
#include "plugdock/vtx.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <dlfcn.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// A host as the main window is one: it answers requests through its invokable vtxMessage.
class ProbeHost : public QObject {
    Q_OBJECT
public:
    QList<int> messages;
    QList<QThread*> threads;
    QStringList captions;
    int scanState = 2;

    Q_INVOKABLE qlonglong vtxMessage(int message, qlonglong lParam) {
        messages << message;
        threads << QThread::currentThread();
        if (message == VTX_MSG_REGISTER) {
            const auto* r = reinterpret_cast<const VtxRegistration*>(lParam);
            captions << QString::fromUtf8(r->caption) + '/' + QString::number(r->identifier) + '/' +
                            QString::number(r->command);
        }
        if (message == VTX_MSG_GET_FOLDERS_COUNT)
            reinterpret_cast<VtxRequest*>(lParam)->index = 3;
        if (message == VTX_MSG_IS_SCANNING)
            *reinterpret_cast<int32_t*>(lParam) = scanState;
        return 0;
    }
};

// Loading plug-ins from directories, calling them, and carrying their requests to the host.
class TstPlugdock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_host = std::make_unique<ProbeHost>();
    }
    void cleanup() {
        // An empty load forgets the plug-ins of the case.
        load({});
        m_host.reset();
        m_dir.reset();
    }

    void loadsWhatTheDirectoriesHold_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("conflicts");
        QTest::newRow("no plug-ins") << QStringList() << QStringList() << QStringList();
        QTest::newRow("two with identifier 7")
            << QStringList{"probe_7a", "probe_7b"} << QStringList{"Seven first/7/1"}
            << QStringList{"Conflicting ID: 7\nPlugin Path: %1/probe_7b.vtx"};
        // The library without an entry point is skipped and the next one takes its place.
        QTest::newRow("no entry point")
            << QStringList{"no_entry", "probe_9"} << QStringList{"Nine/9/1"} << QStringList();
        QTest::newRow("a text named like a plug-in")
            << QStringList{"a_text", "probe_9"} << QStringList{"Nine/9/1"} << QStringList();
    }
    void loadsWhatTheDirectoriesHold() {
        QFETCH(QStringList, files);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, conflicts);
        for (const QString& f : files)
            place(f);
        orvo::test::ModalDriver driver;
        load({m_dir->path()});
        QCOMPARE(m_host->captions, captions);
        QStringList expected;
        for (const QString& c : conflicts)
            expected << c.arg(m_dir->path());
        QCOMPARE(driver.messages, expected);
    }

    // A plug-in runs with the user's rights: one that another user could have put in place is
    // refused and named, and the others still load.
    void unsafePlacesAreRefused_data() {
        QTest::addColumn<int>("fileMode"); // of probe_7a.vtx
        QTest::addColumn<int>("dirMode");
        QTest::addColumn<bool>("foreignOwner"); // probe_7a.vtx belongs to another user
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("messages");
        const QStringList both{"Seven first/7/1", "Nine/9/1"};
        QTest::newRow("safe") << 0644 << 0700 << false << both << QStringList();
        // Group rights are not judged.
        QTest::newRow("a plug-in the group may write") << 0664 << 0770 << false << both << QStringList();
        QTest::newRow("a plug-in others may write")
            << 0646 << 0700 << false << QStringList{"Nine/9/1"}
            << QStringList{"Not loaded: writable by others\nPlugin Path: %1/probe_7a.vtx"};
        QTest::newRow("a directory others may write")
            << 0644 << 0777 << false << QStringList()
            << QStringList{"Not loaded: writable by others\nPlugin Path: %1"};
        // The sticky bit keeps each file its owner's, as in /tmp.
        QTest::newRow("a directory all may write, sticky") << 0644 << 01777 << false << both << QStringList();
        QTest::newRow("a plug-in of another user")
            << 0644 << 0700 << true << QStringList{"Nine/9/1"}
            << QStringList{"Not loaded: owned by another user\nPlugin Path: %1/probe_7a.vtx"};
    }
    void unsafePlacesAreRefused() {
        QFETCH(int, fileMode);
        QFETCH(int, dirMode);
        QFETCH(bool, foreignOwner);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, messages);
        place("probe_7a");
        place("probe_9");
        const QByteArray file = QFile::encodeName(m_dir->filePath("probe_7a.vtx"));
        if (foreignOwner && ::chown(file.constData(), 65534, 65534) != 0)
            QSKIP("giving a file to another user needs root");
        QCOMPARE(::chmod(file.constData(), mode_t(fileMode)), 0);
        QCOMPARE(::chmod(QFile::encodeName(m_dir->path()).constData(), mode_t(dirMode)), 0);
        orvo::test::ModalDriver driver;
        load({m_dir->path()});
        QCOMPARE(m_host->captions, captions);
        QStringList expected;
        for (const QString& m : messages)
            expected << m.arg(m_dir->path());
        QCOMPARE(driver.messages, expected);
    }

    // Plug-ins lying in the current directory are not loaded: only the directories given count.
    void neverTheCurrentDirectory() {
        place("probe_9");
        const QString before = QDir::currentPath();
        QDir::setCurrent(m_dir->path());
        load({});
        QDir::setCurrent(before);
        QVERIFY(m_host->captions.isEmpty());
        load({m_dir->path()});
        QCOMPARE(m_host->captions, QStringList{"Nine/9/1"});
    }

    // Directories are read in the order given: the first one's plug-in keeps the identifier.
    void directoriesInOrder() {
        QTemporaryDir second;
        place("probe_7b");
        QFile::copy(probe("probe_7a"), second.filePath("probe_7a.vtx"));
        orvo::test::ModalDriver driver;
        load({m_dir->path(), second.path()});
        QCOMPARE(m_host->captions, QStringList{"Seven second/7/1"});
        QCOMPARE(driver.messages.size(), 1);
    }

    void commandsGoToTheirOwnerAndEventsToAll() {
        place("probe_7a");
        place("probe_9");
        load({m_dir->path()});
        PluginManager(host(), VTX_CODE_COMMAND, 9 * 65536 + 1);
        PluginManager(host(), VTX_CODE_COMMAND, 5 * 65536 + 1); // nobody's
        PluginManager(host(), VTX_CODE_PRIVATE, 7 * 65536 + 12);
        PluginManager(host(), VTX_CODE_EVENT, VTX_EVENT_FOLDER_OPENED);
        PluginManager(host(), 3000, 0); // no such code
        QCOMPARE(log("probe_7a"), QString("identify 7;register 7;other %1;event 4002;").arg(7 * 65536 + 12));
        QCOMPARE(log("probe_9"), QString("identify 9;register 9;command %1;event 4002;").arg(9 * 65536 + 1));
    }

    // Requests reach the host on its own thread: at once from there (a plug-in answering a command),
    // queued and waited for from any other.
    void requestsAreAnsweredOnTheHostsThread() {
        load({});
        VtxRequest r{};
        r.index = -1;
        QCOMPARE(vtxGetFoldersCount(&r), 0);
        QCOMPARE(r.index, intptr_t(3));

        VtxRequest fromWorker{};
        fromWorker.index = -1;
        int32_t state = -5;
        std::atomic_bool done = false;
        std::thread worker([&] {
            vtxGetFoldersCount(&fromWorker);
            state = vtxIsScanning();
            done = true;
        });
        QVERIFY(QTest::qWaitFor([&] { return done.load(); }, 10000));
        worker.join();
        QCOMPARE(fromWorker.index, intptr_t(3));
        QCOMPARE(state, 2);
        QCOMPARE(m_host->threads, QList<QThread*>(3, QThread::currentThread()));
        QCOMPARE(vtxGetHandle(), host());
    }

    // Without a host nothing is sent, and the scanner state stays at the value that says so.
    void withoutAHost() {
        load({});
        m_host.reset();
        QCOMPARE(vtxIsScanning(), -1);
        QCOMPARE(vtxGetHandle(), intptr_t(0));
        m_host = std::make_unique<ProbeHost>();
    }

private:
    static QString probe(const QString& name) { return QStringLiteral(ORVO_PROBES_DIR "/") + name + ".vtx"; }
    void place(const QString& name) {
        const QString target = m_dir->filePath(name + ".vtx");
        if (name == "a_text") {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a library");
            return;
        }
        QVERIFY(QFile::copy(probe(name), target));
    }
    intptr_t host() const { return reinterpret_cast<intptr_t>(static_cast<QObject*>(m_host.get())); }
    void load(const QStringList& dirs) {
        QList<QByteArray> bytes;
        for (const QString& d : dirs)
            bytes << d.toUtf8();
        QVector<const char*> list;
        for (const QByteArray& b : bytes)
            list << b.constData();
        list << nullptr;
        PluginManager(host(), VTX_MANAGER_LOAD, reinterpret_cast<intptr_t>(list.data()));
    }
    QString log(const QString& name) const {
        void* lib =
            dlopen(QFile::encodeName(m_dir->filePath(name + ".vtx")).constData(), RTLD_NOW | RTLD_NOLOAD);
        auto* fn = lib ? reinterpret_cast<const char* (*)()>(dlsym(lib, "probe_log")) : nullptr;
        return fn ? QString::fromUtf8(fn()) : QStringLiteral("(not loaded)");
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ProbeHost> m_host;
};

QTEST_MAIN(TstPlugdock)
#include "tst_plugdock.moc"
