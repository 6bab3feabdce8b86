#include "db_engine.h"
#include "page_list_loader.h"
#include "page_tiles.h"
#include "schema.h"
#include "test_env.h"
#include "test_files.h"
#include "workspace.h"
#include "world.h"
#include "zip_archive.h"

#include <QFile>
#include <QImage>
#include <QSemaphore>
#include <QSqlQuery>
#include <QTest>
#include <atomic>

using namespace orvo;

// The page list's worker on both databases: the newest request wins, a stopped listing reports
// what it listed, the tiles follow the pages, and a listing without a connection ends as failed.
class TstPageListLoader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        m_reports = {};
        m_nextId = 10;
        m_env = std::make_unique<test::TestEnv>();
        m_ws = Workspace::at(m_env->path("root"));
        QVERIFY(m_ws.ensure());
    }
    void cleanup() {
        m_loader.reset();
        m_db.reset();
        m_env.reset();
    }

    // Folder A is asked for, then folder B while A is being listed: A stops where it was and
    // nothing of it is reported, B is listed whole.
    void theNewestRequestWins_data() { test::TestEnv::addDialectRows(); }
    void theNewestRequestWins() {
        QFETCH(QString, dialect);
        ORVO_REQUIRE_DIALECT(dialect);
        open(dialect);
        addPages(1, 2000);
        addPages(2, 5);
        watch();
        QSemaphore reached, release;
        std::atomic_int stepsOfA = 0;
        connect(
            m_loader.get(), &PageListLoader::stepped, this,
            [&](quint64, int, int total) {
                if (total == 2000 && ++stepsOfA == 1) {
                    reached.release();
                    release.acquire();
                }
            },
            Qt::DirectConnection);
        m_loader->list(1, m_rights, false);
        QVERIFY(reached.tryAcquire(1, 30000));
        m_loader->list(2, m_rights, false);
        release.release();
        QTRY_COMPARE_WITH_TIMEOUT(m_reports.finished.size(), 1, 30000);
        QVERIFY(!m_loader->isListing());
        QCOMPARE(m_reports.finished, QList<bool>{true});
        QCOMPARE(stepsOfA.load(), 1);
        QCOMPARE(m_reports.listed.size(), 1);
        QCOMPARE(m_reports.listed.first().size(), 5);
        QCOMPARE(m_reports.totals, QList<int>{5});
        for (const QPoint& step : m_reports.progress)
            QCOMPARE(step.y(), 5); // "listed/total" of B only
    }

    // Stopped in the middle, a listing reports the pages it has, with their tiles, and takes no
    // thumbnail out; the next listing of the folder starts afresh and lists them all.
    void aStoppedListingKeepsWhatItListed_data() { test::TestEnv::addDialectRows(); }
    void aStoppedListingKeepsWhatItListed() {
        QFETCH(QString, dialect);
        ORVO_REQUIRE_DIALECT(dialect);
        open(dialect);
        const int thumbnailed = addPages(1, 1, thumbnailArchive());
        addPages(1, 2000);
        watch();
        std::atomic_int listedWhenStopped = -1;
        const auto stopper = connect(
            m_loader.get(), &PageListLoader::stepped, this,
            [&](quint64, int listed, int) {
                if (listed >= 100 && listedWhenStopped < 0) {
                    listedWhenStopped = listed;
                    m_loader->cancel();
                }
            },
            Qt::DirectConnection);
        m_loader->list(1, m_rights, true);
        QTRY_COMPARE_WITH_TIMEOUT(m_reports.finished.size(), 1, 30000);
        QCOMPARE(m_reports.finished, QList<bool>{true});
        QVERIFY(listedWhenStopped >= 100);
        QCOMPARE(m_reports.listed.size(), 1);
        QCOMPARE(m_reports.listed.first().size(), listedWhenStopped.load());
        QCOMPARE(m_reports.totals, QList<int>{2001});
        QCOMPARE(m_reports.tiles.size(), 1);
        QCOMPARE(m_reports.tiles.first().size(), listedWhenStopped.load());
        QVERIFY(!QFile::exists(cachedThumbnailPath(m_ws.temp, thumbnailed - 1)));

        disconnect(stopper);
        m_loader->list(1, m_rights, true);
        QTRY_COMPARE_WITH_TIMEOUT(m_reports.finished.size(), 2, 30000);
        QCOMPARE(m_reports.listed.size(), 2);
        QCOMPARE(m_reports.listed.last().size(), 1801); // every tenth page is not the user's
        // The whole listing's tiles come in batches after the stopped one's.
        QVector<PageListModel::Entry> tiles;
        for (const auto& batch : m_reports.tiles.mid(1))
            tiles += batch;
        QCOMPARE(tiles.size(), 1801);
        for (const PageListModel::Entry& tile : tiles)
            if (tile.page.pageId == thumbnailed)
                QCOMPARE(tile.thumbnail, cachedThumbnailPath(m_ws.temp, thumbnailed - 1));
        QCOMPARE(QImage(cachedThumbnailPath(m_ws.temp, thumbnailed - 1)).size(), QSize(90, 45));
    }

    // The tiles of the first screenful (the head of the list in page-name order) come first, with
    // their thumbnails, and the rest in batches. Another folder asked for meanwhile stops the
    // first: nothing of it comes after, and the list fed by the reports holds the second folder's
    // pages alone, each with its tile.
    void theFirstScreenfulComesFirst_data() { test::TestEnv::addDialectRows(); }
    void theFirstScreenfulComesFirst() {
        QFETCH(QString, dialect);
        ORVO_REQUIRE_DIALECT(dialect);
        open(dialect);
        const QByteArray thumb = thumbnailArchive();
        addPages(1, 2000, thumb);
        const int firstOfB = addPages(2, 30, thumb);
        watch();
        PageListModel model;
        connect(m_loader.get(), &PageListLoader::pagesListed, &model,
                [&model](const QVector<PageRef>& pages, int) {
                    QVector<PageListModel::Entry> entries;
                    for (const PageRef& p : pages)
                        entries.append({p, {}, {}});
                    model.setEntries(entries);
                });
        connect(m_loader.get(), &PageListLoader::tilesReady, &model, &PageListModel::setTiles);
        int tilesOfA = -1;
        connect(m_loader.get(), &PageListLoader::tilesReady, this,
                [&](const QVector<PageListModel::Entry>& tiles) {
                    if (tilesOfA < 0) {
                        // The first screenful of A: the head of the list, thumbnails taken out.
                        QCOMPARE(tiles.size(), 24);
                        for (int row = 0; row < tiles.size(); ++row) {
                            QCOMPARE(tiles[row].page.pageId, model.page(row).pageId);
                            QCOMPARE(tiles[row].thumbnail,
                                     cachedThumbnailPath(m_ws.temp, tiles[row].page.documentId));
                        }
                        tilesOfA = int(tiles.size());
                        m_loader->list(2, m_rights, true, 24);
                    }
                });
        m_loader->list(1, m_rights, true, 24);
        QTRY_COMPARE_WITH_TIMEOUT(m_reports.finished.size(), 1, 30000);
        QCOMPARE(m_reports.finished, QList<bool>{true});
        // A was stopped in its batches after the first screenful.
        QCOMPARE(tilesOfA, 24);
        QCOMPARE(m_reports.listed.size(), 2);
        QCOMPARE(m_reports.tiles.first().size(), 24);
        QVector<PageListModel::Entry> tilesOfB;
        for (const auto& batch : m_reports.tiles.mid(1))
            tilesOfB += batch;
        QCOMPARE(tilesOfB.size(), 27); // every tenth page is not the user's
        QCOMPARE(m_reports.tiles.at(1).size(), 24);
        QCOMPARE(model.rowCount(), 27);
        for (int row = 0; row < model.rowCount(); ++row) {
            QVERIFY(model.page(row).pageId >= firstOfB);
            QVERIFY(!model.data(model.index(row), PageListModel::ThumbnailRole).toString().isEmpty());
        }
        for (const PageListModel::Entry& tile : tilesOfB)
            QVERIFY(tile.page.pageId >= firstOfB);
        // A's thumbnails beyond its first screenful were not all taken out.
        int takenOfA = 0;
        for (int id = 10; id < firstOfB - 1; id += 2)
            takenOfA += QFile::exists(cachedThumbnailPath(m_ws.temp, id)) ? 1 : 0;
        QVERIFY(takenOfA < 1800);
    }

    // Without a connection the listing ends as failed, reporting no page; the next one tries again.
    void aListingWithoutAConnectionFails() {
        OdbcAlias nowhere;
        nowhere.name = "NOWHERE";
        nowhere.dialect = Dialect::Sqlite;
        nowhere.database = m_env->path("gone/orvo.db");
        m_loader = std::make_unique<PageListLoader>(DbLogin{nowhere, {}, {}, {}}, m_ws.temp);
        watch();
        m_loader->list(1, m_rights, false);
        QTRY_COMPARE_WITH_TIMEOUT(m_reports.finished.size(), 1, 30000);
        m_loader->list(1, m_rights, true);
        QTRY_COMPARE_WITH_TIMEOUT(m_reports.finished.size(), 2, 30000);
        QCOMPARE(m_reports.finished, (QList<bool>{false, false}));
        QVERIFY(m_reports.listed.isEmpty() && m_reports.tiles.isEmpty());
    }

