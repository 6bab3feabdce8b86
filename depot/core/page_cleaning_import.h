#pragma once

#include "capture_options.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace orvo {

// What cleaning did to one imported picture.
struct PictureCleaning {
    QByteArray data;    // the cleaned picture in the file's own format; empty: store the file as it is
    QImage image;       // the picture as it is stored (cleaned when there is `data`), once decoded
    bool blank = false; // found blank (only looked for when blank pages are dropped)
    int turnedBy = 0;   // 0, 90, 180 or 270 degrees clockwise
    bool deskewed = false;
    QString message; // why the picture was left as it is, or a step was left out
};

// Cleans a single-page picture file's bytes by the options. A picture that cannot be decoded or
// written again, or a file of several pages, is left as it is, with the reason: nothing is lost.
// Safe on any thread; the orientation detector's files go into `workDir`.
PictureCleaning cleanPicture(const QByteArray& data, const QString& fileName, const CaptureOptions& options,
                             const QString& workDir);

} // namespace orvo
