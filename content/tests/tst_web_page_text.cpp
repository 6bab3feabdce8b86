/*
 * Checks that HTML bytes become plain text, keeping the words and dropping markup, style sheets,
 * scripts and comments. Each data row pairs a page with lines that must appear whole, words that
 * must appear anywhere and words that must not appear. The test slot stores the page in a
 * temporary file, extracts it as an Internet document and requires exactly one page equal to what
 * webPageText gives. A separate case checks a deeply nested page of many megabytes.
 */
#include "html_text.h"
#include "text_extractor.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orvo;

// The text of web pages as the command-line tools read it, under a plain QCoreApplication: pages of
// the shapes real documentation pages have (pictures, tables, links with entities, style sheets
// and scripts, other encodings) give their words and nothing of their markup.
class TstWebPageText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pagesGiveTheirText_data() {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<QStringList>("lines"); // each found as a whole line
        QTest::addColumn<QStringList>("words"); // each found somewhere
        QTest::addColumn<QStringList>("absent");

        // Table cells are expected joined by single spaces, one line per row, and the image with
        // empty alt text adds nothing before "apt".
        QTest::newRow("pictures and a table")
            << QByteArray("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                          "<title>Debian -- Packages</title><link rel=\"stylesheet\" href=\"debian.css\">"
                          "</head><body><div id=\"header\"><a href=\"/\"><img src=\"openlogo-50.png\" "
                          "alt=\"Debian\" width=\"50\" height=\"61\"></a></div>\n"
                          "<table border=\"1\"><tr><th>Package</th><th>Version</th></tr>\n"
                          "<tr><td>dpkg</td><td>1.21.22</td></tr>\n<tr><td><img src=\"ok.png\" "
                          "alt=\"\">apt</td><td>2.6.1</td></tr></table></body></html>")
            << QStringList{"Debian -- Packages", "Package Version", "dpkg 1.21.22", "apt 2.6.1"}
            << QStringList{} << QStringList{"openlogo", "<", "stylesheet"};
        // Attribute values never reach the output. In the text, &nbsp; becomes a plain space and
        // &copy decodes without its semicolon. &unknown; stays as written, &#0; becomes U+FFFD and
        // &#150; is expected as an en dash.
        QTest::newRow("links with entities")
            << QByteArray("<html><body><p>See <a href=\"notes.html?a=1&amp;b=2\" title='a > b'>the "
                          "&ldquo;Release Notes&rdquo; &mdash; chapter&nbsp;4</a> &amp; <a "
                          "href=caf&eacute;.html>caf&eacute;</a> &#x263A; &#233;t&#xE9; &lt;pkg&gt; "
                          "&#150; &copy 2023 &unknown; &#0; &#x1F600;</p></body></html>")
            << QStringList{QString::fromUtf8("See the \u201cRelease Notes\u201d \u2014 chapter 4 & caf\u00e9 "
                                             "\u263a \u00e9t\u00e9 <pkg> \u2013 \u00a9 2023 &unknown; \ufffd "
                                             "\U0001F600")}
            << QStringList{} << QStringList{"href", "notes.html", "a > b"};
        // Uppercase SCRIPT tags, "</p>" inside a script string and "<p>" inside a comment must
        // neither end nor open anything. Runs of spaces and line breaks in normal text collapse to
        // one space, while <br> starts a new line.
        QTest::newRow("style, script and comments")
            << QByteArray("<html><head><style type=\"text/css\">body { color: red } p > a { margin: 0 }"
                          "</style><script>if (a < b && c > d) document.write(\"<p>hidden</p>\");</script>"
                          "</head><body><!-- a comment with <p>markup</p> --><h1>Installing</h1>"
                          "<p>Run <code>apt   install</code>\n   now.</p><SCRIPT type=\"module\">let x = "
                          "'</p>';</SCRIPT><p>Done<br>at once</p></body></html>")
            << QStringList{"Installing", "Run apt install now.", "Done", "at once"} << QStringList{}
            << QStringList{"color", "hidden", "comment", "markup", "let x"};
        // Inside pre, line breaks and leading spaces are kept, so "  total 0" must be a whole line
        // with both spaces.
        QTest::newRow("preformatted text")
            << QByteArray("<p>Example:</p><pre>$ ls -l\n  total 0\n</pre><p>end</p>")
            << QStringList{"Example:", "$ ls -l", "  total 0", "end"} << QStringList{} << QStringList{};
        // The charset comes from an http-equiv meta tag, and the expected text reads byte 0x96 as
        // an en dash.
        QTest::newRow("Latin-1 page") << QByteArray("<html><head><meta http-equiv=\"Content-Type\" "
                                                    "content=\"text/html; charset=ISO-8859-1\"></head>"
                                                    "<body>Caf\xe9 \x96 na\xefve</body></html>")
                                      << QStringList{QString::fromUtf8("Caf\u00e9 \u2013 na\u00efve")}
                                      << QStringList{} << QStringList{};
        // The charset is declared only by a bare meta tag, with no html or head element around it.
        QTest::newRow("Japanese page in Shift_JIS")
            << QByteArray("<meta charset=\"Shift_JIS\"><p>\x93\xfa\x96\x7b\x8c\xea</p>")
            << QStringList{QString::fromUtf8("\u65e5\u672c\u8a9e")} << QStringList{} << QStringList{};
        // The explicit size of 20 keeps the bytes after the first zero byte, where the C-string
        // constructor would stop. The FF FE mark alone has to select little-endian UTF-16.
        QTest::newRow("UTF-16 with its mark")
            << QByteArray("\xff\xfe<\0p\0>\0h\0\xe9\0<\0/\0p\0>\0", 20)
            << QStringList{QString::fromUtf8("h\u00e9")} << QStringList{} << QStringList{};
        // No whole line is required here. Text around the unclosed tags and a bare "<" followed by
        // a space must survive, while a comment that is never closed hides everything after it.
        QTest::newRow("broken markup")
            << QByteArray("<p>open <b>bold <i unclosed <p>next</p> a < b <!-- never closed <p>lost")
            << QStringList{} << QStringList{"open", "a < b"} << QStringList{"lost"};
        // A script that runs to the end of the input hides all of its content.
        QTest::newRow("unterminated script") << QByteArray("<p>before</p><script>var s = '<p>x</p>';")
                                             << QStringList{"before"} << QStringList{} << QStringList{"var"};
    }
    void pagesGiveTheirText() {
        QFETCH(QByteArray, html);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, words);
        QFETCH(QStringList, absent);
        // The way the tools read it: a stored page through the extractor.
        QTemporaryDir dir;
        QFile file(dir.filePath("page.html"));
        // A short write would test a truncated page, so the full size must be reported.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(html) == html.size());
        file.close();
        // The working directory sits inside the temporary directory, so both go away with dir.
        TextExtractor extractor(dir.filePath("work"));
        const ExtractedText text = extractor.extract(file.fileName(), DocumentType::Internet);
        QVERIFY2(text.ok(), qPrintable(text.error));
        QCOMPARE(text.pages.size(), 1);
        const QString read = text.pages.first();
        // The file path must give exactly what webPageText gives for the raw bytes.
        QCOMPARE(read, webPageText(html));
        // Lines are compared whole, so "Done" matches only a line that is exactly "Done", not
        // "Done at once".
        const QStringList readLines = read.split(u'\n');
        for (const QString& line : lines)
            QVERIFY2(readLines.contains(line), qPrintable(line + " not a line of:\n" + read));
        for (const QString& word : words)
            QVERIFY2(read.contains(word), qPrintable(word + " not in:\n" + read));
        for (const QString& word : absent)
            QVERIFY2(!read.contains(word), qPrintable(word + " in:\n" + read));
    }

    // A page of many megabytes in one line of nested tags is read in one pass.
    void largePageIsReadWhole() {
        QByteArray html = "<html><body>";
        // No div is ever closed, so the nesting reaches 200000 levels within one line.
        for (int i = 0; i < 200000; ++i)
            html += "<div><span class=\"x\">word&amp;</span>";
        html += "<p>last</p>";
        const QString text = webPageText(html);
        QCOMPARE(text.count(QLatin1String("word&")), 200000);
        // The paragraph starts a new line, so the text ends with a line break and "last".
        QVERIFY(text.endsWith(QLatin1String("\nlast")));
    }
};

QTEST_GUILESS_MAIN(TstWebPageText)
#include "tst_web_page_text.moc"
