/*
 * Wraps the SANE scanner library, with one process-wide initialisation counted across sessions. A
 * session lists devices, holds at most one opened device handle, and turns SANE option descriptors
 * into ScanOption values and option writes into OptionChange results. scanPage reserves a
 * temporary file, reads one or more frames into a TIFF writer, and then renames the file onto the
 * target. The calls go in order: construct, open, then options or setOption, then scanPage as
 * often as needed, endScan, and close or destruction. cancel sets a flag that readPage checks
 * before each start and after every read.
 */
#include "sane_session.h"

#include "scan_state.h"
#include "scan_tiff.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <cstdio>
#include <fcntl.h>
#include <sane/sane.h>
#include <sane/saneopts.h>
#include <unistd.h>

namespace orvo {

namespace {

// SANE is initialised once for the process, however many sessions are open.
QMutex g_libraryMutex;
// Counts the sessions holding the library: sane_init runs when it goes from 0 to 1, and sane_exit
// when it drops back to 0.
int g_libraryUsers = 0;

bool acquireLibrary() {
    QMutexLocker lock(&g_libraryMutex);
    // Only the first user initialises. A failure returns before the increment, so the count stays
    // unchanged and that session must never release.
    if (g_libraryUsers == 0) {
        SANE_Int version = 0;
        const SANE_Status status = sane_init(&version, nullptr);
        if (status != SANE_STATUS_GOOD) {
            qCWarning(lcScan) << "SANE cannot be initialised:" << sane_strstatus(status);
            return false;
        }
    }
    ++g_libraryUsers;
    return true;
}

void releaseLibrary() {
    QMutexLocker lock(&g_libraryMutex);
    // Must pair with a successful acquireLibrary; the destructor guards this with m_initialised.
    if (--g_libraryUsers == 0)
        sane_exit();
}

QString tr(const char* text) {
    return QCoreApplication::translate("SaneSession", text);
}

QString statusText(SANE_Status status) {
    return QString::fromUtf8(sane_strstatus(status));
}

QString text(SANE_String_Const s) {
    return s ? QString::fromUtf8(s) : QString();
}

SANE_Handle handleOf(void* h) {
    return static_cast<SANE_Handle>(h);
}

// Reserves a hidden name beside the target for the page being written, created with the
// permissions an ordinary new file gets, so the renamed scan is as readable as any other.
QString createTempFile(const QString& target) {
    const QFileInfo info(target);
    // Tries up to 16 random names. O_EXCL makes creation fail on an existing name, so only EEXIST
    // retries; any other error, such as no write permission, stops at once and returns an empty
    // string.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // The name is a dot, the target's file name, a random number as eight hex digits and
        // ".part", in the target's own directory, so the later rename stays within one file
        // system.
        const QString name =
            info.dir().filePath(QStringLiteral(".%1.%2.part")
                                    .arg(info.fileName())
                                    .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        const int fd =
            ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST)
            break;
    }
    return QString();
}

// Only the five frame formats map to a kind; any other returns false, and readPage then fails the
// page.
bool toFrame(const SANE_Parameters& p, ScanFrame* frame) {
    switch (p.format) {
    case SANE_FRAME_GRAY:
        frame->kind = ScanFrame::Gray;
        break;
    case SANE_FRAME_RGB:
        frame->kind = ScanFrame::Rgb;
        break;
    case SANE_FRAME_RED:
        frame->kind = ScanFrame::Red;
        break;
    case SANE_FRAME_GREEN:
        frame->kind = ScanFrame::Green;
        break;
    case SANE_FRAME_BLUE:
        frame->kind = ScanFrame::Blue;
        break;
    default:
        return false;
    }
    frame->lastFrame = p.last_frame;
    frame->bytesPerLine = p.bytes_per_line;
    frame->pixelsPerLine = p.pixels_per_line;
    frame->lines = p.lines;
    frame->depth = p.depth;
    return true;
}

} // namespace

QString ScannerDevice::displayName() const {
    // Vendor and model are joined by a space and trimmed. When both are empty the device name
    // alone is shown; otherwise the result is "vendor model (name)".
    const QString product = QStringList{vendor, model}.join(QLatin1Char(' ')).trimmed();
    return product.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(product, name);
}

bool isFeederSource(const QString& source) {
    // A case-insensitive substring match, so a source such as "ADF Duplex" or "Automatic Document
    // Feeder" counts as a feeder.
    return source.contains(QLatin1String("adf"), Qt::CaseInsensitive) ||
           source.contains(QLatin1String("feeder"), Qt::CaseInsensitive) ||
           source.contains(QLatin1String("duplex"), Qt::CaseInsensitive);
}

// m_initialised records whether this session holds a library reference.
SaneSession::SaneSession() : m_initialised(acquireLibrary()) {}

