#include "store_mark.h"

#include "workspace.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvo {

namespace {

QString markDir(const QString& dataRoot) {
    return QDir(dataRoot).filePath(QStringLiteral("Storing"));
}

void fail(QString* error, const QString& text) {
    if (error)
        *error = text + ": " + QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

std::shared_ptr<StoreMark> StoreMark::place(const QString& dataRoot, int depotId, QString* error) {
    const QString dir = markDir(dataRoot);
    if (!makePrivateDir(dir)) {
        fail(error, dir + ": the directory of stores in progress cannot be made");
        return {};
    }
    // Made under a passing name and locked before it takes its own, so that no one ever finds the
    // mark of a running store unlocked. Not inherited: a child outliving the store must not hold it.
    QByteArray made = QFile::encodeName(dir + QStringLiteral("/.new-XXXXXX"));
    const int fd = ::mkostemp(made.data(), O_CLOEXEC);
    if (fd < 0) {
        fail(error, dir + ": the store cannot be marked");
        return {};
    }
    const QString path = dir + '/' + QString::number(depotId);
    if (::flock(fd, LOCK_EX) != 0 || ::rename(made.constData(), QFile::encodeName(path).constData()) != 0) {
        fail(error, path + ": the store cannot be marked");
        ::unlink(made.constData());
        ::close(fd);
        return {};
    }
    return std::shared_ptr<StoreMark>(new StoreMark(path, fd));
}

QList<std::pair<int, std::shared_ptr<StoreMark>>> StoreMark::abandoned(const QString& dataRoot) {
    QList<std::pair<int, std::shared_ptr<StoreMark>>> out;
    const QDir dir(markDir(dataRoot));
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Held by a live process, or finished and gone since it was listed: not abandoned.
        struct stat held {
        }, named{};
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 ||
            ::stat(path.constData(), &named) != 0 || held.st_dev != named.st_dev ||
            held.st_ino != named.st_ino) {
            ::close(fd);
            continue;
        }
        bool number = false;
        const int depotId = name.toInt(&number);
        if (number && depotId > 0 && name == QString::number(depotId)) {
            out.append({depotId, std::shared_ptr<StoreMark>(new StoreMark(dir.filePath(name), fd))});
        } else { // a mark whose making was cut short: it names no store
            ::unlink(path.constData());
            ::close(fd);
        }
    }
    return out;
}

StoreMark::~StoreMark() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void StoreMark::finish() {
    if (m_fd < 0)
        return;
    // Gone before it is let go: no one can take it for abandoned in between.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
}

} // namespace orvo
