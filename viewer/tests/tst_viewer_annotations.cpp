#include "viewer_pane_fixture.h"

// Marks on the picture page: offered, drawn and edited through their own properties, bounded, shown
// at every zoom, and gone with the picture.
class TstViewerAnnotations : public ViewerPaneFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { prepareFiles(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // Marks are offered on single-page pictures to users with the right to change them; edit mode
    // takes the mouse to draw and switches zoom and panning off meanwhile.
    void annotationsOnASinglePagePicture() {
        show(file("scan.png"));
        ImagePage* page = m_pane->imagePage();
        AnnotationTools* tools = page->annotations();
        auto* button = find<QToolButton>("btnAnno");
        auto* viewMode = m_pane->findChild<QAction*>("ViewMode1");
        QVERIFY(!button->isVisibleTo(m_pane)); // not offered until the explorer says so
        page->setAnnotationRights(true, false, true);
        QVERIFY(!button->isVisibleTo(m_pane) && !viewMode->isEnabled()); // no right 20
        QVERIFY(m_pane->findChild<QAction*>("History2")->isEnabled());
        page->setAnnotationRights(true, true, true);
        QVERIFY(button->isVisibleTo(m_pane) && viewMode->isEnabled() && viewMode->isChecked());
        QVERIFY(!m_pane->findChild<QAction*>("Save1")->isEnabled());

        viewMode->trigger(); // to edit mode
        QVERIFY(tools->layer()->editing());
        QVERIFY(!find<QToolButton>("btnZoom")->isEnabled() && !find<QToolButton>("btnPanning")->isEnabled());
        QVERIFY(m_pane->findChild<QAction*>("Save1")->isEnabled());
        button->click(); // the toolbox
        QVERIFY(tools->toolbox()->isVisible());
        find<QToolButton>("btnMarkRectangle")->click();
        QWidget* viewport = canvas()->viewport();
        const QTransform toView = canvas()->imageToViewport();
        const QPoint from = toView.map(QPointF(100, 100)).toPoint(),
                     to = toView.map(QPointF(200, 150)).toPoint();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent drag(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &drag);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
        QCOMPARE(tools->layer()->set()->count(), 1);
        const QRectF drawn = tools->layer()->set()->marks()[0].rect;
        QVERIFY2(qAbs(drawn.left() - 100) < 2 && qAbs(drawn.bottom() - 150) < 2,
                 qPrintable(QString::number(drawn.left())));

        viewMode->trigger(); // back to view mode
        QVERIFY(!tools->layer()->editing() && !tools->toolbox()->isVisible());
        QVERIFY(find<QToolButton>("btnZoom")->isEnabled());

        // A picture of several pages takes no marks, whatever the rights.
        writeMultiPageTiff(file("two.tif"), {Qt::red, Qt::green}, QSize(30, 20));
        show(file("two.tif"));
        page->setAnnotationRights(true, true, true);
        QVERIFY(!button->isVisibleTo(m_pane) && !viewMode->isEnabled());
    }

    // In edit mode a right click on a mark opens its properties; what the user changes is one edit
    // that Undo and Redo take back and make again, Cancel changes nothing. On a picture mark it asks
    // for a new picture (one that cannot be read is refused with message 35). In view mode, and
    // beside the marks, the menu opens instead.
    void aRightClickOnAMarkOpensItsProperties() {
        show(file("scan.png"));
        ImagePage* page = m_pane->imagePage();
        AnnotationTools* tools = page->annotations();
        AnnotationLayer* layer = tools->layer();
        page->setAnnotationRights(true, true, true);
        AnnotationMark line;
        line.points = QPolygonF({{50, 50}, {150, 50}});
        AnnotationMark stamp;
        stamp.type = AnnotationMark::Type::Picture;
        stamp.rect = QRectF(200, 150, 40, 40);
        QImage square(10, 10, QImage::Format_RGB32);
        square.fill(Qt::red);
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        square.save(&png, "PNG");
        stamp.picture = png.data();
        layer->set()->load({line, stamp});
        QWidget* viewport = canvas()->viewport();
        const auto rightClick = [&](const QPointF& imagePoint) {
            QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier,
                              canvas()->imageToViewport().map(imagePoint).toPoint());
        };
        QMenu* menu = tools->menu();
        auto* properties = m_pane->findChild<QAction*>("Properties1");

        rightClick({100, 50}); // view mode: the menu
        QVERIFY(menu->isVisible());
        menu->hide();
        QVERIFY(!properties->isEnabled());
        m_pane->findChild<QAction*>("ViewMode1")->trigger();

        int dialogs = 0;
        {
            ModalDriver driver([&](QWidget* w) {
                auto* dialog = qobject_cast<TMarkPropDlg*>(w);
                if (!dialog)
                    return;
                ++dialogs;
                dialog->setPenColour(Qt::blue);
                dialog->findChild<QDoubleSpinBox*>("edtWidth")->setValue(8);
                dialog->accept();
            });
            rightClick({100, 51});
        }
        QCOMPARE(dialogs, 1);
        AnnotationMark changed = line;
        changed.pen = Qt::blue;
        changed.penWidth = 8;
        QCOMPARE(layer->set()->marks()[0], changed);
        QCOMPARE(layer->selection(), QList<int>{0});
        QVERIFY(properties->isEnabled());
        QCOMPARE(layer->set()->undoStack()->count(), 1);
        m_pane->findChild<QAction*>("Undo1")->trigger();
        QCOMPARE(layer->set()->marks()[0], line);
        m_pane->findChild<QAction*>("Redo1")->trigger();
        QCOMPARE(layer->set()->marks()[0], changed);
        {
            ModalDriver driver([&](QWidget* w) {
                if (auto* dialog = qobject_cast<TMarkPropDlg*>(w)) {
                    ++dialogs;
                    dialog->setPenColour(Qt::green);
                    dialog->reject();
                }
            });
            properties->trigger(); // the menu's way to the same dialog
        }
        QCOMPARE(dialogs, 2);
        QCOMPARE(layer->set()->marks()[0], changed);
        QCOMPARE(layer->set()->undoStack()->count(), 1);

        QImage wide(30, 10, QImage::Format_RGB32);
        wide.fill(Qt::green);
        QVERIFY(wide.save(file("wide.png")));
        QString asked = file("wide.png");
        tools->askPictureFile = [&](QWidget*) { return std::optional<QString>(asked); };
        rightClick({220, 170});
        QCOMPARE(dialogs, 2);
        const AnnotationMark replaced = layer->set()->marks()[1];
        QCOMPARE(QImage::fromData(replaced.picture).pixelColor(0, 0), QColor(Qt::green));
        QCOMPARE(replaced.rect.topLeft(), stamp.rect.topLeft());
        QVERIFY(qAbs(replaced.rect.width() / replaced.rect.height() - 3.0) < 1e-9);
        asked = file("notes.txt");
        {
            ModalDriver driver;
            rightClick({220, 170});
            QCOMPARE(driver.messages.size(), 1);
            QVERIFY2(driver.messages[0].startsWith(GetResString(35)), qPrintable(driver.messages[0]));
        }
        QCOMPARE(layer->set()->marks()[1], replaced);
        m_pane->findChild<QAction*>("Undo1")->trigger();
        QCOMPARE(layer->set()->marks()[1], stamp);

        rightClick({350, 280}); // beside the marks: the menu
        QVERIFY(menu->isVisible());
        menu->hide();
        m_pane->findChild<QAction*>("ViewMode1")->trigger();
    }

