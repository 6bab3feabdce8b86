#include "all_n_one_dlg.h"
#include "annotation_tools.h"
#include "app_context.h"
#include "app_main.h"
#include "audit.h"
#include "depot.h"
#include "desktop_pane.h"
#include "folder_pane.h"
#include "image_canvas.h"
#include "image_page.h"
#include "main_window_fixture.h"
#include "modal_driver.h"
#include "pages_pane.h"
#include "store_file.h"
#include "test_env.h"
#include "test_files.h"
#include "trash_bin.h"
#include "viewer_pane.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QImage>
#include <QListView>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace orvo;

Q_DECLARE_METATYPE(AnnotationMark::Type)

namespace {

bool isButton(QAccessible::Role role) {
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
        return true;
    default:
        return false;
    }
}

QString describe(QAccessibleInterface* iface) {
    const QObject* o = iface->object();
    return o ? QStringLiteral("%1 \"%2\"").arg(QLatin1String(o->metaObject()->className()), o->objectName())
             : QStringLiteral("role %1").arg(int(iface->role()));
}

// Walks the tree as a screen reader sees it: the buttons it can reach (not hidden) and their names.
void walk(QAccessibleInterface* iface, QHash<QString, QString>& named, QStringList& unnamed, int depth = 0) {
    if (!iface || !iface->isValid() || depth > 60 || iface->state().invisible)
        return;
    if (isButton(iface->role())) {
        const QString name = iface->text(QAccessible::Name).trimmed();
        if (name.isEmpty())
            unnamed << describe(iface);
        else if (iface->object())
            named.insert(iface->object()->objectName(), name);
    }
    for (int i = 0; i < iface->childCount(); ++i)
        walk(iface->child(i), named, unnamed, depth + 1);
}

struct Walk {
    QHash<QString, QString> named; // object name to the name read out
    QStringList unnamed;
    int buttons() const { return int(named.size() + unnamed.size()); }
};

Walk walkWindow(QWidget* window) {
    Walk w;
    walk(QAccessible::queryAccessibleInterface(window), w.named, w.unnamed);
    return w;
}

} // namespace

// What a screen reader finds: every button of the main window, the viewer, the annotation toolbox
// and the dialogs has a name to read.
class TstAccessibility : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<TAppMain> m_main;

    ViewerPane* viewer() const { return m_main->explorer()->viewer(); }

