#include "eps_render.h"

#include "process_limits.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>

namespace orvo::imaging {

namespace {

constexpr int kRenderTimeLimitMs = 30000;
// What Ghostscript may take: memory, the largest file it writes (its picture), the input it is given.
constexpr qint64 kMemoryLimitBytes = qint64(1) << 30;
constexpr qint64 kFileLimitBytes = qint64(512) << 20;
constexpr qint64 kMaxInputBytes = qint64(256) << 20;
// The most pixels of a rendered picture, so that it decodes within Qt's default limit of 128 MB.
constexpr double kMaxPixels = 32e6;
// The header comments of an EPS file come first; this is plenty for them.
constexpr qint64 kHeaderBytes = 16384;

// The PostScript part of the file: after the 30-byte binary header of a DOS EPS file, else the whole.
QByteArray postScriptHead(QFile& f) {
    const QByteArray head = f.read(30);
    if (head.startsWith("\xC5\xD0\xD3\xC6") && head.size() == 30) {
        const quint32 offset = qFromLittleEndian<quint32>(head.constData() + 4);
        if (!f.seek(offset))
            return {};
        return f.read(kHeaderBytes);
    }
    return head + f.read(kHeaderBytes - head.size());
}

} // namespace

std::optional<QRectF> epsBoundingBox(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromLatin1(postScriptHead(f));
    // A HiResBoundingBox is more exact; "(atend)" boxes are not looked for.
    static const QRegularExpression hiRes(
        QStringLiteral(R"(%%HiResBoundingBox:\s*(-?[\d.]+)\s+(-?[\d.]+)\s+(-?[\d.]+)\s+(-?[\d.]+))"));
    static const QRegularExpression plain(
        QStringLiteral(R"(%%BoundingBox:\s*(-?[\d.]+)\s+(-?[\d.]+)\s+(-?[\d.]+)\s+(-?[\d.]+))"));
    for (const QRegularExpression* re : {&hiRes, &plain}) {
        const QRegularExpressionMatch m = re->match(text);
        if (!m.hasMatch())
            continue;
        const double llx = m.captured(1).toDouble(), lly = m.captured(2).toDouble();
        const double urx = m.captured(3).toDouble(), ury = m.captured(4).toDouble();
        if (urx > llx && ury > lly)
            return QRectF(llx, lly, urx - llx, ury - lly);
    }
    return std::nullopt;
}

QImage renderEps(const QString& path, double dpi, QString* error) {
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    if (gs.isEmpty()) {
        *error = QObject::tr("Ghostscript (gs) is needed to show EPS pictures and is not installed");
        return {};
    }
    if (QFileInfo(path).size() > kMaxInputBytes) {
        *error = QObject::tr("the EPS file is too large to render");
        return {};
    }
    // Ghostscript's safe mode still lets a program read and write in the temporary directory, so
    // it gets one of its own holding a copy of the file and its picture, and nothing else.
    QTemporaryDir sandbox;
    if (!sandbox.isValid()) {
        *error = QObject::tr("no temporary directory for the EPS picture");
        return {};
    }
    const QString input = sandbox.filePath(QStringLiteral("input.eps"));
    if (!QFile::copy(path, input)) {
        *error = QObject::tr("the EPS file cannot be read: %1").arg(path);
        return {};
    }
    // A bounding box of any size is rendered within the pixel bound, at a lower resolution if need be.
    if (const auto box = epsBoundingBox(path)) {
        const double pixels = box->width() * box->height() * dpi * dpi / (72.0 * 72.0);
        if (pixels > kMaxPixels) // a little below, as Ghostscript may round the size up
            dpi *= std::sqrt(kMaxPixels / pixels) * 0.999;
    }
    // "%" in an output name is a page-number pattern for Ghostscript.
    QString png = sandbox.filePath(QStringLiteral("page.png"));
    png.replace(u'%', QStringLiteral("%%"));
    QProcess p;
    p.setProgram(gs);
    p.setArguments({QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                    QStringLiteral("-dNOPAUSE"), QStringLiteral("-dEPSCrop"),
                    QStringLiteral("-sDEVICE=png16m"), QStringLiteral("-dTextAlphaBits=4"),
                    QStringLiteral("-dGraphicsAlphaBits=4"), QStringLiteral("-dFirstPage=1"),
                    QStringLiteral("-dLastPage=1"), QStringLiteral("-r%1").arg(dpi, 0, 'f', 2),
                    QStringLiteral("-sOutputFile=") + png,
                    // An absolute path never starts with "-", so it cannot be taken for an option.
                    QStringLiteral("-f"), input});
    // None of this process's environment: GS_OPTIONS and GS_LIB would add options and paths.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"),
               QProcessEnvironment::systemEnvironment().value(QStringLiteral("PATH")));
    for (const char* name : {"TMPDIR", "TMP", "TEMP", "HOME"})
        env.insert(QString::fromLatin1(name), sandbox.path());
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(sandbox.path());
    setProcessLimits(p, {kMemoryLimitBytes, kFileLimitBytes, false});
    p.start();
    if (!p.waitForStarted()) {
        *error = QObject::tr("Ghostscript could not be started");
        return {};
    }
    if (!p.waitForFinished(kRenderTimeLimitMs)) {
        p.kill();
        p.waitForFinished();
        *error = QObject::tr("Ghostscript took too long to render the EPS picture");
        return {};
    }
    QImage image(sandbox.filePath(QStringLiteral("page.png")));
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || image.isNull()) {
        const QString detail = QString::fromLocal8Bit(p.readAllStandardError()).trimmed().left(300);
        *error = QObject::tr("Ghostscript could not render the EPS picture") +
                 (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail);
        return {};
    }
    return image;
}

} // namespace orvo::imaging
