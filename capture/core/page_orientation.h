#pragma once

#include <QImage>
#include <QString>

#include <optional>

// Which way up a page of text is, as the OCR engine's orientation detection sees it.
namespace orvo::capture {

struct Orientation {
    int turnClockwise = 0;   // 0, 90, 180 or 270: the turn that brings the page upright
    double confidence = 0.0; // the engine's confidence; below about 2 it is a guess
};

// The orientation of a page, found by the `tesseract` program with its orientation data under the
// project's process limits. The page goes through a file in `workDir` (the temporary folder when
// empty), removed afterwards. Nothing, with *error, when the program or its data is missing,
// fails, runs out of time or the page holds too little text to tell.
std::optional<Orientation> detectOrientation(const QImage& page, const QString& workDir, QString* error);

// Reads the engine's report ("Rotate: 270", "Orientation confidence: 9.37"); nothing when the
// report lacks either line or names no quarter turn.
std::optional<Orientation> parseOrientationReport(const QString& report);

} // namespace orvo::capture
