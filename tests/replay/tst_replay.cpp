// The replay tool's script protocol, as other tools use it.

#include "ReplayCorpus.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Everything a test can see of one finished run: exit code and both output streams as raw bytes.
// The -1 is a value no test expects, since good scripts end with 0 and bad ones with 2.
struct Result
{
    int exitCode = -1;
    QByteArray out, err;
};

// Runs the tool once, feeding it the whole script on standard input, and blocks until it has
// ended. Each call starts a new process, so no state passes from one script to the next; whatever
// a test needs must be set up in its own script.
Result replay(const QByteArray &script, const QByteArray &locale = "de_DE.UTF-8")
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL outranks LANG and the other LC_ variables, so the locale of the machine running the
    // tests cannot change the decimal separator in the captions.
    env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the tool picks offscreen itself
    env.remove(QStringLiteral("DISPLAY"));
    p.setProcessEnvironment(env);
    // Saved before the start, so the script is in the corpus even when the tool then crashes on
    // it.
    ReplayCorpus::save(script);
    p.start(QStringLiteral(REPLAY_EXECUTABLE), {});
    p.write(script);
    // Closes the pipe once the pending bytes are written. This end of file is what tells a reader
    // that the script is complete.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        p.kill();
    // After a crash exitCode() has no meaning, so -1 is returned in its place.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// Parses the last line of the output, as each dump is one line of JSON. Empty output still splits
// into one empty entry, so last() is valid and the object comes back empty; missing keys then read
// as 0, false or an empty string.
QJsonObject lastDump(const Result &r)
{
    // Without trimmed() the final newline would leave an empty last entry, and that would be
    // parsed instead of the dump.
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    return QJsonDocument::fromJson(lines.last()).object();
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data is not a test
// itself but supplies the rows for the slot of the same name, which then runs once per row.
class TestReplay : public QObject
{
    Q_OBJECT
private slots:
    void firstStepDump();
    void dumpHasTheKeysInOrder();
    void doublesReadBackExactly();
    void separatorFollowsLocale_data();
    void separatorFollowsLocale();
    void commentsAndEmptyLinesAreSkipped();
    void typeNeedsTheVisibleConsole();
    void typeKeepsBlanksVerbatim_data();
    void typeKeepsBlanksVerbatim();
    void hiddenControlsTakeNoClicks();
    void disabledTimerTicksDoNothing();
    void wholeFlightWithCheats();
    void shotWritesTheClientArea();
    void csvTablesTheStepsSinceStart();
    void csvBeginsAgainAtTheNextStart();
    void badInput_data();
    void badInput();
};

// One step of 0.1 s under 1.62 m/s² turns 1000 into 1000 + 0.1 * 1.62 = 1000.162. The JSON number
// keeps its decimal point, while the caption in the same dump has the comma of the German locale.
void TestReplay::firstStepDump()
{
    const Result r = replay("click Button1\ntick Timer1\ndump\n");
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.isEmpty());
    QVERIFY(r.out.contains("\"geschwindigkeit\":1000.162,"));
    QVERIFY(r.out.contains("\"lande.Top\":101,"));
    QVERIFY(r.out.contains("\"vergangenezeit.Caption\":\"Zeit: 0,10 s\""));
    QCOMPARE(r.out.count('\n'), 1); // one line, nothing else
}

