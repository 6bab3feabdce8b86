/*
 * Reads a picture's bit depth and resolution from its own header, without decoding it. sniffKind
 * names the kind from the bytes readHead gives, then from the suffix, and readHeader hands the
 * open device to one reader per kind. Each reader seeks to what it needs through bytesAt. The
 * small integer readers give 0 for a field past the end of a buffer, so a short or damaged file
 * yields zero fields rather than a read out of range. TiffDirectory serves both TIFF files and the
 * EXIF block inside a JPEG.
 */
#include "image_header.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <optional>

namespace orvo::imaging {

namespace {

// PNG pHYs and BMP store pixels per metre; 3780 per metre times 0.0254 gives 96.01 dpi.
constexpr double kInchPerMetre = 0.0254;
// Centimetre units are turned to inches: 118 per centimetre gives 299.72 dpi.
constexpr double kCmPerInch = 2.54;

// Bytes at an offset of the file; shorter (or empty) at the end of the file.
QByteArray bytesAt(QIODevice& f, qint64 offset, qint64 length) {
    // A failed seek gives an empty array, which the integer readers below turn into zeros.
    if (offset < 0 || !f.seek(offset))
        return {};
    return f.read(length);
}

// At 45 in a 46-byte buffer, 45 + 2 passes the size, so the result is 0.
quint16 le16(const QByteArray& b, int at) {
    return at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}
quint32 le32(const QByteArray& b, int at) {
    return at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : 0;
}
quint16 be16(const QByteArray& b, int at) {
    return at + 2 <= b.size() ? qFromBigEndian<quint16>(b.constData() + at) : 0;
}
quint32 be32(const QByteArray& b, int at) {
    return at + 4 <= b.size() ? qFromBigEndian<quint32>(b.constData() + at) : 0;
}
quint8 u8(const QByteArray& b, int at) {
    return at < b.size() ? quint8(b[at]) : 0;
}

// The first directory of a TIFF structure starting at `base` (a TIFF file, or the EXIF block of a JPEG).
class TiffDirectory {
public:
    // The byte order comes from "II" or "MM". The directory offset at byte 4 is relative to base,
    // then come a 2-byte entry count and 12 bytes per entry. Any other start leaves ok false.
    TiffDirectory(QIODevice& f, qint64 base) : m_f(f), m_base(base) {
        const QByteArray head = bytesAt(f, base, 8);
        m_little = head.startsWith("II");
        if (!m_little && !head.startsWith("MM"))
            return;
        const qint64 ifd = u32(head, 4);
        const QByteArray count = bytesAt(f, base + ifd, 2);
        const int n = u16(count, 0);
        m_entries = bytesAt(f, base + ifd + 2, qint64(n) * 12);
        // Ten entries need all 120 bytes; a directory cut short by the end of the file is refused.
        m_ok = m_entries.size() == n * 12;
    }

    bool ok() const { return m_ok; }

    // The first value of a SHORT or LONG tag.
    std::optional<quint32> integer(quint16 tag) const {
        const int e = find(tag);
        if (e < 0)
            return std::nullopt;
        const quint16 type = u16(m_entries, e + 2);
        const quint32 count = u32(m_entries, e + 4);
        // SHORT values that fit the 4-byte value field are stored in it; otherwise the field holds
        // an offset from base to the first value. LONG is handled the same way, with room for one
        // value.
        if (type == 3) {
            if (count <= 2)
                return u16(m_entries, e + 8);
            return u16(bytesAt(m_f, m_base + u32(m_entries, e + 8), 2), 0);
        }
        if (type == 4)
            return count <= 1 ? u32(m_entries, e + 8)
                              : u32(bytesAt(m_f, m_base + u32(m_entries, e + 8), 4), 0);
        return std::nullopt;
    }

    // A RATIONAL tag as a number; 0 when absent or with a zero denominator.
    double rational(quint16 tag) const {
        const int e = find(tag);
        if (e < 0 || u16(m_entries, e + 2) != 5)
            return 0;
        // A RATIONAL is always 8 bytes, so its field is always an offset. 300/1 gives 300.
        const QByteArray v = bytesAt(m_f, m_base + u32(m_entries, e + 8), 8);
        const quint32 den = u32(v, 4);
        return den ? double(u32(v, 0)) / den : 0;
    }

    // XResolution, YResolution and ResolutionUnit (2 inch, the default; 3 centimetre; 1 none).
    void resolution(HeaderInfo& info) const {
        // Units other than 2 or 3 give scale 0, so the resolution reads as not named. With unit 3,
        // 118/1 gives 299.72 dpi.
        const quint32 unit = integer(296).value_or(2);
        const double scale = unit == 3 ? kCmPerInch : unit == 2 ? 1.0 : 0.0;
        info.dpiX = rational(282) * scale;
        info.dpiY = rational(283) * scale;
    }

private:
    int find(quint16 tag) const {
        // Linear search; of duplicate tags the first wins.
        for (int e = 0; e + 12 <= m_entries.size(); e += 12)
            if (u16(m_entries, e) == tag)
                return e;
        return -1;
    }
    quint16 u16(const QByteArray& b, int at) const { return m_little ? le16(b, at) : be16(b, at); }
    quint32 u32(const QByteArray& b, int at) const { return m_little ? le32(b, at) : be32(b, at); }

