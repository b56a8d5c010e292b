// The real program started where things are missing or odd: no display,
// a display that cannot be reached or refuses us, no document opener, a
// "Hilfe.pdf" that is a folder, a working directory with a strange name,
// one deleted or unreadable under the running program, and foreign or
// made-up locales. It must say one clear line and stop, or run quietly.
//
// Runs under xvfb-run; the cases that need a window skip without DISPLAY.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <sys/stat.h>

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

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30'000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A display number no server listens on.
QString freeDisplay()
{
    for (int n = 150; n < 1000; ++n) {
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
    Game(const QProcessEnvironment &env, const QString &dir)
    {
        m_p.setProcessEnvironment(env);
        m_p.setWorkingDirectory(dir);
        m_p.start(QStringLiteral(MONDLANDUNG_GAME), {});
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
        const QDeadlineTimer deadline(60'000);
        while (!deadline.hasExpired() && m_p.state() == QProcess::Running) {
            m_window = run(QStringLiteral("xdotool"),
                           {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                            QString::number(m_p.processId()), QStringLiteral("--name"), QStringLiteral("^Mondlandung$")})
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
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QStringLiteral("--window"), m_window, QString::number(x),
                           QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
    }
    void clickHilfe() { click(768 + 16 + 48, 24 + 32); }
    void clickStart() { click(703 + 16 + 116, 181 + 28); }

    bool running() const { return m_p.state() == QProcess::Running; }

    // Closes the window as a window manager's close button would and
    // returns the exit code (-1: it had to be killed).
    int close()
    {
#ifdef MONDLANDUNG_WMCLOSE
        QProcess::execute(QStringLiteral(MONDLANDUNG_WMCLOSE), {m_window});
        if (m_p.waitForFinished(30'000))
            return m_p.exitStatus() == QProcess::NormalExit ? m_p.exitCode() : -1;
#endif
        m_p.terminate();
        m_p.waitForFinished(30'000);
        return m_p.exitStatus() == QProcess::NormalExit ? m_p.exitCode() : -1;
    }

    QByteArray stderrText() { return m_p.readAllStandardError(); }

private:
    QProcess m_p;
    QString m_window;
};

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
    void helpButtonSurvivesItsSurroundings_data();
    void helpButtonSurvivesItsSurroundings();
    void everyLocaleWorksQuietly_data();
    void everyLocaleWorksQuietly();
};

void TestEnvironment::noReachableDisplayGivesOneLine_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<bool>("othersMaySpeakFirst"); // Xlib prints the server's refusal itself
    const QStringList none = {QStringLiteral("-DISPLAY"), QStringLiteral("-WAYLAND_DISPLAY")};
    QTest::newRow("no display at all") << none << false;
    QTest::newRow("display without a server")
        << QStringList{QStringLiteral("DISPLAY=") + freeDisplay(), QStringLiteral("-WAYLAND_DISPLAY")} << false;
    QTest::newRow("display that is no display name")
        << QStringList{QStringLiteral("DISPLAY=kein Bildschirm"), QStringLiteral("-WAYLAND_DISPLAY")} << false;
    QTest::newRow("xcb asked for, no display") << none + QStringList{QStringLiteral("QT_QPA_PLATFORM=xcb")} << false;
    QTest::newRow("wayland asked for, no socket") << none + QStringList{QStringLiteral("QT_QPA_PLATFORM=wayland")} << false;
    QTest::newRow("wayland socket that does not exist")
        << QStringList{QStringLiteral("-DISPLAY"), QStringLiteral("WAYLAND_DISPLAY=wayland-404")} << false;
    QTest::newRow("platform plugin that does not exist")
        << none + QStringList{QStringLiteral("QT_QPA_PLATFORM=nonsense")} << false;
    if (haveDisplay())
        QTest::newRow("display that refuses us")
            << QStringList{QStringLiteral("XAUTHORITY=/nonexistent"), QStringLiteral("-WAYLAND_DISPLAY")} << true;
}

void TestEnvironment::noReachableDisplayGivesOneLine()
{
    QFETCH(QStringList, changes);
    QFETCH(bool, othersMaySpeakFirst);
    QProcess p;
    p.setProcessEnvironment(environment(changes));
    p.start(QStringLiteral(MONDLANDUNG_GAME), {});
    QVERIFY(p.waitForFinished(60'000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit); // no abort, no core
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(p.readAllStandardOutput(), QByteArray());
    const QByteArray err = p.readAllStandardError();
    QVERIFY2(err.endsWith('\n'), err.constData());
    const QList<QByteArray> lines = err.chopped(1).split('\n');
    QVERIFY2(othersMaySpeakFirst || lines.size() == 1, err.constData());
    QVERIFY2(lines.last().startsWith("mondlandung: "), err.constData());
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
        // Records what it is asked to open, one argument a line.
        QFile script(bin + QStringLiteral("/xdg-open"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$MONDLANDUNG_TEST_OPENLOG\"\n");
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

    game.clickStart();
    game.clickHilfe();
    // The opener runs detached; give it time to write, then look.
    const QDeadlineTimer deadline(asked ? 30'000 : 2'000);
    while (!deadline.hasExpired() && !QFile::exists(log))
        QThread::msleep(50);
    QThread::msleep(200);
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
    QVERIFY(replay.waitForFinished(60'000));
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
    game.clickStart();
    QThread::msleep(500);
    QVERIFY(game.running());
    QCOMPARE(game.close(), 0);
    QCOMPARE(game.stderrText(), QByteArray());
}

QTEST_GUILESS_MAIN(TestEnvironment)
#include "tst_environment.moc"
