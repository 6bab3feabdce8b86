#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>

class QProcess;
class QTimer;

namespace orvo {

// Turns office documents into PDF with LibreOffice, headless, in the background: one conversion
// at a time, in a LibreOffice profile of its own, under a time limit. Each document's PDF is kept in
// the cache directory under a name made from the document's path, size and time, so a document shown
// again is not converted again, and a changed one is.
class OfficeConverter : public QObject {
    Q_OBJECT
public:
    explicit OfficeConverter(QObject* parent = nullptr);
    ~OfficeConverter() override;

    // `pdfDir` receives the PDF files, `profileDir` is LibreOffice's private profile.
    void setDirectories(const QString& pdfDir, const QString& profileDir);
    void setTimeLimit(int milliseconds) { m_timeLimitMs = milliseconds; }

    // The LibreOffice program found on the PATH; empty when LibreOffice is not installed.
    static QString libreOffice();

    // Converts the document into the PDF file `pdf` on the calling thread, waiting for LibreOffice
    // (in the profile `profileDir`, which no other conversion may be using) at most `timeLimitMs`;
    // `cancel` (may be null) stops it. False with *error when there is no PDF.
    static bool convertNow(const QString& document, const QString& pdf, const QString& profileDir,
                           int timeLimitMs, const std::atomic<bool>* cancel, QString* error);

    // The PDF of the document, when it has been converted since the document last changed.
    QString cachedPdf(const QString& document) const;

    // Converts the document unless its PDF is cached (then `converted` follows at once). A request
    // made while another conversion runs waits for it and replaces any earlier waiting request.
    void convert(const QString& document);
    bool busy() const { return m_process != nullptr; }

Q_SIGNALS:
    void converted(const QString& document, const QString& pdf);
    void failed(const QString& document, const QString& reason);

private:
    static QStringList arguments(const QString& profileDir, const QString& outDir, const QString& document);
    void start(const QString& document);
    void finish(bool timedOut);
    void killProcessGroup();
    QString pdfPathFor(const QString& document) const;

    QString m_pdfDir;
    QString m_profileDir;
    int m_timeLimitMs = 60000;
    QProcess* m_process = nullptr;
    QTimer* m_timer = nullptr;
    QString m_running; // document being converted
    QString m_workDir; // LibreOffice's output directory of the running conversion
    QString m_waiting; // the latest document asked for while busy
};

} // namespace orvo