    QIODevice& m_f;
    qint64 m_base;
    bool m_little = true;
    bool m_ok = false;
    QByteArray m_entries;
};

HeaderInfo tiffHeader(QIODevice& f) {
    HeaderInfo info;
    const TiffDirectory dir(f, 0);
    if (!dir.ok())
        return info;
    // BitsPerSample times SamplesPerPixel, each defaulting to 1 and each taking only the first
    // value: 8 and 3 give 24.
    info.bitsPerPixel = int(dir.integer(258).value_or(1) * dir.integer(277).value_or(1));
    dir.resolution(info);
    return info;
}

HeaderInfo pngHeader(QIODevice& f) {
    HeaderInfo info;
    // Chunks start after the 8-byte signature. Each is a 4-byte length, a 4-byte type, the data
    // and a 4-byte CRC, so the next starts 12 + length further on.
    qint64 pos = 8;
    // Only the chunks before the image data matter; a bound keeps a damaged file from looping.
    for (int chunk = 0; chunk < 64; ++chunk) {
        const QByteArray head = bytesAt(f, pos, 8);
        if (head.size() < 8)
            break;
        const quint32 length = be32(head, 0);
        const QByteArray type = head.mid(4, 4);
        if (type == "IDAT" || type == "IEND")
            break;
        if (type == "IHDR") {
            const QByteArray d = bytesAt(f, pos + 8, 13);
            // Indexed by colour type: grey 1, RGB 3, palette 1, grey with alpha 2, RGBA 4. Types
            // 1, 5 and above 6 give 0. Bit depth 8 with type 6 gives 32.
            static const int channels[] = {1, 0, 3, 1, 2, 0, 4};
            const int colourType = u8(d, 9);
            info.bitsPerPixel = u8(d, 8) * (colourType < 7 ? channels[colourType] : 0);
        } else if (type == "pHYs") {
            const QByteArray d = bytesAt(f, pos + 8, 9);
            // Unit 1 is the metre; unit 0 gives only an aspect ratio and leaves the resolution at
            // 0.
            if (u8(d, 8) == 1) {
                info.dpiX = be32(d, 0) * kInchPerMetre;
                info.dpiY = be32(d, 4) * kInchPerMetre;
            }
        }
        pos += 12 + qint64(length);
    }
    return info;
}

HeaderInfo jpegHeader(QIODevice& f) {
    HeaderInfo info;
    bool jfifDensity = false;
    // Starts after the 2-byte start-of-image marker. A segment's length counts itself but not the
    // marker, so the next one is 2 + length further on.
    qint64 pos = 2;
    for (int segment = 0; segment < 256; ++segment) {
        const QByteArray m = bytesAt(f, pos, 4);
        if (m.size() < 4 || u8(m, 0) != 0xFF)
            break;
        const int marker = u8(m, 1);
        // Fill bytes are skipped one at a time, so that the next 0xFF is read as the marker's
        // start.
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) // end of image, start of scan
            break;
        const int length = be16(m, 2);
        if (length < 2)
            break;
        // Start-of-frame markers, leaving out 0xC4, 0xC8 and 0xCC. Their data is precision,
        // height, width and component count, so 8 bits times 3 components gives 24.
        const bool sof =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            const QByteArray d = bytesAt(f, pos + 4, 6);
            info.bitsPerPixel = u8(d, 0) * u8(d, 5);
        } else if (marker == 0xE0) {
            const QByteArray d = bytesAt(f, pos + 4, 12);
            // After "JFIF\0" and a 2-byte version, byte 7 is the unit, and the X and Y densities
            // follow at 8 and 10. Unit 0 is only an aspect ratio.
            const int units = u8(d, 7);
            if (d.startsWith(QByteArray("JFIF\0", 5)) && (units == 1 || units == 2)) {
                const double scale = units == 2 ? kCmPerInch : 1.0;
                info.dpiX = be16(d, 8) * scale;
                info.dpiY = be16(d, 10) * scale;
                jfifDensity = true;
            }
        } else if (marker == 0xE1 && !jfifDensity) {
            if (bytesAt(f, pos + 4, 6) == QByteArray("Exif\0\0", 6)) {
                // The TIFF structure follows the 4 marker and length bytes and the 6 identifier
                // bytes, and its offsets count from there.
                const TiffDirectory exif(f, pos + 10);
                if (exif.ok())
                    exif.resolution(info);
            }
        }
        pos += 2 + length;
    }
    return info;
}

HeaderInfo bmpHeader(QIODevice& f) {
    HeaderInfo info;
    const QByteArray h = bytesAt(f, 0, 46);
    // After the 14-byte file header, the DIB header size picks the layout. Size 12 has 16-bit
    // fields, with the bit count at 24. Size 40 or more has the bit count at 28 and signed pixels
    // per metre at 38 and 42. Other sizes leave every field 0.
    const quint32 dibSize = le32(h, 14);
    if (dibSize == 12) {
        info.bitsPerPixel = le16(h, 24);
    } else if (dibSize >= 40) {
        info.bitsPerPixel = le16(h, 28);
        info.dpiX = qint32(le32(h, 38)) * kInchPerMetre;
        info.dpiY = qint32(le32(h, 42)) * kInchPerMetre;
    }
    return info;
}

