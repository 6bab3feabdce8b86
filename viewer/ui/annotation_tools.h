#pragma once

#include "annotation_layer.h"

#include <QObject>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class QToolButton;
class QWidget;

namespace orvo {

class ImageCanvas;

// The annotation commands of the picture page: the annotation button "btnAnno" with the menu
// "mnuART" (Save, History, View Mode, Toolbox, and the Edit commands), the toolbox window with a
// button per kind of mark, and the layer of marks over the image control.
class AnnotationTools : public QObject {
    Q_OBJECT
public:
    AnnotationTools(ImageCanvas* canvas, QWidget* page);

    AnnotationLayer* layer() { return &m_layer; }
    QToolButton* button() const { return m_button; }
    QMenu* menu() const { return m_menu; }
    QWidget* toolbox() const { return m_toolbox; }

    // Whether the shown picture takes annotations at all (a page of the repository with a single
    // image), whether the user may change them (right 20) and see their history (right 21).
    // Always returns to view mode, as after every page opened.
    void offer(bool offered, bool mayModify, bool mayViewHistory);
    bool offered() const { return m_offered; }

    // Before the marks on screen give way (another page, another set, the end of the program):
    // unsaved edits are saved or discarded as the user answers. False when the user keeps them
    // (Cancel) or their save failed; the caller then leaves the picture and its marks as they are.
    bool settleUnsavedMarks(QWidget* parent);

    // The handlers of the menu.
    void ViewMode1Click();
    void Toolbox1Click();
    // The properties of the mark at `index` in a dialog; what the user changes goes to every
    // selected mark as one edit. Only in edit mode.
    void editMark(int index);

    // Text for a new text or note mark, and a picture for a picture mark, come from the user
    // through these; tests set them to answer without a dialog.
    std::function<std::optional<QString>(QWidget*)> askText;
    std::function<std::optional<QString>(QWidget*)> askPictureFile;

Q_SIGNALS:
    void saveRequested();
    void historyRequested();
    // Edit mode switches the picture's zoom and panning tools off (false) and back on (true).
    void viewToolsEnabled(bool enabled);
    void problem(const QString& text);

private:
    QAction* action(const char* name, const QString& text, int tag);
    void buildToolbox();
    void fillContent(int index, AnnotationMark::Type type);
    // The right button on the picture: on a mark in edit mode its properties (a picture mark asks
    // for a new picture), elsewhere the menu.
    void contextMenuWanted(const QPoint& global, const QPointF& imagePoint);
    void replacePicture(int index);
    void updatePropertiesCommand();

    AnnotationLayer m_layer;
    QWidget* m_page;
    ImageCanvas* m_canvas;
    QToolButton* m_button;
    QMenu* m_menu;
    QWidget* m_toolbox = nullptr;
    QAction* m_save;
    QAction* m_history;
    QAction* m_viewMode;
    QAction* m_showToolbox;
    QMenu* m_edit;
    QAction* m_properties;
    bool m_offered = false;
    bool m_mayModify = false;
};

} // namespace orvo
