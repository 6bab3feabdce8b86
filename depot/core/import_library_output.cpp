#include "import_library_output.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

Q_LOGGING_CATEGORY(lcLibraries, "orvo.libraries")

namespace orvo::library_output {

struct OpenReading {
    QString file;
    QStringList lines;
    OpenReading* outer; // the reading this one is nested in on its thread
};

namespace {

// Starts the capture's own lines on the pipe: the end of a reading, or of the capture (0).
constexpr char kMarker = '\x1e';
constexpr quint64 kStop = 0;
// A line that never ends is taken as it is once it is this long.
constexpr qsizetype kLongestLine = 64 * 1024;

struct Shared {
    std::mutex mutex;
    std::condition_variable passed;
    std::vector<OpenReading*> open;
    std::set<quint64> markersPassed;
    quint64 lastMarker = 0;
    int savedError = -1;
    std::thread reader;
    QtMessageHandler previous = nullptr;
};
Shared g;
std::atomic_bool g_active{false};
thread_local OpenReading* t_reading = nullptr;

void writeAll(int fd, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

// A line a library wrote: to every reading open now, which then logs it with its file.
void deliver(const QByteArray& bytes) {
    const QString line = QString::fromLocal8Bit(bytes).trimmed();
    if (line.isEmpty())
        return;
    {
        std::lock_guard lock(g.mutex);
        for (OpenReading* r : g.open) {
            QStringList others;
            for (const OpenReading* o : g.open)
                if (o != r)
                    others << o->file;
            r->lines << (others.isEmpty()
                             ? line
                             : line + QStringLiteral(" (while also reading %1)").arg(others.join(", ")));
        }
        if (!g.open.empty())
            return;
    }
    qCWarning(lcLibraries).noquote() << line << "(no file being read)";
}

void readLines(int fd) {
    QByteArray pending;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        pending.append(buffer, n);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
            QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            const qsizetype at = line.indexOf(kMarker);
            if (at < 0) {
                deliver(line);
                continue;
            }
            // A library's line cut by a marker goes on after it.
            const quint64 marker = line.mid(at + 1).toULongLong();
            pending.prepend(line.left(at));
            if (marker == kStop) {
                deliver(pending);
                ::close(fd);
                return;
            }
            {
                std::lock_guard lock(g.mutex);
                g.markersPassed.insert(marker);
            }
            g.passed.notify_all();
        }
        if (pending.size() > kLongestLine) {
            deliver(pending);
            pending.clear();
        }
    }
    ::close(fd);
}

// Qt's messages from the libraries it drives, on a thread that reads a file, wait for the
// reading's end to be logged with it; the program's own (orvo.*) and fatal ones go on at once.
void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    OpenReading* reading = t_reading;
    if (reading && type != QtFatalMsg &&
        !QByteArray(context.category ? context.category : "").startsWith("orvo")) {
        std::lock_guard lock(g.mutex);
        reading->lines << message;
        return;
    }
    if (g.previous)
        g.previous(type, context, message);
}

} // namespace

Capture::Capture() {
    const int saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    int pipeEnds[2] = {-1, -1};
    if (saved < 0 || ::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        if (saved >= 0)
            ::close(saved);
        return;
    }
    std::fflush(stderr);
    // Children inherit the standard error as the pipe: what they write is logged too.
    if (::dup2(pipeEnds[1], STDERR_FILENO) < 0) {
        ::close(saved);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return;
    }
    ::close(pipeEnds[1]);
    m_stream = ::fdopen(saved, "w");
    std::setvbuf(m_stream, nullptr, _IONBF, 0);
    g.savedError = saved;
    g.reader = std::thread(readLines, pipeEnds[0]);
    g.previous = qInstallMessageHandler(handleMessage);
    g_active = true;
}

Capture::~Capture() {
    if (!m_stream)
        return;
    g_active = false;
    qInstallMessageHandler(g.previous);
    // Everything written before the stop is read and logged before the standard error returns.
    writeAll(STDERR_FILENO, QByteArray(1, kMarker) + QByteArray::number(kStop) + '\n');
    g.reader.join();
    ::dup2(g.savedError, STDERR_FILENO);
}

Reading::Reading(const QString& file) {
    if (!g_active)
        return;
    m_open = new OpenReading{file, {}, t_reading};
    {
        std::lock_guard lock(g.mutex);
        g.open.push_back(m_open);
    }
    t_reading = m_open;
}

void Reading::setFile(const QString& file) {
    if (!m_open)
        return;
    std::lock_guard lock(g.mutex);
    m_open->file = file;
}

Reading::~Reading() {
    if (!m_open)
        return;
    QStringList lines;
    {
        std::unique_lock lock(g.mutex);
        if (g_active) {
            // What this thread wrote before its marker is read before the marker: once the marker
            // has passed, every line of this reading has arrived. Bounded, should the log stall.
            const quint64 marker = ++g.lastMarker;
            lock.unlock();
            writeAll(STDERR_FILENO, QByteArray(1, kMarker) + QByteArray::number(marker) + '\n');
            lock.lock();
            g.passed.wait_for(lock, std::chrono::seconds(10),
                              [&] { return g.markersPassed.count(marker) > 0; });
            g.markersPassed.erase(marker);
        }
        g.open.erase(std::find(g.open.begin(), g.open.end(), m_open));
        lines = m_open->lines;
    }
    t_reading = m_open->outer;
    for (const QString& line : std::as_const(lines))
        qCWarning(lcLibraries).noquote() << m_open->file + ':' << line;
    delete m_open;
}

} // namespace orvo::library_output
