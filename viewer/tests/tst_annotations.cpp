/*
 * Unit tests of the annotation layer, run under a QCoreApplication only. They cover reading and
 * writing mark sets as XML, with bounds on crafted numbers and the version each set needs, and
 * AnnotationSet's undo stack. They also cover the mouse-driven AnnotationLayer, burning marks into
 * a copy of an image, and which properties a change may reach for each kind of mark. The helpers
 * shape, stroke and png build marks and encoded pictures, and pngHeaderOnly from the fixtures
 * supplies pictures whose header alone declares a size. Each test builds its own objects, so no
 * state passes between them.
 */
#include "annotation_format.h"
#include "annotation_layer.h"
#include "annotation_painter.h"
#include "annotation_set.h"
#include "fixtures.h"
#include "mark_picture.h"
#include "mark_properties.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QTest>

using namespace orvo;

// Declaring these types lets them be columns of the data-driven QTest tables and be read back with
// QFETCH.
Q_DECLARE_METATYPE(AnnotationMark)
Q_DECLARE_METATYPE(AnnotationMark::Type)
Q_DECLARE_METATYPE(MarkProperties)

namespace {

// Sets only the type and box; every other field keeps the default of AnnotationMark.
AnnotationMark shape(AnnotationMark::Type type, const QRectF& rect) {
    AnnotationMark m;
    m.type = type;
    m.rect = rect;
    return m;
}

// Sets only the type and the points, for the kinds drawn as lines.
AnnotationMark stroke(AnnotationMark::Type type, QPolygonF points) {
    AnnotationMark m;
    m.type = type;
    m.points = std::move(points);
    return m;
}

// PNG bytes, the form a picture mark holds and the form that setContent and MarkChange take.
QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// The annotation layer without a window: the file, the edits and their undo, the drawing that
// both the screen and the burnt copy use.
class TstAnnotations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One row per kind of mark, with values awkward for a file: fractional coordinates, a
    // translucent fill, markup characters, quotes, a line break and right-to-left text, a quoted
    // font family and binary picture bytes.
    void everyMarkTypeSurvivesTheFile_data() {
        QTest::addColumn<AnnotationMark>("mark");
        QTest::newRow("line") << stroke(AnnotationMark::Type::Line, {{1.5, 2}, {300, 40.25}});
        QTest::newRow("arrow") << stroke(AnnotationMark::Type::Arrow, {{10, 10}, {90, 10}});
        QTest::newRow("freehand") << stroke(AnnotationMark::Type::Freehand,
                                            {{0, 0}, {5, 7}, {9, 3}, {12, 12}});
        AnnotationMark rect = shape(AnnotationMark::Type::Rectangle, {10, 20, 30, 40});
        rect.fill = QColor(0, 0, 255, 128);
        rect.penWidth = 0.5;
        QTest::newRow("filled rectangle") << rect;
        QTest::newRow("ellipse") << shape(AnnotationMark::Type::Ellipse, {0, 0, 80, 20});
        AnnotationMark marker = shape(AnnotationMark::Type::Highlighter, {5, 5, 200, 30});
        marker.fill = QColor(255, 255, 0);
        QTest::newRow("highlighter") << marker;
        AnnotationMark text = shape(AnnotationMark::Type::Text, {0, 0, 200, 60});
        text.text = QString::fromUtf8("Paid <in full> & \"filed\"\nمدفوع");
        text.fontSize = 18;
        text.fontFamily = "DejaVu Serif";
        QTest::newRow("text with markup characters and Arabic") << text;
        AnnotationMark note = shape(AnnotationMark::Type::Note, {50, 50, 120, 80});
        note.text = "Call back";
        note.fontFamily = QString::fromUtf8("Noto \"Naskh\" <Arabic> & Co");
        QTest::newRow("note") << note;
        QImage stamp(8, 4, QImage::Format_RGB32);
        stamp.fill(Qt::green);
        AnnotationMark picture = shape(AnnotationMark::Type::Picture, {0, 0, 16, 8});
        picture.picture = png(stamp);
        picture.transparent = true;
        QTest::newRow("picture") << picture;
        AnnotationMark redaction = shape(AnnotationMark::Type::Redaction, {30, 40, 120, 18});
        redaction.fill = QColor(20, 20, 90);
        QTest::newRow("redaction") << redaction;
    }
    void everyMarkTypeSurvivesTheFile() {
        QFETCH(AnnotationMark, mark);
        QList<AnnotationMark> back;
        QString error;
        // Two identical marks are written, so a reader that merged or dropped one fails the count
        // of 2.
        QVERIFY2(annotations::read(annotations::write({mark, mark}), &back, &error), qPrintable(error));
        QCOMPARE(back.size(), 2);
        QVERIFY(back[0] == mark);
        QVERIFY(back[1] == mark);
    }

