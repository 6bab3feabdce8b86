#include "check_in.h"
#include "check_out.h"
#include "checkout_errors_dlg.h"
#include "doc_history_dlg.h"
#include "history_dlg.h"
#include "revisions_fixture.h"
#include "test_main.h"
#include "undo_checkout_dlg.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>

using namespace orvo;

// The revision dialogs over a real database: what a double click or a click on a row does.
class TstRevisionsDlg : public RevisionsFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { test::TestEnv::addDialectRows(); }
    void initTestCase() { useShippedCatalog(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // Check-in mode: the note goes with the version, the row leaves the list; a row whose working
    // copy has gone stays and the dialog says why.
    void checkInFromTheList() {
        const QString dialect = test::dialect();
        open(dialect);
        const int budget = store("budget.txt", "b1");
        const int report = store("report.txt", "r1");
        QVERIFY(CheckOut(queue({budget, report}), m_folder, false, *m_db, *m_marks, m_audit).isEmpty());
        QVERIFY(test::writeFile(m_folder + "/report.txt", "r2"));
        QFile::remove(m_folder + "/budget.txt");

        TUndoCheckoutDlg dlg(TUndoCheckoutDlg::Mode::CheckIn, *m_db, *m_marks, m_ws.temp);
        QCOMPARE(dlg.windowTitle(), GetResString(39));
        auto* grid = dlg.findChild<QTableWidget*>("grdCheckout");
        QVERIFY(!dlg.findChild<QLineEdit*>("edtNote")->isHidden());
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->item(1, 2)->text(), QString("report.txt"));
        dlg.findChild<QLineEdit*>("edtNote")->setText("second draft");
        dlg.grdCheckoutDblClick(1);
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(test::readFile(m_depot->GetDocumentFromServer(report, m_ws.temp)), QByteArray("r2"));
        QCOMPARE(documentHistory(*m_db, report).last().note, QString("second draft"));

        dlg.grdCheckoutDblClick(0); // budget.txt, whose working copy is gone
        QCOMPARE(grid->rowCount(), 1);
        QVERIFY(!dlg.findChild<QLabel*>("lblStatus")->text().isEmpty());
        QCOMPARE(holder(budget), m_user.name);
        QCOMPARE(documentHistory(*m_db, budget).size(), 1);
    }

    // Undo mode releases the row's document; list mode shows the rows and does nothing.
    void undoAndListModes() {
        const QString dialect = test::dialect();
        open(dialect);
        const int id = store("memo.txt", "m");
        QVERIFY(CheckOut(queue({id}), m_folder, false, *m_db, *m_marks, m_audit).isEmpty());
        {
            TUndoCheckoutDlg list(TUndoCheckoutDlg::Mode::List, *m_db, *m_marks, m_ws.temp);
            QCOMPARE(list.windowTitle(), GetResString(51));
            QVERIFY(list.findChild<QLabel*>("lblHint")->isHidden());
            QVERIFY(list.findChild<QLineEdit*>("edtNote")->isHidden());
            list.grdCheckoutDblClick(0);
            QCOMPARE(list.findChild<QTableWidget*>("grdCheckout")->rowCount(), 1);
            QCOMPARE(holder(id), m_user.name);
        }
        TUndoCheckoutDlg undo(TUndoCheckoutDlg::Mode::Undo, *m_db, *m_marks, m_ws.temp);
        QCOMPARE(undo.windowTitle(), QString("Undo Checkout"));
        QVERIFY(undo.findChild<QLineEdit*>("edtNote")->isHidden());
        answerNextBox(QMessageBox::Yes);
        undo.grdCheckoutDblClick(0);
        QCOMPARE(undo.findChild<QTableWidget*>("grdCheckout")->rowCount(), 0);
        QCOMPARE(holder(id), QString());
        QVERIFY(!QFile::exists(m_folder + "/memo.txt"));
    }

    // Undoing deletes the edited working copy: the user is asked first, with the file's full path
    // and No as the default; No leaves the copy, the hold and the list as they were.
    void undoAsksBeforeDeletingTheWorkingCopy() {
        const QString dialect = test::dialect();
        open(dialect);
        const int id = store("memo.txt", "m");
        QVERIFY(CheckOut(queue({id}), m_folder, false, *m_db, *m_marks, m_audit).isEmpty());
        const QString copy = QFileInfo(m_folder + "/memo.txt").absoluteFilePath();
        QVERIFY(test::writeFile(copy, "a week of edits"));
        TUndoCheckoutDlg undo(TUndoCheckoutDlg::Mode::Undo, *m_db, *m_marks, m_ws.temp);
        auto* grid = undo.findChild<QTableWidget*>("grdCheckout");

        answerNextBox(QMessageBox::No);
        undo.grdCheckoutDblClick(0);
        QVERIFY2(m_asked.text.contains(copy), qPrintable(m_asked.text));
        QCOMPARE(m_asked.defaultButton, QMessageBox::No);
        QCOMPARE(test::readFile(copy), QByteArray("a week of edits"));
        QCOMPARE(holder(id), m_user.name);
        QCOMPARE(grid->rowCount(), 1);

        answerNextBox(QMessageBox::Yes);
        undo.grdCheckoutDblClick(0);
        QVERIFY(m_asked.text.contains(copy));
        QVERIFY(!QFile::exists(copy));
        QCOMPARE(holder(id), QString());
        QCOMPARE(grid->rowCount(), 0);
    }

    // The dialog's button, or Enter, does to every selected row what a double click does to one and
    // says what it did; without a selected row it says so and changes nothing.
    void buttonActsOnTheSelectedRows_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("enter"); // Enter in the grid, else a click on the button
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("undo, button") << int(TUndoCheckoutDlg::Mode::Undo) << false << QList<int>{0, 2};
        QTest::newRow("undo, Enter") << int(TUndoCheckoutDlg::Mode::Undo) << true << QList<int>{1};
        QTest::newRow("check in, button")
            << int(TUndoCheckoutDlg::Mode::CheckIn) << false << QList<int>{0, 2};
        QTest::newRow("check in, Enter") << int(TUndoCheckoutDlg::Mode::CheckIn) << true << QList<int>{2};
        QTest::newRow("nothing selected") << int(TUndoCheckoutDlg::Mode::CheckIn) << false << QList<int>{};
    }
    void buttonActsOnTheSelectedRows() {
        const QString dialect = test::dialect();
        QFETCH(int, mode);
        QFETCH(bool, enter);
        QFETCH(QList<int>, rows);
        open(dialect);
        const QList<int> ids{store("a.txt", "a1"), store("b.txt", "b1"), store("c.txt", "c1")};
        QVERIFY(
            CheckOut(queue({ids[0], ids[1], ids[2]}), m_folder, false, *m_db, *m_marks, m_audit).isEmpty());
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            QVERIFY(test::writeFile(m_folder + '/' + name, "edited"));

        TUndoCheckoutDlg dlg(TUndoCheckoutDlg::Mode(mode), *m_db, *m_marks, m_ws.temp);
        const bool undo = TUndoCheckoutDlg::Mode(mode) == TUndoCheckoutDlg::Mode::Undo;
        auto* button = dlg.findChild<QPushButton*>(undo ? "btnUndoCheckout" : "btnCheckIn");
        QVERIFY(button);
        QVERIFY(!dlg.findChild<QPushButton*>(undo ? "btnCheckIn" : "btnUndoCheckout"));
        auto* grid = dlg.findChild<QTableWidget*>("grdCheckout");
        QCOMPARE(grid->rowCount(), 3);
        for (const int row : rows)
            grid->selectionModel()->select(grid->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Every working copy that goes is asked for first.
        int asked = 0;
        QTimer answers;
        connect(&answers, &QTimer::timeout, this, [&asked] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++asked;
                box->done(QMessageBox::Yes);
            }
        });
        answers.start(10);
        if (enter) {
            dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Return);
        } else {
            button->click();
        }
        answers.stop();
        QCOMPARE(asked, undo ? int(rows.size()) : 0);
        QCOMPARE(grid->rowCount(), 3 - int(rows.size()));
        for (int i = 0; i < ids.size(); ++i) {
            const bool acted = rows.contains(i);
            QCOMPARE(holder(ids[i]), acted ? QString() : m_user.name);
            QCOMPARE(int(documentHistory(*m_db, ids[i]).size()), acted && !undo ? 2 : 1);
        }
        // One confirmation a document, in the order of the rows.
        QStringList said;
        for (const int row : rows) {
            const QString name = QStringList{"a.txt", "b.txt", "c.txt"}[row];
            said << (undo ? GetResString(249).arg(name) : GetResString(243).arg(2).arg(name));
        }
        QCOMPARE(dlg.findChild<QLabel*>("lblStatus")->text(),
                 rows.isEmpty() ? GetResString(211) : said.join('\n'));
    }

    // A click on the first of three versions hands over that version's file.
    void documentHistoryShowsAnOldVersion() {
        const QString dialect = test::dialect();
        open(dialect);
        const int id = store("memo.txt", "first");
        for (const char* edit : {"second", "third"}) {
            QVERIFY(CheckOut(queue({id}), m_folder, false, *m_db, *m_marks, m_audit).isEmpty());
            QVERIFY(test::writeFile(m_folder + "/memo.txt", edit));
            QCOMPARE(UpdateDocumentRevision(*m_db, *m_marks, m_ws.temp, id, edit), CheckInResult::Stored);
        }
        TDocHistoryDlg dlg(documentHistory(*m_db, id), *m_depot, m_ws.temp);
        auto* grid = dlg.findChild<QTableWidget*>("grdHistory");
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->item(0, 2)->text(), QString("Imported by:admin"));
        QCOMPARE(grid->item(2, 2)->text(), QString("third"));
        QSignalSpy fetched(&dlg, &TDocHistoryDlg::versionFetched);
        dlg.grdHistoryCellClick(0);
        QCOMPARE(fetched.size(), 1);
        QCOMPARE(test::readFile(fetched.first().first().toString()), QByteArray("first"));
        QCOMPARE(test::readFile(m_depot->GetDocumentFromServer(id, m_ws.temp)), QByteArray("third"));
    }

