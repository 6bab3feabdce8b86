/*
 * Qt Test cases for IniFile, each writing a small file into one temporary directory through the
 * private helpers and then reading or rewriting it through the class. Reads are checked for
 * case-blind lookup of sections and keys, repeated sections and keys, defaults and number parsing.
 * Writes are checked for keeping every other byte of the file and creating missing directories.
 * With a second constructor argument of true, writes must also tighten the file's permissions. A
 * file that exists but cannot be read must never be written. Each test gets a new file name from
 * the counter m_n, so no two tests share a file, while the one QTemporaryDir lives as long as the
 * test object.
 */
#include "file_access.h"
#include "ini_file.h"
#include "test_files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orvo;

class TstIniFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function; a directory that could not be made would turn every path
    // below into a false failure, so it fails up front.
    void init() { QVERIFY(m_dir.isValid()); }

    void readsWithoutRegardToCase() {
        // The comparisons below show the parsing rules. Spaces around keys and values are trimmed,
        // so "Root32 = /data/orvo " reads as /data/orvo. The surrounding double quotes of a value
        // are stripped. A line that starts with a semicolon is a comment.
        const QString p =
            write("[DBase]\nRoot32 = /data/orvo \nODBC=\"MY ALIAS\"\n; OWNER=X\n[Other]\nKey=1\n");
        const IniFile ini(p);
        QCOMPARE(ini.readString("DBASE", "root32"), QString("/data/orvo"));
        QCOMPARE(ini.readString("dbase", "odbc"), QString("MY ALIAS"));
        QCOMPARE(ini.readString("DBase", "OWNER", "none"), QString("none")); // commented out
        QCOMPARE(ini.readString("Missing", "Key", "def"), QString("def"));
        // keys() and sections() keep the spelling and order found in the file, while every lookup
        // ignores case.
        QCOMPARE(ini.keys("DBASE"), QStringList({"Root32", "ODBC"}));
        QCOMPARE(ini.sections(), QStringList({"DBase", "Other"}));
        // The hash is looked up with exact lower-case names here, so readSection must hand back
        // its keys in lower case.
        const QHash<QString, QString> section = ini.readSection("dbase");
        QCOMPARE(section.value("root32"), QString("/data/orvo"));
        QCOMPARE(section.value("odbc"), QString("MY ALIAS"));
        QCOMPARE(section.size(), 2);
    }

    // A section given twice is read as one; the first of a repeated key counts.
    void repeatedSectionsAndKeys() {
        // [A] and [a] merge into one section, so K=3 loses to the earlier K=1 and j=5 loses to
        // J=4; [B] stays a section of its own.
        const IniFile ini(write("[A]\nK=1\n[B]\nK=2\n[a]\nK=3\nJ=4\nj=5\n"));
        QCOMPARE(ini.readString("A", "K"), QString("1"));
        QCOMPARE(ini.readString("a", "j"), QString("4"));
        QCOMPARE(ini.readString("B", "K"), QString("2"));
    }

    // Every read sees the file as it is now: rewritten at once with as many bytes, or removed.
    void readSeesEveryChange() {
        // The rewrite keeps the length ("aaa" to "bbb") and follows at once, so neither the size
        // nor the modification time changes. Only reading the file again can give bbb.
        const QString p = write("[S]\nK=aaa\n");
        const IniFile ini(p);
        QCOMPARE(ini.readString("s", "k"), QString("aaa"));
        test::writeFile(p, "[S]\nK=bbb\n");
        QCOMPARE(ini.readString("s", "k"), QString("bbb"));
        QVERIFY(QFile::remove(p));
        // Once the file is gone the default comes back, not the last value read.
        QCOMPARE(ini.readString("s", "k", "gone"), QString("gone"));
    }

    void emptyValueIsNotTheDefault() {
        const IniFile ini(write("[DBase]\nOWNER=\n"));
        // A key with nothing after '=' gives the empty string, not the default "x", and still
        // counts for hasKey.
        QCOMPARE(ini.readString("DBase", "OWNER", "x"), QString(""));
        QVERIFY(ini.hasKey("dbase", "owner"));
        QVERIFY(!ini.hasKey("dbase", "root32"));
    }

    // Each row pairs the text after K= with what readInteger must give when 99 is the default; "$"
    // and "0x" both mark hexadecimal, so $FF gives 255 and 0x10 gives 16.
    void integersAndBooleans_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("decimal") << "42" << 42;
        QTest::newRow("negative") << "-7" << -7;
        QTest::newRow("dollar hex") << "$FF" << 255;
        QTest::newRow("0x hex") << "0x10" << 16;
        QTest::newRow("letters give the default") << "abc" << 99;
        QTest::newRow("empty gives the default") << "" << 99;
    }
    void integersAndBooleans() {
        QFETCH(QString, text);
        QFETCH(int, value);
        const IniFile ini(write("[S]\nK=" + text + "\n"));
        QCOMPARE(ini.readInteger("S", "K", 99), value);
        // readBool with default true agrees with the integer read as nonzero: "-7" is true, and
        // "abc" falls back to true just as the integer falls back to 99.
        QCOMPARE(ini.readBool("S", "K", true), value != 0);
    }

    void writeKeepsTheRestOfTheFile() {
        // The leading comment, the blank line before [LOCAL] and the spelling [DBase] must all
        // survive the three writes.
        const QString p = write("; settings\n[DBase]\nRoot32=/a\n\n[LOCAL]\nSTART=0\n");
        IniFile ini(p);
        QVERIFY(ini.writeString("dbase", "root32", "/b"));   // replaced in place
        // OWNER lands right after Root32, before the blank line that closes the DBase block.
        QVERIFY(ini.writeString("DBASE", "OWNER", "ADMIN")); // added to the end of its section
        // The new section follows a blank line of its own after START=0.
        QVERIFY(ini.writeString("New", "K", "v"));           // new section at the end
        QCOMPARE(QString::fromUtf8(test::readFile(p)),
                 QString("; settings\n[DBase]\nRoot32=/b\nOWNER=ADMIN\n\n[LOCAL]\nSTART=0\n\n[New]\nK=v\n"));
    }

    void writeCreatesTheFileAndItsDirectory() {
        // Neither sub/dir nor the file exists before the write.
        const QString p = m_dir.filePath("sub/dir/NEW.INI");
        IniFile ini(p);
        QVERIFY(ini.writeInteger("MainWindow", "Left", 10));
        // A second IniFile reads the value back, so it must have reached the disk.
        QCOMPARE(IniFile(p).readInteger("mainwindow", "left", 0), 10);
    }

    void secretFilesAreOwnerOnly() {
        const QString p = m_dir.filePath("ORVO_ORA.INI");
        // The true argument asks for owner-only permissions on the file this object writes.
        IniFile ini(p, true);
        QVERIFY(ini.writeString("DBase", "PASSWORD", "secret"));
        QVERIFY(ownerOnly(p));
        // An existing file that was too open is tightened by the next write.
        QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        // The file has just been made readable by others; this write must narrow it again.
        QVERIFY(ini.writeString("DBase", "USERID", "ORVO"));
        QVERIFY(ownerOnly(p));
    }

    // Bytes that are not UTF-8 (a Latin-1 password), a byte-order mark and CR LF line ends stay
    // as they are when another key is written.
    void otherLinesKeepTheirBytes_data() {
        // before holds the file's raw bytes and after the exact bytes expected once key is written
        // as NEW; readKey and readValue check that an untouched line still reads back as text.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("readKey");
        QTest::addColumn<QString>("readValue");
        // The PASSWORD byte is not valid UTF-8, yet the read gives the row's readValue while the
        // write copies the line unchanged.
        QTest::newRow("latin-1 password")
            << QByteArray("[DBase]\nPASSWORD=m\xfcller\nUSERID=ORVO\n") << "ODBC"
            << QByteArray("[DBase]\nPASSWORD=m\xfcller\nUSERID=ORVO\nODBC=NEW\n") << "password"
            << QString::fromUtf8("m\u00fcller");
        QTest::newRow("latin-1 key replaced") << QByteArray("[DBase]\nOWNER=J\xfcrgen\nODBC=OLD\n") << "odbc"
                                              << QByteArray("[DBase]\nOWNER=J\xfcrgen\nODBC=NEW\n") << "OWNER"
                                              << QString::fromUtf8("J\u00fcrgen");
        // The byte-order mark stays, the replaced line keeps its CR LF, and the comment after it
        // is kept.
        QTest::newRow("utf-8 with mark and CR LF")
            << QByteArray("\xef\xbb\xbf[DBase]\r\nOWNER=J\xc3\xbcrgen\r\nODBC=OLD\r\n; note\r\n") << "ODBC"
            << QByteArray("\xef\xbb\xbf[DBase]\r\nOWNER=J\xc3\xbcrgen\r\nODBC=NEW\r\n; note\r\n") << "owner"
            << QString::fromUtf8("J\u00fcrgen");
    }
    void otherLinesKeepTheirBytes() {
        QFETCH(QByteArray, before);
        QFETCH(QString, key);
        QFETCH(QByteArray, after);
        QFETCH(QString, readKey);
        QFETCH(QString, readValue);
        // Every row writes through an owner-only object, so tightening the permissions must not
        // touch the content either.
        const QString p = writeBytes(before);
        IniFile ini(p, true);
        QVERIFY(ini.writeString("DBase", key, "NEW"));
        QCOMPARE(test::readFile(p), after);
        QCOMPARE(ini.readString("DBase", readKey), readValue);
        // A different case of section and key finds the value just written.
        QCOMPARE(ini.readString("dbase", key), QString("NEW"));
    }

    // A file that exists but cannot be read is never replaced by what little a write knows.
    void unreadableFileIsNeverWritten() {
        // Only the owner's write bit is left, so the file exists but cannot be opened for reading.
        const QByteArray content("[DBase]\nUSERID=me\nPASSWORD=secret\n");
        const QString p = writeBytes(content);
        QVERIFY(QFile::setPermissions(p, QFileDevice::WriteOwner));
        {
            const test::WithoutFileOverride asOwner;
            IniFile ini(p, true);
            QCOMPARE(ini.readString("DBase", "PASSWORD", "none"), QString("none"));
            // The write fails instead of producing a file that holds only ODBC, which would lose
            // USERID and PASSWORD.
            QVERIFY(!ini.writeString("DBase", "ODBC", "ALIAS"));
            // Its defaults are no stand-in for its content, so callers can tell it from a new file.
            QString why;
            // readable fills why with the reason. The match leaves out the first letter, so both
            // "Permission" and "permission" pass.
            QVERIFY(!ini.readable(&why));
            QVERIFY(why.contains("ermission"));
            // A file that does not exist counts as readable: unlike an unreadable one, it has no
            // content a write could lose.
            QVERIFY(IniFile(m_dir.filePath("absent.ini")).readable());
        }
        QVERIFY(QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // With read permission back, the bytes are exactly those written at the start.
        QCOMPARE(test::readFile(p), content);
    }

private:
    // A new file of the test's directory with the bytes, or the text; returns its path.
    QString writeBytes(const QByteArray& bytes) {
        // The counter gives t1.ini, t2.ini and so on, so each call makes a distinct file in the
        // shared directory.
        const QString p = m_dir.filePath(QStringLiteral("t%1.ini").arg(++m_n));
        test::writeFile(p, bytes);
        return p;
    }
    // Text is stored as UTF-8.
    QString write(const QString& text) { return writeBytes(text.toUtf8()); }
    static bool ownerOnly(const QString& p) {
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                            QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        const auto perms = QFile::permissions(p);
        // True only when no group or other bit of any kind is set and the owner can both read and
        // write.
        return !(perms & others) && (perms & QFileDevice::ReadOwner) && (perms & QFileDevice::WriteOwner);
    }
    QTemporaryDir m_dir;
    int m_n = 0;
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TstIniFile)
#include "tst_ini_file.moc"