SaneSession::~SaneSession() {
    close();
    // Releases only if acquiring succeeded, so a failed start never lowers the shared count.
    if (m_initialised)
        releaseLibrary();
}

QList<ScannerDevice> SaneSession::devices(QString* error) const {
    QList<ScannerDevice> result;
    if (!m_initialised) {
        if (error)
            *error = tr("The scanner library cannot be started.");
        return result;
    }
    const SANE_Device** list = nullptr;
    // SANE_FALSE is the local-only flag switched off, so network devices are listed too.
    const SANE_Status status = sane_get_devices(&list, SANE_FALSE);
    if (status != SANE_STATUS_GOOD) {
        if (error)
            *error = statusText(status);
        return result;
    }
    // The list ends with a null entry; a null list yields an empty result.
    for (int i = 0; list && list[i]; ++i)
        result << ScannerDevice{text(list[i]->name), text(list[i]->vendor), text(list[i]->model),
                                text(list[i]->type)};
    return result;
}

bool SaneSession::open(const QString& deviceName, QString* error) {
    // Any open device is closed first, so each session holds at most one handle, even when open()
    // then fails.
    close();
    if (!m_initialised) {
        if (error)
            *error = tr("The scanner library cannot be started.");
        return false;
    }
    SANE_Handle handle = nullptr;
    const SANE_Status status = sane_open(deviceName.toUtf8().constData(), &handle);
    if (status != SANE_STATUS_GOOD) {
        if (error)
            *error = statusText(status);
        qCWarning(lcScan) << "scanner" << deviceName << "cannot be opened:" << statusText(status);
        return false;
    }
    m_handle = handle;
    m_deviceName = deviceName;
    return true;
}

void SaneSession::close() {
    if (!m_handle)
        return;
    sane_close(handleOf(m_handle));
    m_handle = nullptr;
    m_deviceName.clear();
}

QList<ScanOption> SaneSession::options() const {
    QList<ScanOption> result;
    if (!m_handle)
        return result;
    SANE_Handle h = handleOf(m_handle);
    // Descriptors are fetched from index 1 until SANE returns null; index 0 is SANE's option-count
    // option and is skipped.
    for (int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (!d)
            break;
        ScanOption o;
        o.index = i;
        o.name = text(d->name);
        o.title = text(d->title);
        o.description = text(d->desc);
        o.type = ScanOption::Type(d->type);
        o.unit = ScanOption::Unit(d->unit);
        o.active = SANE_OPTION_IS_ACTIVE(d->cap);
        o.settable = SANE_OPTION_IS_SETTABLE(d->cap);
        o.advanced = d->cap & SANE_CAP_ADVANCED;
        const bool numeric = d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED;
        if (numeric)
            o.count = qMax(1, d->size / int(sizeof(SANE_Word)));
        // Fixed-point words are converted with SANE_UNFIX, and integer words are widened directly
        // to double.
        auto number = [&](SANE_Word w) { return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w); };
        switch (d->constraint_type) {
        case SANE_CONSTRAINT_RANGE:
            o.constraint = ScanOption::Range;
            o.min = number(d->constraint.range->min);
            o.max = number(d->constraint.range->max);
            o.step = number(d->constraint.range->quant);
            break;
        case SANE_CONSTRAINT_WORD_LIST:
            o.constraint = ScanOption::WordList;
            // word_list[0] holds the number of values, which follow at indices 1 to n.
            for (int k = 1; k <= d->constraint.word_list[0]; ++k)
                o.words << number(d->constraint.word_list[k]);
            break;
        case SANE_CONSTRAINT_STRING_LIST:
            o.constraint = ScanOption::StringList;
            // The string list ends with a null pointer.
            for (int k = 0; d->constraint.string_list[k]; ++k)
                o.strings << text(d->constraint.string_list[k]);
            break;
        default:
            break;
        }
        // A value is read only from active, software-readable options with a nonzero size, and
        // only for booleans, strings and single numbers; numeric arrays keep no value.
        const bool readable = o.active && (d->cap & SANE_CAP_SOFT_DETECT) && d->size > 0;
        if (readable &&
            (d->type == SANE_TYPE_BOOL || d->type == SANE_TYPE_STRING || (numeric && o.count == 1))) {
            // One extra zero byte keeps a string that fills the whole size terminated.
            QByteArray buffer(d->size + 1, '\0');
            if (sane_control_option(h, i, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) ==
                SANE_STATUS_GOOD) {
                SANE_Word w = 0;
                if (d->type != SANE_TYPE_STRING)
                    memcpy(&w, buffer.constData(), sizeof w);
                switch (d->type) {
                case SANE_TYPE_BOOL:
                    o.value = w != SANE_FALSE;
                    break;
                case SANE_TYPE_INT:
                    o.value = int(w);
                    break;
                case SANE_TYPE_FIXED:
                    o.value = SANE_UNFIX(w);
                    break;
                default:
                    o.value = QString::fromUtf8(buffer.constData());
                    break;
                }
            }
        }
        result << o;
    }
    return result;
}