// The order has to be read from the raw text, because QJsonObject sorts its keys and would hide a
// change. A new field in the dump must be added to the list at the same place.
void TestReplay::dumpHasTheKeysInOrder()
{
    const Result r = replay("dump\n");
    QCOMPARE(r.exitCode, 0);
    const QStringList expected = {
        "geschwindigkeit", "streckegeschaft", "hoehe", "zeit", "treibstoff", "treibstoffverbrauch",
        "triebwerk", "fallbeschleunigung", "gRakete", "fallschiermwirkung", "fallschierm", "planet",
        "resetted", "Form1.Caption", "vergangenezeit.Caption", "distanz.Caption",
        "geschwindigkeitaus.Caption", "treibstoffmenge.Caption", "Ausgabe.Caption",
        "Ausgabe.Font.Color", "Button2.Caption", "fallschiermenter.Caption", "console.Text",
        "console.Visible", "cheateingabe.Visible", "lande.Top", "lande.Visible", "landeduese.Top",
        "landeduese.Visible", "fallschirm.Top", "fallschirm.Visible", "exlplusion.Visible",
        "hintergrund.Visible", "hintergrundmars.Visible", "hintergrundvenus.Visible",
        "Timer1.Enabled", "fallschirmreparation.Enabled", "Treibstoffvorrat.Position",
        "tarro.Value", "fortschritt.Value"};
    QStringList keys;
    // A key follows an opening brace or a comma directly and ends in a quote and a colon. A
    // caption such as "Zeit: 0,10 s" does not match, since no quote follows its comma.
    const QRegularExpression key(QStringLiteral("[{,]\"([^\"]+)\":"));
    for (auto it = key.globalMatch(QString::fromUtf8(r.out)); it.hasNext();)
        keys << it.next().captured(1);
    QCOMPARE(keys, expected);
    const QJsonObject o = lastDump(r);
    QCOMPARE(o.value("distanz.Caption").toString(), QStringLiteral("Höhe über Oberfläche: 50000 m"));
    QCOMPARE(o.value("Ausgabe.Font.Color").toString(), QStringLiteral("clRed"));
    QCOMPARE(o.value("treibstoff").toInt(), 0);
    QVERIFY(o.value("resetted").toBool());
}

void TestReplay::doublesReadBackExactly()
{
    const Result r = replay("click Button1\ntick Timer1 7\ndump\n");
    const QJsonObject o = lastDump(r);
    double v = 1000, s = 0;
    for (int i = 0; i < 7; ++i) {
        // Repeats the tool's arithmetic: the sum is formed in long double and rounded to double
        // once per step. Speed comes first and the distance uses the new speed, so the first step
        // gives v = 1000.162 and s = 100.0162. Swapping the two lines would give s = 100.
        v = double(v + 0.1L * 1.62);
        s = double(s + 0.1L * v);
    }
    QCOMPARE(o.value("geschwindigkeit").toDouble(), v);
    QCOMPARE(o.value("streckegeschaft").toDouble(), s);
    // Shortest form of every bit: extended-precision sums give the double
    // nearest 0.7, where plain double sums would give 0.7000000000000001.
    QVERIFY(r.out.contains("\"zeit\":0.7,"));
}

void TestReplay::separatorFollowsLocale_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QString>("speed");
    // Both rows show the same speed, 1000.162, cut to two decimals; just the separator differs.
    QTest::newRow("German") << QByteArray("de_DE.UTF-8") << "Geschwindigkeit: 1000,16 m/s";
    QTest::newRow("C") << QByteArray("C") << "Geschwindigkeit: 1000.16 m/s";
}

void TestReplay::separatorFollowsLocale()
{
    QFETCH(QByteArray, locale);
    QFETCH(QString, speed);
    const Result r = replay("click Button1\ntick Timer1\ndump\n", locale);
    QCOMPARE(lastDump(r).value("geschwindigkeitaus.Caption").toString(), speed);
}

// A fresh tool has resetted true, so finding it still true shows that the click behind the # was
// not carried out, even with no blank after the sign.
void TestReplay::commentsAndEmptyLinesAreSkipped()
{
    const Result r = replay("# a comment\n\n#click Button1\ndump\n");
    QCOMPARE(r.exitCode, 0);
    QVERIFY(lastDump(r).value("resetted").toBool());
}

