// The real program started where things are missing or odd: no display,
// a display that cannot be reached or refuses us, no document opener, a
// "Hilfe.pdf" that is a folder, a working directory with a strange name,
// one deleted or unreadable under the running program, and foreign or
// made-up locales. It must say one clear line and stop, or run quietly.
//
// Runs under xvfb-run; the cases that need a window skip without DISPLAY.

#include "Patience.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <QLibraryInfo>
#include <QRegularExpression>

#include <csignal>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Environment changes: "NAME=value" sets, "-NAME" removes.
QProcessEnvironment environment(const QStringList &changes)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the game must find its own way
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    for (const QString &c : changes) {
        if (c.startsWith(QLatin1Char('-')))
            env.remove(c.mid(1));
        else
            env.insert(c.section(QLatin1Char('='), 0, 0), c.section(QLatin1Char('='), 1));
    }
    return env;
}

// What PROGRAM writes to stdout; empty if it fails.
QByteArray output(const QString &program, const QStringList &args, const QString &display = QString())
{
    QProcess p;
    if (!display.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        p.setProcessEnvironment(env);
    }
    p.start(program, args);
    if (!p.waitForFinished(kPatienceMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

QString run(const QString &program, const QStringList &args, const QString &display = QString())
{
    return QString::fromUtf8(output(program, args, display)).trimmed();
}

// How long a process the game started may take to end after it: a helper
// still there after this outlives the game.
constexpr int kLingerMs = 10'000;
// How long a test looks for an opener that must not be asked.
constexpr int kNotAskedMs = 2'000;

// A display number no server listens on.
QString freeDisplay(int from = 150)
{
    for (int n = from; n < 1000; ++n) {
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))
            && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return QStringLiteral(":%1").arg(n);
    }
    return QStringLiteral(":999");
}

// The game in its own process, with its window found through xdotool.
class Game
{
public:
    // wrapper: a command that runs the game in its own process (prlimit).
    Game(const QProcessEnvironment &env, const QString &dir, const QStringList &wrapper = {})
        : m_display(env.value(QStringLiteral("DISPLAY")))
    {
        m_p.setProcessEnvironment(env);
        m_p.setWorkingDirectory(dir);
        if (wrapper.isEmpty())
            m_p.start(QStringLiteral(MONDLANDUNG_GAME), {});
        else
            m_p.start(wrapper.first(), wrapper.mid(1) + QStringList{QStringLiteral(MONDLANDUNG_GAME)});
        m_p.waitForStarted();
    }
    ~Game()
    {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished();
        }
    }

    bool waitForWindow()
    {
        const QDeadlineTimer deadline(kPatienceMs);
        while (!deadline.hasExpired() && m_p.state() == QProcess::Running) {
            m_window = run(QStringLiteral("xdotool"),
                           {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                            QString::number(m_p.processId()), QStringLiteral("--name"), QStringLiteral("^Mondlandung$")},
                           m_display)
                           .section(QLatin1Char('\n'), 0, 0);
            if (!m_window.isEmpty())
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    // Client coordinates; without a window manager the client area is
    // 989 x 833 and the right-hand column sits 16 px right of its design place.
    void click(int x, int y)
    {
        run(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("--window"), m_window, QString::number(x), QString::number(y),
             QStringLiteral("click"), QStringLiteral("1")},
            m_display);
    }
    void clickHilfe() { click(768 + 16 + 48, 24 + 32); }
    void clickStart() { click(703 + 16 + 116, 181 + 28); }

    // The pixels of the readouts (time, height, velocity, fuel) as X has
    // them; empty if the window cannot be read.
    QByteArray readouts() const
    {
        return output(QStringLiteral("import"), {QStringLiteral("-window"), m_window, QStringLiteral("-crop"),
                                                 QStringLiteral("320x130+25+35"), QStringLiteral("rgb:-")},
                      m_display);
    }

    // Clicks Start and waits until the readouts change: the flight runs.
    bool startFlight()
    {
        const QByteArray idle = readouts();
        clickStart();
        const QDeadlineTimer deadline(kPatienceMs);
        while (!deadline.hasExpired() && running()) {
            const QByteArray now = readouts();
            if (!idle.isEmpty() && !now.isEmpty() && now != idle)
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    bool running() const { return m_p.state() == QProcess::Running; }

    // Closes the window as a window manager's close button would and
    // returns the exit code (-1: it had to be killed).
    int close()
    {
#ifdef MONDLANDUNG_WMCLOSE
        run(QStringLiteral(MONDLANDUNG_WMCLOSE), {m_window}, m_display);
        if (m_p.waitForFinished(kPatienceMs))
            return m_p.exitStatus() == QProcess::NormalExit ? m_p.exitCode() : -1;
#endif
        m_p.terminate();
        m_p.waitForFinished(kPatienceMs);
        return m_p.exitStatus() == QProcess::NormalExit ? m_p.exitCode() : -1;
    }

    // What the window shows, from the X server.
    QImage shot()
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("import"), {QStringLiteral("-silent"), QStringLiteral("-window"), m_window, QStringLiteral("png:-")});
        p.waitForFinished(60'000);
        return QImage::fromData(p.readAllStandardOutput()).convertToFormat(QImage::Format_RGB32);
    }

    QByteArray stderrText() { return m_p.readAllStandardError(); }
    QString window() const { return m_window; }
    QString display() const { return m_display; }
    QProcess &process() { return m_p; }

private:
    QString m_display;
    QProcess m_p;
    QString m_window;
};

// An X server of the test's own, to be given odd screens or killed.
class OwnXServer
{
public:
    explicit OwnXServer(const QString &screen) : m_display(freeDisplay(300))
    {
        m_p.start(QStringLiteral("Xvfb"), {m_display, QStringLiteral("-screen"), QStringLiteral("0"), screen,
                                           QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
        m_p.waitForStarted();
        const QString socket = QStringLiteral("/tmp/.X11-unix/X") + m_display.mid(1);
        const QDeadlineTimer deadline(kPatienceMs);
        while (!deadline.hasExpired() && m_p.state() == QProcess::Running && !QFile::exists(socket))
            QThread::msleep(50);
        m_ready = QFile::exists(socket);
    }
    ~OwnXServer() { kill(); }
    void kill()
    {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished();
        }
    }
    bool ready() const { return m_ready; }
    QString display() const { return m_display; }

private:
    QString m_display;
    QProcess m_p;
    bool m_ready = false;
};

// A listening socket that takes connections and never answers them.
class SilentSocket
{
public:
    explicit SilentSocket(const QString &path) : m_path(path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(), size_t(qMin<qsizetype>(name.size(), sizeof address.sun_path - 1)));
        m_ok = m_fd != -1 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
            && ::listen(m_fd, 8) == 0;
    }
    ~SilentSocket()
    {
        if (m_fd != -1)
            ::close(m_fd);
        QFile::remove(m_path);
    }
    bool ok() const { return m_ok; }

private:
    QString m_path;
    int m_fd = -1;
    bool m_ok = false;
};

bool waylandInstalled()
{
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("*qwayland-generic*")}).isEmpty();
}

