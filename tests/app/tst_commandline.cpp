// The game's command line, through the real program and without any
// display: its own options answered in German on stdout with status 0, a
// wrong call refused with one German line on stderr and status 2, the
// toolkit's options left for the start.

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

// Each test slot runs once per row of its matching _data slot. Every row passes its arguments to
// run(), which starts a fresh process and hands back the exit status and both output streams, so
// no row depends on another. The status tells the outcomes apart: 0 for an answered option, 2 for
// a refused call, 1 for a start that got as far as missing a display.
class TestCommandLine : public QObject
{
    Q_OBJECT

    // Runs the game with no display at all; returns its exit status.
    static int run(const QStringList &arguments, QByteArray &out, QByteArray &err)
    {
        // The child would inherit these variables. With one left in, the game could find a display
        // or another platform plugin, and the rows expecting status 1 would open it instead.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        QProcess game;
        game.setProcessEnvironment(env);
        game.start(QStringLiteral(MONDLANDUNG_GAME), arguments);
        // Also false when the program could not be started. On a timeout the QProcess destructor
        // kills the game, and out and err stay as the caller passed them.
        if (!game.waitForFinished(60000))
            return -1;
        out = game.readAllStandardOutput();
        err = game.readAllStandardError();
        // The exit code means nothing after a crash, so that gives -1 too, a status no test
        // expects.
        return game.exitStatus() == QProcess::NormalExit ? game.exitCode() : -1;
    }

private slots:
    void answered_data();
    void answered();
    void wrongCallIsRefused_data();
    void wrongCallIsRefused();
    void toolkitOptionsStartTheGame_data();
    void toolkitOptionsStartTheGame();
};

void TestCommandLine::answered_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");

    // Compared in full, so a change to the help text, even in its spacing, has to be made here as
    // well.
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
    // The order does not decide: -v comes first and the usage is still printed.
    QTest::newRow("help wins over version") << QStringList{"-v", "-h"} << usage;
    // Here xcb has to be taken as the value of -platform; read as an argument of its own it would
    // be refused with status 2.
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

void TestCommandLine::wrongCallIsRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("problem");

    // Only the middle of the message stands here; wrongCallIsRefused() puts it into the full line.
    // Qt Test reads a plain literal in a row as UTF-8 into a QString, which keeps the German
    // quotes intact.
    QTest::newRow("unknown long option") << QStringList{"--foo"} << "unbekannte Option „--foo“";
    QTest::newRow("unknown short option") << QStringList{"-x"} << "unbekannte Option „-x“";
    QTest::newRow("short options are not bundled") << QStringList{"-hv"} << "unbekannte Option „-hv“";
    QTest::newRow("stray argument") << QStringList{"Hilfe.pdf"} << "unerwartetes Argument „Hilfe.pdf“";
    QTest::newRow("stray argument after a toolkit option's value")
        << QStringList{"-platform", "xcb", "mond"} << "unerwartetes Argument „mond“";
    QTest::newRow("empty argument") << QStringList{""} << "unerwartetes Argument „“";
    QTest::newRow("lone dash") << QStringList{"-"} << "unerwartetes Argument „-“";
    QTest::newRow("end-of-options marker") << QStringList{"--", "-reverse"} << "unerwartetes Argument „--“";
    QTest::newRow("toolkit option without its value")
        << QStringList{"-reverse", "-platform"} << "die Option „-platform“ braucht einen Wert";
    QTest::newRow("toolkit option whose value only follows =")
        << QStringList{"-qmljsdebugger"} << "die Option „-qmljsdebugger“ braucht ihren Wert nach „=“";
    // Not a rule for all toolkit options: -style=fusion is accepted below.
    QTest::newRow("toolkit option that takes no =value")
        << QStringList{"-platform=xcb"} << "unbekannte Option „-platform=xcb“";
    QTest::newRow("own option with a value") << QStringList{"--help=ja"} << "die Option „--help“ nimmt keinen Wert";
    // A mistake outweighs a valid --help or --version, whether it comes after it, as here, or
    // before it, as in the next row.
    QTest::newRow("wrong call beside --help") << QStringList{"--help", "--foo"} << "unbekannte Option „--foo“";
    QTest::newRow("wrong call beside --version")
        << QStringList{"Mars", "--version"} << "unerwartetes Argument „Mars“";
}

// Refused before the start looks for a display: without one the start
// would end with its own message and status 1, hiding the real mistake.
void TestCommandLine::wrongCallIsRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, problem);
    QByteArray out, err;
    QCOMPARE(run(arguments, out, err), 2);
    QCOMPARE(out, QByteArray());
    // The whole of stderr is compared, so an additional warning line would fail the row too.
    QCOMPARE(QString::fromUtf8(err),
             QStringLiteral("mondlandung: %1 – „mondlandung --help“ zeigt die Aufrufhilfe\n").arg(problem));
}

void TestCommandLine::toolkitOptionsStartTheGame_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("switch") << QStringList{"-reverse"};
    QTest::newRow("switch with two dashes") << QStringList{"--reverse"};
    QTest::newRow("value in the next argument") << QStringList{"-style", "fusion"};
    QTest::newRow("value after =") << QStringList{"-style=fusion"};
    QTest::newRow("X11 options") << QStringList{"-name", "mondlandung", "-title", "Mondlandung", "-nograb"};
    // The identifier must be taken as the option's value, or the call would be refused as having a
    // stray argument.
    QTest::newRow("session manager's restart") << QStringList{"-session", "1234abcd"};
}

// The toolkit's options go on to the start, which without a display ends
// with the game's own message, not with an answer to an option.
void TestCommandLine::toolkitOptionsStartTheGame()
{
    QFETCH(QStringList, arguments);
    QByteArray out, err;
    QCOMPARE(run(arguments, out, err), 1);
    QCOMPARE(out, QByteArray());
    QVERIFY2(err.startsWith("mondlandung: Keine grafische Anzeige gefunden"), err.constData());
}

// Runs the tests under a QCoreApplication, so that the test program needs no display either.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