// The first "type" meets a hidden console and is dropped without an error. The click on Label1
// shows the console, so the second one arrives. The click on cheateingabe applies the text and
// hides the console, but the text stays in it.
void TestReplay::typeNeedsTheVisibleConsole()
{
    const Result r = replay("type yhx\ndump\nclick Label1\ntype yhx\ndump\nclick cheateingabe\ndump\n");
    QCOMPARE(r.exitCode, 0);
    const QList<QByteArray> dumps = r.out.trimmed().split('\n');
    // Checked before the entries are used, as an index past the end of the list would abort the
    // whole test program.
    QCOMPARE(dumps.size(), 3);
    const QJsonObject hidden = QJsonDocument::fromJson(dumps[0]).object();
    const QJsonObject shown = QJsonDocument::fromJson(dumps[1]).object();
    const QJsonObject applied = QJsonDocument::fromJson(dumps[2]).object();
    QCOMPARE(hidden.value("console.Text").toString(), QString());
    QCOMPARE(shown.value("console.Text").toString(), QStringLiteral("yhx"));
    QVERIFY(shown.value("console.Visible").toBool());
    QCOMPARE(applied.value("treibstoffverbrauch").toInt(), 0);
    QVERIFY(!applied.value("console.Visible").toBool());
    QCOMPARE(applied.value("console.Text").toString(), QStringLiteral("yhx"));
}

void TestReplay::typeKeepsBlanksVerbatim_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("text");
    // Just the first blank after "type" separates; the second one here already belongs to the
    // text, and so does the blank at the end of the line.
    QTest::newRow("blanks inside and around") << QByteArray("type  a  b ") << " a  b ";
    QTest::newRow("type alone gives empty text") << QByteArray("type") << "";
    QTest::newRow("umlauts") << QByteArray("type Höhe über") << "Höhe über";
    QTest::newRow("quotes and backslash") << QByteArray("type \"a\\b\"") << "\"a\\b\"";
}

void TestReplay::typeKeepsBlanksVerbatim()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, text);
    // "type old" goes first so that the row with "type" alone proves something: the text must be
    // replaced by an empty one, not merely have been empty from the start.
    const Result r = replay("click Label1\ntype old\n" + line + "\ndump\n");
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(lastDump(r).value("console.Text").toString(), text);
}

void TestReplay::hiddenControlsTakeNoClicks()
{
    // "Eingabe" is hidden until the console is shown: the click is ignored.
    const Result r = replay("click Label1\ntype jox\nclick Button4\nclick cheateingabe\ndump\n");
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(lastDump(r).value("Ausgabe.Caption").toString(), QString());
    QCOMPARE(lastDump(r).value("lande.Top").toInt(), 100);
}

// Without a click on Button1 no flight is running. Ticking is then still a valid command with exit
// code 0, unlike a misspelt timer name, but the time stays at 0.
void TestReplay::disabledTimerTicksDoNothing()
{
    const Result r = replay("tick Timer1 50\ntick fallschirmreparation 3\ndump\n");
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(lastDump(r).value("zeit").toDouble(), 0.0);
}

// Follows one flight through three dumps. The parachute opened right after Start is broken three
// steps later; one tick of fallschirmreparation lets the next click open it again; then the flight
// runs to the ground.
void TestReplay::wholeFlightWithCheats()
{
    // The 100000 ticks are an upper bound, not the length of the flight: Timer1 switches itself
    // off at the end and the remaining ticks do nothing.
    const Result r = replay("click planetaendern\n"
                            "click Label1\ntype mendup\nclick cheateingabe\n"
                            "click Button1\nclick fallschiermenter\ntick Timer1 3\n"
                            "dump\n"
                            "tick fallschirmreparation\nclick fallschiermenter\ndump\n"
                            "tick Timer1 100000\ndump\n");
    QCOMPARE(r.exitCode, 0);
    const QList<QByteArray> dumps = r.out.trimmed().split('\n');
    QCOMPARE(dumps.size(), 3);
    const QJsonObject broken = QJsonDocument::fromJson(dumps[0]).object();
    QCOMPARE(broken.value("fallschierm").toString(), QStringLiteral("kaputt"));
    QCOMPARE(broken.value("fallschiermenter.Caption").toString(), QStringLiteral("Zerstört"));
    const QJsonObject again = QJsonDocument::fromJson(dumps[1]).object();
    QCOMPARE(again.value("fallschierm").toString(), QStringLiteral("ausgefahren"));
    QVERIFY(again.value("fallschirm.Visible").toBool());
    const QJsonObject end = QJsonDocument::fromJson(dumps[2]).object();
    QVERIFY(!end.value("Timer1.Enabled").toBool());
    QCOMPARE(end.value("Form1.Caption").toString(), QStringLiteral("Marslandung"));
    // The two blanks before "Oberfläche" belong to the expected text, and the wording differs from
    // the caption before the flight, "Höhe über Oberfläche".
    QCOMPARE(end.value("distanz.Caption").toString(), QStringLiteral("Höhe über der  Oberfläche: 0 m"));
}