private Q_SLOTS:
    void initTestCase() {
        qputenv("ORVO_RESOURCE_DIR", ORVO_SOURCE_RESOURCES);
        m_env = std::make_unique<test::TestEnv>();
        {
            DbEngine db("fixture");
            QVERIFY(test::prepareEmbeddedDatabase(*m_env, db));
            test::World world(db);
            QVERIFY(world.addFolders({{1, 0, "Letters", ":0001:"}}));
            QVERIFY(world.setLastFolder(2));
            AuditTrail audit;
            Depot depot(db, audit, LoggedOnUser{"admin", 1, ":0001:"},
                        Workspace::at(m_env->path("data/orvo")));
            QDir().mkpath(m_env->path("in"));
            QImage photo(400, 200, QImage::Format_RGB32);
            photo.fill(Qt::green);
            QVERIFY(photo.save(m_env->path("in/photo.png")));
            QVERIFY(test::storeFile(depot, db, m_env->path("in/photo.png"), QString(), 1, "t"));
            // A deleted folder, for the Trash window to list.
            QVERIFY(world.addFolders({{2, 1, "Old", ":0001:"}}));
            QVERIFY(world.setLastFolder(3));
            const LoggedOnUser admin{"admin", 1, ":0001:", true};
            QVERIFY(TrashBin(db, audit, admin)
                        .trashFolder(2, RightsMap::build({{1, 0x7FFFFFFF}}, ":0001:"))
                        .entryId > 0);
        }
        QVERIFY(test::logOnMainWindow(m_ctx, m_main, "admin", "qolst"));
        m_main->resize(1024, 700);
        m_main->explorer()->folderPane()->selectFolder(1);
        m_main->explorer()->tvDatabaseClick();
        QVERIFY(test::waitUntilListed(m_main->explorer()));
        PagesPane* list = m_main->explorer()->pagesPane();
        list->setCurrentIndex(list->model()->index(0, 0));
        m_main->explorer()->lvDatabaseClick();
        QTRY_VERIFY(viewer()->imagePage()->canvas()->hasImage());
    }

    // A screen reader walking a list or table must not make Qt warn about cells it cannot find:
    // with a screen reader running, every walk would add the warnings to the log again.
    void init() { QTest::failOnWarning(QRegularExpression("QAccessible")); }

    void cleanupTestCase() {
        m_main.reset();
        m_ctx.reset();
        m_env.reset();
    }

    // The window with a picture in the viewer and the toolbox open, in both languages: the names of
    // icon buttons follow their translated hints.
    void mainWindowViewerAndToolbox_data() {
        QTest::addColumn<bool>("secondLanguage");
        QTest::newRow("English") << false;
        QTest::newRow("Arabic") << true;
    }
    void mainWindowViewerAndToolbox() {
        QFETCH(bool, secondLanguage);
        m_main->run(secondLanguage ? Cmd::Arabic : Cmd::English);
        AnnotationTools* tools = viewer()->imagePage()->annotations();
        tools->Toolbox1Click();
        QWidget* toolbox = m_main->findChild<QWidget*>("AnnotationToolbox");
        QVERIFY(toolbox && toolbox->isVisible());

        const Walk main = walkWindow(m_main.get());
        QVERIFY2(main.unnamed.isEmpty(), qPrintable(main.unnamed.join(", ")));
        // The viewer's tool column is reached, named by the hints in the language in force.
        for (const char* name : {"btnRotate", "btnAutoScale", "btnFitPage", "btnFitWidth", "btnAnno"}) {
            auto* button = m_main->findChild<QToolButton*>(name);
            QVERIFY2(button, name);
            QCOMPARE(main.named.value(name), button->toolTip());
        }
        QCOMPARE(main.named.value("btnFitPage"),
                 secondLanguage ? QString::fromUtf8("ملاءمة الصفحة") : "Fit to Page");
        const Walk box = walkWindow(toolbox);
        QVERIFY(box.buttons() >= 8);
        QVERIFY2(box.unnamed.isEmpty(), qPrintable(box.unnamed.join(", ")));
        for (auto it = box.named.cbegin(); it != box.named.cend(); ++it)
            QCOMPARE(it.value(), m_main->findChild<QToolButton*>(it.key())->toolTip());
        // Back to view mode, which hides the toolbox.
        m_main->findChild<QAction*>("ViewMode1")->trigger();
        QVERIFY(!toolbox->isVisible());
        m_main->run(Cmd::English);
    }

    // The properties of a mark, opened by a right click in edit mode, for the kinds with the most
    // controls, in both languages: every button and box has a name to read, in the language in force.
    void markProperties_data() {
        QTest::addColumn<bool>("secondLanguage");
        QTest::addColumn<AnnotationMark::Type>("type");
        for (bool second : {false, true})
            for (AnnotationMark::Type type : {AnnotationMark::Type::Rectangle, AnnotationMark::Type::Note,
                                              AnnotationMark::Type::Redaction})
                QTest::addRow("%s %s", second ? "Arabic" : "English", qPrintable(markTypeName(type)))
                    << second << type;
    }
    void markProperties() {
        QFETCH(bool, secondLanguage);
        QFETCH(AnnotationMark::Type, type);
        m_main->run(secondLanguage ? Cmd::Arabic : Cmd::English);
        AnnotationTools* tools = viewer()->imagePage()->annotations();
        tools->Toolbox1Click(); // edit mode
        AnnotationMark mark;
        mark.type = type;
        mark.rect = QRectF(20, 20, 100, 60);
        tools->layer()->set()->load({mark});
        ImageCanvas* canvas = viewer()->imagePage()->canvas();
        Walk walked;
        QString title;
        {
            test::ModalDriver driver([&](QWidget* w) {
                if (w->objectName() != QLatin1String("TMarkPropDlg"))
                    return;
                walked = walkWindow(w);
                title = w->windowTitle();
                QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
            });
            QTest::mousePress(canvas->viewport(), Qt::RightButton, Qt::NoModifier,
                              canvas->imageToViewport().map(QPointF(70, 50)).toPoint());
        }
        QCOMPARE(title, secondLanguage ? QString::fromUtf8("خصائص العلامة") : QString("Mark Properties"));
        QVERIFY(walked.buttons() >= 3); // a colour, OK and Cancel at the least
        QVERIFY2(walked.unnamed.isEmpty(), qPrintable(walked.unnamed.join(", ")));
        QVERIFY(!walked.named.value("btnFill").isEmpty());
        tools->layer()->set()->load({});
        m_main->findChild<QAction*>("ViewMode1")->trigger();
        m_main->run(Cmd::English);
    }

    // Every window of the program, in both languages.
    void dialogs_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("secondLanguage");
        for (const bool second : {false, true})
            for (const TAppMain::ProgramWindow& w : m_main->programWindows())
                QTest::addRow("%s %s", second ? "Arabic" : "English", w.name) << QString(w.name) << second;
    }
    void dialogs() {
        QFETCH(QString, window);
        QFETCH(bool, secondLanguage);
        m_main->run(secondLanguage ? Cmd::Arabic : Cmd::English);
        const auto english = qScopeGuard([this] { m_main->run(Cmd::English); });
        for (const TAppMain::ProgramWindow& w : m_main->programWindows()) {
            if (window != QLatin1String(w.name))
                continue;
            std::unique_ptr<QWidget> dialog(w.make());
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
            const Walk walked = walkWindow(dialog.get());
            QVERIFY2(walked.unnamed.isEmpty(), qPrintable(walked.unnamed.join(", ")));
            dialog->close();
        }
    }

    // The windows that live as long as the program: properties and the magnifier.
    void longLivedWindows_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("properties") << "TPropDlg";
        QTest::newRow("magnifier") << "MagDlg";
    }
    void longLivedWindows() {
        QFETCH(QString, window);
        if (window == QLatin1String("TPropDlg"))
            m_main->run(Cmd::Properties);
        else
            m_main->findChild<QToolButton*>("btnZoom")->click();
        auto* shown = m_main->findChild<QWidget*>(window);
        QVERIFY(shown);
        QTRY_VERIFY(shown->isVisible());
        const Walk walked = walkWindow(shown);
        QVERIFY2(walked.unnamed.isEmpty(), qPrintable(walked.unnamed.join(", ")));
        shown->hide();
    }

    // The Routing view's mailbox buttons are icons too.
    void routingView() {
        m_main->run(Cmd::ViewRouting);
        const Walk walked = walkWindow(m_main.get());
        QVERIFY2(walked.unnamed.isEmpty(), qPrintable(walked.unnamed.join(", ")));
        for (const char* name : {"btnNewMsg", "btnRefresh", "btnDeleteMsg"})
            QVERIFY2(!walked.named.value(name).isEmpty(), name);
        m_main->run(Cmd::ViewDatabase);
    }

    // The Desktop view's lists of files read out the files of the folder shown, one per entry.
    void desktopView_data() {
        QTest::addColumn<QStringList>("files");
        QTest::newRow("empty folder") << QStringList();
        QTest::newRow("two files") << QStringList{"a.txt", "b.txt"};
    }
    void desktopView() {
        QFETCH(QStringList, files);
        QTemporaryDir dir;
        for (const QString& name : files)
            QVERIFY(test::writeFile(dir.filePath(name), "x"));
        m_main->run(Cmd::ViewDesktop);
        m_main->explorer()->findChild<DesktopPane*>()->setCurrentDirectory(dir.path());
        auto* list = m_main->findChild<QListView*>("PTxShList1");
        QTRY_COMPARE(list->model()->rowCount(), int(files.size()));
        const Walk walked = walkWindow(m_main.get());
        QVERIFY2(walked.unnamed.isEmpty(), qPrintable(walked.unnamed.join(", ")));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
        QStringList read;
        for (int i = 0; i < iface->childCount(); ++i)
            read << iface->child(i)->text(QAccessible::Name);
        read.sort(); // in the order the folder was read
        QCOMPARE(read, files);
        m_main->run(Cmd::ViewDatabase);
    }
};

QTEST_MAIN(TstAccessibility)
#include "tst_accessibility.moc"
