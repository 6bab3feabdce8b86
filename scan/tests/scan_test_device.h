#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace orvo::test {

// A private SANE configuration that offers only the test backend's two virtual scanners ("test:0"
// and "test:1"), so tests never reach real hardware. Pages are 20 mm square at 50 dpi (39 x 39
// pixels) to keep scans quick. Must exist before the first SANE session of the process.
class SaneTestConfig {
public:
    static constexpr int kPageSide = 39;

    SaneTestConfig() {
        write("dll.conf", "test\n");
        write("test.conf", "number_of_devices 2\n"
                           "mode Gray\n"
                           "depth 8\n"
                           "resolution 50.0\n"
                           "test-picture \"Solid black\"\n"
                           "tl_x 0.0\ntl_y 0.0\nbr_x 20.0\nbr_y 20.0\n");
        // Without a trailing colon SANE reads this directory only, never /etc/sane.d.
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(m_dir.path()));
    }

private:
    void write(const char* name, const char* text) {
        QFile f(QDir(m_dir.path()).filePath(QLatin1String(name)));
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
    }

    QTemporaryDir m_dir;
};

// Files in a directory other than the listed ones: left-over pieces of interrupted scans.
inline QStringList strayFiles(const QString& dir, const QStringList& expected = {}) {
    QStringList found = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    for (const QString& e : expected)
        found.removeAll(e);
    return found;
}

} // namespace orvo::test
