#include "check_in.h"
#include "check_out.h"
#include "checkout_errors_dlg.h"
#include "doc_history_dlg.h"
#include "history_dlg.h"
#include "revisions_fixture.h"
#include "undo_checkout_dlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>

using namespace orvo;

// The revision dialogs over a real database: what a double click or a click on a row does.
class TstRevisionsDlg : public RevisionsFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { useShippedCatalog(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // Check-in mode: the note goes with the version, the row leaves the list; a row whose working
    // copy has gone stays and the dialog says why.
    void checkInFromTheList_data() { test::TestEnv::addDialectRows(); }
    void checkInFromTheList() {
        QFETCH(QString, dialect);
        ORVO_REQUIRE_DIALECT(dialect);
        open(dialect);
        const int budget = store("budget.txt", "b1");
        const int report = store("report.txt", "r1");
        QVERIFY(CheckOut(queue({budget, report}), m_folder, false, *m_db, *m_marks, m_audit).isEmpty());
        write(m_folder + "/report.txt", "r2");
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
        QCOMPARE(read(m_depot->GetDocumentFromServer(report, m_ws.temp)), QByteArray("r2"));
        QCOMPARE(documentHistory(*m_db, report).last().note, QString("second draft"));

        dlg.grdCheckoutDblClick(0); // budget.txt, whose working copy is gone
        QCOMPARE(grid->rowCount(), 1);
        QVERIFY(!dlg.findChild<QLabel*>("lblStatus")->text().isEmpty());
        QCOMPARE(holder(budget), m_user.name);
        QCOMPARE(documentHistory(*m_db, budget).size(), 1);
    }

    // Undo mode releases the row's document; list mode shows the rows and does nothing.
    void undoAndListModes_data() { test::TestEnv::addDialectRows(); }
    void undoAndListModes() {
        QFETCH(QString, dialect);
        ORVO_REQUIRE_DIALECT(dialect);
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
        undo.grdCheckoutDblClick(0);
        QCOMPARE(undo.findChild<QTableWidget*>("grdCheckout")->rowCount(), 0);
        QCOMPARE(holder(id), QString());
        QVERIFY(!QFile::exists(m_folder + "/memo.txt"));
    }

    // A click on the first of three versions hands over that version's file.
    void documentHistoryShowsAnOldVersion_data() { test::TestEnv::addDialectRows(); }
    void documentHistoryShowsAnOldVersion() {
        QFETCH(QString, dialect);
        ORVO_REQUIRE_DIALECT(dialect);
        open(dialect);
        const int id = store("memo.txt", "first");
        for (const char* edit : {"second", "third"}) {
            QVERIFY(CheckOut(queue({id}), m_folder, false, *m_db, *m_marks, m_audit).isEmpty());
            write(m_folder + "/memo.txt", edit);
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
        QCOMPARE(read(fetched.first().first().toString()), QByteArray("first"));
        QCOMPARE(read(m_depot->GetDocumentFromServer(id, m_ws.temp)), QByteArray("third"));
    }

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

QTEST_MAIN(TstRevisionsDlg)
#include "tst_revisions_dlg.moc"
