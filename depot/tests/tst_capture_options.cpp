/*
 * Checks that capture options written to an INI file read back equal to what was written, in a
 * file that also holds other sections, and that the writer leaves those sections alone. It also
 * checks that a missing file, or values the reader cannot parse, give the default options.
 */
#include "capture_options.h"
#include "ini_file.h"

#include <QTemporaryDir>
#include <QTest>

using namespace orvo;

// Registered as a metatype so that a QTest data column can carry whole CaptureOptions values.
Q_DECLARE_METATYPE(orvo::CaptureOptions)

class TstCaptureOptions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Whatever is written comes back the same, in a file holding other sections too.
    void roundTrip_data() {
        QTest::addColumn<CaptureOptions>("options");
        QTest::newRow("defaults") << CaptureOptions{};
        CaptureOptions all;
        all.despeckle = all.deskew = all.turnUpright = true;
        all.dropBlank = all.splitByBarcode = true;
        // A threshold other than the default, so the round trip has to carry the double.
        all.blankThresholdPercent = 0.15;
        all.split = {QStringLiteral("NEXTDOC"), QStringLiteral("ORVO:"), LabelTarget::FolderPath};
        all.duplicates = DuplicatePolicy::Refuse;
        QTest::newRow("every one changed") << all;
        CaptureOptions keywords;
        keywords.split.labelPrefix = QStringLiteral("KW-");
        keywords.split.labelTarget = LabelTarget::Keywords;
        keywords.duplicates = DuplicatePolicy::Share;
        QTest::newRow("keywords, share") << keywords;
    }
    void roundTrip() {
        QFETCH(CaptureOptions, options);
        QTemporaryDir dir;
        IniFile ini(dir.filePath("orvo.ini"));
        QVERIFY(ini.writeString("DBASE", "ODBC", "ORVO_ORACLE"));
        QVERIFY(writeCaptureOptions(ini, options));
        // A second IniFile on the same path reads back only what reached the file.
        QVERIFY(readCaptureOptions(IniFile(dir.filePath("orvo.ini"))) == options);
        QCOMPARE(ini.readString("DBASE", "ODBC"), QStringLiteral("ORVO_ORACLE"));
        // The duplicate policy is kept under Import, spelled by duplicatePolicyName.
        QCOMPARE(ini.readString("Import", "Duplicates"), duplicatePolicyName(options.duplicates));
    }

    // A missing file, and keys with words the program does not know, give the defaults.
    void unreadableKeysKeepDefaults() {
        QTemporaryDir dir;
        IniFile ini(dir.filePath("orvo.ini"));
        // Nothing has been written yet, so the file does not exist.
        QVERIFY(readCaptureOptions(ini) == CaptureOptions{});
        QVERIFY(ini.writeString("Capture", "BlankThreshold", "much"));
        QVERIFY(ini.writeString("Capture", "LabelTarget", "colour"));
        QVERIFY(ini.writeString("Capture", "SeparatorText", "  "));
        QVERIFY(ini.writeString("Import", "Duplicates", "sometimes"));
        QVERIFY(readCaptureOptions(ini) == CaptureOptions{});
        // A number that parses but is negative is also refused, and only the threshold is
        // compared.
        QVERIFY(ini.writeString("Capture", "BlankThreshold", "-1"));
        QCOMPARE(readCaptureOptions(ini).blankThresholdPercent, CaptureOptions{}.blankThresholdPercent);
    }
};

QTEST_GUILESS_MAIN(TstCaptureOptions)
#include "tst_capture_options.moc"
