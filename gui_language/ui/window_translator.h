#pragma once

#include <QObject>

class QWidget;

namespace orvo {

// Translates every tagged window at the moment it is shown: into the second language while it is
// active, back to its designed texts (and the first language's file texts) once it was translated
// before. Windows made by any part of the program need nothing of their own for it.
class WindowTranslator : public QObject {
    Q_OBJECT
public:
    explicit WindowTranslator(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Translates one window and everything in it into the language in force.
void translateWindow(QWidget* window, bool secondLanguage);
// Translates every top-level window that carries a tag, shown or not.
void translateAllWindows(bool secondLanguage);

} // namespace orvo
