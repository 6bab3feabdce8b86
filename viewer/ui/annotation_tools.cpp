/*
 * Provides a page's annotation controls. These are a menu button whose popup holds save, history,
 * view mode, toolbox and an Edit submenu, and a floating toolbox of exclusive tool buttons that is
 * built the first time it is wanted. The object owns an AnnotationLayer that it attaches to the
 * canvas; menu actions forward to the layer, to its mark set's undo stack, and to the clipboard
 * under the layer's MIME type. offer sets what the page allows and always goes back to view mode.
 * ViewMode1Click works out whether editing is on and enables commands to match. Layer and canvas
 * signals lead to prompts for mark content, the properties dialog, or picture replacement.
 */
#include "annotation_tools.h"

#include "form_helpers.h"
#include "image_canvas.h"
#include "mark_properties_dlg.h"
#include "message_box.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QInputDialog>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>

namespace orvo {

namespace {

// One toolbox button each: the tool it picks, its object name, icon name, translatable hint and
// tag.
struct ToolButton {
    AnnotationLayer::Tool tool;
    const char* name;
    const char* icon;
    const char* hint;
    int tag;
};

// The order here sets the grid position: entry k goes to row k/2, column k%2, so the eleven
// entries fill six rows and Redaction (k=10) sits alone at row 5, column 0.
const ToolButton kTools[] = {
    {AnnotationLayer::Tool::Select, "btnMarkSelect", "edit-select", QT_TR_NOOP("Select"), 2432},
    {AnnotationLayer::Tool::Line, "btnMarkLine", "draw-line", QT_TR_NOOP("Line"), 2433},
    {AnnotationLayer::Tool::Freehand, "btnMarkFreehand", "draw-freehand", QT_TR_NOOP("Freehand"), 2434},
    {AnnotationLayer::Tool::Arrow, "btnMarkArrow", "draw-arrow", QT_TR_NOOP("Arrow"), 2435},
    {AnnotationLayer::Tool::Rectangle, "btnMarkRectangle", "draw-rectangle", QT_TR_NOOP("Rectangle"), 2436},
    {AnnotationLayer::Tool::Ellipse, "btnMarkEllipse", "draw-ellipse", QT_TR_NOOP("Ellipse"), 2437},
    {AnnotationLayer::Tool::Highlighter, "btnMarkHighlighter", "draw-highlight", QT_TR_NOOP("Highlighter"),
     2438},
    {AnnotationLayer::Tool::Text, "btnMarkText", "draw-text", QT_TR_NOOP("Text"), 2439},
    {AnnotationLayer::Tool::Note, "btnMarkNote", "knotes", QT_TR_NOOP("Sticky Note"), 2446},
    {AnnotationLayer::Tool::Picture, "btnMarkPicture", "insert-image", QT_TR_NOOP("Picture"), 2447},
    {AnnotationLayer::Tool::Redaction, "btnMarkRedaction", "gnumeric-object-rectangle",
     QT_TR_NOOP("Redaction"), 30620},
};

} // namespace

AnnotationTools::AnnotationTools(ImageCanvas* canvas, QWidget* page)
    : QObject(page), m_page(page), m_canvas(canvas) {
    // m_layer is a member, so the canvas is handed a layer that lives exactly as long as this
    // object.
    canvas->setAnnotationLayer(&m_layer);
    // askText and askPictureFile are replaceable hooks. This default returns nullopt on Cancel,
    // while accepted empty text still counts as a value and becomes the mark's content.
    askText = [](QWidget* parent) -> std::optional<QString> {
        bool ok = false;
        const QString text =
            QInputDialog::getMultiLineText(parent, tr("Annotation"), tr("Text:"), QString(), &ok);
        return ok ? std::optional(text) : std::nullopt;
    };
    askPictureFile = choosePictureFile;

    m_menu = new QMenu(page);
    m_menu->setObjectName("mnuART");
    // Each action is parented to the menu and carries its tag.
    m_save = action("Save1", tr("&Save"), 2414);
    m_history = action("History2", tr("&History ..."), 2415);
    m_viewMode = action("ViewMode1", tr("&View Mode"), 2416);
    m_viewMode->setCheckable(true);
    m_viewMode->setChecked(true);
    m_showToolbox = action("Toolbox1", tr("&Toolbox"), 2417);
    m_edit = m_menu->addMenu(tr("&Edit"));
    m_edit->setObjectName("Edit2");
    setTag(m_edit->menuAction(), 2418);
    QAction* cut = action("cut1", tr("Cu&t"), 2419);
    QAction* copy = action("Copy2", tr("&Copy"), 2424);
    QAction* paste = action("Paste1", tr("&Paste"), 2425);
    QAction* erase = action("Delete1", tr("&Delete"), 2426);
    QAction* undo = action("Undo1", tr("&Undo"), 2427);
    QAction* redo = action("Redo1", tr("&Redo"), 30621);
    m_properties = action("Properties1", tr("Pr&operties ..."), 30622);
    for (QAction* a : {m_save, m_history, m_viewMode, m_showToolbox})
        m_menu->addAction(a);
    m_menu->addMenu(m_edit);
    for (QAction* a : {cut, copy, paste, erase, undo, redo})
        m_edit->addAction(a);
    m_edit->addSeparator();
    m_edit->addAction(m_properties);
    erase->setShortcut(QKeySequence::Delete);
    undo->setShortcut(QKeySequence::Undo);
    redo->setShortcut(QKeySequence::Redo);

    m_button = iconButton(page, QStringLiteral("btnAnno"), "document-edit", tr("Annotations"), 2413);
    m_button->setFixedSize(28, 28);
    m_button->setMenu(m_menu);
    // With this mode, a click on the button body emits clicked, which opens the toolbox, and the
    // arrow opens the menu.
    m_button->setPopupMode(QToolButton::MenuButtonPopup);

    // An empty cut or copy result leaves the clipboard as it was. Otherwise the clipboard takes
    // ownership of the new mime data.
    const auto toClipboard = [](const QByteArray& marks) {
        if (marks.isEmpty())
            return;
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(AnnotationLayer::kMimeType), marks);
        QApplication::clipboard()->setMimeData(data);
    };
    connect(m_save, &QAction::triggered, this, &AnnotationTools::saveRequested);
    connect(m_history, &QAction::triggered, this, &AnnotationTools::historyRequested);
    connect(m_viewMode, &QAction::triggered, this, &AnnotationTools::ViewMode1Click);
    connect(m_showToolbox, &QAction::triggered, this, &AnnotationTools::Toolbox1Click);
    connect(m_button, &QToolButton::clicked, this, &AnnotationTools::Toolbox1Click);
    connect(cut, &QAction::triggered, this, [this, toClipboard] { toClipboard(m_layer.cut()); });
    connect(copy, &QAction::triggered, this, [this, toClipboard] { toClipboard(m_layer.copy()); });
    // Passes on whatever bytes the clipboard holds under the layer's type, which may be empty when
    // another application filled it.
    connect(paste, &QAction::triggered, this, [this] {
        if (const QMimeData* data = QApplication::clipboard()->mimeData())
            m_layer.paste(data->data(QString::fromLatin1(AnnotationLayer::kMimeType)));
    });
    connect(erase, &QAction::triggered, this, [this] { m_layer.deleteSelection(); });
    connect(undo, &QAction::triggered, m_layer.set()->undoStack(), &QUndoStack::undo);
    connect(redo, &QAction::triggered, m_layer.set()->undoStack(), &QUndoStack::redo);
    connect(m_properties, &QAction::triggered, this, [this] {
        if (!m_layer.selection().isEmpty())
            editMark(m_layer.selection().first());
    });
    connect(&m_layer, &AnnotationLayer::selectionChanged, this, &AnnotationTools::updatePropertiesCommand);
    connect(&m_layer, &AnnotationLayer::markWantsContent, this, &AnnotationTools::fillContent);
    connect(canvas, &ImageCanvas::contextMenuWanted, this, &AnnotationTools::contextMenuWanted);
    // Starts unoffered: history is disabled, the button is hidden and the layer stays out of
    // editing until the page calls offer.
    offer(false, false, false);
}

