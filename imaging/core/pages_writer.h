#pragma once

#include <QImage>
#include <QString>

namespace orvo::imaging {

// Writes pictures one after another as the pages of one file, so that a document of many pages is
// never held whole.
class PagesWriter {
public:
    virtual ~PagesWriter() = default;
    // Creates (or replaces) the file.
    virtual bool open(const QString& path) = 0;
    virtual bool append(const QImage& page) = 0;
    // Finishes the file; false (and no file) when a page or the file could not be written.
    virtual bool close() = 0;
    // Closes and removes an unfinished file.
    virtual void discard() = 0;
    virtual bool isOpen() const = 0;
    virtual int pages() const = 0;
    virtual QString errorString() const = 0;
};

} // namespace orvo::imaging