void TestReplay::shotWritesTheClientArea()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shot.png"));
    const Result r = replay("shot " + file.toUtf8() + "\n");
    QCOMPARE(r.exitCode, 0);
    const QImage shot(file);
    // If no readable image was written, QImage is null with size 0 x 0, so this also checks that
    // the file exists.
    QCOMPARE(shot.size(), QSize(973, 795));
    // The Moon's black sky at the top left, the lander's silver in its box.
    const QColor sky = shot.pixelColor(200, 20);
    QVERIFY(sky.red() < 40 && sky.green() < 40);
}

namespace {

// Returns the lines without their newlines and drops the empty entry after the last one. A file
// that cannot be opened gives an empty list, which the callers' size checks catch before they
// index into it.
QList<QByteArray> csvRows(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> rows = f.readAll().split('\n');
    if (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return rows;
}

} // namespace

void TestReplay::csvTablesTheStepsSinceStart()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("flug.csv"));
    // Under a German locale, too, the table has decimal points.
    const Result r = replay("click Button1\ntick Timer1 3\nclick Button2\ntick Timer1 2\n"
                            "csv " + file.toUtf8() + "\ndump\n");
    QCOMPARE(r.exitCode, 0);
    const QList<QByteArray> rows = csvRows(file);
    QCOMPARE(rows.size(), 1 + 1 + 5); // header, Start, five steps
    QCOMPARE(QString::fromUtf8(rows[0]),
             QStringLiteral("Zeit in s,Höhe in m,Geschwindigkeit in m/s,Treibstoff in l,Triebwerk an,Fallschirm"));
    QCOMPARE(rows[1], QByteArray("0,50000,1000,10000,0,eingefahren"));
    // Speed 1000 + 0.1 * 1.62 = 1000.162, height 50000 - 0.1 * 1000.162 = 49899.9838. Commas
    // separate the fields, so a decimal comma would split these numbers in two.
    QCOMPARE(rows[2], QByteArray("0.1,49899.9838,1000.162,10000,0,eingefahren"));
    QVERIFY2(rows[4].endsWith(",10000,0,eingefahren"), rows[4].constData());
    // The first step with the engine on burns 10 l: 10000 becomes 9990.
    QVERIFY2(rows[5].endsWith(",9990,1,eingefahren"), rows[5].constData());
    // The last row is the state the dump shows, to the last bit.
    const QList<QByteArray> last = rows[6].split(',');
    const QJsonObject dump = lastDump(r);
    QCOMPARE(last[0].toDouble(), dump.value("zeit").toDouble());
    QCOMPARE(last[1].toDouble(), dump.value("hoehe").toDouble());
    QCOMPARE(last[2].toDouble(), dump.value("geschwindigkeit").toDouble());
    QCOMPARE(last[3].toInt(), dump.value("treibstoff").toInt());
}

void TestReplay::csvBeginsAgainAtTheNextStart()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("erster.csv"));
    const QString second = dir.filePath(QStringLiteral("zweiter.csv"));
    // A free fall to the ground: the table ends with the touchdown step,
    // below the surface; ticks after it add nothing. A click on Start
    // that starts nothing keeps the table.
    const Result r = replay("click Button1\ntick Timer1 100000\ntick Timer1 5\nclick Button1\n"
                            "csv " + first.toUtf8() + "\n"
                            "click Button4\nclick Button1\ntick Timer1\ncsv " + second.toUtf8() + "\n");
    QCOMPARE(r.exitCode, 0);
    const QList<QByteArray> fall = csvRows(first);
    QVERIFY(fall.size() > 100);
    // Field 1 is the height. Together with the next check this proves that exactly one row lies
    // below the surface, the last.
    QVERIFY2(fall.last().split(',')[1].toDouble() < 0, fall.last().constData());
    QVERIFY2(fall[fall.size() - 2].split(',')[1].toDouble() >= 0, fall[fall.size() - 2].constData());
    const QList<QByteArray> again = csvRows(second);
    // Header, Start and one step: none of the first flight's rows are left.
    QCOMPARE(again.size(), 3);
    QCOMPARE(again[1], QByteArray("0,50000,1000,10000,0,eingefahren"));
}

