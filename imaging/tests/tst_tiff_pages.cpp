#include "imaging.h"
#include "tiff_pages.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace orvo;

namespace {

// A page with ink of every shade across it, and some writing, at 200 dpi.
QImage page(QImage::Format format) {
    QImage image(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / image.width(), y * 255 / image.height(), (x + y) % 256));
    QPainter painter(&image);
    painter.fillRect(40, 40, 120, 30, Qt::black);
    painter.end();
    image = image.convertToFormat(format, Qt::ThresholdDither);
    image.setDotsPerMeterX(7874);
    image.setDotsPerMeterY(7874);
    return image;
}

} // namespace

// Pages written one after another into one TIFF file come back as they were given, and the pages
// given are not touched.
class TestTiffPages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesPagesAsGiven_data() {
        QTest::addColumn<QImage>("page");
        QTest::addColumn<int>("depth");
        QTest::newRow("1-bit") << page(QImage::Format_Mono) << 1;
        QTest::newRow("grey") << page(QImage::Format_Grayscale8) << 8;
        QTest::newRow("colour") << page(QImage::Format_RGB888) << 24;
        QTest::newRow("colour, 32 bits") << page(QImage::Format_RGB32) << 24;
    }
    void writesPagesAsGiven() {
        QFETCH(QImage, page);
        const QImage given = page.copy();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pages.tif"));
        imaging::TiffPagesWriter writer;
        QVERIFY(writer.open(path));
        // The same page twice: the second must not be written from pixels the first one changed.
        QVERIFY2(writer.append(page) && writer.append(page) && writer.close(),
                 qPrintable(writer.errorString()));
        QCOMPARE(page, given);
        const imaging::ImageInfo info = imaging::imageInfo(path);
        QVERIFY2(info.ok, qPrintable(info.error));
        QCOMPARE(info.pages, 2);
        QTEST(info.depth, "depth");
        QCOMPARE(qRound(info.dpiX), 200);
        for (int i = 0; i < 2; ++i)
            QCOMPARE(imaging::loadImage(path, i).convertToFormat(QImage::Format_RGB32),
                     given.convertToFormat(QImage::Format_RGB32));
    }
};

QTEST_MAIN(TestTiffPages)
#include "tst_tiff_pages.moc"