    // Edit mode and the toolbox end with the picture, whatever takes its place.
    void theToolboxHidesWithThePicture_data() {
        QTest::addColumn<QString>("next"); // empty: the empty page
        QTest::newRow("a text document") << "notes.txt";
        QTest::newRow("a PDF") << "manual.pdf";
        QTest::newRow("the empty page") << QString();
        QTest::newRow("another picture") << "page.gif";
    }

    void theToolboxHidesWithThePicture() {
        QFETCH(QString, next);
        show(file("scan.png"));
        ImagePage* page = m_pane->imagePage();
        AnnotationTools* tools = page->annotations();
        page->setAnnotationRights(true, true, true);
        tools->button()->click();
        QVERIFY(tools->layer()->editing() && tools->toolbox()->isVisible());
        if (next.isEmpty())
            m_pane->showEmpty();
        else
            show(file(next));
        QVERIFY(!tools->toolbox()->isVisible());
        QVERIFY(!tools->layer()->editing());
        QVERIFY(!tools->button()->isVisibleTo(m_pane));
        QVERIFY(find<QToolButton>("btnZoom")->isEnabled());
    }

    // A picture mark larger than an annotation set may hold is taken smaller, so the saved set
    // opens again; the picture keeps its proportions.
    void aHugePictureMarkIsTakenWithinTheBound() {
        show(file("scan.png"));
        ImagePage* page = m_pane->imagePage();
        AnnotationTools* tools = page->annotations();
        page->setAnnotationRights(true, true, true);
        m_pane->findChild<QAction*>("ViewMode1")->trigger();
        QImage huge(8000, 7000, QImage::Format_Mono); // 56 megapixels, small as a 1-bit PNG
        huge.fill(1);
        QVERIFY(huge.save(file("huge.png")));
        tools->askPictureFile = [&](QWidget*) { return std::optional<QString>(file("huge.png")); };
        AnnotationLayer* layer = tools->layer();
        layer->setTool(AnnotationLayer::Tool::Picture);
        layer->press({0, 0}, 2);
        layer->release({80, 70});
        QCOMPARE(layer->set()->count(), 1);
        const QImage taken = QImage::fromData(layer->set()->marks()[0].picture);
        QVERIFY(!taken.isNull());
        QVERIFY(qint64(taken.width()) * taken.height() <= annotations::kMaxPicturePixels);
        QVERIFY(qAbs(taken.width() * 7.0 / taken.height() - 8.0) < 0.01);
        QList<AnnotationMark> read;
        QString error;
        QVERIFY2(annotations::read(annotations::write(layer->set()->marks()), &read, &error),
                 qPrintable(error));
        m_pane->findChild<QAction*>("ViewMode1")->trigger();
    }