// Each message is just a part of the expected error text, so "Zeile 1: Anzahl" leaves the rest of
// the sentence open.
void TestReplay::badInput_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("unknown command") << QByteArray("dump\nfly away\n") << QByteArray("Zeile 2: unbekannter Befehl");
    QTest::newRow("unknown control") << QByteArray("click Button9\n") << QByteArray("Zeile 1: unbekanntes Bedienelement");
    QTest::newRow("lower-case control") << QByteArray("click button1\n") << QByteArray("Zeile 1: unbekanntes Bedienelement");
    QTest::newRow("unknown timer") << QByteArray("tick fenstergrosse\n") << QByteArray("Zeile 1: unbekannter Timer");
    QTest::newRow("zero count") << QByteArray("tick Timer1 0\n") << QByteArray("Zeile 1: Anzahl");
    QTest::newRow("negative count") << QByteArray("tick Timer1 -3\n") << QByteArray("Zeile 1: Anzahl");
    QTest::newRow("fractional count") << QByteArray("tick Timer1 1.5\n") << QByteArray("Zeile 1: Anzahl");
    QTest::newRow("word count") << QByteArray("tick Timer1 viele\n") << QByteArray("Zeile 1: Anzahl");
    // Twenty digits do not fit into a 64-bit integer, so the count must be refused rather than
    // wrapped round.
    QTest::newRow("huge count") << QByteArray("tick Timer1 99999999999999999999\n") << QByteArray("Zeile 1: Anzahl");
    QTest::newRow("extra argument") << QByteArray("tick Timer1 2 3\n") << QByteArray("Zeile 1: Aufruf: tick");
    // The empty first line is skipped but still counted, hence "Zeile 2".
    QTest::newRow("unwritable file") << QByteArray("\nshot /nonexistent/dir/x.png\n") << QByteArray("Zeile 2: „/nonexistent/dir/x.png“ kann nicht geschrieben werden: der Ordner existiert nicht");
    QTest::newRow("csv before any Start") << QByteArray("click Button2\ncsv /tmp/flug.csv\n") << QByteArray("Zeile 2: „/tmp/flug.csv“ kann nicht geschrieben werden: es wurde noch kein Flug gestartet");
    QTest::newRow("csv without a name") << QByteArray("click Button1\ncsv\n") << QByteArray("Zeile 2: Aufruf: csv DATEI");
    QTest::newRow("csv into a missing folder") << QByteArray("click Button1\ncsv /nonexistent/dir/x.csv\n") << QByteArray("Zeile 2: „/nonexistent/dir/x.csv“ kann nicht geschrieben werden: der Ordner existiert nicht");
    // The length is given because the script contains a zero byte, at which a plain C string would
    // end. It must be adjusted whenever the literal changes: 5 + 3 + 8 + 1 = 17.
    QTest::newRow("binary") << QByteArray("dump\n\x00\xff\xfe garbage\n", 17) << QByteArray("Zeile 2: unbekannter Befehl");
}

void TestReplay::badInput()
{
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, message);
    const Result r = replay(script);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(message), r.err.constData());
    // One message and no more: the tool must not go on to report further errors.
    QCOMPARE(r.err.count('\n'), 1);
    // What came before the bad line was still carried out and printed.
    QCOMPARE(r.out.count('\n'), script.startsWith("dump") ? 1 : 0);
}

// The test itself needs no GUI application: windows exist just in the tool's process, and QImage
// works without one. The application object still supplies the name used for the corpus files.
QTEST_GUILESS_MAIN(TestReplay)
#include "tst_replay.moc"
