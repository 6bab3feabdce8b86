#include "image_loader.h"

#include "viewer_dispatch.h"

#include <QFileInfo>
#include <QtConcurrent>

namespace orvo {

ImageLoader::ImageLoader(QObject* parent, Decoder decoder) : QObject(parent), m_decoder(std::move(decoder)) {
    m_thread.setMaxThreadCount(1);
    connect(&m_watcher, &QFutureWatcher<DecodedImage>::finished, this, &ImageLoader::finished);
}

ImageLoader::~ImageLoader() {
    // The worker writes only into its own result; the window must not go before it is done.
    m_watcher.waitForFinished();
}

quint64 ImageLoader::request(const ImageRequest& request) {
    const quint64 id = ++m_newest;
    if (m_running)
        m_waiting = std::pair(id, request);
    else
        start(id, request);
    return id;
}

void ImageLoader::cancel() {
    ++m_newest;
    m_waiting.reset();
}

void ImageLoader::start(quint64 id, const ImageRequest& request) {
    m_running = true;
    m_watcher.setFuture(QtConcurrent::run(&m_thread, [decoder = m_decoder, id, request] {
        DecodedImage result = decoder(request);
        result.id = id;
        return result;
    }));
}

void ImageLoader::finished() {
    m_running = false;
    const DecodedImage result = m_watcher.result();
    if (m_waiting) {
        const auto [id, request] = *m_waiting;
        m_waiting.reset();
        start(id, request);
    }
    if (result.id == m_newest)
        Q_EMIT decoded(result);
}

DecodedImage ImageLoader::decode(const ImageRequest& request) {
    DecodedImage result;
    result.request = request;
    QString source = request.path;
    if (!request.targaDir.isEmpty() &&
        QFileInfo(request.path).suffix().compare(QLatin1String("gif"), Qt::CaseInsensitive) == 0) {
        // GIF pages are shown through a Targa copy in Temp, replaced at each GIF; never in a shared
        // directory, where another user could have put a link under that fixed name. Decodes run
        // one at a time, so the one copy is never written twice at once.
        source = gifTargaPath(request.targaDir);
        if (!imaging::gifToTarga(request.path, source, &result.error))
            return result;
    }
    result.info = imaging::imageInfo(source);
    // The zoom is known once the header gave the picture's size.
    const int zoom =
        result.info.ok ? request.zoom.zoomFor(turnedSize(result.info.size, request.orientation)) : 100;
    result.image = displayFormat(imaging::loadForZoom(source, request.page, zoom, &result.error));
    return result;
}

} // namespace orvo
