/*
 * Tests the SQLite settings store and settingColor. The store is reached through
 * createSettingsTable, GetSetupParameters and SetSetupParameters on a file in a fresh temporary
 * directory. Each test builds its own file from scratch. The private rows helper opens the same
 * file through a separate named Qt SQL connection, so it can delete or count rows without going
 * through the store.
 */
#include "app_settings.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace orvo;

class TstAppSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newTableHoldsTheInitialValues() {
        QTemporaryDir dir;
        const QString file = dir.filePath("Config3.db");
        AppSettings initial;
        QVERIFY(createSettingsTable(file, initial));
        QCOMPARE(*GetSetupParameters(file), initial);
        // An existing table is never replaced.
        AppSettings other;
        other.VDefZoom = 50;
        // A second create on an existing table still reports success, and the zoom reads back as
        // 100, not the 50 given here.
        QVERIFY(createSettingsTable(file, other));
        QCOMPARE(GetSetupParameters(file)->VDefZoom, 100);
    }

    // A file of no bytes holds nothing to lose: it is made again with the initial values. One
    // whose journal still holds its content is left to SQLite to play back.
    void emptyFileIsMadeAgain() {
        QTemporaryDir dir;
        const QString file = dir.filePath("Config3.db");
        // Opening for writing creates the file with no bytes.
        QVERIFY(QFile(file).open(QIODevice::WriteOnly));
        QCOMPARE(QFileInfo(file).size(), 0);
        // A file of zero bytes reads as no settings at all, not as zeros.
        QVERIFY(!GetSetupParameters(file).has_value());
        AppSettings initial;
        initial.VDefZoom = 75;
        QVERIFY(createSettingsTable(file, initial));
        QCOMPARE(*GetSetupParameters(file), initial);

        const QString journaled = dir.filePath("journaled.db");
        QVERIFY(QFile(journaled).open(QIODevice::WriteOnly));
        QFile journal(journaled + "-journal");
        QVERIFY(journal.open(QIODevice::WriteOnly));
        // A non-empty journal sits beside the empty database, so create must not rebuild the file
        // and it stays at 0 bytes.
        journal.write(QByteArray(512, 'j'));
        journal.close();
        QVERIFY(createSettingsTable(journaled, initial));
        QCOMPARE(QFileInfo(journaled).size(), 0);
    }

    void writtenValuesReadBack() {
        QTemporaryDir dir;
        const QString file = dir.filePath("Config3.db");
        QVERIFY(createSettingsTable(file, AppSettings()));
        AppSettings s;
        s.FFontName = QString(80, 'F'); // names are cut to 64 characters
        s.FFontSize = 14;
        s.FFontColor = 0x0000FF;
        s.WindowSize = 2;
        s.JQuality = 90;
        QVERIFY(SetSetupParameters(file, s));
        const AppSettings back = *GetSetupParameters(file);
        QCOMPARE(back.FFontName, QString(64, 'F'));
        QCOMPARE(back.FFontSize, 14);
        QCOMPARE(back.FFontColor, 0x0000FF);
        QCOMPARE(back.WindowSize, 2);
        QCOMPARE(back.JQuality, 90);
    }

    void emptyTableReadsAsZerosAndFirstWriteAddsTheRow() {
        QTemporaryDir dir;
        const QString file = dir.filePath("Config3.db");
        QVERIFY(createSettingsTable(file, AppSettings()));
        // DELETE returns no row, so the helper gives 0 here; the real check is the count of 1
        // below.
        QCOMPARE(rows(file, "DELETE FROM Config3"), 0);
        // With the row gone, the read still succeeds, and every field is zero rather than the
        // default.
        QCOMPARE(*GetSetupParameters(file), AppSettings::zeroed());
        QVERIFY(SetSetupParameters(file, AppSettings()));
        QCOMPARE(rows(file, "SELECT COUNT(*) FROM Config3"), 1);
        QCOMPARE(*GetSetupParameters(file), AppSettings());
    }

    void coloursAreBlueGreenRed() {
        // In 0x0000FF the low byte is FF and becomes red; in 0xFF8000 the middle byte 80 gives
        // green 128 and the high byte FF gives blue 255.
        QCOMPARE(settingColor(0x0000FF), QColor(255, 0, 0));
        QCOMPARE(settingColor(0xFF8000), QColor(0, 128, 255));
    }

    void missingOrDamagedTableIsAnError() {
        QTemporaryDir dir;
        QString error;
        // A file that does not exist is an error, not an empty table.
        QVERIFY(!GetSetupParameters(dir.filePath("Config3.db"), &error).has_value());
        QVERIFY(!QFile::exists(dir.filePath("Config3.db"))); // reading never creates it
        QFile junk(dir.filePath("junk.db"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' carry no SQLite header, so the read fails and error is filled in.
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        QVERIFY(!GetSetupParameters(junk.fileName(), &error).has_value());
        QVERIFY(!error.isEmpty());
    }

private:
    // Runs a statement on the table file directly; returns the first value it gives, or 0.
    static int rows(const QString& file, const QString& sql) {
        int value = 0;
        {
            // A connection name of its own keeps this connection apart from any that the store
            // opens.
            QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", "raw");
            d.setDatabaseName(file);
            d.open();
            QSqlQuery q(d);
            if (q.exec(sql) && q.next())
                value = q.value(0).toInt();
        }
        QSqlDatabase::removeDatabase("raw");
        return value;
    }
};

// The file has one test class, so the plain QtTest main runs it with a QCoreApplication.
QTEST_GUILESS_MAIN(TstAppSettings)
#include "tst_app_settings.moc"