ScanOption SaneSession::option(const QString& name) const {
    // Each lookup rebuilds the whole option list. An unknown name returns a default-constructed
    // ScanOption.
    for (const ScanOption& o : options()) {
        if (o.name == name)
            return o;
    }
    return ScanOption{};
}

OptionChange SaneSession::setOption(int index, const QVariant& value) {
    OptionChange change;
    const SANE_Option_Descriptor* d =
        m_handle ? sane_get_option_descriptor(handleOf(m_handle), index) : nullptr;
    if (!d) {
        change.error = tr("The scanner has no such option.");
        return change;
    }
    // The buffer is at least one word plus a zero byte, so the word copy below fits even when the
    // option reports a smaller size.
    QByteArray buffer(qMax<int>(d->size, sizeof(SANE_Word)) + 1, '\0');
    SANE_Word w = 0;
    switch (d->type) {
    case SANE_TYPE_BOOL:
        w = value.toBool() ? SANE_TRUE : SANE_FALSE;
        break;
    case SANE_TYPE_INT:
        // Integer options are rounded, so 2.5 becomes 3.
        w = SANE_Word(qRound(value.toDouble()));
        break;
    case SANE_TYPE_FIXED:
        w = SANE_FIX(value.toDouble());
        break;
    case SANE_TYPE_STRING: {
        // A string is cut to size-1 bytes, and the zero-filled buffer supplies the terminator; for
        // a size of 8, at most 7 bytes are copied.
        const QByteArray s = value.toString().toUtf8().left(qMax(0, d->size - 1));
        memcpy(buffer.data(), s.constData(), size_t(s.size()));
        break;
    }
    default:
        break;
    }
    if (d->type == SANE_TYPE_BOOL || d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED)
        memcpy(buffer.data(), &w, sizeof w);
    SANE_Int info = 0;
    const SANE_Status status =
        sane_control_option(handleOf(m_handle), index, SANE_ACTION_SET_VALUE,
                            d->type == SANE_TYPE_BUTTON ? nullptr : buffer.data(), &info);
    change.ok = status == SANE_STATUS_GOOD;
    // reload tells the caller that other options may have changed and options() should be read
    // again; inexact means the device kept a value different from the one sent.
    change.reload = info & SANE_INFO_RELOAD_OPTIONS;
    change.inexact = info & SANE_INFO_INEXACT;
    if (!change.ok)
        change.error = statusText(status);
    return change;
}

bool SaneSession::feederSelected() const {
    const ScanOption source = option(QStringLiteral(SANE_NAME_SCAN_SOURCE));
    // The source option must be active, and its current value must pass isFeederSource.
    return source.active && isFeederSource(source.value.toString());
}

double SaneSession::resolution(const char* name) const {
    const ScanOption o = option(QString::fromLatin1(name));
    // A missing or inactive option gives 0, which readPage treats as "not set".
    return o.active ? o.value.toDouble() : 0.0;
}

void SaneSession::cancel() {
    // The flag is set before sane_cancel, so readPage returns Cancelled at its next check even if
    // SANE still reports success.
    m_cancelled = true;
    if (void* h = m_handle)
        sane_cancel(handleOf(h));
}

// Stops the device after a batch and resets the flag, so the next scanPage is not cancelled at
// once.
void SaneSession::endScan() {
    if (m_handle)
        sane_cancel(handleOf(m_handle));
    m_cancelled = false;
}

PageResult SaneSession::failPage(PageStatus status, const QString& error) {
    // Each failure cancels the device's current operation. An empty error, as for a cancellation,
    // is not logged.
    sane_cancel(handleOf(m_handle));
    if (!error.isEmpty())
        qCWarning(lcScan) << "scan of" << m_deviceName << "failed:" << error;
    return PageResult{status, error};
}

PageResult SaneSession::scanPage(const QString& path, bool replace, const Progress& progress) {
    if (!m_handle)
        return PageResult{PageStatus::Failed, tr("No scanner is open.")};
    // The file is reserved before the scanner moves any paper, so an unwritable destination
    // costs no sheet.
    const QString temp = createTempFile(path);
    // This check comes before sane_start, so a failure here feeds no paper.
    if (temp.isEmpty())
        return PageResult{PageStatus::Failed,
                          tr("The directory %1 cannot be written to.").arg(QFileInfo(path).absolutePath())};
    PageResult result = readPage(temp, progress);
    if (result.status == PageStatus::Scanned) {
        const QByteArray from = QFile::encodeName(temp);
        // rename() replaces in one step; QFile::rename never replaces an existing file.
        const bool moved = replace ? std::rename(from.constData(), QFile::encodeName(path).constData()) == 0
                                   : QFile::rename(temp, path);
        if (!moved)
            result = PageResult{PageStatus::Failed, QFileInfo::exists(path)
                                                        ? tr("The file %1 already exists.").arg(path)
                                                        : tr("The file %1 cannot be written.").arg(path)};
    }
    // Any result other than Scanned deletes the temporary file, including a failed rename.
    if (result.status != PageStatus::Scanned)
        QFile::remove(temp);
    return result;
}

