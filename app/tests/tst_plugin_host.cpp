/*
 * Drives the main window's plug-in host end to end through plug-in libraries built for the tests.
 * Each case gets a fresh database and a plug-in directory of its own from init. It copies
 * libraries into that directory and logs a user on through a newly built main window. It then
 * calls the host's C entry points directly and checks database rows, the explorer, the Plugins
 * menu and the messages shown. Record and request prepare the structs those entry points fill, and
 * the private helpers read results back, including each probe library's own log.
 */
#include "all_n_one_dlg.h"
#include "app_context.h"
#include "app_main.h"
#include "config_paths.h"
#include "folder_pane.h"
#include "main_window_fixture.h"
#include "modal_driver.h"
#include "pages_pane.h"
#include "plugdock/vtx.h"
#include "plugin_host.h"
#include "status_line.h"
#include "test_env.h"

#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <dlfcn.h>
#include <thread>

using namespace orvo;

namespace {

// A folder or document record with buffers of its own, out slots preset to tell an answer.
template <typename Info> struct Record {
    // Value-initialised, so every pointer and number starts at zero before the constructor aims
    // the text fields at the owned buffers.
    Info info{};
    // Name, description, keywords and date, in that order. Each buffer is VTX_TEXT_BUFFER_SIZE
    // zero bytes, so a field the host never writes reads back as an empty string; name() and many
    // checks rely on that.
    QByteArray texts[4];
    // The column buffers live here because info keeps only raw pointers into them, so a Record
    // must not be copied once columns() has run.
    QVector<QByteArray> values;
    QVector<QByteArray> names;
    Record() {
        for (QByteArray& t : texts)
            t = QByteArray(VTX_TEXT_BUFFER_SIZE, '\0');
        info.name = texts[0].data();
        info.description = texts[1].data();
        info.keywords = texts[2].data();
        info.date = texts[3].data();
        info.position = 0;
    }
    // Fills every one of the VTX_COLUMN_SLOTS slots, even when count is smaller, so every pointer
    // the host might follow is valid. Only count tells the host how many to use.
    void columns(int count, const QByteArray& name) {
        // The same column name goes into every slot; extraColumns relies on all 31 slots naming
        // Remarks.
        names = QVector<QByteArray>(VTX_COLUMN_SLOTS, name);
        // The slots start as copies sharing one 64-byte buffer. The data() call below detaches
        // each slot, which gives it a writable buffer of its own.
        values = QVector<QByteArray>(VTX_COLUMN_SLOTS, QByteArray(64, '\0'));
        for (int i = 0; i < VTX_COLUMN_SLOTS; ++i) {
            info.column_names[i] = names[i].constData();
            info.column_values[i] = values[i].data();
        }
        info.column_count = count;
    }
    // Reads the name buffer up to its first zero byte; it stays empty if the host wrote nothing.
    QString name() const { return QString::fromUtf8(texts[0].constData()); }
};

// Puts the input in argument and presets index and value to -7. A test comparing against -7 can
// then tell an untouched field from an answer, which is how the refused custom searches are
// recognised.
VtxRequest request(intptr_t argument) {
    VtxRequest r{};
    r.argument.value = argument;
    r.index = -7;
    r.value = -7;
    return r;
}

// Packs the plug-in identifier and its command number into one menu tag. For example, tag(9, 1) =
// 9 * 65536 + 1 = 589825. This is the number the Plugins menu items carry in their tag property.
int tag(int identifier, int command) {
    return identifier * 65536 + command;
}

} // namespace