QAction* AnnotationTools::action(const char* name, const QString& text, int tag) {
    auto* a = tagged(new QAction(text, m_menu), tag);
    a->setObjectName(name);
    return a;
}

void AnnotationTools::buildToolbox() {
    // The toolbox is a separate tool window owned by the page, and Toolbox1Click builds it only
    // once.
    m_toolbox = tagged(new QWidget(m_page, Qt::Tool), 2428);
    m_toolbox->setObjectName("AnnotationToolbox");
    m_toolbox->setWindowTitle(tr("Annotation Toolbox"));
    auto* grid = new QGridLayout(m_toolbox);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(2);
    int k = 0;
    for (const ToolButton& t : kTools) {
        QToolButton* b = iconButton(m_toolbox, QString::fromLatin1(t.name), t.icon, tr(t.hint), t.tag);
        b->setAutoRaise(false);
        b->setCheckable(true);
        b->setAutoExclusive(true);
        // Auto-exclusive buttons keep one tool checked; the initial check follows the layer's
        // current tool.
        b->setChecked(t.tool == m_layer.tool());
        b->setFixedSize(30, 30);
        grid->addWidget(b, k / 2, k % 2);
        ++k;
        connect(b, &QToolButton::clicked, this, [this, tool = t.tool] { m_layer.setTool(tool); });
    }
}

void AnnotationTools::offer(bool offered, bool mayModify, bool mayViewHistory) {
    m_offered = offered;
    // Modifying needs the page to be offered at all; for example, offer(false, true, true) leaves
    // both modifying and history off.
    m_mayModify = offered && mayModify;
    m_history->setEnabled(offered && mayViewHistory);
    m_button->setVisible(m_mayModify);
    m_viewMode->setEnabled(m_mayModify);
    // Every page opened starts in view mode.
    m_viewMode->setChecked(true);
    ViewMode1Click();
}

