#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace orvo {

// An INI file with the semantics of the Windows profile functions: sections and keys are found
// without regard to case, a missing key gives the caller's default, a write creates the file and
// the section when needed and keeps every other line of the file byte for byte. A file that exists
// but cannot be read is never written. Every call reads the file afresh, so two programs sharing one
// file see each other's writes (a file read again with the same bytes is not parsed again).
class IniFile {
public:
    explicit IniFile(QString path, bool holdsSecrets = false);

    const QString& path() const { return m_path; }
    bool exists() const;
    // True when the file can be read or is not there yet; false with the reason when it exists but
    // cannot be read (every read then gives the defaults, which must not stand for its content).
    bool readable(QString* error = nullptr) const;

    QString readString(const QString& section, const QString& key, const QString& def = QString()) const;
    int readInteger(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;
    bool hasKey(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;
    // Every key of a section with its value, keys in lower case (the first of a repeated key wins,
    // as readString finds it): one reading of the file for a caller that looks up many keys.
    QHash<QString, QString> readSection(const QString& section) const;

    // Returns false when the file cannot be written; the reason is logged.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);

private:
    // The file's bytes (an absent file has none); nullopt when it exists but cannot be read.
    std::optional<QByteArray> readBytes() const;
    // The file's lines as stored (an absent file has none); nullopt when it exists but cannot be read.
    std::optional<QList<QByteArray>> readRawLines() const;
    QStringList readLines() const;
    bool writeLines(const QList<QByteArray>& lines);

    QString m_path;
    bool m_holdsSecrets; // files with passwords are readable by their owner only
};

// Integer conversion as the profile readers do it: decimal or "$"/"0x" hexadecimal, else the default.
int iniToInt(const QString& text, int def);

} // namespace orvo