    void anEmptySetIsStillASet() {
        // back starts with one mark, so the test shows that a successful read replaces the list
        // rather than appending to it.
        QList<AnnotationMark> back{stroke(AnnotationMark::Type::Line, {{0, 0}, {1, 1}})};
        QVERIFY(annotations::read(annotations::write({}), &back));
        QVERIFY(back.isEmpty());
    }

    void filesItCannotReadAreRefused_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("reason");
        // Each row pairs the bytes with a phrase that the error text must contain.
        QTest::newRow("not XML") << QByteArray("\x89PNG....") << "not an annotation set";
        QTest::newRow("another document") << QByteArray("<html><body/></html>") << "not an annotation set";
        QTest::newRow("no version") << QByteArray("<orvo-annotations/>") << "names no version";
        QTest::newRow("newer release") << QByteArray("<orvo-annotations version=\"7\"/>") << "newer release";
        QTest::newRow("cut short")
            << QByteArray("<orvo-annotations version=\"1\"><mark type=\"line\" points=\"1,2 3,4\"")
            << "damaged";
        QTest::newRow("damaged points")
            << QByteArray(
                   "<orvo-annotations version=\"1\"><mark type=\"line\" points=\"1,x\"/></orvo-annotations>")
            << "damaged points";
        QTest::newRow("a point that is not a number")
            << QByteArray("<orvo-annotations version=\"1\"><mark type=\"line\" points=\"1,2 nan,4\"/>"
                          "</orvo-annotations>")
            << "damaged points";
        QTest::newRow("a box that is not a number")
            << QByteArray("<orvo-annotations version=\"1\"><mark type=\"rectangle\" rect=\"0 0 nan 5\"/>"
                          "</orvo-annotations>")
            << "damaged box";
    }
    void filesItCannotReadAreRefused() {
        QFETCH(QByteArray, data);
        QFETCH(QString, reason);
        // The list is filled beforehand so the last check can show that a refused file leaves it
        // untouched.
        QList<AnnotationMark> marks{shape(AnnotationMark::Type::Rectangle, {0, 0, 1, 1})};
        QString error;
        QVERIFY(!annotations::read(data, &marks, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(marks.size(), 1); // what the caller had is left alone
    }

    // A crafted set cannot hand the drawing routines numbers they overflow on: sizes, widths and
    // coordinates are brought within bounds as they are read.
    void craftedNumbersAreBounded_data() {
        QTest::addColumn<QByteArray>("attributes");
        QTest::addColumn<double>("fontSize");
        QTest::addColumn<double>("penWidth");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QPolygonF>("points");
        // big is the coordinate bound; each row lists the values the read mark must end with. Rows
        // that name no size expect a font size of 24.
        const double big = annotations::kMaxCoordinate;
        QTest::newRow("a font of 1e12 pixels")
            << QByteArray("type=\"text\" rect=\"0 0 10 10\" width=\"1\" size=\"1e12\"")
            << annotations::kMaxFontSize << 1.0 << QRectF(0, 0, 10, 10) << QPolygonF();
        QTest::newRow("a negative font")
            << QByteArray("type=\"text\" rect=\"0 0 10 10\" width=\"1\" size=\"-5\"")
            << annotations::kMinFontSize << 1.0 << QRectF(0, 0, 10, 10) << QPolygonF();
        QTest::newRow("a font that is not a number")
            << QByteArray("type=\"note\" rect=\"0 0 10 10\" width=\"1\" size=\"nan\"")
            << annotations::kMinFontSize << 1.0 << QRectF(0, 0, 10, 10) << QPolygonF();
        QTest::newRow("an endless pen")
            << QByteArray("type=\"rectangle\" rect=\"1 2 3 4\" width=\"inf\"") << 24.0
            << annotations::kMaxPenWidth << QRectF(1, 2, 3, 4) << QPolygonF();
        QTest::newRow("a negative pen") << QByteArray("type=\"rectangle\" rect=\"1 2 3 4\" width=\"-3\"")
                                        << 24.0 << 0.0 << QRectF(1, 2, 3, 4) << QPolygonF();
        QTest::newRow("a box far away")
            << QByteArray("type=\"ellipse\" rect=\"1e12 -1e12 1e300 5\" width=\"2\"") << 24.0 << 2.0
            << QRectF(big, -big, big, 5) << QPolygonF();
        QTest::newRow("points far away")
            << QByteArray("type=\"freehand\" points=\"1e40,2 3,-inf\" width=\"2\"") << 24.0 << 2.0 << QRectF()
            << QPolygonF({{big, 2}, {3, -big}});
    }
    void craftedNumbersAreBounded() {
        QFETCH(QByteArray, attributes);
        QFETCH(double, fontSize);
        QFETCH(double, penWidth);
        QFETCH(QRectF, rect);
        QFETCH(QPolygonF, points);
        QList<AnnotationMark> marks;
        QString error;
        // The row's attributes are spliced into one version 1 mark whose content is the text x.
        QVERIFY2(annotations::read("<orvo-annotations version=\"1\"><mark " + attributes +
                                       ">x</mark></orvo-annotations>",
                                   &marks, &error),
                 qPrintable(error));
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks[0].fontSize, fontSize);
        QCOMPARE(marks[0].penWidth, penWidth);
        QCOMPARE(marks[0].rect, rect);
        QCOMPARE(marks[0].points, points);
    }

    // A picture mark is decoded at every paint and burn: one larger than the bound is refused as
    // the set is read (its header tells the size), so a crafted one cannot take gigabytes.
    void picturesAreBoundedOnReading_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("read");
        // The bound is 50,000,000 pixels. 8000 x 6000 = 48M and 10000 x 5000 = 50M are read, while
        // 20000 x 20000 = 400M and 1,000,000 x 51 = 51M are refused.
        QTest::newRow("a photograph") << QSize(8000, 6000) << true;
        QTest::newRow("at the bound") << QSize(10000, 5000) << true;
        QTest::newRow("20000 x 20000") << QSize(20000, 20000) << false;
        QTest::newRow("one long strip") << QSize(1000000, 51) << false;
    }
    void picturesAreBoundedOnReading() {
        QFETCH(QSize, size);
        QFETCH(bool, read);
        // Only the PNG header is real, so the size is declared without building a picture that
        // large.
        const QByteArray data = "<orvo-annotations version=\"1\"><mark type=\"picture\" rect=\"0 0 50 50\">" +
                                orvo::test::pngHeaderOnly(size).toBase64() + "</mark></orvo-annotations>";
        QList<AnnotationMark> marks;
        QString error;
        QCOMPARE(annotations::read(data, &marks, &error), read);
        if (!read)
            QVERIFY2(
                error.contains(QStringLiteral("a picture mark of %1 x %2 pixels is larger than 50 megapixels")
                                   .arg(size.width())
                                   .arg(size.height())),
                qPrintable(error));
    }

    void unknownMarksAndElementsAreSkipped() {
        // An unknown element, an unknown mark type and an unknown attribute (glow) are all
        // expected to be ignored, leaving the one rectangle.
        const QByteArray data =
            "<orvo-annotations version=\"1\"><legend/>"
            "<mark type=\"hologram\" rect=\"0 0 5 5\"/>"
            "<mark type=\"rectangle\" rect=\"1 2 3 4\" pen=\"#ff0000\" width=\"2\" glow=\"9\"/>"
            "</orvo-annotations>";
        QList<AnnotationMark> marks;
        QVERIFY(annotations::read(data, &marks));
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks[0].rect, QRectF(1, 2, 3, 4));
    }

    void everyEditCanBeUndone() {
        AnnotationSet set;
        const AnnotationMark a = shape(AnnotationMark::Type::Rectangle, {0, 0, 10, 10});
        const AnnotationMark b = shape(AnnotationMark::Type::Ellipse, {20, 0, 10, 10});
        const AnnotationMark c = stroke(AnnotationMark::Type::Line, {{0, 0}, {5, 5}});
        // load replaces the contents without making an undo step.
        set.load({a});
        QVERIFY(!set.modified());
        QVERIFY(!set.undoStack()->canUndo()); // a loaded set is not an edit
        set.add(b);
        // add and addAll make two undo steps; replace and remove make two more.
        set.addAll({c, c}); // a paste is one step
        QCOMPARE(set.count(), 4);
        AnnotationMark moved = b;
        moved.rect.translate(5, 5);
        set.replace(1, moved);
        // Indices 3, 0 and 3 arrive unordered and with a duplicate. Removing marks 0 and 3 from
        // {a, moved, c, c} leaves {moved, c}.
        set.remove({3, 0, 3});
        QCOMPARE(set.marks(), (QList<AnnotationMark>{moved, c}));
        QVERIFY(set.modified());
        set.undoStack()->undo();
        // Only three of the four steps are undone, so the add of b remains; three redos then
        // return to the edited state.
        QCOMPARE(set.marks(), (QList<AnnotationMark>{a, moved, c, c}));
        set.undoStack()->undo();
        QCOMPARE(set.marks(), (QList<AnnotationMark>{a, b, c, c}));
        set.undoStack()->undo();
        QCOMPARE(set.marks(), (QList<AnnotationMark>{a, b}));
        set.undoStack()->redo();
        set.undoStack()->redo();
        set.undoStack()->redo();
        QCOMPARE(set.marks(), (QList<AnnotationMark>{moved, c}));
        // markSaved clears the modified flag without touching the marks.
        set.markSaved();
        QVERIFY(!set.modified());
        // Loading an empty set clears the undo stack as well.
        set.load({});
        QCOMPARE(set.count(), 0);
        QVERIFY(!set.undoStack()->canUndo());
    }

    void aClickFindsTheTopmostMark() {
        const QList<AnnotationMark> marks{shape(AnnotationMark::Type::Rectangle, {0, 0, 100, 100}),
                                          shape(AnnotationMark::Type::Ellipse, {40, 40, 20, 20}),
                                          stroke(AnnotationMark::Type::Line, {{0, 200}, {100, 200}})};
        // Later marks lie above earlier ones: (50, 50) is inside both the rectangle and the
        // ellipse, and the test expects the ellipse, index 1.
        QCOMPARE(annotations::markAt(marks, {50, 50}, 2), 1);
        QCOMPARE(annotations::markAt(marks, {10, 10}, 2), 0);
        // With tolerance 2, a point 3 from the line is expected to hit it, while one 10 away hits
        // nothing.
        QCOMPARE(annotations::markAt(marks, {50, 203}, 2), 2); // near the line
        QCOMPARE(annotations::markAt(marks, {50, 210}, 2), -1);
        QCOMPARE(annotations::markAt(marks, {150, 50}, 2), -1);
    }

    // Drawing, selecting, moving and the clipboard, as the mouse and the menu drive them.
    void theLayerDrawsSelectsAndMovesMarks() {
        AnnotationLayer layer;
        QVERIFY(!layer.press({10, 10}, 2)); // view mode takes no mouse
        layer.setEditing(true);
        layer.setTool(AnnotationLayer::Tool::Rectangle);
        QVERIFY(layer.press({50, 40}, 2));
        layer.move({70, 60});
        layer.release({10, 10}); // dragged up and left
        QCOMPARE(layer.set()->count(), 1);
        // The drag from (50, 40) to (10, 10) is expected to give the normalised box at (10, 10),
        // 40 x 30, and the new mark becomes the selection.
        QCOMPARE(layer.set()->marks()[0].rect, QRectF(10, 10, 40, 30));
        QCOMPARE(layer.selection(), QList<int>{0});

        layer.setTool(AnnotationLayer::Tool::Line);
        layer.press({100, 100}, 2);
        layer.release({100, 100}); // a click draws no line
        QCOMPARE(layer.set()->count(), 1);
        layer.setTool(AnnotationLayer::Tool::Freehand);
        layer.press({0, 100}, 2);
        layer.move({5, 105});
        layer.move({9, 101});
        layer.release({12, 112});
        QCOMPARE(layer.set()->marks()[1].points.size(), 5);

        layer.setTool(AnnotationLayer::Tool::Select);
        // The press lands inside the rectangle and the release is 15 right and 15 down, so the box
        // moves from (10, 10) to (25, 25).
        layer.press({30, 25}, 2); // inside the rectangle
        layer.move({40, 35});
        layer.release({45, 40});
        QCOMPARE(layer.set()->marks()[0].rect, QRectF(25, 25, 40, 30));
        layer.set()->undoStack()->undo(); // the move is one step
        QCOMPARE(layer.set()->marks()[0].rect, QRectF(10, 10, 40, 30));

        layer.select({0});
        const QByteArray copied = layer.copy();
        // The pasted copy is expected 20 units lower and to the right, (10, 10) becoming (30, 30),
        // appended as index 2 and selected alone.
        layer.paste(copied);
        QCOMPARE(layer.set()->count(), 3);
        QCOMPARE(layer.set()->marks()[2].rect, QRectF(30, 30, 40, 30));
        QCOMPARE(layer.selection(), QList<int>{2});
        // cut removes the selected pasted mark, leaving 2.
        layer.cut();
        QCOMPARE(layer.set()->count(), 2);
        layer.press({500, 500}, 2); // empty space clears the selection
        QVERIFY(layer.selection().isEmpty());
        QVERIFY(layer.copy().isEmpty());
    }

    // A text, note or picture mark asks for its content once drawn; a picture keeps its proportions.
    void contentMarksAskForTheirContent() {
        AnnotationLayer layer;
        layer.setEditing(true);
        QList<std::pair<int, AnnotationMark::Type>> asked;
        // The signal gives the index and kind of the new mark that needs text or a picture; the
        // lambda records each request.
        connect(&layer, &AnnotationLayer::markWantsContent, this, [&](int index, AnnotationMark::Type type) {
            asked.append({index, type});
        });
        layer.setTool(AnnotationLayer::Tool::Note);
        layer.press({10, 10}, 2);
        layer.release({10, 10}); // a click still gives a box to write into
        QCOMPARE(asked.size(), 1);
        // A click with no drag still gets a default box more than 100 wide.
        QVERIFY(layer.set()->marks()[0].rect.width() > 100);
        layer.setContent(0, "Call back", {});
        QCOMPARE(layer.set()->marks()[0].text, QString("Call back"));
        layer.setTool(AnnotationLayer::Tool::Picture);
        layer.press({0, 0}, 2);
        layer.release({100, 100});
        QCOMPARE(asked.last(), (std::pair{1, AnnotationMark::Type::Picture}));
        QImage stamp(40, 20, QImage::Format_RGB32);
        stamp.fill(Qt::blue);
        layer.setContent(1, {}, png(stamp));
        // The 100 x 100 box takes a 40 x 20 picture, which has a 2:1 ratio, so the width 100 is
        // kept and the height becomes 50.
        QCOMPARE(layer.set()->marks()[1].rect.size(), QSizeF(100, 50));
    }

    // Burning draws the marks into a colour copy: pixels under a mark change, the others and the
    // image itself do not.
    void burnInChangesOnlyWhatTheMarksCover_data() {
        QTest::addColumn<QImage>("image");
        QImage photo(120, 80, QImage::Format_RGB32);
        photo.fill(QColor(200, 220, 240));
        QTest::newRow("colour picture") << photo;
        QImage fax(120, 80, QImage::Format_Mono);
        // A one-bit page, with index 0 white, checks that burnIn still gives a colour result whose
        // size matches the input.
        fax.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        fax.fill(0);
        QTest::newRow("fax page") << fax;
    }
    void burnInChangesOnlyWhatTheMarksCover() {
        QFETCH(QImage, image);
        const QImage before = image.copy();
        AnnotationMark box = shape(AnnotationMark::Type::Rectangle, {20, 20, 40, 30});
        // A red fill with no outline, so the pixel at (40, 35) is expected pure red.
        box.fill = Qt::red;
        box.penWidth = 0;
        AnnotationMark marker = shape(AnnotationMark::Type::Highlighter, {80, 10, 30, 20});
        marker.fill = QColor(255, 255, 0);
        const QImage burnt = annotations::burnIn(image, {box, marker});
        QCOMPARE(burnt.size(), image.size());
        QCOMPARE(burnt.pixelColor(40, 35), QColor(Qt::red));
        // (95, 20) lies inside the highlighter box, 80..110 by 10..30. For the photo the colour
        // beneath is (200, 220, 240): red 200 is expected to stay and blue to become 0.
        const QColor under = image.pixelColor(95, 20), highlighted = burnt.pixelColor(95, 20);
        QCOMPARE(highlighted.blue(), 0);          // the marker's yellow took the blue away
        QCOMPARE(highlighted.red(), under.red()); // and let the rest show through
        // (5, 70) and (110, 70) are outside both marks and must match the input.
        QCOMPARE(burnt.pixelColor(5, 70), image.pixelColor(5, 70));
        QCOMPARE(burnt.pixelColor(110, 70), image.pixelColor(110, 70));
        // The input image is compared with its copy to show burnIn left it unchanged.
        QCOMPARE(image, before);
    }

    // A redaction replaces every pixel it touches, whatever colour or transparency its file gives
    // it; a set without version 2's marks still reads.
    void redactionsReplaceThePixelsBeneath() {
        QImage page(100, 60, QImage::Format_RGB32);
        page.fill(QColor(250, 240, 200));
        // The box covers 10.5..50.5 by 10.5..30.5, and its fill is almost transparent.
        AnnotationMark box = shape(AnnotationMark::Type::Redaction, {10.5, 10.5, 40, 20});
        box.fill = QColor(0, 0, 0, 40);
        const QImage burnt = annotations::burnIn(page, {box});
        // Every pixel from 10 to 50 across and 10 to 30 down, including those only partly covered,
        // is expected solid black, so the fill's alpha of 40 is not honoured.
        for (int y = 10; y <= 30; ++y)
            for (int x = 10; x <= 50; ++x)
                QCOMPARE(burnt.pixel(x, y), qRgb(0, 0, 0));
        QCOMPARE(burnt.pixel(9, 9), page.pixel(9, 9));
        QCOMPARE(burnt.pixel(51, 31), page.pixel(51, 31));
        // Only redaction marks are listed; the plain rectangle is left out.
        QCOMPARE(redactedAreas({box, shape(AnnotationMark::Type::Rectangle, {0, 0, 5, 5})}),
                 QList<QRectF>{QRectF(10.5, 10.5, 40, 20)});
        QList<AnnotationMark> old;
        QVERIFY(
            annotations::read("<orvo-annotations version=\"1\"><mark type=\"rectangle\" rect=\"1 2 3 4\"/>"
                              "</orvo-annotations>",
                              &old));
        QCOMPARE(old.size(), 1);
        // A set with a redaction is expected to be written as version 2, and one without as
        // version 1.
        QVERIFY(annotations::write({box}).contains("version=\"2\""));
        QVERIFY(annotations::write(old).contains("version=\"1\""));
    }

    // What each kind of mark lets the user change: a change of every property at once reaches only
    // the kind's own, within the file's bounds; a redaction stays opaque and filled, a shape may
    // lose its fill, and a new picture keeps the old box's area in its own proportions.
    void aChangeReachesOnlyTheKindsProperties_data() {
        QTest::addColumn<AnnotationMark::Type>("type");
        QTest::addColumn<MarkProperties>("properties");
        using P = MarkProperty;
        // The expected property set for each kind. The highlighter has no outline colour or width,
        // a picture only its picture, and a redaction only its fill.
        const MarkProperties stroke = P::Colour | P::Width;
        const MarkProperties shape = stroke | P::Fill | P::FillNone | P::FillAlpha;
        QTest::newRow("line") << AnnotationMark::Type::Line << stroke;
        QTest::newRow("arrow") << AnnotationMark::Type::Arrow << stroke;
        QTest::newRow("freehand") << AnnotationMark::Type::Freehand << stroke;
        QTest::newRow("rectangle") << AnnotationMark::Type::Rectangle << shape;
        QTest::newRow("ellipse") << AnnotationMark::Type::Ellipse << shape;
        QTest::newRow("highlighter") << AnnotationMark::Type::Highlighter << (P::Fill | P::FillAlpha);
        QTest::newRow("text") << AnnotationMark::Type::Text << (P::Colour | P::Font | P::Text);
        QTest::newRow("note") << AnnotationMark::Type::Note
                              << (P::Colour | P::Width | P::Fill | P::FillAlpha | P::Font | P::Text);
        QTest::newRow("picture") << AnnotationMark::Type::Picture << MarkProperties(P::Picture);
        QTest::newRow("redaction") << AnnotationMark::Type::Redaction << MarkProperties(P::Fill);
    }
    void aChangeReachesOnlyTheKindsProperties() {
        QFETCH(AnnotationMark::Type, type);
        QFETCH(MarkProperties, properties);
        QCOMPARE(markProperties(type), properties);
        AnnotationMark before = shape(type, {10, 20, 40, 40});
        before.text = "old";
        QImage square(10, 10, QImage::Format_RGB32);
        square.fill(Qt::red);
        before.picture = png(square);

        MarkChange all;
        all.pen = QColor(Qt::blue);
        // 1e9 is expected to be cut to the pen width bound, and the padded family to arrive
        // trimmed.
        all.penWidth = 1e9; // beyond the file's bound
        all.fontFamily = "  DejaVu Serif ";
        all.fontSize = 30;
        all.fill = QColor(0, 128, 0, 100);
        all.text = "new";
        QImage wide(40, 10, QImage::Format_RGB32);
        wide.fill(Qt::green);
        all.picture = png(wide);
        all.transparent = true;
        const AnnotationMark after = withChange(before, all);
        QCOMPARE(after.type, type);
        QCOMPARE(after.pen, properties & MarkProperty::Colour ? QColor(Qt::blue) : before.pen);
        QCOMPARE(after.penWidth,
                 properties & MarkProperty::Width ? annotations::kMaxPenWidth : before.penWidth);
        QCOMPARE(after.fontFamily, properties & MarkProperty::Font ? QString("DejaVu Serif") : QString());
        QCOMPARE(after.fontSize, properties & MarkProperty::Font ? 30.0 : before.fontSize);
        QCOMPARE(after.text, properties & MarkProperty::Text ? QString("new") : before.text);
        // Without Fill the mark keeps the fill from before, which shape leaves unset. With Fill,
        // the alpha of 100 survives only for kinds that have FillAlpha.
        QColor fill;
        if (properties & MarkProperty::Fill)
            fill = properties & MarkProperty::FillAlpha ? QColor(0, 128, 0, 100) : QColor(0, 128, 0);
        QCOMPARE(after.fill, fill);
        QCOMPARE(after.picture, properties & MarkProperty::Picture ? png(wide) : before.picture);
        // transparent is expected only for pictures, since before left it false.
        QCOMPARE(after.transparent, bool(properties & MarkProperty::Picture));
        // 40 x 40 before, a picture four times as wide as high after: 80 x 20 from the same corner.
        QCOMPARE(after.rect, properties & MarkProperty::Picture ? QRectF(10, 20, 80, 20) : before.rect);
        // What the change did is what tells the two states apart.
        QCOMPARE(withChange(before, changeBetween(before, after)), after);
        QVERIFY(changeBetween(after, after).isEmpty());

        // The fill taken away: a shape shows its outline only; the others keep their fill.
        MarkChange noFill;
        noFill.fill = QColor();
        // An invalid colour asks for the fill to be removed. Only kinds with FillNone (rectangle,
        // ellipse) lose it; note, highlighter and redaction keep theirs.
        QCOMPARE(withChange(after, noFill).fill.isValid(),
                 properties & MarkProperty::Fill && !(properties & MarkProperty::FillNone));
        // A picture the file could not read again is not taken.
        MarkChange huge;
        huge.picture = orvo::test::pngHeaderOnly(QSize(20000, 20000));
        // A 20000 x 20000 picture, 400 megapixels, is over the reading bound, so the mark comes
        // back as it was.
        QCOMPARE(withChange(before, huge), before);
    }

    // A colour change of two marks selected out of three is one edit: undone, redone, written and
    // read back as it was made. The default face named or not is one face: no change.
    void aColourChangeIsOneEditThatSurvivesTheFile() {
        AnnotationSet set;
        AnnotationMark text = shape(AnnotationMark::Type::Text, {0, 0, 100, 30});
        text.text = "Paid";
        const QList<AnnotationMark> before{stroke(AnnotationMark::Type::Line, {{0, 0}, {50, 50}}),
                                           shape(AnnotationMark::Type::Ellipse, {5, 5, 20, 20}), text};
        set.load(before);
        MarkChange green;
        green.pen = QColor(0, 160, 0);
        // Indices 2, 0 and 2 name the text and the line, with a duplicate; the ellipse, index 1,
        // is untouched. The whole change is one undo step.
        QVERIFY(set.change({2, 0, 2}, green));
        QCOMPARE(set.undoStack()->count(), 1);
        QList<AnnotationMark> after = before;
        after[0].pen = after[2].pen = QColor(0, 160, 0);
        QCOMPARE(set.marks(), after);
        set.undoStack()->undo();
        QCOMPARE(set.marks(), before);
        // Undoing to the loaded state counts as unmodified again.
        QVERIFY(!set.modified());
        set.undoStack()->redo();
        QCOMPARE(set.marks(), after);
        QVERIFY(set.modified());
        QVERIFY(!set.change({0, 2}, green)); // nothing new: no edit
        // A change that alters nothing, or that names an index out of range, returns false and
        // adds no step, so the count stays 1.
        QVERIFY(!set.change({7}, green));
        QCOMPARE(set.undoStack()->count(), 1);

        const QByteArray file = annotations::write(set.marks());
        QVERIFY(file.contains("version=\"1\"")); // a colour needs no newer reader
        QList<AnnotationMark> read;
        QString error;
        QVERIFY2(annotations::read(file, &read, &error), qPrintable(error));
        QCOMPARE(read, after);

        AnnotationMark named = text;
        // markFontFamily gives the face in effect; naming that same face is not a change, while
        // naming another one is.
        named.fontFamily = markFontFamily(text);
        QVERIFY(!changeBetween(text, named).fontFamily);
        named.fontFamily = "DejaVu Serif";
        QCOMPARE(changeBetween(text, named).fontFamily, std::optional<QString>("DejaVu Serif"));
    }

    // A set as releases before font faces and redactions wrote it loads whole, each mark with the
    // defaults of what its file does not name; a face a newer set names is kept within bounds.
    void anOlderSetLoads() {
        QImage stamp(6, 3, QImage::Format_RGB32);
        stamp.fill(Qt::blue);
        // A file as a version 1 writer made it: no font faces and no redactions.
        const QByteArray older = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<orvo-annotations version=\"1\">\n"
                                 "  <mark type=\"arrow\" points=\"1,2 30,40\" pen=\"#0000ff\" width=\"2\"/>\n"
                                 "  <mark type=\"note\" rect=\"5 5 100 50\" pen=\"#000000\" width=\"1\" "
                                 "fill=\"#ffffa0\" size=\"16\">Call back</mark>\n"
                                 "  <mark type=\"picture\" rect=\"0 0 12 6\" pen=\"#ff0000\" width=\"0\" "
                                 "transparent=\"1\">" +
                                 png(stamp).toBase64() +
                                 "</mark>\n"
                                 "</orvo-annotations>\n";
        QList<AnnotationMark> marks;
        QString error;
        QVERIFY2(annotations::read(older, &marks, &error), qPrintable(error));
        QCOMPARE(marks.size(), 3);
        QCOMPARE(marks[0].points, QPolygonF({{1, 2}, {30, 40}}));
        QCOMPARE(marks[0].pen, QColor(Qt::blue));
        QCOMPARE(marks[1].text, QString("Call back"));
        QCOMPARE(marks[1].fontSize, 16.0);
        QVERIFY(marks[1].fontFamily.isEmpty());
        // The empty family falls back to the effective default, and markFill gives #ffffa0 as
        // (255, 255, 160).
        QCOMPARE(markFontFamily(marks[1]), QString("DejaVu Sans"));
        QCOMPARE(markFill(marks[1]), QColor(255, 255, 160));
        QCOMPARE(QImage::fromData(marks[2].picture).pixelColor(0, 0), QColor(Qt::blue));
        QVERIFY(marks[2].transparent);
        // Written again, the set stays readable by those releases.
        QVERIFY(annotations::write(marks).contains("version=\"1\""));

        const QByteArray longFace =
            "<orvo-annotations version=\"1\"><mark type=\"text\" rect=\"0 0 9 9\" font=\"" +
            QByteArray(5000, 'F') + "\">x</mark></orvo-annotations>";
        QVERIFY(annotations::read(longFace, &marks));
        QCOMPARE(marks[0].fontFamily.size(), annotations::kMaxFontFamilyLength);
    }

    // The redaction tool draws an opaque black box; a right click in edit mode takes the mark
    // under it for its properties, and a change goes to the selection as one edit.
    void theRedactionToolAndTheMarksProperties() {
        AnnotationLayer layer;
        layer.setEditing(true);
        layer.setTool(AnnotationLayer::Tool::Redaction);
        // The drag from (20, 30) to (80, 50) gives a box at (20, 30) of 60 x 20, black by default.
        layer.press({20, 30}, 2);
        layer.move({60, 40});
        layer.release({80, 50});
        QCOMPARE(layer.set()->count(), 1);
        const AnnotationMark box = layer.set()->marks()[0];
        QCOMPARE(box.type, AnnotationMark::Type::Redaction);
        QCOMPARE(box.rect, QRectF(20, 30, 60, 20));
        QCOMPARE(redactionColour(box), QColor(Qt::black));
        QCOMPARE(redactedAreas(layer.set()->marks()), QList<QRectF>{QRectF(20, 30, 60, 20)});
        QVERIFY(annotations::write(layer.set()->marks()).contains("version=\"2\""));

        layer.setTool(AnnotationLayer::Tool::Ellipse);
        layer.press({200, 200}, 2);
        layer.release({260, 240});
        layer.select({});
        QCOMPARE(layer.markForProperties({500, 500}, 2), -1); // empty space
        // A right click outside the selection selects the mark under it; one on a selected mark
        // keeps the whole selection.
        QCOMPARE(layer.markForProperties({50, 40}, 2), 0);
        QCOMPARE(layer.selection(), QList<int>{0});
        layer.select({0, 1});
        QCOMPARE(layer.markForProperties({230, 220}, 2), 1);
        QCOMPARE(layer.selection(), (QList<int>{0, 1})); // one of those selected keeps them all
        MarkChange navy;
        // The alpha of 10 is expected to reach the ellipse but not the redaction, which keeps an
        // opaque fill.
        navy.fill = QColor(0, 0, 128, 10);
        QVERIFY(layer.changeSelection(navy));
        QCOMPARE(layer.set()->marks()[0].fill, QColor(0, 0, 128)); // still opaque
        QCOMPARE(layer.set()->marks()[1].fill, QColor(0, 0, 128, 10));
        // The change to both marks is one step, so a single undo restores the redaction.
        layer.set()->undoStack()->undo();
        QCOMPARE(layer.set()->marks()[0], box);
        layer.setEditing(false);
        QCOMPARE(layer.markForProperties({50, 40}, 2), -1); // view mode changes nothing
    }

    // Text needs fonts, which a program without a QGuiApplication (as this test) has not: the
    // copy is not made, where the first font would have ended the program.
    void textIsNotBurntWithoutAGuiApplication() {
        // QTEST_GUILESS_MAIN gives a QCoreApplication, which this test relies on.
        QVERIFY(!qobject_cast<QGuiApplication*>(QCoreApplication::instance()));
        QImage page(60, 40, QImage::Format_RGB32);
        page.fill(Qt::white);
        AnnotationMark text = shape(AnnotationMark::Type::Text, {0, 0, 60, 40});
        text.text = "Paid";
        // A text mark makes burnIn return a null image, while a set without text still burns.
        QVERIFY(annotations::burnIn(page, {text}).isNull());
        QVERIFY(!annotations::burnIn(page, {shape(AnnotationMark::Type::Rectangle, {1, 1, 5, 5})}).isNull());
    }
};

// Runs the tests under a QCoreApplication, with no GUI application. The moc include is needed
// because the Q_OBJECT class is defined in this file.
QTEST_GUILESS_MAIN(TstAnnotations)
#include "tst_annotations.moc"