void AnnotationTools::ViewMode1Click() {
    // Editing is on only when View Mode is unchecked and modifying is allowed. Right after offer,
    // View Mode is checked, so editing is off.
    const bool editing = !m_viewMode->isChecked() && m_mayModify;
    m_layer.setEditing(editing);
    m_save->setEnabled(editing);
    m_edit->setEnabled(editing);
    m_showToolbox->setEnabled(editing);
    updatePropertiesCommand();
    if (!editing && m_toolbox)
        m_toolbox->hide();
    // The page's own view tools are enabled exactly when annotation editing is off.
    Q_EMIT viewToolsEnabled(!editing);
}

void AnnotationTools::Toolbox1Click() {
    // If modifying is not allowed, a click outside editing does nothing at all.
    if (!m_layer.editing()) {
        // The button leaves view mode first, as choosing "View Mode" would.
        if (!m_mayModify)
            return;
        m_viewMode->setChecked(false);
        ViewMode1Click();
    }
    if (!m_toolbox)
        buildToolbox();
    m_toolbox->show();
    m_toolbox->raise();
}

// Returns true when the caller may go on, for example to show another page.
bool AnnotationTools::settleUnsavedMarks(QWidget* parent) {
    if (!m_layer.set()->modified())
        return true;
    switch (textMessageBox(
        parent, tr("The annotations of the picture shown have changed. Save them?"), QMessageBox::Question,
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save)) {
    case QMessageBox::Save:
        // The saver says why in the status line when it cannot store them.
        Q_EMIT saveRequested();
        // Reads the modified flag straight after the emit, so this returns true only if the save
        // ran during the emit and cleared the flag.
        return !m_layer.set()->modified();
    case QMessageBox::Discard:
        // Let go at once, so that whatever comes next (a page, or nothing) asks no more.
        m_layer.set()->load({});
        return true;
    // Covers Cancel and closing the message box.
    default:
        return false;
    }
}

void AnnotationTools::fillContent(int index, AnnotationMark::Type type) {
    // Every mark type other than Picture takes its content from the text prompt.
    if (type != AnnotationMark::Type::Picture) {
        const std::optional<QString> text = askText(m_page);
        if (!text)
            m_layer.set()->undoStack()->undo(); // no text, no mark
        else
            m_layer.setContent(index, *text, {});
        return;
    }
    const std::optional<QString> file = askPictureFile(m_page);
    // A cancelled choice and a picture that cannot be converted both end as empty bytes, and both
    // remove the mark.
    const QByteArray png = file ? pictureForMark(m_page, *file) : QByteArray();
    if (png.isEmpty()) {
        m_layer.set()->undoStack()->undo(); // no picture, no mark
        return;
    }
    m_layer.setContent(index, {}, png);
}

void AnnotationTools::contextMenuWanted(const QPoint& global, const QPointF& imagePoint) {
    // Nothing happens until the page has offered annotations.
    if (!m_offered)
        return;
    // In edit mode a click on a mark is about that mark; anywhere else it opens the menu.
    const int mark = m_layer.markForProperties(imagePoint, m_canvas->hitTolerance());
    // A negative index means no mark was hit within the canvas's hit tolerance.
    if (mark < 0)
        m_menu->popup(global);
    else if (m_layer.set()->marks()[mark].type == AnnotationMark::Type::Picture)
        replacePicture(mark);
    else
        editMark(mark);
}

void AnnotationTools::editMark(int index) {
    // Does nothing in view mode or for an index outside the mark set.
    if (!m_layer.editing() || index < 0 || index >= m_layer.set()->count())
        return;
    const AnnotationMark before = m_layer.set()->marks()[index];
    TMarkPropDlg dialog(before, m_page);
    dialog.askPictureFile = askPictureFile;
    if (dialog.exec() != QDialog::Accepted)
        return;
    // What the user changed goes to every mark selected, as one edit.
    m_layer.changeSelection(changeBetween(before, dialog.mark()));
}

// Changes only the picture of this one mark, whatever else is selected. Cancelling or a failed
// conversion leaves the mark as it was.
void AnnotationTools::replacePicture(int index) {
    const std::optional<QString> file = askPictureFile(m_page);
    if (!file)
        return;
    const QByteArray png = pictureForMark(m_page, *file);
    if (png.isEmpty())
        return;
    MarkChange change;
    change.picture = png;
    m_layer.set()->change({index}, change);
}

void AnnotationTools::updatePropertiesCommand() {
    // Called on both selection changes and mode changes, so Properties is enabled only while
    // editing with at least one mark selected.
    m_properties->setEnabled(m_layer.editing() && !m_layer.selection().isEmpty());
}

} // namespace orvo
