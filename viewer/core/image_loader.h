#pragma once

#include "image_display.h"
#include "imaging.h"

#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <functional>
#include <optional>

namespace orvo {

// What the viewer asks to have decoded: one page of a picture file.
struct ImageRequest {
    QString path;
    int page = 0;
    // The full viewer converts GIF files into the Targa file of this directory (Temp) and shows
    // that; empty for the light viewer, which decodes them directly.
    QString targaDir;
    bool full = true; // the full viewer, with status texts
    // How the zoom the picture is first shown at is chosen, and how it is turned: the picture is
    // decoded only as large as that zoom shows it.
    ZoomRule zoom;
    int orientation = 1;
    // A sharper decode of the picture on the page, for a zoom or magnifier that needs more pixels.
    bool sharpen = false;
};

struct DecodedImage {
    quint64 id = 0;
    ImageRequest request;
    QImage image; // null when the picture could not be decoded
    imaging::ImageInfo info;
    QString error;
};

// Decodes pictures for the viewer on a worker thread. Only the newest request counts: while one
// decode runs, later requests replace each other in a single waiting place, so clicking through
// twenty pages costs at most two decodes, and a result nobody waits for any more is never
// delivered.
class ImageLoader : public QObject {
    Q_OBJECT
public:
    using Decoder = std::function<DecodedImage(const ImageRequest&)>;
    // The decoder runs on the worker; tests wrap the real one to count its runs.
    explicit ImageLoader(QObject* parent = nullptr, Decoder decoder = &ImageLoader::decode);
    ~ImageLoader() override;

    // Asks for a decode; returns the request's number, which the result carries.
    quint64 request(const ImageRequest& request);
    // Forgets every request: nothing more is delivered until the next one.
    void cancel();
    // Whether a decode is running or waiting.
    bool busy() const { return m_running || m_waiting.has_value(); }

    // Decodes on the calling thread (the worker's job).
    static DecodedImage decode(const ImageRequest& request);

Q_SIGNALS:
    void decoded(const DecodedImage& result);

private:
    void start(quint64 id, const ImageRequest& request);
    void finished();

    Decoder m_decoder;
    // A thread of its own, outside Qt's shared pool: Qt then spreads a decode's smooth scaling and
    // its pixel conversions over the other cores, which it never does from a thread of that pool.
    QThreadPool m_thread;
    QFutureWatcher<DecodedImage> m_watcher;
    std::optional<std::pair<quint64, ImageRequest>> m_waiting;
    quint64 m_newest = 0;
    bool m_running = false;
};

} // namespace orvo
