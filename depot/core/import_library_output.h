#pragma once

#include <QString>
#include <cstdio>

// The libraries that decode pictures speak on their own: Qt's image plugins through Qt's
// messages, libpng, libtiff and ImageMagick straight onto the process's standard error. A
// command-line program would show their lines, without a file name, between the one-line
// refusals a script counts. Captured, what they say goes to the log instead, each line with the
// file being read when it came.
namespace orvo::library_output {

struct OpenReading;

// Takes the process's standard error from the libraries for as long as it lives; the program's
// own lines go to stream(), the standard error as it was. One at a time, made after the log file.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    // Null when the capture could not be made: the libraries then keep the standard error. It
    // stays open after the capture has ended.
    std::FILE* stream() const { return m_stream; }

private:
    std::FILE* m_stream = nullptr;
};

// While it lives, what the libraries say on this thread is about `file`; their lines are logged
// when it ends, with that file's name, also those that came on the standard error meanwhile (with
// the other files read at the same moment, when there were any). Does nothing without a capture.
class Reading {
public:
    explicit Reading(const QString& file);
    ~Reading();
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
    // For a reader that learns only as it goes which file it reads.
    void setFile(const QString& file);

private:
    OpenReading* m_open = nullptr;
};

} // namespace orvo::library_output
