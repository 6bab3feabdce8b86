/*
 * Tests the mark properties dialog (TMarkPropDlg) for every mark kind, for a refused picture file,
 * and for the second-language texts of its tagged controls. For each kind, the controls the dialog
 * holds must match the bits of markProperties(type). Left alone, the dialog must give the mark
 * back unchanged. Set through its controls, it must give back what withChange builds from one
 * MarkChange. initTestCase must run first: it points the resources at the source tree, installs
 * the message catalog and checks the temporary directory that the tests write files into.
 */
#include "annotation_tools.h"
#include "image_canvas.h"
#include "ini_file.h"
#include "mark_properties.h"
#include "mark_properties_dlg.h"
#include "message_catalog.h"
#include "modal_driver.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace orvo;

// Lets QTest::addColumn and QFETCH carry AnnotationMark::Type as test data.
Q_DECLARE_METATYPE(AnnotationMark::Type)

namespace {

// Encodes the image as PNG bytes in memory, the form the tests store in mark.picture and in a
// change.
QByteArray png(const QImage& image) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

QImage filled(int width, int height, const QColor& colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Every tagged control of a window and its tag.
QList<std::pair<QObject*, int>> taggedObjects(QObject* root) {
    // findChildren returns descendants only, and an object without a "tag" property reads as 0, so
    // only objects with a nonzero tag are kept.
    QList<std::pair<QObject*, int>> out;
    for (QObject* o : root->findChildren<QObject*>())
        if (const int tag = o->property("tag").toInt(); tag != 0)
            out.append({o, tag});
    // The root is checked separately because the dialog window carries a tag of its own.
    if (const int tag = root->property("tag").toInt(); tag != 0)
        out.append({root, tag});
    return out;
}

} // namespace

// The properties dialog of a mark: the controls of the kind's properties and no others, what the
// user sets in them the mark it gives back; its texts in both languages.
class TstMarkProperties : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // ORVO_SOURCE_RESOURCES is a build-time path, so the catalog and the GUI ini file are read
        // from the source tree.
        qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES);
        installMessageCatalog();
        QVERIFY(m_files.isValid());
    }

    void eachKindShowsItsOwnProperties_data() {
        QTest::addColumn<AnnotationMark::Type>("type");
        // One data row per kind, named by markTypeName.
        for (AnnotationMark::Type type :
             {AnnotationMark::Type::Line, AnnotationMark::Type::Freehand, AnnotationMark::Type::Arrow,
              AnnotationMark::Type::Rectangle, AnnotationMark::Type::Ellipse,
              AnnotationMark::Type::Highlighter, AnnotationMark::Type::Text, AnnotationMark::Type::Note,
              AnnotationMark::Type::Picture, AnnotationMark::Type::Redaction})
            QTest::newRow(qPrintable(markTypeName(type))) << type;
    }
    void eachKindShowsItsOwnProperties() {
        QFETCH(AnnotationMark::Type, type);
        AnnotationMark mark;
        mark.type = type;
        mark.rect = QRectF(10, 10, 40, 40);
        mark.penWidth = 2.125; // more digits than the dialog shows
        mark.text = "old";
        // Every kind gets a picture, so the unchanged-mark comparison also shows that a field the
        // dialog does not show survives.
        mark.picture = png(filled(10, 10, Qt::red));
        TMarkPropDlg dialog(mark);
        const MarkProperties p = markProperties(type);
        // True when a widget with that object name exists anywhere under the dialog.
        const auto has = [&](const char* name) { return dialog.findChild<QWidget*>(name) != nullptr; };
        QCOMPARE(has("btnColour"), bool(p & MarkProperty::Colour));
        QCOMPARE(has("edtWidth"), bool(p & MarkProperty::Width));
        QCOMPARE(has("cbFont"), bool(p & MarkProperty::Font));
        // The font box and the size field both follow the Font bit; likewise btnPicture and
        // cbTransparent both follow Picture.
        QCOMPARE(has("edtFontSize"), bool(p & MarkProperty::Font));
        QCOMPARE(has("btnFill"), bool(p & MarkProperty::Fill));
        QCOMPARE(has("cbFilled"), bool(p & MarkProperty::FillNone));
        QCOMPARE(has("edtText"), bool(p & MarkProperty::Text));
        QCOMPARE(has("btnPicture"), bool(p & MarkProperty::Picture));
        QCOMPARE(has("cbTransparent"), bool(p & MarkProperty::Picture));
        QVERIFY(has("btnOK") && has("btnCancel"));
        // Shown and left alone, the mark is what it was: no rounding, no face put in its place.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.mark(), mark);

        // Every field of the change is given, but only the controls the kind has are set below.
        // The expected mark from withChange must therefore match a dialog that changed fewer
        // fields.
        MarkChange all;
        all.pen = QColor(Qt::blue);
        all.penWidth = 7;
        all.fontFamily = "DejaVu Serif";
        all.fontSize = 30;
        all.fill = QColor(0, 128, 0, 100);
        all.text = "new";
        // The same 30×10 green image is written to disk for setPictureFile and encoded in memory
        // for the expected mark.
        QVERIFY(filled(30, 10, Qt::green).save(m_files.filePath("wide.png")));
        all.picture = png(filled(30, 10, Qt::green));
        all.transparent = true;
        // The colour buttons ask for a colour, a fill with see-through only where the kind allows it.
        QColor answer;
        // Stays empty until the callback runs, so comparing it with a filled optional also proves
        // the button asked for a colour.
        std::optional<bool> askedWithAlpha;
        // Replacing askColour keeps a real colour dialog from opening; the callback returns
        // whatever answer holds when a button is clicked.
        dialog.askColour = [&](QWidget*, const QColor&, bool withAlpha) {
            askedWithAlpha = withAlpha;
            return answer;
        };
        if (auto* colour = dialog.findChild<QPushButton*>("btnColour")) {
            // answer is set before each click because one callback serves both colour buttons.
            answer = *all.pen;
            colour->click();
            QCOMPARE(askedWithAlpha, std::optional<bool>(false));
        }
        if (auto* fill = dialog.findChild<QPushButton*>("btnFill")) {
            // Checked first, because the fill button is disabled while cbFilled is off, and a
            // click on a disabled button does nothing.
            if (auto* filledBox = dialog.findChild<QCheckBox*>("cbFilled"))
                filledBox->setChecked(true);
            answer = *all.fill;
            fill->click();
            // The fill asks for alpha only for kinds with the FillAlpha bit.
            QCOMPARE(askedWithAlpha, std::optional<bool>(bool(p & MarkProperty::FillAlpha)));
        }
        if (auto* width = dialog.findChild<QDoubleSpinBox*>("edtWidth"))
            width->setValue(*all.penWidth);
        if (auto* font = dialog.findChild<QFontComboBox*>("cbFont"))
            font->setCurrentFont(QFont(*all.fontFamily));
        if (auto* size = dialog.findChild<QDoubleSpinBox*>("edtFontSize"))
            size->setValue(*all.fontSize);
        if (auto* text = dialog.findChild<QPlainTextEdit*>("edtText"))
            text->setPlainText(*all.text);
        // setPictureFile succeeds only for kinds with the Picture property.
        QCOMPARE(dialog.setPictureFile(m_files.filePath("wide.png")), bool(p & MarkProperty::Picture));
        if (auto* transparent = dialog.findChild<QCheckBox*>("cbTransparent"))
            transparent->setChecked(true);
        const AnnotationMark expected = withChange(mark, all);
        QCOMPARE(dialog.mark(), expected);
        // Every kind has at least one control, so some change is always seen.
        QCOMPARE(changeBetween(mark, dialog.mark()).isEmpty(), false);

        if (auto* filledBox = dialog.findChild<QCheckBox*>("cbFilled")) {
            filledBox->setChecked(false);
            QVERIFY(!dialog.mark().fill.isValid());
            QVERIFY(!dialog.findChild<QPushButton*>("btnFill")->isEnabled());
        }
    }

    // A file that is no picture is refused with message 35; the mark keeps its picture.
    void aFileThatIsNoPictureIsRefused() {
        AnnotationMark mark;
        mark.type = AnnotationMark::Type::Picture;
        mark.rect = QRectF(0, 0, 20, 20);
        mark.picture = png(filled(4, 4, Qt::red));
        TMarkPropDlg dialog(mark);
        QFile text(m_files.filePath("notes.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly) && text.write("not a picture") > 0);
        text.close();
        // The driver records message boxes instead of showing them, so the refusal can be counted
        // and read.
        test::ModalDriver driver;
        QVERIFY(!dialog.setPictureFile(text.fileName()));
        QCOMPARE(driver.messages.size(), 1);
        // startsWith, since more text may follow the catalog string in the message.
        QVERIFY(driver.messages[0].startsWith(GetResString(35)));
        QCOMPARE(dialog.mark(), mark);
    }

    // The dialog, the new commands of the annotation menu and the redaction button carry tags of
    // their own, with the second language's texts in the GUI text file.
    void everyTextHasItsSecondLanguage() {
        const IniFile gui(QStringLiteral(ORVO_SOURCE_RESOURCES) + "/ORVO_GUI.INI");
        QList<std::pair<QObject*, int>> tagged;
        AnnotationMark note, shape, picture;
        note.type = AnnotationMark::Type::Note;
        shape.type = AnnotationMark::Type::Rectangle;
        picture.type = AnnotationMark::Type::Picture;
        // Three kinds give three dialogs with different control sets; their tags are pooled.
        TMarkPropDlg noteDialog(note), shapeDialog(shape), pictureDialog(picture);
        tagged << taggedObjects(&noteDialog) << taggedObjects(&shapeDialog) << taggedObjects(&pictureDialog);
        QWidget page;
        ImageCanvas canvas(&page);
        AnnotationTools tools(&canvas, &page);
        tools.offer(true, true, true);
        tools.Toolbox1Click();
        for (const char* name : {"Redo1", "Properties1"})
            tagged.append({tools.menu()->findChild<QAction*>(name), 0});
        tagged.append({tools.toolbox()->findChild<QToolButton*>("btnMarkRedaction"), 0});
        QSet<int> seen;
        for (auto& [object, tag] : tagged) {
            QVERIFY(object);
            tag = object->property("tag").toInt();
            QVERIFY2(tag >= 30620 && tag <= 30659, qPrintable(object->objectName()));
            // Tool buttons are looked up under HINT_LOCAL, everything else under CAPTION_LOCAL,
            // with the tag number as key.
            const bool hinted = qobject_cast<QToolButton*>(object);
            const QString text =
                gui.readString(hinted ? "HINT_LOCAL" : "CAPTION_LOCAL", QString::number(tag));
            QVERIFY2(!text.isEmpty(), qPrintable(object->objectName()));
            // A set, so a tag shared by controls of several dialogs counts once.
            seen.insert(tag);
        }
        QCOMPARE(seen.size(), 15); // the window, its controls, two commands and a button
        tools.offer(false, false, false);
    }

private:
    // Shared by all tests; removed with the test object.
    QTemporaryDir m_files;
};

QTEST_MAIN(TstMarkProperties)
#include "tst_mark_properties.moc"
