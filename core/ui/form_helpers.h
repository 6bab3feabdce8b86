#pragma once

#include <QString>

class QLabel;
class QToolButton;
class QObject;
class QWidget;

// What every form of the programs does the same way.
namespace orvo {

// Every translatable window and control carries its tag number, which keys its texts in the GUI
// text file and table. Returns the object, so that it can be tagged where it is made.
template <class T> T* tagged(T* object, int tag);
void setTag(QObject* object, int tag);

// A label named `name`, tagged, that moves the focus to `buddy` with its mnemonic.
QLabel* taggedLabel(QWidget* parent, const char* name, const QString& text, int tag, QWidget* buddy);

// A flat button showing a themed icon, named, tagged, with its hint as tool tip and as the name a
// screen reader gives it (also after the hint is translated).
QToolButton* iconButton(QWidget* parent, const QString& name, const char* icon, const QString& hint, int tag);

// The hourglass for as long as the guard lives.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

template <class T> T* tagged(T* object, int tag) {
    setTag(object, tag);
    return object;
}

} // namespace orvo
