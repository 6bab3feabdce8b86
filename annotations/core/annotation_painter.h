#pragma once

#include "annotation_mark.h"

#include <QImage>
#include <QList>

class QPainter;

// Drawing annotation marks: the same code draws them over the image on screen and burns them into
// the copy that leaves the system, so both look alike.
namespace orvo::annotations {

// Draws the marks with a painter whose transform maps image pixels onto its device.
void paint(QPainter& painter, const QList<AnnotationMark>& marks);

// The topmost mark under the image point (within `tolerance` image pixels of a line), or -1.
int markAt(const QList<AnnotationMark>& marks, const QPointF& point, double tolerance);

// A colour copy of the image with the marks drawn into it; the image itself is not changed. A null
// image when the copy cannot be made, and when the marks hold text in a process without a
// QGuiApplication (fonts need one: run a command-line program on the offscreen platform).
QImage burnIn(const QImage& image, const QList<AnnotationMark>& marks);

} // namespace orvo::annotations