// The game's one line, after "mondlandung: ", for the Wayland cases: a
// missing module is named before anything else.
QString ifWayland(const QString &line)
{
    return waylandInstalled() ? line : QStringLiteral("Das Anzeigemodul „wayland“ von Qt fehlt (Paket qt6-wayland).");
}

bool haveDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY")
        && !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

} // namespace

class TestEnvironment : public QObject
{
    Q_OBJECT
private slots:
    void noReachableDisplayGivesOneLine_data();
    void noReachableDisplayGivesOneLine();
    void unfitScreenIsRefused_data();
    void unfitScreenIsRefused();
    void hardStartOpensTheWindowOrSaysWhy_data();
    void hardStartOpensTheWindowOrSaysWhy();
    void lostDisplayGivesOneLine_data();
    void lostDisplayGivesOneLine();
    void noSessionBusLeavesNoHelper();
    void windowMatchesItsDesktopEntry();
    void helpButtonSurvivesItsSurroundings_data();
    void helpButtonSurvivesItsSurroundings();
    void everyLocaleWorksQuietly_data();
    void everyLocaleWorksQuietly();
};

void TestEnvironment::noReachableDisplayGivesOneLine_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QString>("setup");        // "silent X", "silent Wayland", "no Wayland module" or empty
    QTest::addColumn<QString>("message");      // the game's line after "mondlandung: "
    QTest::addColumn<bool>("othersMaySpeakFirst"); // Xlib prints the server's refusal itself

    const QString noDisplaySet = QStringLiteral("Keine grafische Anzeige gefunden (DISPLAY ist nicht gesetzt).");
    const QString noWaylandSet = ifWayland(QStringLiteral("Keine Wayland-Anzeige gefunden (WAYLAND_DISPLAY ist nicht gesetzt)."));
    const QString unreachable = QStringLiteral("Die grafische Anzeige „%1“ ist nicht erreichbar.");
    const QString silent = QStringLiteral("Die grafische Anzeige „%1“ antwortet nicht (15 Sekunden gewartet).");
    const QString noPicture = QStringLiteral("Mit QT_QPA_PLATFORM=%1 zeigt das Spiel kein Fenster; es braucht X11 oder Wayland.");
    const QString runtimeDir = QDir::tempPath();
    const QStringList none = {QStringLiteral("-DISPLAY"), QStringLiteral("-WAYLAND_DISPLAY")};
    const QString free = freeDisplay();
    auto row = [](const char *name, const QStringList &changes, const QString &message, const QString &setup = QString(),
                  bool othersFirst = false) {
        QTest::newRow(name) << changes << setup << message << othersFirst;
    };

    row("no display at all", none, noDisplaySet);
    row("display without a server", {QStringLiteral("DISPLAY=") + free, QStringLiteral("-WAYLAND_DISPLAY")},
        unreachable.arg(free));
    row("display that is no display name", {QStringLiteral("DISPLAY=kein Bildschirm"), QStringLiteral("-WAYLAND_DISPLAY")},
        unreachable.arg(QStringLiteral("kein Bildschirm")));
    row("xcb asked for, no display", none + QStringList{QStringLiteral("QT_QPA_PLATFORM=xcb")}, noDisplaySet);
    row("wayland asked for, no socket", none + QStringList{QStringLiteral("QT_QPA_PLATFORM=wayland")}, noWaylandSet);
    row("wayland asked for, no socket, DISPLAY set",
        {QStringLiteral("DISPLAY=") + free, QStringLiteral("-WAYLAND_DISPLAY"), QStringLiteral("QT_QPA_PLATFORM=wayland")},
        noWaylandSet);
    row("wayland socket that does not exist",
        {QStringLiteral("-DISPLAY"), QStringLiteral("WAYLAND_DISPLAY=wayland-404"), QStringLiteral("-XDG_RUNTIME_DIR")},
        ifWayland(QStringLiteral("Keine Wayland-Anzeige erreichbar (XDG_RUNTIME_DIR ist nicht gesetzt).")));
    row("wayland socket that does not exist, runtime folder set",
        {QStringLiteral("-DISPLAY"), QStringLiteral("WAYLAND_DISPLAY=wayland-404"), QStringLiteral("XDG_RUNTIME_DIR=") + runtimeDir},
        ifWayland(unreachable.arg(QStringLiteral("wayland-404"))));
    row("wayland module missing",
        {QStringLiteral("-DISPLAY"), QStringLiteral("WAYLAND_DISPLAY=wayland-404"), QStringLiteral("XDG_RUNTIME_DIR=") + runtimeDir,
         QStringLiteral("QT_QPA_PLATFORM=wayland")},
        QStringLiteral("Das Anzeigemodul „wayland“ von Qt fehlt (Paket qt6-wayland)."), QStringLiteral("no Wayland module"));
    row("wayland module missing, no socket", none + QStringList{QStringLiteral("QT_QPA_PLATFORM=wayland")},
        QStringLiteral("Das Anzeigemodul „wayland“ von Qt fehlt (Paket qt6-wayland)."), QStringLiteral("no Wayland module"));
    row("platform plugin that does not exist", none + QStringList{QStringLiteral("QT_QPA_PLATFORM=nonsense")},
        QStringLiteral("Das Anzeigemodul „nonsense“ gibt es in Qt nicht (QT_QPA_PLATFORM)."));
    row("offscreen shows no window", {QStringLiteral("QT_QPA_PLATFORM=offscreen")}, noPicture.arg(QStringLiteral("offscreen")));
    row("minimal shows no window", {QStringLiteral("QT_QPA_PLATFORM=minimal")}, noPicture.arg(QStringLiteral("minimal")));
    row("vnc would be open to the network", {QStringLiteral("QT_QPA_PLATFORM=vnc")},
        QStringLiteral("QT_QPA_PLATFORM=vnc wird nicht unterstützt: der VNC-Server wäre ohne Passwort aus dem Netz erreichbar."));
    const QString quiet = freeDisplay(600);
    row("X display that never answers", {QStringLiteral("DISPLAY=") + quiet, QStringLiteral("-WAYLAND_DISPLAY")},
        silent.arg(quiet), QStringLiteral("silent X"));
    const QString quietWayland = runtimeDir + QStringLiteral("/mondlandung-silent-wayland");
    row("Wayland compositor that never answers",
        {QStringLiteral("-DISPLAY"), QStringLiteral("WAYLAND_DISPLAY=") + quietWayland, QStringLiteral("QT_QPA_PLATFORM=wayland")},
        ifWayland(silent.arg(quietWayland)), QStringLiteral("silent Wayland"));
    if (haveDisplay())
        row("display that refuses us", {QStringLiteral("XAUTHORITY=/nonexistent"), QStringLiteral("-WAYLAND_DISPLAY")},
            unreachable.arg(qEnvironmentVariable("DISPLAY")), QString(), true);
}

