/*
 * Tests for the legacy password text made by OrvoCoder and read by OrvoDecoder, and for the salted
 * hashes of hashPassword checked by checkPassword. As the first checks show, the legacy text is
 * hexadecimal. It holds eight digits for the tick given as second argument, four for the length
 * and then two per character, so abc with tick 0x12345 becomes 000123450003 followed by 616263.
 * The decoder reads only the character pairs after the twelve header digits and gives no value
 * when a pair is not hexadecimal.
 */
#include "password_coder.h"

#include <QTest>

using namespace orvo;

class TstPasswordCoder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encodesTickLengthAndCharacters() {
        QCOMPARE(OrvoCoder("abc", 0x12345), QString("000123450003616263"));
        QCOMPARE(OrvoCoder("", 0xFFFFFFFF), QString("FFFFFFFF0000"));
        // Without a tick the size is still 12 header digits plus 2 per character, 22 for five.
        QCOMPARE(OrvoCoder("qolst").size(), 12 + 2 * 5);
        QVERIFY(OrvoCoder("Zz", 1).endsWith("5A7A"));
    }

    void decodes_data() {
        QTest::addColumn<QString>("encoded");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("example") << "000123450003616263"
                                 << "abc";
        QTest::newRow("lower-case digits") << "00012345000361626a"
                                           << "abj";
        // The length field says 1, yet all three pairs are read.
        QTest::newRow("length field ignored") << "000123450001616263"
                                              << "abc";
        QTest::newRow("empty") << "000000000000"
                               << "";
        // Fewer than 12 digits give an empty string, not a failure.
        QTest::newRow("shorter than the header") << "0001"
                                                 << "";
        // An odd number of digits: half rounded to the even neighbour decides how many pairs are read.
        QTest::newRow("five digits read two pairs") << "00000000000061626"
                                                    << "ab";
        // Three digits halve to 1.5, which rounds to 2, so a second pair is read from the lone 6
        // and gives the character with code 6.
        QTest::newRow("three digits read the lone last digit")
            << "000000000000616" << QString("a") + QChar(6);
    }
    void decodes() {
        QFETCH(QString, encoded);
        QFETCH(QString, decoded);
        const auto out = OrvoDecoder(encoded);
        QVERIFY(out.has_value());
        QCOMPARE(*out, decoded);
    }

    void roundTripsLatin1() {
        const QString pw = QString::fromUtf8("Pä$$ wörd~");
        // Characters outside ASCII but within Latin-1 survive coding and decoding.
        QCOMPARE(*OrvoDecoder(OrvoCoder(pw)), pw);
    }

    void rejectsPairsThatAreNotHexadecimal() {
        // A G, a space or a minus sign spoils one pair, and one spoilt pair fails the whole value.
        QVERIFY(!OrvoDecoder("00012345000361G263").has_value());
        QVERIFY(!OrvoDecoder("000123450003 16263").has_value());
        QVERIFY(!OrvoDecoder("0001234500036-6263").has_value());
    }

    void checksHashesAndLegacyValues() {
        const QString hash = hashPassword("qolst");
        QVERIFY(isPasswordHash(hash));
        QVERIFY(!hash.contains("qolst"));
        QVERIFY(hashPassword("qolst") != hash); // salted
        QCOMPARE(checkPassword(hash, "qolst"), PasswordCheck::Match);
        QCOMPARE(checkPassword(hash, "QOLST"), PasswordCheck::Mismatch);
        // A legacy value that decodes to the password gives MatchLegacy, the case in which
        // checkLogon rewrites the column as a hash.
        QCOMPARE(checkPassword("000123450003616263", "abc"), PasswordCheck::MatchLegacy);
        QCOMPARE(checkPassword("000123450003616263", "ABC"), PasswordCheck::Mismatch);
        // An undecodable value is reported apart from Mismatch, which checkLogon turns into
        // DatabaseError.
        QCOMPARE(checkPassword("0001234500036X6263", "abc"), PasswordCheck::Undecodable);
    }
};

QTEST_GUILESS_MAIN(TstPasswordCoder)
#include "tst_password_coder.moc"
