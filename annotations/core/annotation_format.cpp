/*
 * Turns a list of annotation marks into an XML document and back. The write side emits one mark
 * element per mark and adds attributes only where they carry something: no points when there are
 * none, no fill when it is invalid, and font details only for text and note marks. The read side
 * checks the root element and its version, then parses each mark into a fresh list. Numbers are
 * brought within the bounds from annotation_format.h, damaged geometry or an oversized picture
 * refuses the whole set, and the caller's list is replaced only on success. The helpers in the
 * unnamed namespace are shared by both sides, so what one writes the other parses.
 */
#include "annotation_format.h"

#include "mark_picture.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

// Ten significant digits, so a coordinate near kMaxCoordinate still keeps four decimals, e.g.
// 999999.1234 is written as "999999.1234".
QString number(double v) {
    return QString::number(v, 'g', 10);
}

// Opaque colours are written as #rrggbb and others as #aarrggbb, so a half-transparent yellow
// becomes "#80ffff00". An invalid colour gives an empty string, which colourFrom reads back as
// invalid.
QString colourText(const QColor& c) {
    return c.isValid() ? c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb) : QString();
}

// Empty text means "no colour" and gives an invalid QColor, as does text that QColor::fromString
// cannot parse.
QColor colourFrom(QStringView text) {
    return text.isEmpty() ? QColor() : QColor::fromString(text);
}

// A number within [lo, hi]; one that is not a number at all counts as `lo`.
double bounded(double v, double lo, double hi) {
    // For example, bounded(2e7, -1e6, 1e6) gives 1e6. Infinities are clamped to the nearer end
    // like any other out-of-range value.
    return std::isnan(v) ? lo : std::clamp(v, lo, hi);
}

// A coordinate or extent: a number, brought within the bound.
bool parseCoordinate(QStringView text, double* v) {
    // Text that does not parse, or parses to NaN, is refused rather than bounded, so a damaged
    // attribute fails the whole set instead of silently becoming the lower bound.
    bool ok = false;
    const double read = text.toDouble(&ok);
    if (!ok || std::isnan(read))
        return false;
    *v = bounded(read, -annotations::kMaxCoordinate, annotations::kMaxCoordinate);
    return true;
}

// Exactly four space-separated numbers, x y w h. On failure `rect` is left as it was.
bool parseRect(QStringView text, QRectF* rect) {
    const auto parts = text.split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return false;
    double v[4];
    for (int i = 0; i < 4; ++i)
        if (!parseCoordinate(parts[i], &v[i]))
            return false;
    *rect = QRectF(v[0], v[1], v[2], v[3]);
    return true;
}

// The list is cleared first, so on failure it may hold the pairs read so far. "1,2 3,4" gives two
// points, "1,2,3" fails, and an empty attribute gives no points and succeeds.
bool parsePoints(QStringView text, QPolygonF* points) {
    points->clear();
    for (QStringView pair : text.split(u' ', Qt::SkipEmptyParts)) {
        const auto xy = pair.split(u',');
        double x = 0, y = 0;
        if (xy.size() != 2 || !parseCoordinate(xy[0], &x) || !parseCoordinate(xy[1], &y))
            return false;
        points->append(QPointF(x, y));
    }
    return true;
}

} // namespace