void TestEnvironment::noReachableDisplayGivesOneLine()
{
    QFETCH(QStringList, changes);
    QFETCH(QString, setup);
    QFETCH(QString, message);
    QFETCH(bool, othersMaySpeakFirst);
    const QProcessEnvironment env = environment(changes);
    std::unique_ptr<SilentSocket> socket;
    if (setup == QLatin1String("silent X"))
        socket = std::make_unique<SilentSocket>(QStringLiteral("/tmp/.X11-unix/X") + env.value(QStringLiteral("DISPLAY")).mid(1));
    else if (setup == QLatin1String("silent Wayland"))
        socket = std::make_unique<SilentSocket>(env.value(QStringLiteral("WAYLAND_DISPLAY")));
    if (socket && !socket->ok())
        QSKIP("cannot create a listening socket here");

    QProcess p;
    p.setProcessEnvironment(env);
    if (setup == QLatin1String("no Wayland module")) {
        // The platform modules without Wayland's, in a private mount
        // namespace over the real folder.
        const QString platforms = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
        p.start(QStringLiteral("unshare"),
                {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"), QStringLiteral("/bin/sh"),
                 QStringLiteral("-c"),
                 QStringLiteral("d=$(mktemp -d) && cp \"$1\"/libqxcb.so \"$d\" && mount --bind \"$d\" \"$1\" "
                                "2>/dev/null || exit 77; exec \"$2\""),
                 QStringLiteral("sh"), platforms, QStringLiteral(MONDLANDUNG_GAME)});
    } else {
        p.start(QStringLiteral(MONDLANDUNG_GAME), {});
    }
    QVERIFY(p.waitForFinished(kPatienceMs));
    const QByteArray err = p.readAllStandardError();
    if (setup == QLatin1String("no Wayland module") && (p.exitCode() == 77 || err.startsWith("unshare:")))
        QSKIP("needs a private mount namespace (root or user namespaces)");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit); // no abort, no core
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(p.readAllStandardOutput(), QByteArray());
    QVERIFY2(err.endsWith('\n'), err.constData());
    const QList<QByteArray> lines = err.chopped(1).split('\n');
    QVERIFY2(othersMaySpeakFirst || lines.size() == 1, err.constData());
    QCOMPARE(QString::fromUtf8(lines.last()), QStringLiteral("mondlandung: ") + message);
}