// The plug-ins in the real main window: its Plugins menu, their commands and events, and every
// request they make of it, through plug-in libraries built for the tests.
class TstPluginHost : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Set before any window exists, so every main window built by logOn finds its resources.
    void initTestCase() { qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES); }

    // Runs before each case, so every case sees the same rows. The reader belongs only to group
    // 0002. Folder 4 and page 21 list only group 0001, which makes them invisible to the reader
    // while the admin sees everything.
    void init() {
        m_env = std::make_unique<test::TestEnv>();
        DbEngine db("fixture");
        QVERIFY(test::prepareEmbeddedDatabase(*m_env, db));
        test::World world(db);
        QVERIFY(world.addGroup(2, "Readers", 257));
        QVERIFY(world.addUser(2, "reader", "pw", ":0002:"));
        QSqlQuery q = db.query();
        // Drawers 1, 4 and 5 sit at the root, and folders 2 and 3 sit under drawer 1. The folder
        // cases depend on their names sorting as Alpha, Drawer, Folder, Secret, Zeta.
        QVERIFY(q.exec("INSERT INTO folders (ID, ParentID, OrvName, SECURITY, Remarks) VALUES "
                       "(1, 0, 'Drawer', ':0001:0002:', 'first'), (2, 1, 'Folder', ':0001:0002:', 'r2'), "
                       "(3, 1, 'Alpha', ':0001:0002:', 'r3'), (4, 0, 'Secret', ':0001:', 'r4'), "
                       "(5, 0, 'Zeta', ':0001:0002:', 'r5')"));
        // The one stored document all three pages link to, with a reference count matching them.
        QVERIFY(q.exec("INSERT INTO doc_depot (DD_PAGEID, REF_COUNT, FILE_NAME) VALUES (19, 3, 'x.txt')"));
        QVERIFY(q.exec(
            "INSERT INTO pages (PAGEID, FolderID, LinkPageID, OrvName, Description, SECURITY) VALUES "
            "(20, 2, 19, 'Page b', 'second', ':0001:0002:'), (21, 2, 19, 'Page a', 'first', ':0001:'), "
            "(22, 3, 19, 'Other', '', ':0001:0002:')"));
        // Fixes the next IDs, so the first folder a plug-in creates gets ID 10, as
        // creatingAFolderAndAppendingADocument checks.
        QVERIFY(q.exec("UPDATE control SET LASTFOLDER = 10, LASTIMAGE = 30"));
        // A directory of its own for each case: a library loaded once stays loaded with its state.
        m_plugins = std::make_unique<QTemporaryDir>();
        // Points the host at this case's directory before logOn builds the window that reads the
        // setting.
        IniFile ini = configIni();
        ini.writeString("Plugins", "Directory", m_plugins->path());
    }

    // The window goes first because it was built on the context; the environment and the plug-in
    // directory go last.
    void cleanup() {
        m_main.reset();
        m_ctx.reset();
        m_env.reset();
        m_plugins.reset();
    }

    // files are the probe libraries to copy. items are the expected menu rows as caption=tag, with
    // a suffix when disabled. messages are the texts shown while logging on, with %1 standing for
    // the plug-in directory.
    void pluginsMenu_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("messages");
        // An empty menu says how to add a plug-in, in an entry that cannot be chosen.
        QTest::newRow("no plug-ins") << QStringList()
                                     << QStringList{"No plug-ins yet: choose their directory in Setup > "
                                                    "Application > Plug-in directory=30320 (disabled)"}
                                     << QStringList();
        // probe_7a and probe_7b both claim identifier 7. Only one menu item with identifier 7
        // remains, and the log-on message names probe_7b's path as the conflict, while probe_9
        // still loads.
        QTest::newRow("two with identifier 7")
            << QStringList{"probe_7a", "probe_7b", "probe_9"}
            << QStringList{"Seven first=" + QString::number(tag(7, 1)), "Nine=" + QString::number(tag(9, 1))}
            << QStringList{"Conflicting ID: 7\nPlugin Path: %1/probe_7b.vtx"};
        // A library without the entry point is passed over silently, with no message and no menu
        // item, and the others still load.
        QTest::newRow("no entry point") << QStringList{"no_entry", "probe_9"}
                                        << QStringList{"Nine=" + QString::number(tag(9, 1))} << QStringList();
    }
    void pluginsMenu() {
        QFETCH(QStringList, files);
        QFETCH(QStringList, items);
        QFETCH(QStringList, messages);
        for (const QString& f : files)
            place(f);
        // logOn returns every message shown during start-up, and a clean start shows none.
        const QStringList shown = logOn("admin", "qolst");
        QStringList expected;
        for (const QString& m : messages)
            expected << m.arg(m_plugins->path());
        QCOMPARE(shown, expected);
        QCOMPARE(menuItems(), items);
    }

    // probe_9 records each call it receives in its own log, which probeLog reads from the instance
    // the host loaded.
    void commandsAndEvents() {
        place("probe_9");
        logOn("admin", "qolst");
        // The probe's only item runs its command 1, tag 589825.
        menu()->actions().first()->trigger();
        clickFolder(2);
        // A document with content, so that the viewer opens it; showing it opens its folder first.
        const int pageId = appendNote(3);
        VtxDocumentInfo show{};
        show.document_id = pageId;
        vtxShowDocument(&show);
        QCOMPARE(m_main->explorer()->currentFolderId(), 3);
        QVERIFY(test::waitUntilListed(m_main->explorer())); // the page is shown once its folder is listed
        QCOMPARE(m_main->explorer()->shownPageId(), pageId);
        // The whole log is compared, so an event sent twice more, left out or reordered fails the
        // case. identify and register come from loading, and the rest follows the command and the
        // two folder views.
        QCOMPARE(
            probeLog("probe_9"),
            QString("identify 9;register 9;command %1;event 4002;event 4002;event 4004;").arg(tag(9, 1)));
        // One request serves both queries; each call overwrites value.
        VtxRequest current = request(0);
        vtxGetCurrentFolderID(&current);
        QCOMPARE(current.value, intptr_t(3));
        vtxGetCurrentDocumentID(&current);
        QCOMPARE(current.value, intptr_t(pageId));
    }

    // The menu's captions come from the GUI texts of the language in force, keyed by the item's tag.
    void captionsOfThePluginsMenu() {
        place("probe_9");
        logOn("admin", "qolst");
        IniFile texts(paths::configFile("ORVO_GUI.INI"));
        // The GUI texts are keyed under CAPTION_E by the tag in decimal. Emitting aboutToShow
        // makes the host re-read the captions, so the new text shows without another log-on.
        texts.writeString("CAPTION_E", QString::number(tag(9, 1)), "Nine, named");
        Q_EMIT menu()->aboutToShow();
        QCOMPARE(menuItems(), QStringList{"Nine, named=" + QString::number(tag(9, 1))});
    }

    void replaceAndRestoreTheSearchCommand() {
        place("probe_9");
        logOn("admin", "qolst");
        // Enables the sbt4 button, which the first check needs.
        m_main->Database2Click();
        QVERIFY(m_main->command("sbt4")->isEnabled());
        // Command 2 of the probe gives the Search command to its command 3.
        m_main->vtx_DoCommand(tag(9, 2));
        // From now on both sbt4 and Search1 run the probe's command 3 instead of the built-in
        // search.
        QCOMPARE(m_main->pluginHost()->searchCommandTag(), tag(9, 3));
        m_main->command("sbt4")->trigger();
        m_main->command("Search1")->trigger();
        // Command 2 itself, then command 3 once for each of the two triggers.
        QCOMPARE(commandsSeen(), QStringList({QString::number(tag(9, 2)), QString::number(tag(9, 3)),
                                              QString::number(tag(9, 3))}));
        // Any other button code gives it back.
        m_main->vtx_DoCommand(tag(9, 4));
        QCOMPARE(m_main->pluginHost()->searchCommandTag(), -1);
        // Created before sbt4 is triggered, so whatever modal window the built-in search opens is
        // driven and the test does not wait on it.
        test::ModalDriver boxes;
        m_main->command("sbt4")->trigger();
        // Commands 2, 3, 3 and 4; the built-in search adds none.
        QCOMPARE(commandsSeen().size(), 4); // no plug-in command more than the one that gave it back
    }

    // count and folder are -1 where the host writes nothing. Positions count from 1 in name order
    // among the folders the user may see.
    void folderCountsAndPositions_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("parent");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("folder"); // -1: nothing written
        // The admin sees Drawer, Secret and Zeta, so position 2 is Secret, ID 4.
        QTest::newRow("three drawers, the second") << "admin" << 0 << 3 << 2 << 4;
        // The reader does not see Secret, so position 2 moves to Zeta, ID 5.
        QTest::newRow("drawers the reader sees") << "reader" << 0 << 2 << 2 << 5;
        // Under Drawer, Alpha (3) sorts before Folder (2), so position 1 is ID 3.
        QTest::newRow("children in name order") << "admin" << 1 << 2 << 1 << 3;
        QTest::newRow("past the last child") << "admin" << 1 << 2 << 3 << -1;
        QTest::newRow("position 0") << "admin" << 1 << 2 << 0 << -1;
        QTest::newRow("a folder the reader may not view") << "reader" << 4 << -1 << 1 << -1;
        // A missing parent answers with -1, exactly as an unviewable one does.
        QTest::newRow("no such folder") << "admin" << 99 << -1 << 1 << -1;
        // An existing parent without children answers 0, not -1.
        QTest::newRow("no children") << "admin" << 5 << 0 << 1 << -1;
    }
    void folderCountsAndPositions() {
        QFETCH(QString, user);
        QFETCH(int, parent);
        QFETCH(int, count);
        QFETCH(int, position);
        QFETCH(int, folder);
        logOn(user, user == "admin" ? "qolst" : "pw");
        VtxRequest r = request(parent);
        vtxGetFoldersCount(&r);
        QCOMPARE(r.index, intptr_t(count));
        Record<VtxFolderInfo> info;
        info.info.parent_id = parent;
        info.info.position = position;
        // Preset so that a call that writes nothing compares equal to -1.
        info.info.folder_id = -1;
        vtxGetFolderInfo(&info.info);
        QCOMPARE(info.info.folder_id, intptr_t(folder));
        // A call that writes nothing leaves the zero-filled name buffer empty.
        QCOMPARE(info.name(), folder < 0 ? QString() : folderName(folder));
    }

    // A column count of 31 is honoured. A count of 32 makes the host neither read nor write any
    // extra column, while the name is still handled in both cases.
    void extraColumns_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("read");
        QTest::newRow("31 are read") << 31 << true;
        QTest::newRow("32 are none") << 32 << false;
    }
    void extraColumns() {
        QFETCH(int, count);
        QFETCH(bool, read);
        logOn("admin", "qolst");
        Record<VtxFolderInfo> info;
        info.columns(count, "Remarks");
        info.info.folder_id = 1;
        // The folder is chosen by ID here; the 2 variant reads the extra columns as well.
        vtxGetFolderInfo2(&info.info);
        QCOMPARE(info.name(), QString("Drawer"));
        for (int i = 0; i < count; ++i)
            QCOMPARE(QString(info.values[i].constData()), read ? QString("first") : QString());

        // Written the same way: with 32 the column keeps its text.
        Record<VtxDocumentInfo> doc;
        doc.columns(count, "Description");
        // Every slot is filled, not just the first count, so a host using slots past count would
        // show in the page row.
        for (int i = 0; i < VTX_COLUMN_SLOTS; ++i)
            qstrcpy(doc.info.column_values[i], "described");
        doc.info.document_id = 20;
        // The struct field is a plain char pointer, hence the cast on the literal.
        doc.info.name = const_cast<char*>("Renamed");
        vtxSetDocumentInfo(&doc.info);
        QCOMPARE(pageColumn(20, "OrvName"), QString("Renamed"));
        QCOMPARE(pageColumn(20, "Description"), read ? QString("described") : QString());
    }

    // Texts come back within the size the record gives, the extra columns' buffers too.
    void outTextsAreBounded() {
        logOn("admin", "qolst");
        Record<VtxFolderInfo> info;
        info.columns(1, "Remarks");
        // Eight 'x' bytes show exactly where writing stops. A buffer_size of 4 allows three
        // characters and the terminator, so "Dra" and "fir" end at byte 4 and the rest stays 'x'.
        memset(info.texts[0].data(), 'x', 8);
        memset(info.values[0].data(), 'x', 8);
        info.info.buffer_size = 4;
        info.info.folder_id = 1;
        vtxGetFolderInfo2(&info.info);
        QCOMPARE(info.texts[0].left(8), QByteArray("Dra\0xxxx", 8));
        QCOMPARE(info.values[0].left(8), QByteArray("fir\0xxxx", 8));
    }

    // vtxGetSearchRecord counts rows from 0, vtxShowDocument and the custom search rows from 1.
    void rowsFromZeroAndFromOne() {
        logOn("admin", "qolst");
        VtxRequest find = request(0);
        find.argument.text = "Page";
        // "Page" matches Page a and Page b but not Other. These two rows become the search that
        // the record calls and vtxShowDocument read.
        vtxFindDocument(&find);
        // The count comes back in argument.value, not in index; the -1 preset shows that it was
        // written.
        VtxRequest count = request(-1);
        vtxGetSearchRecordCount(&count);
        QCOMPARE(count.argument.value, intptr_t(2));
        Record<VtxDocumentInfo> first;
        first.info.position = 0;
        vtxGetSearchRecord(&first.info);
        // Row 0 is Page a, so results come in name order.
        QCOMPARE(first.name(), QString("Page a"));
        Record<VtxDocumentInfo> past;
        // One past the last row leaves the record untouched.
        past.info.position = 2;
        vtxGetSearchRecord(&past.info);
        QCOMPARE(past.name(), QString());

        VtxDocumentInfo show{};
        // Position 1 shows the first row of that same search, page 21, and opens its folder 2.
        show.position = 1;
        vtxShowDocument(&show);
        QCOMPARE(m_main->explorer()->currentFolderId(), 2);
        QVERIFY(test::waitUntilListed(m_main->explorer()));
        QCOMPARE(m_main->explorer()->shownPageId(), 21);

        VtxRequest custom = request(0);
        custom.argument.text = "FolderID = 2 ORDER BY OrvName";
        // The custom search's count comes back in index, and its rows are read from 1.
        vtxDocumentCustomSearch(&custom);
        QCOMPARE(custom.index, intptr_t(2));
        Record<VtxDocumentInfo> row0, row1;
        row0.info.document_id = row1.info.document_id = -1;
        row0.info.position = 0;
        row1.info.position = 1;
        vtxGetDocumentCustomSearchInfo(&row0.info);
        vtxGetDocumentCustomSearchInfo(&row1.info);
        // Row 0 is outside the custom search's rows, so the preset -1 stays.
        QCOMPARE(row0.info.document_id, intptr_t(-1));
        QCOMPARE(row1.info.document_id, intptr_t(21));
        QCOMPARE(row1.info.folder_id, intptr_t(2));
        QCOMPARE(row1.name(), QString("Page a"));
    }

    // Each condition is run against the pages, or the folders when folders is set, within the
    // user's rights. A refused condition leaves the count at -7 and no rows are read.
    void customSearches_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("folders");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QStringList>("names"); // empty with count -7: refused
        QTest::newRow("order by kept at the end") << "admin" << false << "PAGEID > 0 ORDER BY OrvName DESC"
                                                  << QStringList{"Page b", "Page a", "Other"};
        // The reader's rows omit page 21, and ORDER BY still applies after the host's own
        // restriction.
        QTest::newRow("the reader sees what he may view")
            << "reader" << false << "PAGEID > 0 ORDER BY OrvName" << QStringList{"Other", "Page b"};
        // OR 1 = 1 would match everything if it escaped. The reader still gets only pages 20 and
        // 22, in PAGEID order.
        QTest::newRow("an OR stays inside its parentheses")
            << "reader" << false << "OrvName = 'x' OR 1 = 1 ORDER BY PAGEID"
            << QStringList{"Page b", "Other"};
        // A condition that closes the host's parenthesis is refused outright rather than run.
        QTest::newRow("escaping the parentheses is refused")
            << "reader" << false << "1 = 1) OR (1 = 1" << QStringList();
        // SQL that fails to run answers as a refusal too.
        QTest::newRow("not SQL") << "admin" << false << "no such thing" << QStringList();
        // Only the table's own columns: another table's rows cannot be probed through visible ones.
        QTest::newRow("a subquery is refused")
            << "reader" << false << "LinkPageID IN (SELECT DD_PAGEID FROM doc_depot)" << QStringList();
        QTest::newRow("another table's text is refused")
            << "reader" << false << "EXISTS (SELECT 1 FROM content_text WHERE BODY LIKE 'a%')"
            << QStringList();
        // The reader sees drawers 1 and 5 only, so in descending name order Zeta comes before
        // Drawer.
        QTest::newRow("folders") << "reader" << true << "ParentID = 0 ORDER BY OrvName DESC"
                                 << QStringList{"Zeta", "Drawer"};
    }
    void customSearches() {
        QFETCH(QString, user);
        QFETCH(bool, folders);
        QFETCH(QString, condition);
        QFETCH(QStringList, names);
        logOn(user, user == "admin" ? "qolst" : "pw");
        const QByteArray text = condition.toUtf8();
        VtxRequest r = request(0);
        r.argument.text = text.constData();
        // Both kinds of search take the same request and answer in index.
        folders ? vtxFolderCustomSearch(&r) : vtxDocumentCustomSearch(&r);
        QCOMPARE(r.index, intptr_t(names.isEmpty() ? -7 : names.size()));
        QStringList found;
        // Rows count from 1, as the custom search readers expect.
        for (int row = 1; row <= names.size(); ++row) {
            if (folders) {
                Record<VtxFolderInfo> info;
                info.info.position = row;
                info.info.folder_id = -1;
                vtxGetFolderCustomSearchInfo(&info.info);
                QCOMPARE(info.info.folder_id, intptr_t(-1)); // the folder's ID is not written
                found << info.name();
            } else {
                Record<VtxDocumentInfo> info;
                info.info.position = row;
                vtxGetDocumentCustomSearchInfo(&info.info);
                found << info.name();
            }
        }
        QCOMPARE(found, names);
    }

    void documentsCount() {
        logOn("reader", "pw");
        // Folder 2 holds pages 20 and 21, and the reader may see only 20. Folder 4 holds no pages
        // and is hidden from the reader in any case.
        VtxRequest r = request(2);
        vtxGetDocumentsCount(&r);
        QCOMPARE(r.index, intptr_t(1));
        r = request(4);
        vtxGetDocumentsCount(&r);
        QCOMPARE(r.index, intptr_t(0));
    }

    void creatingAFolderAndAppendingADocument() {
        logOn("admin", "qolst");
        Record<VtxFolderInfo> folder;
        folder.info.parent_id = 1;
        folder.info.name = const_cast<char*>("From a plug-in");
        folder.info.folder_id = -1;
        // The ID comes from the control row set in init, and the new folder appears in the pane
        // without a refresh call.
        vtxCreateFolder(&folder.info);
        QCOMPARE(folder.info.folder_id, intptr_t(10));
        QVERIFY(m_main->explorer()->folderPane()->findFolder(10).isValid());
        // One audit row with code 1000 per created folder.
        QCOMPARE(auditCount(1000), 1);
        // Folder information is not the plug-ins' to change.
        folder.info.folder_id = 10;
        folder.info.name = const_cast<char*>("Renamed by a plug-in");
        // Preset so that the call is seen to report 0 while the name stays as it was.
        folder.info.result = -7;
        vtxSetFolderInfo(&folder.info);
        QCOMPARE(folder.info.result, intptr_t(0));
        QCOMPARE(folderName(10), QString("From a plug-in"));

        const QString file = m_env->path("note.txt");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("a note\n");
        f.close();
        const QByteArray path = file.toUtf8();
        VtxDocumentInfo doc{};
        doc.folder_id = 10;
        doc.path = path.constData();
        doc.name = const_cast<char*>("Note");
        doc.keywords = const_cast<char*>("kw");
        doc.document_id = -7;
        // The file is added to folder 10, and the name and keywords go into the new page row.
        vtxAppendDocument(&doc);
        QVERIFY(doc.document_id > 0);
        QCOMPARE(pageColumn(int(doc.document_id), "OrvName"), QString("Note"));
        QCOMPARE(pageColumn(int(doc.document_id), "FolderID"), QString("10"));
        QCOMPARE(pageColumn(int(doc.document_id), "Keywords"), QString("kw"));
        // A successful append writes one audit row with each of the codes 1001 and 1002.
        QCOMPARE(auditCount(1001), 1);
        QCOMPARE(auditCount(1002), 1);

        const QByteArray missing = m_env->path("missing.txt").toUtf8();
        doc.path = missing.constData();
        // A missing file answers -1 but still adds an audit row with code 1001, which takes it to
        // 2.
        vtxAppendDocument(&doc);
        QCOMPARE(doc.document_id, intptr_t(-1));
        QCOMPARE(auditCount(1001), 2);
        // Folder 0 is turned away earlier: document_id keeps its -7 and no audit row is added.
        doc.folder_id = 0;
        doc.document_id = -7;
        vtxAppendDocument(&doc);
        QCOMPARE(doc.document_id, intptr_t(-7));
        QCOMPARE(auditCount(1001), 2);
    }

    // Rows written behind the explorer's back show after the plug-in asks for the refresh.
    void refreshes() {
        logOn("admin", "qolst");
        clickFolder(2);
        const PagesPane* list = m_main->explorer()->pagesPane();
        // The admin sees both pages of folder 2.
        QCOMPARE(list->entries()->rowCount(), 2);
        test::World world(m_ctx->db);
        // Rows added straight to the database, which the explorer has not listed.
        QVERIFY(world.addPage(23, 2, 19, "Late", {}, ":0001:"));
        QVERIFY(world.addFolder(9, 1, "Late", ":0001:"));
        // The pages list is listed again and the selected folder stays as it was. The folder tree
        // is untouched until vtxRefreshFoldersTree.
        vtxRefreshPagesList();
        QVERIFY(test::waitUntilListed(m_main->explorer()));
        QCOMPARE(list->entries()->rowCount(), 3);
        QCOMPARE(m_main->explorer()->currentFolderId(), 2);
        QVERIFY(!m_main->explorer()->folderPane()->findFolder(9).isValid());
        vtxRefreshFoldersTree();
        QVERIFY(m_main->explorer()->folderPane()->findFolder(9).isValid());
    }

    // A plug-in acts with the user's rights: the reader may neither create folders nor add documents.
    void thePluginHasTheUsersRights() {
        logOn("reader", "pw");
        Record<VtxFolderInfo> folder;
        folder.info.parent_id = 1;
        folder.info.name = const_cast<char*>("Not for readers");
        folder.info.folder_id = -7;
        vtxCreateFolder(&folder.info);
        // The refused creation writes no ID, so the -7 preset stays.
        QCOMPARE(folder.info.folder_id, intptr_t(-7));
        // appendNote answers -1 because the host writes -1 when it refuses the append.
        QCOMPARE(appendNote(2), -1);
        QSqlQuery q = m_ctx->db.query();
        QVERIFY(q.exec("SELECT COUNT(*) FROM folders") && q.next());
        // Five folders and three pages, as init left them.
        QCOMPARE(q.value(0).toInt(), 5);
        QVERIFY(q.exec("SELECT COUNT(*) FROM pages") && q.next());
        QCOMPARE(q.value(0).toInt(), 3);

        // Nor may it read or change what the user may not view, by ID or by position.
        Record<VtxFolderInfo> secret;
        secret.info.folder_id = 4;
        vtxGetFolderInfo2(&secret.info);
        QCOMPARE(secret.name(), QString());
        Record<VtxDocumentInfo> hidden;
        hidden.info.document_id = 21;
        hidden.info.folder_id = -7;
        vtxGetDocumentInfo(&hidden.info);
        QCOMPARE(hidden.name(), QString());
        // The hidden page's folder is not written either; the preset -7 remains.
        QCOMPARE(hidden.info.folder_id, intptr_t(-7));
        VtxDocumentInfo change{};
        change.document_id = 21;
        change.name = const_cast<char*>("Changed");
        vtxSetDocumentInfo(&change);
        QCOMPARE(pageColumn(21, "OrvName"), QString("Page a"));
        // Page 20 is visible to the reader and answers with its name and folder. This shows the
        // refusals above come from rights, not from the calls failing.
        Record<VtxDocumentInfo> shown;
        shown.info.document_id = 20;
        vtxGetDocumentInfo(&shown.info);
        QCOMPARE(shown.name(), QString("Page b"));
        QCOMPARE(shown.info.folder_id, intptr_t(2));
    }

    // What the user may not see answers exactly as what does not exist, by ID, by name, in counts
    // and in custom searches: a folder under a drawer he may not view, with a page he could view,
    // and a page he could view in that drawer.
    void hiddenRowsAnswerAsAbsent_data() {
        QTest::addColumn<int>("folder");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("pageName");
        QTest::newRow("absent") << 99 << 99 << "Nowhere";
        // Folder 6 and page 23 carry the reader's group, but they lie under drawer 4, which he may
        // not view.
        QTest::newRow("under a hidden drawer") << 6 << 23 << "Inner page";
        // Page 24 is viewable by its own group list but sits directly in the hidden drawer 4.
        QTest::newRow("in a hidden drawer") << 4 << 24 << "Drawer page";
    }
    void hiddenRowsAnswerAsAbsent() {
        QFETCH(int, folder);
        QFETCH(int, page);
        QFETCH(QString, pageName);
        logOn("reader", "pw");
        test::World world(m_ctx->db);
        // Added after log-on and straight to the database; the checks below read it through the
        // plug-in calls.
        QVERIFY(world.addFolder(6, 4, "Inner", ":0001:0002:"));
        QVERIFY(world.addPage(23, 6, 19, "Inner page", {}, ":0001:0002:") &&
                world.addPage(24, 4, 19, "Drawer page", {}, ":0001:0002:"));

        Record<VtxFolderInfo> folderInfo;
        folderInfo.info.folder_id = folder;
        vtxGetFolderInfo2(&folderInfo.info);
        QCOMPARE(folderInfo.name(), QString());
        VtxRequest count = request(folder);
        vtxGetDocumentsCount(&count);
        // Hidden and missing folders both count 0 documents.
        QCOMPARE(count.index, intptr_t(0));

        Record<VtxDocumentInfo> pageInfo;
        pageInfo.info.document_id = page;
        pageInfo.info.folder_id = -7;
        vtxGetDocumentInfo(&pageInfo.info);
        QCOMPARE(pageInfo.name(), QString());
        QCOMPARE(pageInfo.info.folder_id, intptr_t(-7));

        // The same page and folder looked up by custom search find no row.
        const QByteArray condition = QByteArray("PAGEID = ") + QByteArray::number(page);
        VtxRequest custom = request(0);
        custom.argument.text = condition.constData();
        vtxDocumentCustomSearch(&custom);
        QCOMPARE(custom.index, intptr_t(0));
        const QByteArray folderCondition = QByteArray("ID = ") + QByteArray::number(folder);
        custom.argument.text = folderCondition.constData();
        vtxFolderCustomSearch(&custom);
        QCOMPARE(custom.index, intptr_t(0));

        const QByteArray name = pageName.toUtf8();
        VtxRequest find = request(0);
        find.argument.text = name.constData();
        // A search by the page's exact name finds nothing.
        vtxFindDocument(&find);
        VtxRequest found = request(-1);
        vtxGetSearchRecordCount(&found);
        QCOMPARE(found.argument.value, intptr_t(0));

        VtxDocumentInfo show{};
        show.document_id = page;
        vtxShowDocument(&show);
        // -1 means nothing is shown, so the request to show the page was turned down.
        QCOMPARE(m_main->explorer()->shownPageId(), -1);
    }

    // A plug-in never writes the columns that place, link or guard a page: pointing a page at
    // another document, rewriting its group list or moving it leaves the whole row as it was.
    void guardedColumnsAreRefused_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("written");
        // Only the first row is written: its column and the new name both land. In every other row
        // the whole change, the name included, is dropped.
        QTest::newRow("a described column") << "Description"
                                            << "plain" << true;
        QTest::newRow("the document") << "LinkPageID"
                                      << "18" << false;
        QTest::newRow("the group list") << "SECURITY"
                                        << ":0002:" << false;
        // The guard ignores letter case, so the lower-case spelling is refused too.
        QTest::newRow("the group list in small letters") << "security"
                                                         << ":0002:" << false;
        QTest::newRow("the folder") << "FolderID"
                                    << "3" << false;
        QTest::newRow("the key") << "PAGEID"
                                 << "29" << false;
        QTest::newRow("the document's type") << "Ext"
                                             << "htm" << false;
        QTest::newRow("a link") << "LinkFolderID"
                                << "4" << false;
    }
    void guardedColumnsAreRefused() {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(bool, written);
        logOn("admin", "qolst");
        // The value before the call, for the rows that must leave it unchanged.
        const QString before = pageColumn(20, column);
        Record<VtxDocumentInfo> doc;
        doc.columns(1, column.toUtf8());
        qstrcpy(doc.info.column_values[0], value.toUtf8().constData());
        doc.info.document_id = 20;
        doc.info.name = const_cast<char*>("Renamed");
        vtxSetDocumentInfo(&doc.info);
        QCOMPARE(pageColumn(20, column), written ? value : before);
        QCOMPARE(pageColumn(20, "OrvName"), written ? QString("Renamed") : QString("Page b"));
        // Whatever the row, page 20's group list keeps both groups.
        QCOMPARE(pageColumn(20, "SECURITY"), QString(":0001:0002:"));
    }

    // A plug-in changes a page only as its user could: the reader, who may view page 20 but not
    // edit it, changes nothing.
    void changesNeedTheEditRight() {
        logOn("reader", "pw");
        Record<VtxDocumentInfo> doc;
        doc.info.document_id = 20;
        doc.info.name = const_cast<char*>("Renamed by a reader");
        vtxSetDocumentInfo(&doc.info);
        // Page 20 lists the reader's group, so he can view it, yet its name stays as it was and no
        // audit row with code 1002 is written.
        QCOMPARE(pageColumn(20, "OrvName"), QString("Page b"));
        QCOMPARE(auditCount(1002), 0);
    }

    // The scan dialog opens without holding the plug-in up; the scanner state follows it.
    void scanning() {
        logOn("admin", "qolst");
        QCOMPARE(vtxIsScanning(), 0);
        const QByteArray list = m_env->path("scanned.txt").toUtf8();
        VtxRequest r = request(0);
        r.argument.text = list.constData();
        // The call answers with index 0 while the scan dialog is still open, so the plug-in is not
        // held until the dialog closes.
        vtxScan(&r);
        QCOMPARE(r.index, intptr_t(0));
        auto* dlg = m_main->findChild<QDialog*>("TScanDlg");
        QVERIFY(dlg && dlg->isVisible());
        QCOMPARE(vtxIsScanning(), 1);
        // Opening the scan writes one audit row with code 1003.
        QCOMPARE(auditCount(1003), 1);
        // Closing the dialog ends the scanning state.
        dlg->reject();
        QCOMPARE(vtxIsScanning(), 0);
    }

    // A plug-in's worker thread is answered on the window's thread while the window goes on.
    void requestsFromAnotherThread() {
        logOn("admin", "qolst");
        VtxRequest r = request(0);
        std::atomic_bool done = false;
        // The worker writes r and done; r is read only after join, which orders those writes
        // before the read.
        std::thread worker([&] {
            vtxGetFoldersCount(&r);
            done = true;
        });
        // qWaitFor keeps the window's event loop running while it waits, and the existing comment
        // says the answer comes on the window's thread. Join follows only once done is set, and
        // the wait gives up after 10 seconds.
        QVERIFY(QTest::qWaitFor([&] { return done.load(); }, 10000));
        worker.join();
        // The admin sees three drawers.
        QCOMPARE(r.index, intptr_t(3));
    }

    // The tour asks before it changes the repository and reports in the window; declined, it
    // changes nothing. The drawers sample reports in a message box and the status line.
    void theSampleTour_data() {
        QTest::addColumn<bool>("agreed");
        QTest::newRow("agreed") << true;
        QTest::newRow("declined") << false;
    }
    void theSampleTour() {
        QFETCH(bool, agreed);
        // Copied samples, not probes, so these libraries have no probe_log.
        QVERIFY(QFile::copy(ORVO_PLUGIN_SAMPLES "/sample_tour.vtx", m_plugins->filePath("sample_tour.vtx")));
        QVERIFY(QFile::copy(ORVO_PLUGIN_SAMPLES "/sample_drawers.vtx",
                            m_plugins->filePath("sample_drawers.vtx")));
        logOn("admin", "qolst");
        QCOMPARE(menu()->actions().size(), 2);
        // Enables the database commands before the tour runs.
        m_main->Database2Click();
        test::ModalDriver driver;
        // Every message box the driver meets gets this answer, including the tour's question.
        driver.answer = agreed ? QMessageBox::Yes : QMessageBox::No;
        menu()->actions().at(1)->trigger(); // in file name order: sample_tour second
        // The tour shows two messages: the question first, then the report.
        QCOMPARE(driver.messages.size(), 2);
        QVERIFY(
            driver.messages[0].startsWith("The sample tour will now create the folder \"Plug-in sample\" in "
                                          "the drawer \"Drawer\""));
        QVERIFY2(driver.messages[1].startsWith("Drawer (0 documents)\n  Alpha (1 documents)\n"),
                 qPrintable(driver.messages[1]));
        QSqlQuery q = m_ctx->db.query();
        // A query for the folder the tour would create. The declined branch expects no row, and
        // the agreed branch steps to it later.
        QVERIFY(q.exec("SELECT ID FROM folders WHERE OrvName = 'Plug-in sample' AND ParentID = 1"));
        if (!agreed) {
            QVERIFY(!q.next());
            QVERIFY(driver.messages[1].endsWith("Nothing was changed.\n"));
            QCOMPARE(statusText(), QString("Sample tour: nothing was changed"));
            QCOMPARE(auditCount(1000), 0);
            // A declined tour does not take over the Search command.
            QCOMPARE(m_main->pluginHost()->searchCommandTag(), -1);
            return;
        }
        QVERIFY(driver.messages[1].contains("added document "));
        QCOMPARE(statusText(), QString("Sample tour: folder \"Plug-in sample\" created, note added"));
        // The drawers sample lists every drawer the admin sees and adds a third message.
        menu()->actions().at(0)->trigger();
        QCOMPARE(driver.messages.size(), 3);
        QVERIFY2(
            driver.messages[2].startsWith("Drawer (0 documents)\nSecret (0 documents)\nZeta (0 documents)\n"),
            qPrintable(driver.messages[2]));
        QCOMPARE(statusText(), QString("Sample: 3 drawers reported"));
        QVERIFY(q.next());
        const int folderId = q.value(0).toInt();
        // q is reused to find the note the tour placed in the new folder.
        QVERIFY(
            q.exec(QStringLiteral("SELECT PAGEID FROM pages WHERE OrvName = 'Sample note' AND FolderID = %1")
                       .arg(folderId)));
        QVERIFY(q.next());
        const int pageId = q.value(0).toInt();
        // The tour's command 2 now holds the Search command: 100 * 65536 + 2 = 6553602.
        QCOMPARE(m_main->pluginHost()->searchCommandTag(), tag(100, 2));
        // The Search command now runs the sample's search, which shows the note and hands it back:
        // the request to show it returns once the note is shown.
        m_main->command("Search1")->trigger();
        QCOMPARE(m_main->explorer()->shownPageId(), pageId);
        QCOMPARE(statusText(), QString("Sample search: showed Sample note"));
        // Running the search hands the command back, as the search command of
        // replaceAndRestoreTheSearchCommand is given back.
        QCOMPARE(m_main->pluginHost()->searchCommandTag(), -1);
    }

    // The plug-in directory chosen in Setup is where the next start loads plug-ins from.
    void directoryFromSetupAtNextStart() {
        // With no directory set, the menu holds only the disabled hint, even though the sample is
        // already in the plug-in directory.
        configIni().writeString("Plugins", "Directory", "");
        QVERIFY(QFile::copy(ORVO_PLUGIN_SAMPLES "/sample_drawers.vtx",
                            m_plugins->filePath("sample_drawers.vtx")));
        logOn("admin", "qolst");
        QCOMPARE(menuItems().size(), 1);
        QVERIFY(!menu()->actions().first()->isEnabled());
        {
            // The driver acts only on the Setup dialog: it enters this case's directory and
            // presses OK. The block ends the driver before the checks.
            test::ModalDriver driver([this](QWidget* w) {
                if (w->objectName() != "TSetupAppDlg")
                    return;
                w->findChild<QLineEdit*>("edtPluginDir")->setText(m_plugins->path());
                w->findChild<QPushButton*>("btnOk")->click();
            });
            m_main->Application1Click();
        }
        // Setup stores the directory in the same config entry init writes.
        QCOMPARE(configIni().readString("Plugins", "Directory"), m_plugins->path());
        // A second log-on builds a new window, which loads from the stored directory: one item
        // with tag 101 * 65536 + 1 = 6619137.
        logOn("admin", "qolst");
        QCOMPARE(menuItems(), QStringList{"Sample: Drawers=" + QString::number(tag(101, 1))});
    }

