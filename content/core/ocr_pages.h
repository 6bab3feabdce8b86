#pragma once

#include <QFuture>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QVector>
#include <atomic>
#include <functional>
#include <optional>
#include <variant>

namespace orvo {

// Reads the pages of one document by OCR as many at a time as the processor has cores (each
// reading is a program of one thread) and keeps their texts in page order. No more pages are held
// than are being read, plus the one the caller is preparing.
class OcrPages {
public:
    // `goOn` is asked after each page; false stops the reading with an error.
    OcrPages(QString languages, QString workDir, std::function<bool()> goOn, int parallel = 0);
    ~OcrPages();
    OcrPages(const OcrPages&) = delete;
    OcrPages& operator=(const OcrPages&) = delete;

    // A page whose text is known already (a PDF page with a text layer).
    void addText(const QString& text);
    // Starts reading a page, after waiting while every core is busy. False once a page has failed
    // or the reading was stopped (see error()); the page is then not read.
    bool addPicture(QImage page, int dpi);
    // Waits for the pages still being read; false as above.
    bool finish();

    const QStringList& texts() const { return m_texts; }
    int ocrPages() const { return m_ocrPages; }
    const QString& error() const { return m_error; }

private:
    struct Result {
        std::optional<QString> text;
        QString error;
    };
    // Takes the oldest page being read into the texts, waiting for it; false when it failed.
    bool collectOldest();

    QString m_languages, m_workDir;
    std::function<bool()> m_goOn;
    QThreadPool m_pool;
    // Set once a page is found in another script than Latin: the rest are read in every language.
    std::atomic<bool> m_otherScript{false};
    // Pages after the last collected one, in order: ready texts or pages being read.
    QVector<std::variant<QString, QFuture<Result>>> m_pending;
    int m_reading = 0;
    QStringList m_texts;
    int m_ocrPages = 0;
    QString m_error;
};

} // namespace orvo