namespace annotations {

// Attributes follow the layout documented in annotation_format.h. The reader treats a missing
// attribute as empty, so anything left out here reads back as its default or as invalid.
QByteArray write(const QList<AnnotationMark>& marks) {
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("orvo-annotations"));
    // The oldest version that holds the marks, so that earlier releases still read what they can
    // show whole.
    xml.writeAttribute(QStringLiteral("version"),
                       QString::number(redactedAreas(marks).isEmpty() ? 1 : kVersion));
    for (const AnnotationMark& m : marks) {
        xml.writeStartElement(QStringLiteral("mark"));
        xml.writeAttribute(QStringLiteral("type"), markTypeName(m.type));
        // Points are only written when there are some, so the reader's hasAttribute check leaves
        // them empty.
        if (!m.points.isEmpty()) {
            QStringList pairs;
            for (const QPointF& p : m.points)
                pairs << number(p.x()) + u',' + number(p.y());
            xml.writeAttribute(QStringLiteral("points"), pairs.join(u' '));
        }
        // A rect whose width and height are both zero is not written at all, even when its
        // position is not zero, and reads back as a null rect.
        if (!m.rect.isNull())
            xml.writeAttribute(QStringLiteral("rect"),
                               QStringList{number(m.rect.x()), number(m.rect.y()), number(m.rect.width()),
                                           number(m.rect.height())}
                                   .join(u' '));
        // The pen is always written. An invalid pen becomes an empty attribute and reads back as
        // invalid.
        xml.writeAttribute(QStringLiteral("pen"), colourText(m.pen));
        xml.writeAttribute(QStringLiteral("width"), number(m.penWidth));
        if (m.fill.isValid())
            xml.writeAttribute(QStringLiteral("fill"), colourText(m.fill));
        // Size and font are written only for the two kinds that draw text. For other kinds the
        // reader keeps the default font size.
        if (m.type == AnnotationMark::Type::Text || m.type == AnnotationMark::Type::Note) {
            xml.writeAttribute(QStringLiteral("size"), number(m.fontSize));
            if (!m.fontFamily.isEmpty())
                xml.writeAttribute(QStringLiteral("font"), m.fontFamily);
        }
        // A picture mark's body is its PNG in base64; every other kind carries its text as the
        // body.
        if (m.type == AnnotationMark::Type::Picture) {
            xml.writeAttribute(QStringLiteral("transparent"),
                               m.transparent ? QStringLiteral("1") : QStringLiteral("0"));
            xml.writeCharacters(QString::fromLatin1(m.picture.toBase64()));
        } else if (!m.text.isEmpty()) {
            xml.writeCharacters(m.text);
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

bool read(const QByteArray& data, QList<AnnotationMark>* marks, QString* error) {
    // Reports the reason through `error` when one is given, and always returns false so each check
    // can `return fail(...)`.
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    QXmlStreamReader xml(data);
    // The first start element must be the root. An empty or non-XML document fails here.
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("orvo-annotations"))
        return fail(QObject::tr("not an annotation set"));
    bool versionOk = false;
    // A missing or non-numeric version fails toInt and is refused the same way as 0 or a negative
    // number.
    const int version = xml.attributes().value(QLatin1String("version")).toInt(&versionOk);
    if (!versionOk || version < 1)
        return fail(QObject::tr("the annotation set names no version"));
    // For example, a version 3 set is refused whole rather than read in part.
    if (version > kVersion)
        return fail(QObject::tr("the annotation set was saved by a newer release (version %1)").arg(version));
    // Marks are gathered here and copied to `marks` only at the end, so a set that fails halfway
    // leaves the caller's list untouched.
    QList<AnnotationMark> result;
    // Walks the root's child elements; the loop ends at the root's end tag or on a parse error.
    while (xml.readNextStartElement()) {
        // An unknown element is skipped together with everything inside it.
        if (xml.name() != QLatin1String("mark")) {
            xml.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes a = xml.attributes();
        AnnotationMark m;
        // An unknown type name is skipped like an unknown element.
        if (!markTypeFromName(a.value(QLatin1String("type")).toString(), &m.type)) {
            xml.skipCurrentElement();
            continue;
        }
        if (a.hasAttribute(QLatin1String("points")) &&
            !parsePoints(a.value(QLatin1String("points")), &m.points))
            return fail(QObject::tr("a mark has damaged points"));
        if (a.hasAttribute(QLatin1String("rect")) && !parseRect(a.value(QLatin1String("rect")), &m.rect))
            return fail(QObject::tr("a mark has a damaged box"));
        m.pen = colourFrom(a.value(QLatin1String("pen")));
        m.penWidth = bounded(a.value(QLatin1String("width")).toDouble(), 0, annotations::kMaxPenWidth);
        m.fill = colourFrom(a.value(QLatin1String("fill")));
        // Only when the attribute is present, so a mark without one keeps the default of 24.
        if (a.hasAttribute(QLatin1String("size")))
            m.fontSize = bounded(a.value(QLatin1String("size")).toDouble(), annotations::kMinFontSize,
                                 annotations::kMaxFontSize);
        // Font names longer than kMaxFontFamilyLength (100) characters are cut, not refused.
        m.fontFamily = a.value(QLatin1String("font")).left(annotations::kMaxFontFamilyLength).toString();
        m.transparent = a.value(QLatin1String("transparent")) == QLatin1String("1");
        // This reads up to the mark's end tag, which moves the reader on to the next sibling. A
        // mark containing child elements makes this an XML error, caught after the loop.
        const QString body = xml.readElementText();
        if (m.type == AnnotationMark::Type::Picture) {
            m.picture = QByteArray::fromBase64(body.toLatin1());
            // The size comes from the PNG header without decoding it. For example, 8000 x 7000 =
            // 56 million pixels exceeds 50 million and is refused. A body with no readable size is
            // kept as it is.
            const QSize size = m.picture.isEmpty() ? QSize() : annotations::pictureSize(m.picture);
            if (size.isValid() && qint64(size.width()) * size.height() > annotations::kMaxPicturePixels)
                return fail(QObject::tr("a picture mark of %1 x %2 pixels is larger than %3 megapixels")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(annotations::kMaxPicturePixels / 1000000));
        } else {
            m.text = body;
        }
        result.append(m);
    }
    // readNextStartElement also stops on malformed XML, so this separates a truncated or broken
    // document from a normal end.
    if (xml.hasError())
        return fail(QObject::tr("the annotation set is damaged: %1").arg(xml.errorString()));
    *marks = result;
    return true;
}

} // namespace annotations

} // namespace orvo
