// Icon spacing and wallpaper through GSettings (keyfile backend in a scratch directory, read back with the
// gsettings tool), and window reparenting on a private Xvfb server.
#include "picutil.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/Xlib.h>

#include <climits>

namespace {

// Desktops this machine may not have: Nemo's desktop grid and MATE's background, as they declare them.
const char* fixtureSchemas = R"(<schemalist>
  <schema id="org.nemo.desktop" path="/org/nemo/desktop/">
    <key name="horizontal-grid-adjust" type="d"><range min="0.5" max="1.5"/><default>1.0</default></key>
    <key name="vertical-grid-adjust" type="d"><range min="0.5" max="1.5"/><default>1.0</default></key>
  </schema>
  <schema id="org.mate.background" path="/org/mate/desktop/background/">
    <key name="picture-filename" type="s"><default>''</default></key>
  </schema>
</schemalist>
)";

QString gsettings(const QStringList& args) {
    QProcess p;
    p.start("gsettings", args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return "gsettings failed: " + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

double spacing(const char* key) {
    return gsettings({"get", "org.nemo.desktop", key}).toDouble();
}

void setSpacing(double h, double v) {
    gsettings({"set", "org.nemo.desktop", "horizontal-grid-adjust", QString::number(h)});
    gsettings({"set", "org.nemo.desktop", "vertical-grid-adjust", QString::number(v)});
}

// A string setting as gsettings prints it ('text'), without the quotes.
QString stringSetting(const char* schema, const char* key) {
    return gsettings({"get", schema, key}).mid(1).chopped(1);
}

int testErrorHandler(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

class TestDesktop : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QProcess xvfb_;
    QByteArray display_;

private Q_SLOTS:
    void initTestCase() {
        // The test must never reach the real user's settings.
        QCOMPARE(qgetenv("GSETTINGS_BACKEND"), QByteArray("keyfile"));
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        const QString schemas = qEnvironmentVariable("GSETTINGS_SCHEMA_DIR");
        QVERIFY(!config.isEmpty() && !schemas.isEmpty());
        QVERIFY(QDir(config + "/glib-2.0").removeRecursively());
        QVERIFY(QDir().mkpath(schemas));
        QFile xml(schemas + "/picutil-test.gschema.xml");
        QVERIFY(xml.open(QIODevice::WriteOnly | QIODevice::Truncate));
        xml.write(fixtureSchemas);
        xml.close();
        QCOMPARE(QProcess::execute("glib-compile-schemas", {schemas}), 0);
        QVERIFY(dir_.isValid());
    }

    // Runs first: before any save, restoring must not collapse the grid to the initial zeros.
    void restoreBeforeSaveChangesNothing() {
        setSpacing(1.3, 0.7);
        QCOMPARE(RestoreIconSpacing(), 0);
        QCOMPARE(spacing("horizontal-grid-adjust"), 1.3);
        QCOMPARE(spacing("vertical-grid-adjust"), 0.7);
    }

    void setIconSpacing_data() {
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("v");
        QTest::addColumn<double>("hFactor");
        QTest::addColumn<double>("vFactor");
        QTest::newRow("43, 43: 75 pixels, the default grid") << 43 << 43 << 1.0 << 1.0;
        QTest::newRow("58, 28: 90 and 60 pixels") << 58 << 28 << 1.2 << 0.8;
        QTest::newRow("beyond the desktop's range") << 200 << 0 << 1.5 << 0.5;
        QTest::newRow("extreme gaps") << INT_MAX << INT_MIN << 1.5 << 0.5;
    }
    void setIconSpacing() {
        QFETCH(int, h);
        QFETCH(int, v);
        QFETCH(double, hFactor);
        QFETCH(double, vFactor);
        QCOMPARE(SetIconSpacing(h, v), 0);
        QCOMPARE(spacing("horizontal-grid-adjust"), hFactor);
        QCOMPARE(spacing("vertical-grid-adjust"), vFactor);
    }

    void saveSetRestore() {
        QCOMPARE(SetIconSpacing(58, 28), 0);
        QCOMPARE(SaveIconSpacing(), 0);
        QCOMPARE(SetIconSpacing(43, 43), 0);
        QCOMPARE(spacing("horizontal-grid-adjust"), 1.0);
        // Restoring keeps what was saved, so a second restore after another change works too.
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(RestoreIconSpacing(), 0);
            QCOMPARE(spacing("horizontal-grid-adjust"), 1.2);
            QCOMPARE(spacing("vertical-grid-adjust"), 0.8);
            QCOMPARE(SetIconSpacing(100, 100), 0);
        }
    }

    void wallpaper() {
        // A name with characters a shell or a URI would take apart; given relative to the current directory.
        const QString name = "wall paper #1; $(x).bmp";
        QFile file(dir_.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("BM");
        file.close();
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir_.path()));
        QCOMPARE(SetDesktopWallPaper(name.toUtf8().constData()), 0);
        QDir::setCurrent(previous);

        const QString absolute = QFileInfo(file).canonicalFilePath();
        for (const char* key : {"picture-uri", "picture-uri-dark"}) {
            const QUrl uri(stringSetting("org.gnome.desktop.background", key), QUrl::StrictMode);
            QVERIFY(uri.isLocalFile());
            QCOMPARE(uri.toLocalFile(), absolute);
        }
        QCOMPARE(stringSetting("org.mate.background", "picture-filename"), absolute);

        // A file that is not there leaves the wallpaper as it was.
        QCOMPARE(SetDesktopWallPaper(dir_.filePath("missing.bmp").toUtf8().constData()), 0);
        QCOMPARE(stringSetting("org.mate.background", "picture-filename"), absolute);
    }

    void reparentWindow() {
        xvfb_.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "320x240x24"});
        QVERIFY2(xvfb_.waitForStarted(5000), "Xvfb is needed (package xvfb)");
        while (!xvfb_.canReadLine())
            QVERIFY(xvfb_.waitForReadyRead(10000));
        display_ = ":" + xvfb_.readLine().trimmed();
        qputenv("DISPLAY", display_);

        Display* d = XOpenDisplay(display_.constData());
        QVERIFY(d);
        XSetErrorHandler(testErrorHandler);
        const Window root = DefaultRootWindow(d);
        const Window parent = XCreateSimpleWindow(d, root, 0, 0, 200, 200, 0, 0, 0);
        const Window child = XCreateSimpleWindow(d, root, 50, 50, 40, 40, 0, 0, 0);
        XMapWindow(d, parent);
        XSync(d, False);

        auto parentOf = [&](Window w) {
            Window r = 0, p = 0, *children = nullptr;
            unsigned n = 0;
            XQueryTree(d, w, &r, &p, &children, &n);
            if (children)
                XFree(children);
            return p;
        };
        auto mapState = [&](Window w) {
            XWindowAttributes a{};
            XGetWindowAttributes(d, w, &a);
            return a.map_state;
        };

        QCOMPARE(SetWndParent(child, parent), 0);
        QCOMPARE(parentOf(child), parent);
        QCOMPARE(mapState(child), IsViewable);

        QCOMPARE(SetWndParent(child, 0), 0);
        QCOMPARE(parentOf(child), root);

        // A window that does not exist: no effect, and the process and its own connection live on.
        QCOMPARE(SetWndParent(0x7ffffff0, parent), 0);
        QCOMPARE(parentOf(child), root);
        // The caller's error handler is back in place.
        QVERIFY(XSetErrorHandler(nullptr) == &testErrorHandler);

        qputenv("DISPLAY", ":32767");
        QCOMPARE(SetWndParent(child, parent), 0);
        XCloseDisplay(d);
    }

    void cleanupTestCase() {
        if (xvfb_.state() != QProcess::NotRunning) {
            xvfb_.terminate();
            xvfb_.waitForFinished(5000);
        }
    }
};

QTEST_GUILESS_MAIN(TestDesktop)
#include "tst_desktop.moc"