private:
    // What the loader reported, on the test's thread.
    struct Reports {
        QList<QPoint> progress; // listed, total
        QList<QVector<PageRef>> listed;
        QList<int> totals;
        QList<QVector<PageListModel::Entry>> tiles;
        QList<bool> finished;
    };
    // Records every report of the loader into m_reports.
    void watch() {
        PageListLoader* loader = m_loader.get();
        connect(loader, &PageListLoader::progress, this,
                [this](int listed, int total) { m_reports.progress << QPoint(listed, total); });
        connect(loader, &PageListLoader::pagesListed, this, [this](const QVector<PageRef>& pages, int total) {
            m_reports.listed << pages;
            m_reports.totals << total;
        });
        connect(loader, &PageListLoader::tilesReady, this,
                [this](const QVector<PageListModel::Entry>& tiles) { m_reports.tiles << tiles; });
        connect(loader, &PageListLoader::finished, this, [this](bool ok) { m_reports.finished << ok; });
    }

    void open(const QString& dialect) {
        m_db = std::make_unique<DbEngine>("loader-test");
        QVERIFY(m_env->openFresh(*m_db, dialect));
        QVERIFY(InitDatabase(*m_db, "qolst"));
        QVERIFY(test::World(*m_db).addFolders({{1, 0, "A", ":0001:"}, {2, 0, "B", ":0001:"}}));
        m_rights = RightsMap::FillUserGroupsACLMap(*m_db, ":0001:");
        m_loader = std::make_unique<PageListLoader>(
            DbLogin{
                m_db->alias(), qEnvironmentVariable("ORVO_TEST_PGUSER", "orvo"), "KQZT", {}},
            m_ws.temp);
    }
    // `count` pages in the folder, every tenth one naming only a group the user is not in;
    // returns the first page's ID (its document's is one less).
    int addPages(int folderId, int count, const QByteArray& thumb = {}) {
        const int first = m_nextId + 1;
        DbTransaction t(*m_db);
        QSqlQuery q = m_db->query();
        test::World world(*m_db);
        for (int i = 0; i < count; ++i, m_nextId += 2) {
            const QString name = QStringLiteral("page%1.tif").arg(m_nextId);
            if (!execBound(
                    q,
                    "INSERT INTO doc_depot (DD_PAGEID, REF_COUNT, FILE_NAME, EXT, THUMB) VALUES (?, 1, ?, "
                    "'.TIF', ?)",
                    {m_nextId, name, thumb.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : thumb}) ||
                !world.addPage(m_nextId + 1, folderId, m_nextId, name, "TIF",
                               i % 10 == 9 ? ":0002:" : ":0001:"))
                return 0;
        }
        return t.commit() ? first : 0;
    }
    QByteArray thumbnailArchive() {
        QImage thumb(90, 45, QImage::Format_RGB32);
        thumb.fill(Qt::darkGreen);
        thumb.save(m_env->path("scan_t.BMP"));
        zip::packFile(m_env->path("scan_t.BMP"), m_env->path("scan_t.ZIP"));
        return test::readFile(m_env->path("scan_t.ZIP"));
    }

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<DbEngine> m_db;
    std::unique_ptr<PageListLoader> m_loader;
    RightsMap m_rights;
    Reports m_reports;
    Workspace m_ws;
    int m_nextId = 10;
};

QTEST_GUILESS_MAIN(TstPageListLoader)
#include "tst_page_list_loader.moc"
