/*
 * Turns the bytes of a web page into its reading text in one forward pass. decode picks the
 * encoding from a byte-order mark, a declared charset, or plainText's fallback. webPageText then
 * walks the decoded string. It hands each '&' to entity and each '<' to comment, declaration or
 * tag skipping, and every other character to a TextOut that folds white space and opens lines. tag
 * maps element names to TextOut's line, block, blank and preformatted calls, and tagEnd finds
 * where a tag's attributes end. The entity table is built on first use from the listed names and
 * the consecutive runs.
 */
#include "html_text.h"

#include "text_extractor.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

namespace orvo {

namespace {

// The declared charset is looked for this far into the page, where the meta tag belongs.
constexpr qsizetype kCharsetScanBytes = 4096;
// Named entities longer than the longest known name are no entities.
constexpr int kMaxEntityName = 10;
// Decimal or hexadecimal digits of a numeric character reference beyond these say nothing more.
constexpr int kMaxEntityDigits = 8;

// Characters 0x80-0x9F of Windows-1252, which pages declared as Latin-1 mean and numeric
// references in that range stand for.
constexpr char16_t kWindows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// One row of the explicit entity table: the name as written after '&' and the code point it
// decodes to. Entities whose code points run consecutively are kept as plain name lists instead.
struct NamedEntity {
    const char* name;
    char32_t code;
};

// The entities of HTML 4 (the ones pages use), apart from the Latin-1 and Greek runs below.
constexpr NamedEntity kEntities[] = {
    {"quot", 34},     {"amp", 38},      {"apos", 39},      {"lt", 60},        {"gt", 62},
    {"OElig", 338},   {"oelig", 339},   {"Scaron", 352},   {"scaron", 353},   {"Yuml", 376},
    {"fnof", 402},    {"circ", 710},    {"tilde", 732},    {"thetasym", 977}, {"upsih", 978},
    {"piv", 982},     {"ensp", 8194},   {"emsp", 8195},    {"thinsp", 8201},  {"zwnj", 8204},
    {"zwj", 8205},    {"lrm", 8206},    {"rlm", 8207},     {"ndash", 8211},   {"mdash", 8212},
    {"lsquo", 8216},  {"rsquo", 8217},  {"sbquo", 8218},   {"ldquo", 8220},   {"rdquo", 8221},
    {"bdquo", 8222},  {"dagger", 8224}, {"Dagger", 8225},  {"bull", 8226},    {"hellip", 8230},
    {"permil", 8240}, {"prime", 8242},  {"Prime", 8243},   {"lsaquo", 8249},  {"rsaquo", 8250},
    {"oline", 8254},  {"frasl", 8260},  {"euro", 8364},    {"image", 8465},   {"weierp", 8472},
    {"real", 8476},   {"trade", 8482},  {"alefsym", 8501}, {"larr", 8592},    {"uarr", 8593},
    {"rarr", 8594},   {"darr", 8595},   {"harr", 8596},    {"crarr", 8629},   {"lArr", 8656},
    {"uArr", 8657},   {"rArr", 8658},   {"dArr", 8659},    {"hArr", 8660},    {"forall", 8704},
    {"part", 8706},   {"exist", 8707},  {"empty", 8709},   {"nabla", 8711},   {"isin", 8712},
    {"notin", 8713},  {"ni", 8715},     {"prod", 8719},    {"sum", 8721},     {"minus", 8722},
    {"lowast", 8727}, {"radic", 8730},  {"prop", 8733},    {"infin", 8734},   {"ang", 8736},
    {"and", 8743},    {"or", 8744},     {"cap", 8745},     {"cup", 8746},     {"int", 8747},
    {"there4", 8756}, {"sim", 8764},    {"cong", 8773},    {"asymp", 8776},   {"ne", 8800},
    {"equiv", 8801},  {"le", 8804},     {"ge", 8805},      {"sub", 8834},     {"sup", 8835},
    {"nsub", 8836},   {"sube", 8838},   {"supe", 8839},    {"oplus", 8853},   {"otimes", 8855},
    {"perp", 8869},   {"sdot", 8901},   {"lceil", 8968},   {"rceil", 8969},   {"lfloor", 8970},
    {"rfloor", 8971}, {"lang", 9001},   {"rang", 9002},    {"loz", 9674},     {"spades", 9824},
    {"clubs", 9827},  {"hearts", 9829}, {"diams", 9830},
};

// Runs of consecutive code points: U+00A0-U+00FF, and the Greek capitals and small letters.
constexpr const char* kLatin1Names[] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",
    "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",
    "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12",
    "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde",
    "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",
    "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",
    "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
// Positions follow code points from 0x391. The empty name holds the place of 0x3A2, so Rho at
// 0x391+16 is 0x3A1 and Sigma at 0x391+18 is 0x3A3, with no entity for the skipped point.
constexpr const char* kGreekCapitals[] = {"Alpha",   "Beta", "Gamma", "Delta",  "Epsilon", "Zeta", "Eta",
                                          "Theta",   "Iota", "Kappa", "Lambda", "Mu",      "Nu",   "Xi",
                                          "Omicron", "Pi",   "Rho",   "",       "Sigma",   "Tau",  "Upsilon",
                                          "Phi",     "Chi",  "Psi",   "Omega"};
// No gap here: sigmaf takes 0x3B1+17, which is 0x3C2, so sigma lands on 0x3C3.
constexpr const char* kGreekSmall[] = {"alpha",   "beta", "gamma", "delta",  "epsilon", "zeta", "eta",
                                       "theta",   "iota", "kappa", "lambda", "mu",      "nu",   "xi",
                                       "omicron", "pi",   "rho",   "sigmaf", "sigma",   "tau",  "upsilon",
                                       "phi",     "chi",  "psi",   "omega"};

const QHash<QString, char32_t>& namedEntities() {
    // Built once, on the first call, as a function-local static, whose initialisation C++ runs
    // only once even when threads call together; later calls only read it.
    static const QHash<QString, char32_t> table = [] {
        QHash<QString, char32_t> t;
        for (const NamedEntity& e : kEntities)
            t.insert(QLatin1String(e.name), e.code);
        // run gives each name the code point first plus its position. The counter moves on even
        // for an empty name, which keeps the Greek capitals after the gap in step.
        auto run = [&t](const auto& names, char32_t first) {
            for (const char* name : names) {
                if (*name)
                    t.insert(QLatin1String(name), first);
                ++first;
            }
        };
        // nbsp takes 0xA0, and the list's 96 names end with yuml at 0xFF.
        run(kLatin1Names, 0xA0);
        run(kGreekCapitals, 0x391);
        run(kGreekSmall, 0x3B1);
        return t;
    }();
    return table;
}

// Elements whose start and end begin a new line.
const QSet<QString>& blockElements() {
    // Looked up by the lower-cased tag name; names not here, such as span or a, leave the text
    // flowing.
    static const QSet<QString> set{
        "address", "article", "aside", "blockquote", "body",     "caption",    "center", "dd",      "details",
        "dialog",  "div",     "dl",    "dt",         "fieldset", "figcaption", "figure", "footer",  "form",
        "h1",      "h2",      "h3",    "h4",         "h5",       "h6",         "header", "hr",      "html",
        "legend",  "li",      "main",  "nav",        "ol",       "option",     "p",      "section", "summary",
        "table",   "tbody",   "tfoot", "thead",      "title",    "tr",         "ul"};
    return set;
}

// The label of the charset the page declares in its first bytes; empty when it declares none.
QString declaredCharset(const QByteArray& data) {
    // Compiled once and reused. It matches both a meta charset and an XML declaration's encoding,
    // with an optional quote: for <meta charset="UTF-8"> group 1 is UTF-8, for
    // encoding='ISO-8859-1' it is ISO-8859-1.
    static const QRegularExpression charset(
        QStringLiteral(R"((?:charset|encoding)\s*=\s*["']?\s*([A-Za-z0-9._:\-]+))"),
        QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps each byte to one character, so the pattern can run on any page without a
    // decoding error.
    const QString head = QString::fromLatin1(data.left(kCharsetScanBytes));
    const QRegularExpressionMatch m = charset.match(head);
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

QString decode(const QByteArray& data) {
    if (QStringConverter::encodingForData(data).has_value()) // a byte-order mark says it all
        return plainText(data);
    QString label = declaredCharset(data);
    // As browsers do: Latin-1 and ASCII pages are Windows-1252, and a page that could be read as
    // ASCII to find its meta tag is no UTF-16.
    if (label == QLatin1String("iso-8859-1") || label == QLatin1String("iso8859-1") ||
        label == QLatin1String("latin1") || label == QLatin1String("us-ascii") ||
        label == QLatin1String("ascii"))
        label = QStringLiteral("windows-1252");
    else if (label.startsWith(QLatin1String("utf-16")))
        label = QStringLiteral("utf-8");
    // A label Qt's decoder does not know leaves it invalid, and the page then falls to plainText:
    // UTF-8, or the local 8-bit encoding when the bytes are no valid UTF-8.
    if (!label.isEmpty()) {
        QStringDecoder decoder(label.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(data);
    }
    return plainText(data);
}

// Only these start a tag name, so '<' before a digit or space stays text.
bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(QChar c, bool hex) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (hex && ((u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')));
}

// U+00A0 counts too, so non-breaking spaces fold into blanks outside preformatted text.
bool isHtmlSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == QChar(0xA0);
}

// The text as it is built: runs of white space fold into one blank except in preformatted text,
// and blocks start on lines of their own.
class TextOut {
public:
    // Preformatted text keeps every character, except that carriage returns are dropped (CR LF
    // ends as one '\n') and non-breaking spaces become blanks. Elsewhere white space only marks a
    // blank as due.
    void append(QChar c) {
        if (m_pre > 0) {
            if (c != u'\r')
                m_text += c == QChar(0xA0) ? QChar(u' ') : c;
            return;
        }
        if (isHtmlSpace(c)) {
            m_space = true;
            return;
        }
        // The due blank is written only before the next visible character, never at the start of
        // the text or of a line: "a \n\t b" becomes "a b".
        if (m_space && !m_text.isEmpty() && !m_text.endsWith(u'\n'))
            m_text += u' ';
        m_space = false;
        m_text += c;
    }
    void append(char32_t code) {
        // Beyond U+FFFF the code becomes a surrogate pair. The high half goes through append so a
        // due blank comes first. The low half is added directly, so nothing comes between the
        // halves.
        if (QChar::requiresSurrogates(code)) {
            append(QChar(QChar::highSurrogate(code)));
            m_text += QChar(QChar::lowSurrogate(code));
        } else {
            append(QChar(char16_t(code)));
        }
    }
    // Asks for a blank between neighbours without writing one; like any due blank, it is dropped
    // at a line start.
    void separate() { m_space = true; }
    // Trailing blanks go first so no line ends in one. Every call adds a line, so <br><br> leaves
    // an empty line.
    void newLine() {
        while (m_text.endsWith(u' '))
            m_text.chop(1);
        m_text += u'\n';
        m_space = false;
    }
    // Breaks only when not already at a line start, so <div><p>x</p></div> puts x on one line
    // without empty lines around it.
    void block() {
        if (!m_text.isEmpty() && !m_text.endsWith(u'\n'))
            newLine();
        m_space = false;
    }
    // A depth, so nested pre elements end only with the outer closing tag. A closing tag with none
    // open leaves it at zero.
    void preformatted(bool start) { m_pre = start ? m_pre + 1 : qMax(0, m_pre - 1); }
    QString result() const { return m_text.trimmed(); }

private:
    QString m_text;
    bool m_space = false;
    int m_pre = 0;
};

// Decodes the character reference at `from` (on its '&'); returns where the text goes on, or
// `from` when it is no reference.
qsizetype entity(const QString& s, qsizetype from, TextOut& out) {
    // A numeric reference: "&#233;" is read in decimal and "&#xE9;" in hex, the 'x' being skipped
    // before the digits.
    const qsizetype n = s.size();
    qsizetype i = from + 1;
    if (i < n && s[i] == u'#') {
        const bool hex = i + 1 < n && (s[i + 1] == u'x' || s[i + 1] == u'X');
        i += hex ? 2 : 1;
        const qsizetype start = i;
        while (i < n && i - start <= kMaxEntityDigits && isAsciiDigit(s[i], hex))
            ++i;
        // "&#;" or "&#x" with no digit is no reference, and the caller writes the '&' as text.
        if (i == start)
            return from;
        bool ok = false;
        // A run too large for uint fails the conversion, leaving ok false, so it ends as U+FFFD
        // below.
        uint code = s.mid(start, i - start).toUInt(&ok, hex ? 16 : 10);
        // The ';' is taken when present but not required.
        if (i < n && s[i] == u';')
            ++i;
        // Zero, values past U+10FFFF and surrogate halves become U+FFFD. 0x80-0x9F go through the
        // Windows-1252 table: &#150; takes entry 150-128=22.
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            code = 0xFFFD;
        else if (code >= 0x80 && code <= 0x9F)
            code = kWindows1252High[code - 0x80];
        out.append(char32_t(code));
        return i;
    }
    // A named reference: the whole run of ASCII letters and digits is looked up with its case, so
    // "&copy2" finds nothing and "&AMP;" too, and both keep their '&' as text.
    const qsizetype start = i;
    while (i < n && i - start <= kMaxEntityName && s[i].isLetterOrNumber() && s[i].unicode() < 128)
        ++i;
    const auto found = namedEntities().constFind(s.mid(start, i - start));
    if (found == namedEntities().constEnd())
        return from;
    if (i < n && s[i] == u';')
        ++i;
    out.append(*found);
    return i;
}

// Where the tag whose name ends at `from` ends: after its '>', with quoted attribute values
// skipped, or the end of the text.
qsizetype tagEnd(const QString& s, qsizetype from) {
    // afterEquals holds from an '=' until the next non-space character, so only a quote opening a
    // value hides '>'. In <a title="1 > 0"> the inner '>' is skipped; a quote elsewhere is
    // ordinary.
    const qsizetype n = s.size();
    bool afterEquals = false;
    for (qsizetype i = from; i < n; ++i) {
        const QChar c = s[i];
        if (c == u'>')
            return i + 1;
        if (afterEquals && (c == u'"' || c == u'\'')) {
            const qsizetype close = s.indexOf(c, i + 1);
            // An unclosed value runs to the end of the text, ending both the tag and the page.
            if (close < 0)
                return n;
            i = close;
            afterEquals = false;
            continue;
        }
        if (c == u'=')
            afterEquals = true;
        else if (!isHtmlSpace(c))
            afterEquals = false;
    }
    return n;
}

// Opening and closing tags act alike except for the preformatted depth; names matching none of
// these change nothing.
void tag(const QString& name, bool closing, TextOut& out) {
    if (name == QLatin1String("br")) {
        out.newLine();
    } else if (name == QLatin1String("pre") || name == QLatin1String("textarea") ||
               name == QLatin1String("listing")) {
        out.block();
        out.preformatted(!closing);
    } else if (name == QLatin1String("td") || name == QLatin1String("th") || name == QLatin1String("img")) {
        out.separate();
    } else if (blockElements().contains(name)) {
        out.block();
    }
}

} // namespace

// Index i only moves forward. Each branch that consumes input sets i past it and continues, and
// whatever is not taken as markup or a reference falls to the end as one character of text.
QString webPageText(const QByteArray& data) {
    const QString s = decode(data);
    const qsizetype n = s.size();
    TextOut out;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        // An '&' that entity does not take (next equals i) drops through and is written as text.
        if (c == u'&') {
            const qsizetype next = entity(s, i, out);
            if (next != i) {
                i = next;
                continue;
            }
        } else if (c == u'<' && i + 1 < n) {
            if (QStringView(s).sliced(i).startsWith(u"<!--")) {
                // A comment runs to the first "-->" after its opening. One left unclosed hides the
                // rest of the page.
                const qsizetype end = s.indexOf(QLatin1String("-->"), i + 4);
                i = end < 0 ? n : end + 3;
                continue;
            }
            if (s[i + 1] == u'!' || s[i + 1] == u'?') { // a doctype, CDATA or processing instruction
                const qsizetype end = s.indexOf(u'>', i + 2);
                i = end < 0 ? n : end + 1;
                continue;
            }
            const bool closing = s[i + 1] == u'/';
            const qsizetype nameStart = i + (closing ? 2 : 1);
            // "a < b" and "<3" fail this test and stay text, as does a '<' in the last position.
            if (nameStart < n && isAsciiLetter(s[nameStart])) {
                qsizetype nameEnd = nameStart;
                // Letters, digits, '-' and ':' make the name, so svg:rect comes whole. It is
                // lower-cased so tag() and the script check match any case.
                while (nameEnd < n &&
                       (s[nameEnd].isLetterOrNumber() || s[nameEnd] == u'-' || s[nameEnd] == u':'))
                    ++nameEnd;
                const QString name = s.mid(nameStart, nameEnd - nameStart).toLower();
                i = tagEnd(s, nameEnd);
                tag(name, closing, out);
                // Scripts and style sheets are no text; they end only at their own end tag.
                if (!closing && (name == QLatin1String("script") || name == QLatin1String("style"))) {
                    // The search starts after the opening tag and ignores case. The end tag itself
                    // is read as an ordinary closing tag on the next turn. With none, the rest of
                    // the page is dropped.
                    const qsizetype end = s.indexOf(QLatin1String("</") + name, i, Qt::CaseInsensitive);
                    i = end < 0 ? n : end;
                }
                continue;
            }
        }
        out.append(c);
        ++i;
    }
    return out.result();
}

} // namespace orvo