    // Marks show wherever they lie in view, also below 100 % and with the picture scrolled: the
    // part of the view right of and below the picture's first screenful is drawn too.
    void marksShowZoomedOutAndScrolled() {
        // Chosen by the user: a picture larger than the view would otherwise be fitted into it.
        find<QSlider>("tbdbZoom")->setValue(50);
        show(file("large.jpg"));
        ImageCanvas* c = canvas();
        QCOMPARE(c->zoom(), 50);
        AnnotationMark box;
        box.type = AnnotationMark::Type::Rectangle;
        box.rect = QRectF(1700, 1200, 200, 200);
        box.fill = Qt::blue;
        box.penWidth = 0;
        m_pane->imagePage()->annotations()->layer()->set()->add(box);
        c->horizontalScrollBar()->setValue(c->horizontalScrollBar()->maximum());
        c->verticalScrollBar()->setValue(c->verticalScrollBar()->maximum());
        QVERIFY(c->horizontalScrollBar()->value() > 0 && c->verticalScrollBar()->value() > 0);
        const QPoint middle = c->imageToViewport().map(QPointF(1800, 1300)).toPoint();
        QVERIFY(c->viewport()->rect().contains(middle));
        QCOMPARE(c->viewport()->grab().toImage().pixelColor(middle), QColor(Qt::blue));
    }

