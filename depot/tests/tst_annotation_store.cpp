#include "annotation_set.h"
#include "annotation_store.h"
#include "audit.h"
#include "db_engine.h"
#include "imaging.h"
#include "test_db.h"
#include "test_env.h"
#include "test_files.h"
#include "tiff_pages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSqlQuery>
#include <QTest>

using namespace orvo;

// Annotation sets kept as HISTORY rows, on both databases.
class TstAnnotationStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { test::TestEnv::addDialectRows(); }

    void init() {
        m_env = std::make_unique<test::TestEnv>();
        m_ws = Workspace::at(m_env->path("root"));
        QVERIFY(m_ws.ensure());
    }
    void cleanup() {
        m_store.reset();
        m_db.reset();
        m_env.reset();
    }

    // Saving twice gives two rows and the second is loaded; an empty set is saved as a row too;
    // only the user's saves are audited.
    void theNewestSavedSetIsLoaded() {
        const QString dialect = test::dialect();
        open(dialect);
        QList<AnnotationMark> marks{{}};
        QVERIFY(m_store->load(7, &marks));
        QVERIFY(marks.isEmpty()); // nothing saved yet

        QVERIFY(m_store->save(7, {}, "scan.tif", false)); // the first set, at import
        AnnotationMark box;
        box.type = AnnotationMark::Type::Rectangle;
        box.rect = QRectF(10, 10, 50, 20);
        QVERIFY(m_store->save(7, {box}, "scan.tif", true));
        AnnotationMark line;
        line.points = QPolygonF({{0, 0}, {100, 100}});
        QVERIFY(m_store->save(7, {box, line}, "scan.tif", true));
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM history WHERE DOCID = 7 AND TYPE_ = 'SAF'"), 3);
        QCOMPARE(test::count(*m_db, "SELECT COUNT(*) FROM audit_ WHERE OpCode = 15 AND ObjectID = 7"), 2);
        QVERIFY(m_store->load(7, &marks));
        QCOMPARE(marks, (QList<AnnotationMark>{box, line}));
        // Another image's sets are its own.
        QVERIFY(m_store->load(8, &marks));
        QVERIFY(marks.isEmpty());
    }

    // A mark's colour, face and fill changed in the viewer's set, undone and redone, are what the
    // next save stores and the next load gives back; a redaction among them loads opaque.
    void changedMarksAreSavedAndLoaded() {
        const QString dialect = test::dialect();
        open(dialect);
        AnnotationMark note;
        note.type = AnnotationMark::Type::Note;
        note.rect = QRectF(5, 5, 120, 60);
        note.text = "Call back";
        AnnotationMark redaction;
        redaction.type = AnnotationMark::Type::Redaction;
        redaction.rect = QRectF(10, 80, 60, 12);
        AnnotationSet set;
        set.load({note, redaction});
        MarkChange change;
        change.pen = QColor(0, 0, 160);
        change.fontFamily = "DejaVu Serif";
        change.fill = QColor(200, 0, 0, 90);
        QVERIFY(set.change({0, 1}, change));
        const QList<AnnotationMark> changed = set.marks();
        set.undoStack()->undo();
        QCOMPARE(set.marks(), (QList<AnnotationMark>{note, redaction}));
        set.undoStack()->redo();
        QCOMPARE(set.marks(), changed);
        QVERIFY(m_store->save(7, set.marks(), "scan.tif", true));
        QList<AnnotationMark> loaded;
        QVERIFY(m_store->load(7, &loaded));
        QCOMPARE(loaded, changed);
        QCOMPARE(loaded[0].pen, QColor(0, 0, 160));
        QCOMPARE(loaded[0].fontFamily, QString("DejaVu Serif"));
        QCOMPARE(loaded[0].fill, QColor(200, 0, 0, 90));
        QCOMPARE(loaded[1].fill, QColor(200, 0, 0)); // a redaction cannot be seen through
    }

    // A stored set that cannot be read is reported; the marks the caller has stay.
    void aDamagedSetIsReported() {
        const QString dialect = test::dialect();
        open(dialect);
        QVERIFY(m_store->save(7, {}, "scan.tif", false));
        QSqlQuery q = m_db->query();
        QVERIFY(q.prepare("UPDATE history SET Document = ?, CONTENT_SIZE = NULL WHERE DOCID = 7"));
        q.addBindValue(QByteArray("<orvo-annotations version=\"9\"/>"));
        QVERIFY(q.exec());
        AnnotationMark kept;
        QList<AnnotationMark> marks{kept};
        QString error;
        QVERIFY(!m_store->load(7, &marks, &error));
        QVERIFY2(error.contains("newer release"), qPrintable(error));
        QCOMPARE(marks.size(), 1);
    }

    // An image leaves the system as a TIFF copy with its marks burnt in, under the image's name;
    // the image itself, and an image without marks, leave as they are.
    void handedOutCopiesCarryTheMarks() {
        const QString dialect = test::dialect();
        open(dialect);
        QVERIFY(QDir().mkpath(m_env->path("work")));
        const QString image = m_env->path("work/scan.png");
        QImage picture(100, 80, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QVERIFY(picture.save(image));
        const QByteArray before = test::readFile(image);
        const HandOutFile asItIs{image, "scan.png"};
        QCOMPARE(m_store->handOutCopy(7, image).value_or(HandOutFile()), asItIs); // no set saved
        QVERIFY(m_store->save(7, {}, "scan.png", false));
        QCOMPARE(m_store->handOutCopy(7, image).value_or(HandOutFile()), asItIs); // a set without marks
        AnnotationMark box;
        box.type = AnnotationMark::Type::Rectangle;
        box.rect = QRectF(10, 10, 30, 20);
        box.fill = Qt::red;
        box.penWidth = 0;
        QVERIFY(m_store->save(7, {box}, "scan.png", true));
        QString error;
        const std::optional<HandOutFile> copy = m_store->handOutCopy(7, image, &error);
        QVERIFY2(copy, qPrintable(error));
        QCOMPARE(copy->handOutName, QString("scan.TIF"));
        QCOMPARE(QFileInfo(copy->path).dir(), QFileInfo(image).dir()); // beside the image, apart from it
        QVERIFY(copy->path != image);
        const QImage burnt(copy->path);
        QCOMPARE(burnt.pixelColor(20, 20), QColor(Qt::red));
        QCOMPARE(burnt.pixelColor(70, 60), QColor(Qt::white));
        QCOMPARE(test::readFile(image), before);

        // A name as long as the file system allows still gets its copy, shortened to fit.
        const QString longImage = m_env->path("work/" + QString(251, 'L') + ".png");
        QVERIFY(picture.save(longImage, "PNG"));
        const std::optional<HandOutFile> longCopy = m_store->handOutCopy(7, longImage, &error);
        QVERIFY2(longCopy && longCopy->path != longImage, qPrintable(error));
        QCOMPARE(longCopy->handOutName, QString(240, 'L') + ".TIF");
        QVERIFY(QFileInfo(longCopy->path).fileName().toUtf8().size() + 7 <= 255); // with the saving suffix
        QCOMPARE(QImage(longCopy->path).pixelColor(20, 20), QColor(Qt::red));
    }

    // Every page of a TIFF leaves, each with the marks burnt in; a picture mark that cannot be
    // drawn keeps the image in, with the reason.
    void everyPageLeavesWithItsMarks() {
        open(test::dialect());
        QVERIFY(QDir().mkpath(m_env->path("work")));
        const QString image = m_env->path("work/pages.tif");
        const QList<QColor> colours{Qt::white, Qt::yellow, Qt::cyan};
        imaging::TiffPagesWriter writer;
        QVERIFY(writer.open(image));
        for (const QColor& colour : colours) {
            QImage page(60, 40, QImage::Format_RGB32);
            page.fill(colour);
            QVERIFY(writer.append(page));
        }
        QVERIFY(writer.close());
        AnnotationMark redaction;
        redaction.type = AnnotationMark::Type::Redaction;
        redaction.rect = QRectF(5, 5, 20, 10);
        QVERIFY(m_store->save(9, {redaction}, "pages.tif", false));
        QString error;
        const std::optional<HandOutFile> copy = m_store->handOutCopy(9, image, &error);
        QVERIFY2(copy, qPrintable(error));
        QCOMPARE(imaging::imageInfo(copy->path).pages, 3);
        for (int page = 0; page < 3; ++page) {
            const QImage burnt = imaging::loadImage(copy->path, page);
            QCOMPARE(burnt.pixelColor(10, 10), QColor(Qt::black));
            QCOMPARE(burnt.pixelColor(24, 14), QColor(Qt::black));
            QCOMPARE(burnt.pixelColor(40, 30), colours.at(page));
        }

        AnnotationMark damaged;
        damaged.type = AnnotationMark::Type::Picture;
        damaged.rect = QRectF(30, 20, 10, 10);
        damaged.picture = "not a picture";
        QVERIFY(m_store->save(9, {redaction, damaged}, "pages.tif", false));
        QVERIFY(!m_store->handOutCopy(9, image, &error));
        QVERIFY2(error.contains("a picture mark cannot be drawn"), qPrintable(error));
        QVERIFY(!m_store->handOutPicture(9, image, 0, &error));
    }

private:
    void open(const QString& dialect) {
        m_db = std::make_unique<DbEngine>("annotation-test");
        QVERIFY(m_env->openForTransfers(*m_db, dialect));
        QVERIFY(m_audit.open(m_db.get()));
        m_audit.setUser(1, "admin");
        m_store = std::make_unique<AnnotationStore>(*m_db, m_audit, LoggedOnUser{"admin", 1, ":0001:"}, m_ws);
    }

    std::unique_ptr<test::TestEnv> m_env;
    Workspace m_ws;
    std::unique_ptr<DbEngine> m_db;
    AuditTrail m_audit;
    std::unique_ptr<AnnotationStore> m_store;
};

QTEST_MAIN(TstAnnotationStore)
#include "tst_annotation_store.moc"