private:
    // What the last message box asked, once it has been answered.
    struct AskedBox {
        QString text;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };
    // Answers the next message box, which opens inside the call that follows, with `answer`.
    void answerNextBox(QMessageBox::StandardButton answer) {
        m_asked = {};
        QTimer::singleShot(0, this, [this, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            m_asked.text = box->text();
            m_asked.defaultButton = box->standardButton(box->defaultButton());
            box->done(answer);
        });
    }
    AskedBox m_asked;
};

// The dialogs that show the rows they are given, without a database.
class TstRevisionsDlgWithoutDatabase : public RevisionsFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { useShippedCatalog(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // A click on an annotation set names its row.
    void annotationHistoryChoosesASet() {
        QVector<HistoryRow> rows{{"s1", 7, QDateTime::currentDateTime(), "ann", {}},
                                 {"s2", 7, QDateTime::currentDateTime(), "bob", {}}};
        THistoryDlg dlg(rows);
        auto* grid = dlg.findChild<QTableWidget*>("grdHistory");
        QCOMPARE(grid->columnCount(), 2);
        QCOMPARE(grid->item(1, 1)->text(), QString("bob"));
        QSignalSpy chosen(&dlg, &THistoryDlg::annotationSetChosen);
        dlg.grdHistoryCellClick(1);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().toString(), QString("s2"));
    }

    void checkoutReportListsTheRows() {
        TCheckoutErrorsDlg dlg({{"scan.png", GetResString(36)}, {"memo.txt", GetResString(37) + "bob"}});
        auto* grid = dlg.findChild<QTableWidget*>("grdErrors");
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->item(1, 1)->text(), GetResString(37) + "bob");
        QVERIFY(dlg.findChild<QLabel*>("lblHeading")->isHidden());
    }
};

ORVO_TEST_MAIN(TstRevisionsDlg, TstRevisionsDlgWithoutDatabase)
#include "tst_revisions_dlg.moc"
