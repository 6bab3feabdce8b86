#include "fixtures.h"
#include "image_canvas.h"
#include "image_page.h"
#include "viewer_pane.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace orvo;
using namespace orvo::test;

// How the viewer sizes and turns a picture: fitted to the page or the width, larger pictures
// fitted until the user picks a zoom, and a turn that stays with the picture page it was made on.
class TstPictureFit : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_files;
    ViewerPane* m_pane = nullptr;

    QString file(const QString& name) const { return m_files.filePath(name); }
    template <class T> T* find(const char* name) const {
        T* w = m_pane->findChild<T*>(name);
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    // Pictures are decoded on a worker: this shows a file and waits until its picture is up.
    void show(const QString& path) {
        m_pane->showDocument(path);
        QVERIFY(QTest::qWaitFor([this] { return !m_pane->imagePage()->decoding(); }, 10000));
    }
    ImageCanvas* canvas() const { return find<ImageCanvas>("gcDatabase"); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(redSquare(400, 300).save(file("scan.png")));
        QVERIFY(redSquare(40, 30).save(file("alpha.png")));
        QVERIFY(redSquare(2000, 1500).save(file("large.jpg"), "JPEG"));
        QVERIFY(redSquare(600, 1800).save(file("tall.png")));
        writeBytes(file("notes.txt"), "words\n");
    }

    void init() {
        m_pane = new ViewerPane;
        m_pane->resize(800, 600);
        m_pane->show();
    }
    void cleanup() { delete m_pane; }

    // A turn belongs to the picture page it was made on: the pages shown between keep their own,
    // and coming back shows the page turned as it was left.
    void rotationBelongsToItsPage() {
        writeMultiPageTiff(file("turns.tif"), {Qt::red, Qt::green}, QSize(300, 200));
        const auto turn = [this](const char* action) {
            find<QMenu>("mnuRotate")->findChild<QAction*>(action)->trigger();
        };
        show(file("scan.png"));
        turn("Rotate901");
        show(file("alpha.png"));
        QCOMPARE(canvas()->orientation(), 1);
        turn("Rotate1801");
        show(file("turns.tif"));
        QCOMPARE(canvas()->orientation(), 1);
        turn("Rotate2701");
        m_pane->imagePage()->goToPage(1);
        QTRY_COMPARE(m_pane->imagePage()->pageIndex(), 1);
        QTRY_VERIFY(canvas()->hasImage());
        QCOMPARE(canvas()->orientation(), 1);
        m_pane->imagePage()->goToPage(0);
        QTRY_VERIFY(canvas()->hasImage() && m_pane->imagePage()->pageIndex() == 0);
        QCOMPARE(canvas()->orientation(), 8);
        // Something else on screen between, then the first picture again.
        show(file("notes.txt"));
        show(file("scan.png"));
        QCOMPARE(canvas()->orientation(), 6);
        QCOMPARE(canvas()->display().displaySize(), QSize(300, 400));
        show(file("alpha.png"));
        QCOMPARE(canvas()->orientation(), 3);
        // Back to the original: the page is as it was made.
        turn("Original1");
        show(file("scan.png"));
        show(file("alpha.png"));
        QCOMPARE(canvas()->orientation(), 1);
    }

    // Fitted, the whole picture (or its whole width) is in view, and one percent more would not be;
    // the choice holds for the next picture and for a new size of the view.
    void fitToPageAndWidth_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("wholePage");
        QTest::newRow("page, wide photo") << "large.jpg"
                                          << "btnFitPage" << true;
        QTest::newRow("page, tall page") << "tall.png"
                                         << "btnFitPage" << true;
        QTest::newRow("width, wide photo") << "large.jpg"
                                           << "btnFitWidth" << false;
        QTest::newRow("width, tall page") << "tall.png"
                                          << "btnFitWidth" << false;
        QTest::newRow("page, small picture grows") << "scan.png"
                                                   << "btnFitPage" << true;
    }
    void fitToPageAndWidth() {
        QFETCH(QString, name);
        QFETCH(QString, button);
        QFETCH(bool, wholePage);
        const auto checkFitted = [&] {
            const QSize picture = canvas()->display().imageSize();
            const int zoom = canvas()->zoom();
            QCOMPARE(find<QSlider>("tbdbZoom")->value(), zoom);
            QCOMPARE(find<QLabel>("lblZoom")->text(), QString::number(zoom) + '%');
            const QSize shown = canvas()->display().displaySize();
            const QSize view = canvas()->maximumViewportSize();
            const auto at = [](int pixels, int percent) { return qRound(pixels * percent / 100.0); };
            QCOMPARE(canvas()->horizontalScrollBar()->maximum(), 0);
            QVERIFY(shown.width() <= view.width());
            if (wholePage) {
                QCOMPARE(canvas()->verticalScrollBar()->maximum(), 0);
                QVERIFY(shown.height() <= view.height());
                QVERIFY(at(picture.width(), zoom + 1) > view.width() ||
                        at(picture.height(), zoom + 1) > view.height());
            } else {
                // Across the width, beside the scroll bar when one percent more would run below.
                const int bar = canvas()->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
                const int usable = view.width() - (at(picture.height(), zoom + 1) > view.height() ? bar : 0);
                QVERIFY(at(picture.width(), zoom + 1) > usable);
            }
        };
        show(file(name));
        find<QToolButton>(qPrintable(button))->click();
        checkFitted();
        m_pane->resize(1000, 700);
        QTRY_VERIFY(canvas()->viewport()->width() > 800);
        checkFitted();
        show(file("alpha.png"));
        show(file(name));
        checkFitted();
    }

    // Until the user chooses a zoom, a picture larger than the view is fitted into it and a smaller
    // one is shown at the default zoom; a zoom the user chose holds for every picture.
    void largerPicturesAreFittedByDefault() {
        show(file("large.jpg"));
        const QSize view = canvas()->viewport()->size();
        QVERIFY(canvas()->zoom() < 100);
        QVERIFY(canvas()->display().displaySize().width() <= view.width());
        QVERIFY(canvas()->display().displaySize().height() <= view.height());
        QCOMPARE(find<QLabel>("lblZoom")->text(), QString::number(canvas()->zoom()) + '%');
        show(file("scan.png"));
        QCOMPARE(canvas()->zoom(), 100);
        QCOMPARE(find<QSlider>("tbdbZoom")->value(), 100);
        QCOMPARE(find<QLabel>("lblZoom")->text(), QString("100%"));
        find<QSlider>("tbdbZoom")->setValue(60);
        show(file("large.jpg"));
        QCOMPARE(canvas()->zoom(), 60);
        QVERIFY(canvas()->horizontalScrollBar()->maximum() > 0);
        // The View menu and its keys fit the picture again through the same command.
        m_pane->imagePage()->fitPicture(FitMode::Page);
        QVERIFY(canvas()->zoom() < 60);
    }
};

QTEST_MAIN(TstPictureFit)
#include "tst_picture_fit.moc"
