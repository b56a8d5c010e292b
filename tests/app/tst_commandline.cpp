// The game's own options, through the real program: answered in German on
// stdout, status 0, and without needing any display.

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

class TestCommandLine : public QObject
{
    Q_OBJECT

    // Runs the game with no display at all; returns its exit status.
    static int run(const QStringList &arguments, QByteArray &out, QByteArray &err)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        QProcess game;
        game.setProcessEnvironment(env);
        game.start(QStringLiteral(MONDLANDUNG_GAME), arguments);
        if (!game.waitForFinished(60000))
            return -1;
        out = game.readAllStandardOutput();
        err = game.readAllStandardError();
        return game.exitStatus() == QProcess::NormalExit ? game.exitCode() : -1;
    }

private slots:
    void answered_data();
    void answered();
    void otherOptionsStartTheGame();
};

void TestCommandLine::answered_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");

    const QString usage = QStringLiteral(
        "Aufruf: mondlandung [OPTION]\n"
        "Landesimulation auf Mond, Mars und Venus: öffnet das Spielfenster.\n"
        "\n"
        "Optionen:\n"
        "  -h, --help      zeigt diese Hilfe und beendet das Programm\n"
        "  -v, --version   zeigt die Version und beendet das Programm\n");
    const QString version = QStringLiteral("mondlandung " MONDLANDUNG_VERSION "\n");
    QTest::newRow("--help") << QStringList{"--help"} << usage;
    QTest::newRow("-h") << QStringList{"-h"} << usage;
    QTest::newRow("--version") << QStringList{"--version"} << version;
    QTest::newRow("-v") << QStringList{"-v"} << version;
    QTest::newRow("help wins over version") << QStringList{"-v", "-h"} << usage;
    QTest::newRow("beside a toolkit option") << QStringList{"-platform", "xcb", "--version"} << version;
}

void TestCommandLine::answered()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QByteArray out, err;
    QCOMPARE(run(arguments, out, err), 0);
    QCOMPARE(QString::fromUtf8(out), output);
    QCOMPARE(err, QByteArray());
}

// Anything else goes on to the start, which without a display ends with
// the game's own message, not with an answer to an option.
void TestCommandLine::otherOptionsStartTheGame()
{
    QByteArray out, err;
    QCOMPARE(run({QStringLiteral("-reverse")}, out, err), 1);
    QCOMPARE(out, QByteArray());
    QVERIFY2(err.startsWith("mondlandung: Keine grafische Anzeige gefunden"), err.constData());
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