PageResult SaneSession::readPage(const QString& tempPath, const Progress& progress) {
    SANE_Handle h = handleOf(m_handle);
    // The separate X and Y resolutions are preferred and fall back to the common one when 0; for
    // example, X = 0 and common = 300 gives 300 dpi for X.
    const double xDpi = resolution(SANE_NAME_SCAN_X_RESOLUTION);
    const double yDpi = resolution(SANE_NAME_SCAN_Y_RESOLUTION);
    const double dpi = resolution(SANE_NAME_SCAN_RESOLUTION);
    ScanTiffWriter writer;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    // Starting at -2 makes the first report differ from it, even -1 for an unknown size, so it is
    // always sent.
    int lastPercent = -2;
    for (int frameIndex = 0;; ++frameIndex) {
        if (m_cancelled)
            return failPage(PageStatus::Cancelled, QString());
        SANE_Status status = sane_start(h);
        // "No documents" counts as an empty feeder only on the first frame and returns without
        // failPage; on a later frame it falls through to Failed.
        if (status == SANE_STATUS_NO_DOCS && frameIndex == 0)
            return PageResult{PageStatus::NoDocuments, statusText(status)};
        if (status == SANE_STATUS_CANCELLED || m_cancelled)
            return failPage(PageStatus::Cancelled, QString());
        if (status != SANE_STATUS_GOOD)
            return failPage(PageStatus::Failed, statusText(status));
        SANE_Parameters p{};
        ScanFrame frame;
        if (sane_get_parameters(h, &p) != SANE_STATUS_GOOD || !toFrame(p, &frame))
            return failPage(PageStatus::Failed,
                            tr("The scanner sends a kind of image that cannot be stored."));
        // The writer is opened with the first frame's geometry; later frames of a three-pass
        // colour scan only begin a new frame.
        if (frameIndex == 0 && !writer.open(tempPath, frame, xDpi > 0 ? xDpi : dpi, yDpi > 0 ? yDpi : dpi))
            return failPage(PageStatus::Failed, writer.errorString());
        if (!writer.beginFrame(frame))
            return failPage(PageStatus::Failed, writer.errorString());
        // Red, green and blue arrive as three separate passes, so each pass counts for one third
        // of the progress.
        const int frames = frame.kind == ScanFrame::Gray || frame.kind == ScanFrame::Rgb ? 1 : 3;
        // When the device does not know the line count, frameBytes is -1 and the progress reported
        // is -1.
        const qint64 frameBytes = frame.lines > 0 ? qint64(frame.lines) * frame.bytesPerLine : -1;
        qint64 received = 0;
        for (;;) {
            SANE_Int length = 0;
            status =
                sane_read(h, reinterpret_cast<SANE_Byte*>(buffer.data()), SANE_Int(buffer.size()), &length);
            if (m_cancelled || status == SANE_STATUS_CANCELLED)
                return failPage(PageStatus::Cancelled, QString());
            if (status == SANE_STATUS_EOF)
                break;
            if (status != SANE_STATUS_GOOD)
                return failPage(PageStatus::Failed, statusText(status));
            if (!writer.write(buffer.constData(), length))
                return failPage(PageStatus::Failed, writer.errorString());
            received += length;
            if (progress) {
                // Example: frameIndex 1 of 3 passes, 1000-byte frames, 500 bytes received gives
                // (1000 + 500) * 100 / 3000 = 50. qMin keeps extra bytes from pushing past the
                // frame's share.
                const int percent = frameBytes > 0
                                        ? int((frameIndex * frameBytes + qMin(received, frameBytes)) * 100 /
                                              (frames * frameBytes))
                                        : -1;
                if (percent != lastPercent)
                    progress(lastPercent = percent);
            }
        }
        if (!writer.endFrame())
            return failPage(PageStatus::Failed, writer.errorString());
        // Without last_frame the loop calls sane_start again for the next pass.
        if (frame.lastFrame)
            break;
    }
    // The file is closed only after every frame; a close failure also goes through failPage.
    if (!writer.close())
        return failPage(PageStatus::Failed, writer.errorString());
    return PageResult{PageStatus::Scanned, QString()};
}

} // namespace orvo