void TestEnvironment::unfitScreenIsRefused_data()
{
    QTest::addColumn<QString>("screen"); // of an X server of its own; empty: the test's display
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QString>("message"); // the start of the game's line; empty: the window opens

    const QString scale = QStringLiteral("Der Skalierungsfaktor %1 wird nicht unterstützt; erlaubt sind 1 bis 4");
    QTest::newRow("8-bit screen") << "1024x768x8" << QStringList()
                                  << "Die Farbtiefe des Bildschirms (8 Bit) wird nicht unterstützt; nötig sind mindestens 16 Bit.";
    QTest::newRow("16-bit screen") << "1024x768x16" << QStringList() << "";
    for (const char *factor : {"0.5", "0.75"})
        QTest::addRow("QT_SCALE_FACTOR=%s", factor) << "" << QStringList{QStringLiteral("QT_SCALE_FACTOR=") + factor}
                                                    << scale.arg(QString::fromLatin1(factor));
    for (const char *factor : {"0", "-1", "1e9", "5"})
        QTest::addRow("QT_SCALE_FACTOR=%s", factor) << "" << QStringList{QStringLiteral("QT_SCALE_FACTOR=") + factor}
                                                    << "Der Skalierungsfaktor ";
    QTest::newRow("QT_SCREEN_SCALE_FACTORS=0.5") << "" << QStringList{QStringLiteral("QT_SCREEN_SCALE_FACTORS=0.5")}
                                                 << scale.arg(QStringLiteral("0.5"));
    QTest::newRow("QT_SCALE_FACTOR=1.5 is drawn") << "" << QStringList{QStringLiteral("QT_SCALE_FACTOR=1.5")} << "";
}