private:
    // The old window goes before the context is replaced, since it was built on the old one. The
    // driver answers the log-on dialog with the given name and password.
    QStringList logOn(const QString& name, const QString& password) {
        m_main.reset();
        m_ctx = std::make_unique<AppContext>();
        m_main = std::make_unique<TAppMain>(*m_ctx, nullptr);
        test::ModalDriver driver(test::logOnAs(name, password));
        if (m_main->FormShow() != TAppMain::StartResult::Running)
            return {"not logged on"};
        m_main->show();
        return driver.messages;
    }
    void place(const QString& name) {
        // The name carries no suffix; the .vtx file is copied from the directory of test-built
        // probes.
        QVERIFY(QFile::copy(QStringLiteral(ORVO_PROBES_DIR "/") + name + ".vtx",
                            m_plugins->filePath(name + ".vtx")));
    }
    // Writes a small file and appends it as a document named Shown. It returns the ID the host
    // writes, -1 when refused, or -1 if the file cannot be written.
    int appendNote(int folderId) {
        const QString file = m_env->path("shown.txt");
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return -1;
        f.write("shown\n");
        f.close();
        const QByteArray path = file.toUtf8();
        VtxDocumentInfo doc{};
        doc.folder_id = folderId;
        doc.path = path.constData();
        doc.name = const_cast<char*>("Shown");
        vtxAppendDocument(&doc);
        return int(doc.document_id);
    }
    QMenu* menu() const { return m_main->findChild<QMenu*>("Plugins1"); }
    QString statusText() const { return m_main->findChild<StatusLine*>()->panelText(5); }
    QStringList menuItems() const {
        QStringList out;
        for (QAction* a : menu()->actions())
            out << a->text() + '=' + a->property("tag").toString() + (a->isEnabled() ? "" : " (disabled)");
        return out;
    }
    QString probeLog(const QString& name) const {
        // RTLD_NOLOAD yields a handle only to a library already loaded, so the log read is that of
        // the instance the host loaded. When the library is not loaded or has no probe_log, the
        // result is an empty string.
        void* lib =
            dlopen(QFile::encodeName(m_plugins->filePath(name + ".vtx")).constData(), RTLD_NOW | RTLD_NOLOAD);
        auto* fn = lib ? reinterpret_cast<const char* (*)()>(dlsym(lib, "probe_log")) : nullptr;
        return fn ? QString::fromUtf8(fn()) : QString();
    }
    QStringList commandsSeen() const {
        QStringList out;
        // Keeps the number after "command " from each entry, in the order the probe received them.
        for (const QString& entry : probeLog("probe_9").split(';'))
            if (entry.startsWith("command "))
                out << entry.mid(8);
        return out;
    }
    void clickFolder(int id) {
        // Selects the folder, then runs the click handler, and waits until the pages list is
        // filled.
        m_main->explorer()->folderPane()->selectFolder(id);
        m_main->explorer()->tvDatabaseClick();
        QVERIFY(test::waitUntilListed(m_main->explorer()));
    }
    int auditCount(int code) {
        QSqlQuery q = m_ctx->db.query();
        // The count of audit rows with that operation code, or -1 if the query yields no row.
        q.exec(QStringLiteral("SELECT COUNT(*) FROM audit_ WHERE OpCode = %1").arg(code));
        return q.next() ? q.value(0).toInt() : -1;
    }
    QString folderName(int id) {
        QSqlQuery q = m_ctx->db.query();
        q.exec(QStringLiteral("SELECT OrvName FROM folders WHERE ID = %1").arg(id));
        // Trimmed, so padding in stored names does not affect comparisons. It returns empty when
        // no folder has that ID.
        return q.next() ? q.value(0).toString().trimmed() : QString();
    }
    QString pageColumn(int id, const QString& column) {
        QSqlQuery q = m_ctx->db.query();
        // The column name goes into the SQL text as given, so callers pass only column names. When
        // no page has that ID the result is "(none)", which differs from an empty value.
        q.exec(QStringLiteral("SELECT %1 FROM pages WHERE PAGEID = %2").arg(column).arg(id));
        return q.next() ? q.value(0).toString().trimmed() : QString("(none)");
    }

    // Replaced in each init, so a library loaded in one case, which keeps its state, is never
    // found again by the next.
    std::unique_ptr<QTemporaryDir> m_plugins;
    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<TAppMain> m_main;
};

// Builds the application object and runs each private slot in turn; the moc include supplies the
// Q_OBJECT code for a class defined in this file.
QTEST_MAIN(TstPluginHost)
#include "tst_plugin_host.moc"