    // The stored thumbnail of a picture is shown at once in the picture's own pixels, scaled up to
    // the fitted zoom, with the marks where they lie on the picture; the decoded picture then takes
    // its place without moving them. A decode reduced for the fitted view still maps marks to the
    // file's pixels.
    void theStoredThumbnailStandsInUntilThePictureIsDecoded() {
        QImage thumb(96, 72, QImage::Format_RGB32);
        thumb.fill(Qt::blue);
        AnnotationMark box;
        box.type = AnnotationMark::Type::Rectangle;
        box.rect = QRectF(1500, 1100, 300, 300);
        box.fill = Qt::green;
        box.penWidth = 0;
        m_pane->showDocument(file("large.jpg"), thumb);
        ImagePage* page = m_pane->imagePage();
        page->annotations()->layer()->set()->load({box});
        ImageCanvas* c = canvas();
        // Nothing decoded has arrived yet: the result comes through the window's event loop.
        QVERIFY(page->decoding());
        QVERIFY(page->previewShown());
        QCOMPARE(c->display().imageSize(), QSize(2000, 1500));
        const int fitted = fitZoom(QSize(2000, 1500), c->maximumViewportSize(), FitMode::Page);
        QCOMPARE(c->zoom(), fitted);
        // Picture points as the view shows them now.
        const auto colourAt = [c](const QImage& shown, const QPointF& imagePoint) {
            return shown.pixelColor(c->imageToViewport().map(imagePoint).toPoint());
        };
        const QPointF mark(1650, 1250), redCorner(200, 150), white(1000, 300);
        QImage shown = c->viewport()->grab().toImage();
        QCOMPARE(colourAt(shown, mark), QColor(Qt::green));
        QCOMPARE(colourAt(shown, redCorner), QColor(Qt::blue));
        QCOMPARE(colourAt(shown, white), QColor(Qt::blue));

        QTRY_VERIFY_WITH_TIMEOUT(!page->decoding(), 10000);
        QVERIFY(!page->previewShown());
        QCOMPARE(c->zoom(), fitted);
        QCOMPARE(c->display().imageSize(), QSize(2000, 1500));
        QCOMPARE(c->display().decodedSize(), c->display().displaySize());
        shown = c->viewport()->grab().toImage();
        QCOMPARE(colourAt(shown, mark), QColor(Qt::green));
        QVERIFY(colourAt(shown, redCorner).red() > 245 && colourAt(shown, redCorner).blue() < 10);
        QVERIFY(colourAt(shown, white).blue() > 245 && colourAt(shown, white).red() > 245);
        // Zoomed in past the reduced decode, the file's full pixels come, the mark still in place.
        find<QSlider>("tbdbZoom")->setValue(100);
        QTRY_VERIFY_WITH_TIMEOUT(c->display().fullResolution(), 10000);
        c->horizontalScrollBar()->setValue(c->horizontalScrollBar()->maximum());
        c->verticalScrollBar()->setValue(c->verticalScrollBar()->maximum());
        QVERIFY(c->viewport()->rect().contains(c->imageToViewport().map(mark).toPoint()));
        QCOMPARE(colourAt(c->viewport()->grab().toImage(), mark), QColor(Qt::green));
    }

    // A file whose header reads well but whose pixels are damaged gets its thumbnail shown first;
    // when the decode fails the thumbnail goes and the file is named in red, as without one.
    void aDamagedPictureDropsItsThumbnail() {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(colourPicture(1200, 900).save(&buffer, "PNG"));
        writeBytes(file("damaged.png"), png.left(120) + QByteArray(400, 'x'));
        QImage thumb(96, 72, QImage::Format_RGB32);
        thumb.fill(Qt::blue);
        m_pane->showDocument(file("damaged.png"), thumb);
        ImagePage* page = m_pane->imagePage();
        QVERIFY(page->previewShown());
        QVERIFY(canvas()->hasImage());
        QTRY_VERIFY_WITH_TIMEOUT(!page->decoding(), 10000);
        QVERIFY(!page->previewShown());
        QVERIFY(!canvas()->hasImage());
        QVERIFY(m_status.panels[5].startsWith("DAMAGED.PNG: "));
        QCOMPARE(m_status.indicator, Indicator::Red);
        QVERIFY(m_pane->shownFile().isEmpty());
    }
};

QTEST_MAIN(TstViewerAnnotations)
#include "tst_viewer_annotations.moc"