void TestEnvironment::unfitScreenIsRefused()
{
    if (!haveDisplay())
        QSKIP("needs an X display and xdotool (run under xvfb-run)");
    QFETCH(QString, screen);
    QFETCH(QStringList, changes);
    QFETCH(QString, message);
    std::unique_ptr<OwnXServer> server;
    if (!screen.isEmpty()) {
        server = std::make_unique<OwnXServer>(screen);
        QVERIFY(server->ready());
        changes << QStringLiteral("DISPLAY=") + server->display() << QStringLiteral("-XAUTHORITY");
    }
    QTemporaryDir dir;
    Game game(environment(changes), dir.path());
    if (message.isEmpty()) {
        QVERIFY(game.waitForWindow());
        QCOMPARE(game.close(), 0);
        QCOMPARE(game.stderrText(), QByteArray());
        return;
    }
    QVERIFY(game.process().waitForFinished(kPatienceMs));
    QCOMPARE(game.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.process().exitCode(), 1);
    const QByteArray err = game.stderrText();
    QVERIFY2(err.startsWith("mondlandung: " + message.toUtf8()) && err.count('\n') == 1, err.constData());
}

// A start that is slow or short of memory: the window opens, is drawn and
// closes, or the game says in one line why it cannot start. Never a black
// window that waits for ever.
void TestEnvironment::hardStartOpensTheWindowOrSaysWhy_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<int>("addressSpaceMiB"); // prlimit --as; 0: no limit
    QTest::addColumn<QString>("message");     // the game's line; empty: the window opens

    QTest::newRow("start-up work longer than the display may take to answer")
        << QStringList{QStringLiteral("QT_PLUGIN_PATH=" MONDLANDUNG_TEST_PLUGINS),
                       QStringLiteral("QT_QPA_GENERIC_PLUGINS=slowstart")}
        << 0 << "";
    for (const int mib : {256, 300, 450})
        QTest::addRow("address space of %d MiB", mib) << QStringList() << mib << "";
    // 200 MiB started the game but left too little for its threads in one
    // of three starts: refused with the line, like 150.
    for (const int mib : {150, 200})
        QTest::addRow("address space of %d MiB", mib)
            << QStringList() << mib
            << QStringLiteral("Zu wenig Adressraum: das Spiel braucht mindestens 256 MiB, erlaubt sind %1 MiB (ulimit -v).").arg(mib);
}