HeaderInfo pcxHeader(QIODevice& f) {
    const QByteArray h = bytesAt(f, 0, 128);
    HeaderInfo info;
    // Bits per plane times plane count, with a count of 0 taken as 1: 8 and 3 give 24. The two
    // resolution words are used as they are stored.
    info.bitsPerPixel = u8(h, 3) * qMax<int>(1, u8(h, 65));
    info.dpiX = le16(h, 12);
    info.dpiY = le16(h, 14);
    return info;
}

HeaderInfo psdHeader(QIODevice& f) {
    const QByteArray h = bytesAt(f, 0, 26);
    HeaderInfo info;
    // Colour mode at 24: bitmap gives 1 and indexed gives 8. Any other mode is the depth at 22
    // times the channel count at 12, so 8-bit RGB gives 24.
    const int mode = be16(h, 24);
    if (mode == 0)
        info.bitsPerPixel = 1;
    else if (mode == 2)
        info.bitsPerPixel = 8;
    else
        info.bitsPerPixel = be16(h, 12) * be16(h, 22);
    return info;
}

HeaderInfo gifHeader(QIODevice& f) {
    // The size of the global colour table is the number of bits each pixel indexes it with.
    const quint8 packed = u8(bytesAt(f, 0, 13), 10);
    HeaderInfo info;
    // 0x91 has a global table with size field 1, giving 2 bits.
    info.bitsPerPixel = packed & 0x80 ? (packed & 0x07) + 1 : 8;
    return info;
}

HeaderInfo tgaHeader(QIODevice& f) {
    HeaderInfo info;
    // The pixel depth byte of the 18-byte Targa header.
    info.bitsPerPixel = u8(bytesAt(f, 0, 18), 16);
    return info;
}

// Signatures holding zero bytes need an explicit length; a plain string would end at the first
// zero.
bool startsWith(const QByteArray& head, const char* magic, int length) {
    return head.startsWith(QByteArray::fromRawData(magic, length));
}

} // namespace

FileKind sniffKind(const QByteArray& head, const QString& path) {
    // Signatures are tried before the suffix, so a misnamed file is still known by its content.
    // The weak PCX test comes last and needs at least 128 bytes.
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return FileKind::Gif;
    if (head.startsWith("%!PS") || startsWith(head, "\xC5\xD0\xD3\xC6", 4))
        return FileKind::Eps;
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return FileKind::Png;
    // The byte after "II*" is zero, so only three bytes are compared there.
    if (head.startsWith("II*") || startsWith(head, "MM\0*", 4))
        return FileKind::Tiff;
    if (head.startsWith("\xFF\xD8\xFF"))
        return FileKind::Jpeg;
    if (head.startsWith("BM"))
        return FileKind::Bmp;
    if (head.startsWith("8BPS"))
        return FileKind::Psd;
    if (head.startsWith("\xFFWPC"))
        return FileKind::Wpg;
    if (head.startsWith("\xD7\xCD\xC6\x9A") || startsWith(head, "\x01\x00\x09\x00", 4) ||
        startsWith(head, "\x02\x00\x09\x00", 4))
        return FileKind::Wmf;
    if (startsWith(head, "\0\0\1\0", 4))
        return FileKind::Ico;
    // Needs at least 2055 bytes; readHead asks for 4096.
    if (head.mid(2048, 7) == "PCD_IPI")
        return FileKind::Pcd;
    // Targa and Photo CD overview files have no signature of their own.
    const QString suffix = QFileInfo(path).suffix().toUpper();
    if (suffix == QLatin1String("TGA"))
        return FileKind::Tga;
    if (suffix == QLatin1String("PCD"))
        return FileKind::Pcd;
    // Byte 0 must be 0x0A, the version no more than 5, and the encoding 1.
    if (head.size() >= 128 && u8(head, 0) == 0x0A && u8(head, 1) <= 5 && u8(head, 2) == 1)
        return FileKind::Pcx;
    return FileKind::Unknown;
}

HeaderInfo readHeader(QIODevice& file, FileKind kind) {
    switch (kind) {
    case FileKind::Tiff:
        return tiffHeader(file);
    case FileKind::Png:
        return pngHeader(file);
    case FileKind::Jpeg:
        return jpegHeader(file);
    case FileKind::Bmp:
        return bmpHeader(file);
    case FileKind::Pcx:
        return pcxHeader(file);
    case FileKind::Psd:
        return psdHeader(file);
    case FileKind::Tga:
        return tgaHeader(file);
    case FileKind::Gif:
        return gifHeader(file);
    default:
        // EPS, WMF, WPG, ICO, Photo CD and unknown files give every field 0.
        return {};
    }
}

QByteArray readHead(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Photo CD files carry their signature at 2048.
    return f.read(4096);
}

} // namespace orvo::imaging
