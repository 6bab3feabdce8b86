#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace orvo::test {

// Answers modal windows while a test runs code that opens them: message boxes are recorded and
// closed; a window of another class is handed to the given handler.
class ModalDriver : public QObject {
public:
    explicit ModalDriver(std::function<void(QWidget*)> handler = {}) : m_handler(std::move(handler)) {
        connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
        m_timer.start(10);
    }

    QStringList messages;                                 // texts of the boxes closed so far
    QMessageBox::StandardButton answer = QMessageBox::Ok; // the button that closes a box

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_lastHandled)
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages << box->text();
            box->done(answer);
            return;
        }
        if (m_handler) {
            m_lastHandled = modal;
            m_handler(modal);
        }
    }

    std::function<void(QWidget*)> m_handler;
    QPointer<QWidget> m_lastHandled;
    QTimer m_timer;
};

// A handler for ModalDriver that fills the logon dialog and presses OK.
inline std::function<void(QWidget*)> logOnAs(const QString& name, const QString& password) {
    return [=](QWidget* w) {
        w->findChild<QLineEdit*>("edtName")->setText(name);
        w->findChild<QLineEdit*>("edtPassword")->setText(password);
        w->findChild<QPushButton*>("btnOK")->click();
    };
}

// Picks `dir` in a folder chooser (QFileDialog::getExistingDirectory) and accepts it. The path goes
// into the name field whole: the chooser lists folders as it goes, and a folder selected by its name
// alone may be taken inside the folder it listed before.
inline void chooseDirectory(QFileDialog* chooser, const QString& dir) {
    chooser->setDirectory(dir);
    chooser->findChild<QLineEdit*>("fileNameEdit")->setText(dir);
    QMetaObject::invokeMethod(chooser, "accept", Qt::QueuedConnection);
}

} // namespace orvo::test