void TestEnvironment::hardStartOpensTheWindowOrSaysWhy()
{
    if (!haveDisplay())
        QSKIP("needs an X display and xdotool (run under xvfb-run)");
    QFETCH(QStringList, changes);
    QFETCH(int, addressSpaceMiB);
    QFETCH(QString, message);
#if defined(__SANITIZE_ADDRESS__)
    if (addressSpaceMiB > 0)
        QSKIP("AddressSanitizer reserves more address space than any limit here");
#endif
    QStringList wrapper;
    if (addressSpaceMiB > 0) {
        if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
            QSKIP("needs prlimit (util-linux)");
        wrapper = {QStringLiteral("prlimit"), QStringLiteral("--as=%1").arg(qint64(addressSpaceMiB) << 20)};
    }
    QTemporaryDir dir;
    Game game(environment(changes << QStringLiteral("-WAYLAND_DISPLAY")), dir.path(), wrapper);
    if (!message.isEmpty()) {
        QVERIFY(game.process().waitForFinished(60'000));
        QCOMPARE(game.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(game.process().exitCode(), 1);
        QCOMPARE(QString::fromUtf8(game.stderrText()), QStringLiteral("mondlandung: ") + message + QLatin1Char('\n'));
        return;
    }
    QVERIFY(game.waitForWindow());
    game.clickStart();
    // Drawn: the picture and the readouts, not a black window. A window
    // that waits in the toolkit for a thread shows nothing at all.
    QImage shot;
    const QDeadlineTimer deadline(60'000);
    int dark = 0;
    do {
        QThread::msleep(200);
        shot = game.shot();
        dark = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                dark += qGray(shot.pixel(x, y)) < 8;
    } while (!deadline.hasExpired() && (shot.isNull() || dark > shot.width() * shot.height() / 2));
    QVERIFY(!shot.isNull());
    QVERIFY2(dark <= shot.width() * shot.height() / 2, qPrintable(QStringLiteral("%1 dark pixels").arg(dark)));
    QCOMPARE(game.close(), 0);
    QCOMPARE(game.stderrText(), QByteArray());
}

// The X server goes away under the running game, idle or in flight: one
// line that the connection broke, status 1, at once.
void TestEnvironment::lostDisplayGivesOneLine_data()
{
    QTest::addColumn<bool>("flying");
    QTest::newRow("idle") << false;
    QTest::newRow("in flight") << true;
}

void TestEnvironment::lostDisplayGivesOneLine()
{
    if (!haveDisplay())
        QSKIP("needs Xvfb and xdotool (run under xvfb-run)");
    QFETCH(bool, flying);
    OwnXServer server(QStringLiteral("1280x1024x24"));
    QVERIFY(server.ready());
    QTemporaryDir dir;
    Game game(environment({QStringLiteral("DISPLAY=") + server.display(), QStringLiteral("-XAUTHORITY"),
                           QStringLiteral("-WAYLAND_DISPLAY")}),
              dir.path());
    QVERIFY(game.waitForWindow());
    if (flying)
        QVERIFY(game.startFlight());
    server.kill();
    QVERIFY(game.process().waitForFinished(kPatienceMs));
    QCOMPARE(game.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.process().exitCode(), 1);
    QCOMPARE(QString::fromUtf8(game.stderrText()),
             QStringLiteral("mondlandung: Die Verbindung zur grafischen Anzeige „%1“ ist abgebrochen.\n").arg(server.display()));
}

// Without a session bus the D-Bus library would start dbus-launch and a
// bus of its own that outlive the game. Whatever the game starts carries
// its environment, so a marker in it finds them.
void TestEnvironment::noSessionBusLeavesNoHelper()
{
    if (!haveDisplay())
        QSKIP("needs an X display and xdotool (run under xvfb-run)");
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-launch")).isEmpty())
        QSKIP("dbus-launch (package dbus-x11) is not installed: nothing could be left behind");
    const QString marker = QStringLiteral("MONDLANDUNG_TEST_MARK=%1").arg(QCoreApplication::applicationPid());
    QTemporaryDir dir;
    {
        Game game(environment({QStringLiteral("-DBUS_SESSION_BUS_ADDRESS"), marker}), dir.path());
        QVERIFY(game.waitForWindow());
        QVERIFY(game.startFlight());
        QCOMPARE(game.close(), 0);
        QCOMPARE(game.stderrText(), QByteArray());
    }
    // The processes carrying the marker; a helper that is ending with the
    // game is given time to go, one that outlives it stays.
    const auto marked = [&marker] {
        QStringList found;
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs)) {
            QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
            if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(marker.toUtf8()))
                found << pid;
        }
        return found;
    };
    const QDeadlineTimer deadline(kLingerMs);
    QStringList pids = marked();
    while (!pids.isEmpty() && !deadline.hasExpired()) {
        QThread::msleep(100);
        pids = marked();
    }
    QStringList left;
    for (const QString &pid : pids) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        cmdline.open(QIODevice::ReadOnly);
        left << pid + QLatin1Char(' ') + QString::fromUtf8(cmdline.readAll().replace('\0', ' '));
        ::kill(pid.toInt(), SIGTERM); // not to outlive the test either
    }
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral("; "))));
}

// A dock matches an X11 window to its desktop entry by WM_CLASS and the
// entry's StartupWMClass (on Wayland by the app id, the entry's name).
void TestEnvironment::windowMatchesItsDesktopEntry()
{
    if (!haveDisplay() || QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
        QSKIP("needs an X display, xdotool and xprop (run under xvfb-run)");
    QFile entry(QStringLiteral(MONDLANDUNG_DESKTOP_ENTRY));
    QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString wmClass = QRegularExpression(QStringLiteral("^StartupWMClass=(.+)$"), QRegularExpression::MultilineOption)
                                .match(QString::fromUtf8(entry.readAll()))
                                .captured(1);
    QVERIFY(!wmClass.isEmpty());
    QTemporaryDir dir;
    Game game(environment({}), dir.path());
    QVERIFY(game.waitForWindow());
    const QString classes = run(QStringLiteral("xprop"), {QStringLiteral("-id"), game.window(), QStringLiteral("WM_CLASS")});
    QCOMPARE(classes.section(QLatin1String(", "), 1), QLatin1Char('"') + wmClass + QLatin1Char('"'));
    QCOMPARE(game.close(), 0);
}

void TestEnvironment::helpButtonSurvivesItsSurroundings_data()
{
    QTest::addColumn<QString>("dirName");  // the working directory, inside a temporary one
    QTest::addColumn<QString>("document"); // "file", "folder" or "none"
    QTest::addColumn<QString>("later");    // done to the directory once the game runs
    QTest::addColumn<bool>("opener");      // an xdg-open on PATH
    QTest::addColumn<bool>("asked");       // the opener is asked for the document

    QTest::newRow("document there") << "plain" << "file" << "" << true << true;
    QTest::newRow("no document") << "plain" << "none" << "" << true << true;
    QTest::newRow("no opener installed") << "plain" << "file" << "" << false << false;
    QTest::newRow("Hilfe.pdf is a folder") << "plain" << "folder" << "" << true << true;
    QTest::newRow("Hilfe.pdf is a folder, no opener") << "plain" << "folder" << "" << false << false;
    QTest::newRow("odd directory name") << "-rf $(echo x) 'a' \"b\" %20 #? ä 漢 \\" << "file" << "" << true << true;
    // As root the permission bits do not apply; the case then only shows
    // that the program does not depend on them.
    QTest::newRow("directory made unreadable") << "plain" << "file" << "chmod 000" << true << true;
    QTest::newRow("directory deleted") << "plain" << "none" << "delete" << true << false;
}

void TestEnvironment::helpButtonSurvivesItsSurroundings()
{
    if (!haveDisplay())
        QSKIP("needs an X display and xdotool (run under xvfb-run)");
    QFETCH(QString, dirName);
    QFETCH(QString, document);
    QFETCH(QString, later);
    QFETCH(bool, opener);
    QFETCH(bool, asked);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString bin = tmp.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    const QString log = tmp.filePath(QStringLiteral("opened.log"));
    if (opener) {
        // Records what it is asked to open, one argument a line; the log
        // appears whole, so that it is complete once it is there (mv by its
        // full path: PATH holds only this opener).
        QFile script(bin + QStringLiteral("/xdg-open"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$MONDLANDUNG_TEST_OPENLOG.$$\"\n"
                     "/bin/mv \"$MONDLANDUNG_TEST_OPENLOG.$$\" \"$MONDLANDUNG_TEST_OPENLOG\"\n");
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    const QString dir = tmp.filePath(dirName);
    QVERIFY(QDir().mkpath(dir));
    if (document == QLatin1String("file")) {
        QFile pdf(dir + QStringLiteral("/Hilfe.pdf"));
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4\n%%EOF\n");
    } else if (document == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/Hilfe.pdf")));
    }

    // Only our opener on PATH, and none of the desktop's usual variables
    // (the sanitizers' settings stay).
    QProcessEnvironment env;
    for (const char *keep : {"DISPLAY", "XAUTHORITY", "ASAN_OPTIONS", "UBSAN_OPTIONS"})
        env.insert(QString::fromLatin1(keep), qEnvironmentVariable(keep));
    env.insert(QStringLiteral("PATH"), bin);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("MONDLANDUNG_TEST_OPENLOG"), log);

    Game game(env, dir);
    QVERIFY(game.waitForWindow());
    if (later == QLatin1String("chmod 000"))
        QCOMPARE(::chmod(QFile::encodeName(dir).constData(), 0), 0);
    else if (later == QLatin1String("delete"))
        QVERIFY(QDir(dir).removeRecursively());

    QVERIFY(game.startFlight());
    game.clickHilfe();
    // The opener runs detached: waited for where it is asked, given a
    // while where it must not be.
    const QDeadlineTimer deadline(asked ? kPatienceMs : kNotAskedMs);
    while (!deadline.hasExpired() && !QFile::exists(log))
        QThread::msleep(50);
    QVERIFY(game.running());
    if (later == QLatin1String("chmod 000"))
        ::chmod(QFile::encodeName(dir).constData(), 0700);

    QFile opened(log);
    if (asked) {
        QVERIFY(opened.open(QIODevice::ReadOnly));
        const QList<QByteArray> args = opened.readAll().split('\n');
        QCOMPARE(args.size(), 2); // one argument, then the final newline
        const QUrl url = QUrl::fromEncoded(args.first(), QUrl::StrictMode);
        QVERIFY2(url.isLocalFile(), args.first().constData());
        QCOMPARE(url.toLocalFile(), QFileInfo(dir).canonicalFilePath() + QStringLiteral("/Hilfe.pdf"));
    } else {
        QVERIFY2(!opened.exists(), "the opener was asked although it cannot find anything");
    }
    QCOMPARE(game.close(), 0);
    QCOMPARE(game.stderrText(), QByteArray());
}

void TestEnvironment::everyLocaleWorksQuietly_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("separator");
    QTest::newRow("German") << "de_DE.UTF-8" << ",";
    QTest::newRow("Swiss German") << "de_CH.UTF-8" << ".";
    QTest::newRow("French") << "fr_FR.UTF-8" << ",";
    QTest::newRow("C") << "C" << ".";
    QTest::newRow("C.UTF-8") << "C.UTF-8" << ".";
    QTest::newRow("made up") << "xx_YY.kaputt@nirgends" << ".";
    QTest::newRow("empty") << "" << ".";
}

// The readouts follow the locale's decimal separator; the window starts
// and flies without a word on stderr.
void TestEnvironment::everyLocaleWorksQuietly()
{
    QFETCH(QString, locale);
    QFETCH(QString, separator);
    const QStringList changes = {QStringLiteral("LC_ALL=") + locale, QStringLiteral("-LANG"),
                                 QStringLiteral("-LC_NUMERIC")};

    QProcess replay;
    replay.setProcessEnvironment(environment(changes));
    replay.start(QStringLiteral(MONDLANDUNG_REPLAY), {});
    replay.write("click Button1\ntick Timer1\ndump\n");
    replay.closeWriteChannel();
    QVERIFY(replay.waitForFinished(kPatienceMs));
    QCOMPARE(replay.exitCode(), 0);
    QCOMPARE(replay.readAllStandardError(), QByteArray());
    const QJsonObject dump = QJsonDocument::fromJson(replay.readAllStandardOutput()).object();
    QCOMPARE(dump.value(QStringLiteral("vergangenezeit.Caption")).toString(), QStringLiteral("Zeit: 0") + separator + QStringLiteral("10 s"));
    QCOMPARE(dump.value(QStringLiteral("geschwindigkeitaus.Caption")).toString(),
             QStringLiteral("Geschwindigkeit: 1000") + separator + QStringLiteral("16 m/s"));
    QCOMPARE(dump.value(QStringLiteral("distanz.Caption")).toString(),
             QStringLiteral("Höhe über der  Oberfläche: 49899") + separator + QStringLiteral("98 m"));

    if (!haveDisplay())
        QSKIP("the window part needs an X display and xdotool (run under xvfb-run)");
    QTemporaryDir dir;
    Game game(environment(changes), dir.path());
    QVERIFY(game.waitForWindow());
    QVERIFY(game.startFlight());
    QCOMPARE(game.close(), 0);
    QCOMPARE(game.stderrText(), QByteArray());
}

QTEST_GUILESS_MAIN(TestEnvironment)
#include "tst_environment.moc"
