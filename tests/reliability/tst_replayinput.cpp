// mondlandung-replay fed what no script should hold: binary data, broken
// UTF-8, control characters, endless lines, absurd counts. It must end
// each time with one readable line on stderr and status 2, or carry the
// script out; never crash, hang or print anything but JSON on stdout.

#include "ReplayCorpus.h"

#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "Replay.h"

#include <random>

namespace {

// The defaults describe a run that never got going: not finished, crashed, exit code -1. A tool
// that cannot be started therefore fails the first check of each test that goes through replay().
struct Result
{
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray out, err;
};

// Runs the tool once with the script on its standard input and collects what came back. The script
// is handed to ReplayCorpus::save before the start, so that happens even if the tool then fails to
// start or hangs.
Result replay(const QByteArray &script)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides LANG and the other LC_ variables, so the tool sees the same locale whatever
    // the caller has set. The other variables are passed on as they are.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    p.setProcessEnvironment(env);
    ReplayCorpus::save(script);
    p.start(QStringLiteral(MONDLANDUNG_REPLAY), {});
    Result r;
    if (!p.waitForStarted())
        return r;
    // write() only queues the bytes, and closeWriteChannel() ends the input once they are gone,
    // which is how the tool sees the end of the script. The queue is drained inside
    // waitForFinished(), which also reads the output meanwhile, so neither a 10 MB script nor 10
    // 000 dumps can block the two sides against each other.
    p.write(script);
    p.closeWriteChannel();
    // Only a guard against a hang; every script here is done in seconds.
    r.finished = p.waitForFinished(300'000);
    if (!r.finished)
        p.kill();
    r.status = p.exitStatus();
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Stdout is nothing but JSON objects, one a line.
bool onlyJsonLines(const QByteArray &out, int expectedLines)
{
    // The number of newlines equals the number of lines only if the last line is finished too,
    // hence the second condition. With no lines expected, empty output passes.
    if (out.count('\n') != expectedLines || (!out.isEmpty() && !out.endsWith('\n')))
        return false;
    // Splitting "{}\n" gives "{}" and an empty piece behind the last newline; that piece is
    // skipped, as it would not parse. A parse error gives a null document, for which isObject() is
    // false, just as it is for an array.
    for (const QByteArray &line : out.split('\n')) {
        if (!line.isEmpty() && !QJsonDocument::fromJson(line).isObject())
            return false;
    }
    return true;
}

// Noise that repeats: the C++ standard fixes the output of mt19937 for a given seed, so a failing
// row fails again with the same bytes. Each byte is the lowest eight bits of one draw, so
// newlines, NULs and '#' can all occur.
QByteArray randomBytes(int size, unsigned seed)
{
    std::mt19937 rng(seed);
    QByteArray bytes(size, '\0');
    for (char &c : bytes)
        c = char(rng() & 0xff);
    return bytes;
}

// The line a script of noise is refused at: its first line that is
// neither empty nor a comment.
int firstCommandLine(const QByteArray &script)
{
    // Lines are counted from 1, as in the tool's messages. "\n#a\nfly" splits into "", "#a" and
    // "fly", so the result is 3. Only a '#' in the first column makes a comment here; a line
    // holding just a blank counts as a command.
    const QList<QByteArray> lines = script.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].isEmpty() && !lines[i].startsWith('#'))
            return i + 1;
    }
    // No command at all; 0 is no valid line number.
    return 0;
}

// trimmed() removes the final newline, without which last() would be the empty piece behind it.
// Empty output gives an empty object, whose values read as empty text, 0 or false.
QJsonObject lastDump(const QByteArray &out)
{
    return QJsonDocument::fromJson(out.trimmed().split('\n').last()).object();
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs each as a test, apart from the
// ones ending in _data. Such a slot fills the table for the test of the same name, which is then
// called once per row. The pairs are matched by name alone, so both must be renamed together.
class TestReplayInput : public QObject
{
    Q_OBJECT
private slots:
    void badScriptsGetOneClearLine_data();
    void badScriptsGetOneClearLine();
    void oddButValidScriptsRun_data();
    void oddButValidScriptsRun();
    void typedTextArrivesUnchanged_data();
    void typedTextArrivesUnchanged();
    void hugeCountsOnStoppedTimersReturnAtOnce();
    void brokenSurroundingsGetOneClearLine_data();
    void brokenSurroundingsGetOneClearLine();
    void shotsIgnoreTheCallersRendering_data();
    void shotsIgnoreTheCallersRendering();
};

// Each row is a script that must be refused, with the line it is refused at and the beginning of
// the message. The message need not be complete, so several rows stop where the rest adds nothing.
void TestReplayInput::badScriptsGetOneClearLine_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("message"); // after "Zeile N: "
    QTest::addColumn<int>("dumps");          // printed before the bad line

    // A literal passed as script is cut at its first NUL, so rows with a NUL build a QByteArray
    // with an explicit length, such as 6 for "du\0mp\n". The message is wrapped because a bare
    // literal would be stored as QString, which does not match the column's type.
    auto row = [](const char *name, const QByteArray &script, int line, const char *message, int dumps = 0) {
        QTest::newRow(name) << script << line << QByteArray(message) << dumps;
    };
    row("NUL inside a command", QByteArray("du\0mp\n", 6), 1, "unbekannter Befehl „du\\x00mp“");
    row("terminal escapes", "\x1b[2J\x1b]0;owned\x07\n", 1, "unbekannter Befehl „\\x1b[2J\\x1b]0;owned\\x07“");
    row("Windows line ends are refused, not reread", "dump\r\n", 1,
        "die Zeile endet mit \\x0d (Windows-Zeilenende); Skripte brauchen LF-Zeilenenden");
    row("Windows line end after a shot name", "shot out.png\r\n", 1, "die Zeile endet mit \\x0d");
    row("tab instead of a blank", "click\tButton1\n", 1, "unbekannter Befehl „click\\x09Button1“");
    // The literal is split after \xae because a hexadecimal escape takes in every hex digit that
    // follows, and the B of Button1 is one. The same goes for other split literals in these
    // tables.
    row("bidi override in a name", "click \xe2\x80\xae" "Button1\n", 1, "unbekanntes Bedienelement „\\u202eButton1“");
    row("no-break space in a name", "click \xc2\xa0" "Button1\n", 1, "unbekanntes Bedienelement „\\u00a0Button1“");
    // The expected text goes no further than the first replacement character, EF BF BD in UTF-8,
    // so the row does not fix how many of them the three bad bytes turn into.
    row("invalid UTF-8", "\xff\xfe\xfd\n", 1, "unbekannter Befehl „\xef\xbf\xbd");
    // C1 A4 is the forbidden two-byte form of 0x64, the letter d: (1 << 6) | 0x24. A lax decoder
    // would read "dump" and run it.
    row("overlong UTF-8", "\xc1\xa4ump\n", 1, "unbekannter Befehl");
    // Two bytes of byte order mark and five characters of two bytes each make 12. The line ends at
    // the byte 0x0a, so its NULs are part of the command.
    row("UTF-16 script", QByteArray("\xff\xfe" "d\0u\0m\0p\0\n\0", 12), 1, "unbekannter Befehl");
    // Kept in a variable because the expected line number is worked out from the very bytes that
    // are sent.
    const QByteArray noise = randomBytes(1 << 16, 1);
    row("64 KiB of random bytes", noise, firstCommandLine(noise), "unbekannter Befehl");
    row("truncated character, no final newline", "click Button\xc3", 1, "unbekanntes Bedienelement „Button\xef\xbf\xbd“");
    row("bad last line without newline", "dump\nfly", 2, "unbekannter Befehl „fly“", 1);
    row("long command is cut with an ellipsis", QByteArray(100, 'x') + '\n', 1,
        "unbekannter Befehl „xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…“");
    // The limit is 1048576 bytes, which is 1 << 20. The message names the limit and quotes nothing
    // of the line.
    row("10 MB line", QByteArray(10'000'000, 'x') + '\n', 1, "die Zeile ist länger als 1048576 Bytes");
    row("10 million typed characters", "click Label1\ntype " + QByteArray(10'000'000, 'z') + '\n', 2,
        "die Zeile ist länger als 1048576 Bytes");
    // The limit must take hold without a newline ever arriving. The other side of the boundary, a
    // line of exactly kMaxLineBytes, is among the valid scripts.
    row("one byte over the line limit, no newline", QByteArray(Replay::kMaxLineBytes + 1, 'y'), 1,
        "die Zeile ist länger als");
    row("ten million empty lines first", QByteArray(10'000'000, '\n') + "fly\n", 10'000'001, "unbekannter Befehl");
    // U+FF15 is a five to Unicode, as the U+0663 of the next row is a three, so a digit test that
    // goes by Unicode class would let both through. Only ASCII digits make a count.
    row("full-width digit count", "tick Timer1 \xef\xbc\x95\n", 1, "Anzahl „\xef\xbc\x95“ ist keine positive ganze Zahl");
    row("Arabic-Indic digit count", "tick Timer1 \xd9\xa3\n", 1, "Anzahl „");
    row("count with a plus sign", "tick Timer1 +5\n", 1, "Anzahl „+5“ ist keine positive ganze Zahl");
    row("hexadecimal count", "tick Timer1 0x10\n", 1, "Anzahl „0x10“ ist keine");
    row("count with an exponent", "tick Timer1 1e3\n", 1, "Anzahl „1e3“ ist keine");
    row("zero with leading zeros", "tick Timer1 000\n", 1, "Anzahl „000“ ist keine positive ganze Zahl");
    row("count one above the limit", "tick Timer1 1000001\n", 1, "Anzahl 1000001 ist zu groß (höchstens 1000000)");
    row("18-digit count", "tick Timer1 999999999999999999\n", 1, "Anzahl 999999999999999999 ist zu groß");
    // This is 2^63 - 1, the last value that fits a signed 64-bit integer. The 30-digit row below
    // does not fit, and must still be reported as too large with its digits intact, not as
    // something that is no number.
    row("largest 64-bit count", "tick Timer1 9223372036854775807\n", 1,
        "Anzahl 9223372036854775807 ist zu groß (höchstens 1000000)");
    row("30-digit count", "tick Timer1 999999999999999999999999999999\n", 1, "Anzahl 999999999999999999999999999999 ist zu groß");
    row("two blanks before the count", "tick Timer1  5\n", 1, "Aufruf: tick TIMER [N]");
    row("trailing blank after the count", "tick Timer1 5 \n", 1, "Aufruf: tick TIMER [N]");
    row("dump with a trailing blank", "dump \n", 1, "dump hat kein Argument");
    row("shot without a name", "shot\n", 1, "Aufruf: shot DATEI");
    row("shot to the root folder", "shot /\n", 1, "„/“ kann nicht geschrieben werden: der Name endet mit „/“");
    row("shot to an existing folder", "shot /tmp\n", 1, "„/tmp“ kann nicht geschrieben werden: das ist ein Ordner");
    row("shot into a folder that is missing", "shot /nonexistent/x.png\n", 1,
        "„/nonexistent/x.png“ kann nicht geschrieben werden: der Ordner existiert nicht");
    row("shot name ending in a slash", "shot /nonexistent.png/\n", 1, "„/nonexistent.png/“ kann nicht geschrieben werden: der Name endet mit „/“");
    row("shot name with a trailing blank", "shot /tmp/name \n", 1,
        "„/tmp/name “ kann nicht geschrieben werden: der Dateiname beginnt oder endet mit einem Leerzeichen");
    // The first blank ends the command and the second belongs to the name, which is why the quoted
    // name starts with a blank.
    row("shot name with a leading blank", "shot  /tmp/name\n", 1, "„ /tmp/name“ kann nicht geschrieben werden: der Dateiname beginnt");
    // The length of 18 counts the NUL and the newline: 5 for "shot ", 6 for "/tmp/a", 1 for the
    // NUL, 5 for "b.png" and 1 for the newline.
    row("shot with NUL in the name", QByteArray("shot /tmp/a\0b.png\n", 18), 1,
        "„/tmp/a\\x00b.png“ kann nicht geschrieben werden: der Dateiname enthält ein NUL-Zeichen");
    row("shot with an escape in the name", "shot /tmp/\x1b[2Jx.png\n", 1,
        "„/tmp/\\x1b[2Jx.png“ kann nicht geschrieben werden: der Dateiname enthält ein Steuerzeichen");
    row("shot to a character device", "shot /dev/full\n", 1, "„/dev/full“ kann nicht geschrieben werden: das ist keine gewöhnliche Datei");
    row("shot with a 10 000 character name", "shot /tmp/" + QByteArray(10'000, 'a') + '\n', 1,
        "„/tmp/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
    // Written out as \x1b, each escape takes four bytes, so 300 of them would need 1200. The
    // expected text covers only the beginning; that the quote is shortened is shown by the
    // 400-byte bound in the test. The emoji below also take four bytes each.
    row("shot with a name of 300 escapes is quoted short", "shot " + QByteArray(300, '\x1b') + '\n', 1,
        "„\\x1b\\x1b\\x1b");
    row("shot with a name of 300 emoji is quoted short", "shot " + QByteArray("\xf0\x9f\x9a\x80").repeated(300) + '\n', 1,
        "„\xf0\x9f\x9a\x80");
    row("shot into a folder that takes no new files", "shot /proc/self/mem\n", 1,
        "„/proc/self/mem“ kann nicht geschrieben werden: in diesem Ordner lassen sich keine Dateien anlegen");
}

void TestReplayInput::badScriptsGetOneClearLine()
{
    QFETCH(QByteArray, script);
    QFETCH(int, line);
    QFETCH(QByteArray, message);
    QFETCH(int, dumps);
    const Result r = replay(script);
    QVERIFY(r.finished);
    QCOMPARE(r.status, QProcess::NormalExit);
    QCOMPARE(r.exitCode, 2);
    // The line number is part of the compared prefix, so a right message for the wrong line fails
    // as well.
    const QByteArray prefix = "mondlandung-replay: Zeile " + QByteArray::number(line) + ": ";
    QVERIFY2(r.err.startsWith(prefix + message), r.err.left(300).constData());
    // One short line, nothing in it a terminal would act on.
    QVERIFY(r.err.endsWith('\n'));
    // Together with the check for the final newline this leaves exactly one line: a newline taken
    // over from the script would be a second one.
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY2(r.err.size() < 400, r.err.left(300).constData());
    // The newline at the end is left out, having been checked already. The cast matters where char
    // is signed: the bytes of „ or ü would be negative there and fail the comparison with 0x20.
    // Tabs and carriage returns are refused too.
    for (const char c : r.err.chopped(1))
        QVERIFY2(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f, r.err.constData());
    QVERIFY(onlyJsonLines(r.out, dumps));
}

// These scripts must run through with status 0 and nothing on stderr. The time readout shows that
// the commands around the oddity took effect: one tick gives 0,10 s and three give 0,30 s, while
// 0,0 s is shown when no tick came.
void TestReplayInput::oddButValidScriptsRun_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("dumps");
    QTest::addColumn<QString>("time"); // the last dump's time readout

    QTest::newRow("empty input") << QByteArray() << 0 << QString();
    QTest::newRow("no final newline") << QByteArray("click Button1\ntick Timer1 3\ndump") << 1 << "Zeit: 0,30 s";
    QTest::newRow("byte order mark at the start")
        << QByteArray("\xef\xbb\xbf" "click Button1\ntick Timer1\ndump\n") << 1 << "Zeit: 0,10 s";
    // The repeated piece is 7 bytes with its NUL and holds two newlines, so 500 000 copies make a
    // million lines.
    QTest::newRow("a million empty and comment lines")
        << QByteArray("click Button1\n") + QByteArray("\n# \x01\xff\0\n", 7).repeated(500'000) + "tick Timer1\ndump\n"
        << 1 << "Zeit: 0,10 s";
    // Newlines in the noise become blanks, or the rest of it would be read as commands. The
    // leading '#' then covers all 65536 bytes.
    QTest::newRow("binary in comments") << QByteArray("#") + randomBytes(1 << 16, 3).replace('\n', ' ') + "\ndump\n"
                                        << 1 << "Zeit: 0,0 s";
    QTest::newRow("count with leading zeros")
        << QByteArray("click Button1\ntick Timer1 0000000000000000003\ndump\n") << 1 << "Zeit: 0,30 s";
    // "type " takes 5 bytes, so with kMaxLineBytes - 5 letters the line is exactly as long as
    // allowed. The newline does not count towards the limit.
    QTest::newRow("a line exactly at the limit")
        << QByteArray("click Label1\ntype ") + QByteArray(Replay::kMaxLineBytes - 5, 'q') + "\ndump\n" << 1 << "Zeit: 0,0 s";
    QTest::newRow("many dumps") << QByteArray("dump\n").repeated(10'000) << 10'000 << "Zeit: 0,0 s";
}

void TestReplayInput::oddButValidScriptsRun()
{
    QFETCH(QByteArray, script);
    QFETCH(int, dumps);
    QFETCH(QString, time);
    const Result r = replay(script);
    QVERIFY(r.finished);
    QCOMPARE(r.status, QProcess::NormalExit);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QByteArray());
    QVERIFY(onlyJsonLines(r.out, dumps));
    // Without a dump there is no readout to compare, so the empty time of such a row is not looked
    // at.
    if (dumps > 0)
        QCOMPARE(lastDump(r.out).value(QStringLiteral("vergangenezeit.Caption")).toString(), time);
}

// The bytes go into a single line of the script, so no row may contain a newline: what follows it
// would be taken for the next command.
void TestReplayInput::typedTextArrivesUnchanged_data()
{
    QTest::addColumn<QByteArray>("bytes"); // after "type "
    QTest::addColumn<QString>("text");     // what the console must hold

    // The text is put together from parts so that its NUL is given explicitly as QChar(0). The
    // bytes are 11 long with it.
    QTest::newRow("NUL and control characters")
        << QByteArray("a\0b\x01\x1b[31m\x7f\t", 11) << QStringLiteral("a") + QChar(0) + QStringLiteral("b\x01\x1b[31m\x7f\t");
    // Unlike a command such as dump, which is refused if it ends in \x0d, typed text keeps a
    // carriage return even at the end of the line.
    QTest::newRow("carriage return, also at the end") << QByteArray("j\rox\r") << QStringLiteral("j\rox\r");
    // FF can never occur in UTF-8, and C3 lacks the byte that should follow it. Each becomes one
    // replacement character, and the a between them survives.
    QTest::newRow("invalid UTF-8 becomes replacement characters")
        << QByteArray("\xff" "a\xc3") << QString(QChar::ReplacementCharacter) + QLatin1Char('a') + QChar::ReplacementCharacter;
    QTest::newRow("astral and right-to-left")
        << QByteArray("\xf0\x9f\x9a\x80 \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xe2\x80\xae")
        << QString::fromUtf8("\xf0\x9f\x9a\x80 \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xe2\x80\xae");
    // C3 A4 is U+00E4, so 200 000 bytes must arrive as 100 000 characters.
    QTest::newRow("100 000 characters") << QByteArray("\xc3\xa4").repeated(100'000)
                                       << QString(100'000, QChar(0xe4));
    // With "type " in front the line has 1 000 005 bytes, still under the limit of 1048576.
    QTest::newRow("a million characters") << QByteArray(1'000'000, 'z') << QString(1'000'000, QLatin1Char('z'));
}

void TestReplayInput::typedTextArrivesUnchanged()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // The second dump comes after the click on cheateingabe, and it is the one checked. It shows
    // both that the text is still in the console and that the click changed none of the values
    // below.
    const Result r = replay("click Label1\ntype " + bytes + "\ndump\nclick cheateingabe\ndump\n");
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QByteArray());
    QVERIFY(onlyJsonLines(r.out, 2));
    const QJsonObject d = lastDump(r.out);
    QCOMPARE(d.value(QStringLiteral("console.Text")).toString(), text);
    QCOMPARE(d.value(QStringLiteral("resetted")).toBool(), true); // no code acted
    QCOMPARE(d.value(QStringLiteral("treibstoffverbrauch")).toInt(), 10);
    QCOMPARE(d.value(QStringLiteral("gRakete")).toDouble(), 12.0);
}

// The largest count is accepted, but ticks of a disabled timer are no-ops:
// the tool must notice and not spin through all of them.
void TestReplayInput::hugeCountsOnStoppedTimersReturnAtOnce()
{
    // kMaxTicks is the largest count that is not refused. The first two commands meet timers that
    // are not running; the third starts a flight that ends long before its count does, so the
    // remaining ticks must be skipped as well.
    const QByteArray most = QByteArray::number(Replay::kMaxTicks);
    const Result r = replay("tick Timer1 " + most + "\ntick fallschirmreparation " + most + "\n"
                            "click Button1\ntick Timer1 " + most + "\ndump\n");
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QByteArray());
    const QJsonObject d = lastDump(r.out);
    QVERIFY(!d.value(QStringLiteral("Timer1.Enabled")).toBool()); // the free fall touched down
    QCOMPARE(d.value(QStringLiteral("Ausgabe.Caption")).toString(), QStringLiteral("Die Landefähre ist Schrott"));
}

// The tool started by the shell with its streams closed, redirected to a
// full device or a folder, or writing a picture where that cannot work: one
// German line on stderr, the status of the README, and no file left that
// was not there before (no half a picture, no temporary file).
void TestReplayInput::brokenSurroundingsGetOneClearLine_data()
{
    // Each row has shell commands that set the scene, the command under test, and what must be
    // seen afterwards. Status 3 stands for standard output that cannot be written, 2 for a script
    // or picture that is refused, and 0 for success.
    QTest::addColumn<QString>("prepare"); // shell commands run first, in the working folder
    QTest::addColumn<QString>("command"); // $R is the tool
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("message"); // stderr starts with it (empty: stderr is empty)
    QTest::addColumn<QStringList>("files");  // what the working folder holds afterwards

    const QByteArray tool = "mondlandung-replay: ";
    QTest::newRow("standard output on a full device")
        << "" << "printf 'dump\\n' | $R >/dev/full" << 3
        << tool + "Zeile 1: die Standardausgabe kann nicht geschrieben werden: kein Platz mehr auf dem Datenträger"
        << QStringList();
    QTest::newRow("standard output closed")
        << "" << "printf 'dump\\n' | $R >&-" << 3
        << tool + "Zeile 1: die Standardausgabe kann nicht geschrieben werden: sie ist geschlossen" << QStringList();
    // A closed standard output is an error only once something has to be written to it, so a
    // script without a dump succeeds.
    QTest::newRow("standard output closed, script without dumps")
        << "" << "printf 'click Button1\\ntick Timer1\\n' | $R >&-" << 0 << QByteArray() << QStringList();
    QTest::newRow("standard input closed")
        << "" << "$R <&-" << 2 << tool + "kein Skript: die Standardeingabe ist geschlossen" << QStringList();
    QTest::newRow("standard input is a folder")
        << "" << "$R </" << 2 << tool + "die Standardeingabe kann nicht gelesen werden: das ist ein Ordner"
        << QStringList();
    // The message has nowhere to go, so the status alone must tell that the script was refused.
    QTest::newRow("standard error closed")
        << "" << "printf 'fly\\n' | $R 2>&-" << 2 << QByteArray() << QStringList();
    // POSIX counts this limit in blocks of 512 bytes, so 20 of them are 10240 bytes, and the row
    // works only while the picture is larger. The limit is set in the subshell around the command
    // and ends with it.
    QTest::newRow("shot beyond the file-size limit")
        << "" << "ulimit -f 20; printf 'shot out.png\\n' | $R" << 2
        << tool + "Zeile 1: „out.png“ kann nicht geschrieben werden: die Datei würde größer als erlaubt (ulimit -f)"
        << QStringList();
    QTest::newRow("shot over a picture, beyond the limit, keeps the old one")
        << "echo alt > out.png" << "ulimit -f 20; printf 'shot out.png\\n' | $R" << 2
        << tool + "Zeile 1: „out.png“ kann nicht geschrieben werden: die Datei würde größer" << QStringList{"out.png"};
    // Opening a FIFO for writing waits until somebody reads it, so the tool would hang here if it
    // opened the name before looking at what it is.
    QTest::newRow("shot to a FIFO nobody reads")
        << "mkfifo fifo" << "printf 'shot fifo\\n' | $R" << 2
        << tool + "Zeile 1: „fifo“ kann nicht geschrieben werden: das ist keine gewöhnliche Datei" << QStringList{"fifo"};
    QTest::newRow("shot into a read-only folder")
        << "mkdir ro && mount -t tmpfs -o ro none ro 2>/dev/null || exit 77" << "printf 'shot ro/x.png\\n' | $R" << 2
        << tool + "Zeile 1: „ro/x.png“ kann nicht geschrieben werden: der Datenträger ist schreibgeschützt"
        << QStringList{"ro"};
    // The mount goes away with its namespace, and the test sees only the empty folder beneath it
    // afterwards. The folder is therefore listed from inside, to stderr, where a file left behind
    // would add a line and break the rule of exactly one. The tool's status is saved first because
    // ls would replace it.
    QTest::newRow("shot on a full disk")
        << "mkdir full && mount -t tmpfs -o size=200k none full 2>/dev/null || exit 77"
        << "printf 'shot full/x.png\\n' | $R; s=$?; ls -A full >&2; exit $s" << 2
        << tool + "Zeile 1: „full/x.png“ kann nicht geschrieben werden: kein Platz mehr auf dem Datenträger\n"
        << QStringList{"full"};
    QTest::newRow("Windows line end after a shot name writes nothing")
        << "" << "printf 'shot out.png\\r\\n' | $R" << 2 << tool + "Zeile 1: die Zeile endet mit \\x0d" << QStringList();
    // File names on the usual Linux file systems may have 255 bytes, and ".png" takes 4, leaving
    // 251 letters. The next row but one letter longer, at 256 bytes, must be refused.
    const QString longest(255 - 4, QLatin1Char('n'));
    QTest::newRow("shot with a name as long as the file system allows")
        << "" << QStringLiteral("printf 'shot %1.png\\n' | $R").arg(longest) << 0 << QByteArray()
        << QStringList{longest + QStringLiteral(".png")};
    QTest::newRow("shot with a name one byte too long")
        << "" << QStringLiteral("printf 'shot %1n.png\\n' | $R").arg(longest) << 2
        << tool + "Zeile 1: „" + QByteArray(200, 'n') + "…“ kann nicht geschrieben werden: der Name ist zu lang\n"
        << QStringList();
    // The reader closes its end before the tool writes its first dump.
    QTest::newRow("standard output's reader gone")
        << "mkfifo ready"
        << "{ read x <ready; yes dump | head -50; } | { $R; echo $? >status; } | { exec <&-; echo >ready; }; "
           "rm ready; s=$(cat status); rm status; exit $s"
        << 3 << tool + "Zeile 1: die Standardausgabe kann nicht geschrieben werden: der Empfänger hat die Verbindung geschlossen"
        << QStringList();
    // The second run starts only if the first one succeeded, and stderr holds the output of both,
    // so the first must have been silent. The names differ only in the blank at the end.
    QTest::newRow("a bad name leaves the picture before it")
        << "" << "printf 'shot out.png\\n' | $R && printf 'shot out.png \\n' | $R" << 2
        << tool + "Zeile 1: „out.png “" << QStringList{"out.png"};
    // The flight's table goes the same way to disk as a shot.
    QTest::newRow("csv beyond the file-size limit leaves nothing")
        << "" << "ulimit -f 20; printf 'click Button1\\ntick Timer1 100000\\ncsv flug.csv\\n' | $R" << 2
        << tool + "Zeile 3: „flug.csv“ kann nicht geschrieben werden: die Datei würde größer als erlaubt (ulimit -f)"
        << QStringList();
}

void TestReplayInput::brokenSurroundingsGetOneClearLine()
{
    QFETCH(QString, prepare);
    QFETCH(QString, command);
    QFETCH(int, status);
    QFETCH(QByteArray, message);
    QFETCH(QStringList, files);
    // A fresh folder for each row, so the list of files at the end shows only what this row made.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // The mounts of a row live in a private mount namespace of its own.
    const QString script = QStringLiteral("cd \"$1\" || exit 99\n%1\n(%2)\n").arg(prepare, command);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("R"), QStringLiteral(MONDLANDUNG_REPLAY));
    p.setProcessEnvironment(env);
    // A row asks for the private namespace simply by having the word mount in its preparation.
    const bool mounts = prepare.contains(QLatin1String("mount"));
    // After -c and the script, "sh" becomes $0 and the folder becomes $1, which the script's cd
    // uses. The path thus never has to be quoted inside the script text.
    const QStringList shell = {QStringLiteral("/bin/sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), dir.path()};
    // Private propagation keeps the mounts from reaching the system's own mount table, and they
    // vanish when the last process in the namespace ends.
    if (mounts)
        p.start(QStringLiteral("unshare"), QStringList{QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private")} + shell);
    else
        p.start(shell.first(), shell.mid(1));
    QVERIFY(p.waitForFinished(120'000));
    const QByteArray err = p.readAllStandardError();
    // 77 is the code the preparation exits with if mount fails, and it does so before the tool
    // runs. Where unshare itself is refused, its own message is the sign. Both mean that the
    // machine cannot offer the scene, not that the tool is wrong.
    if (mounts && (p.exitCode() == 77 || err.startsWith("unshare:")))
        QSKIP("needs a private mount namespace with tmpfs (root or user namespaces)");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), status);
    if (message.isEmpty())
        QCOMPARE(err, QByteArray());
    else
        QVERIFY2(err.startsWith(message) && err.endsWith('\n') && err.count('\n') == 1, err.constData());
    // Hidden brings in dot files, the usual form of temporary files, and System brings in FIFOs,
    // without which the FIFO row would find its folder empty.
    QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
    QCOMPARE(left, files);
    // The tag is a plain C string; comparing it with a QByteArray compares the text and not the
    // pointers. It must match the name of the row to the letter, or this check is silently passed
    // over.
    if (QTest::currentDataTag() == QByteArray("shot over a picture, beyond the limit, keeps the old one")) {
        QFile old(dir.filePath(QStringLiteral("out.png")));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("alt\n"));
    }
    // A picture that is missing or damaged loads as a null image of size 0 x 0, so the size also
    // proves that the file is readable.
    if (QTest::currentDataTag() == QByteArray("a bad name leaves the picture before it"))
        QCOMPARE(QImage(dir.filePath(QStringLiteral("out.png"))).size(), QSize(973, 795));
}

// A shot shows the window at its own size and pixel ratio, whatever the
// caller's scale factors, font DPI or style say.
void TestReplayInput::shotsIgnoreTheCallersRendering_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    // Besides two usable factors these are values that make no sense as a scale: zero, negative,
    // huge and not a number. They must change the picture no more than 2 or 0.5 does.
    for (const char *factor : {"2", "0.5", "0", "-1", "1e9", "nan"})
        QTest::addRow("QT_SCALE_FACTOR=%s", factor) << "QT_SCALE_FACTOR" << factor;
    QTest::newRow("QT_SCREEN_SCALE_FACTORS=2") << "QT_SCREEN_SCALE_FACTORS" << "2";
    QTest::newRow("QT_FONT_DPI=200") << "QT_FONT_DPI" << "200";
    QTest::newRow("QT_STYLE_OVERRIDE=fusion") << "QT_STYLE_OVERRIDE" << "fusion";
    QTest::newRow("QT_QPA_PLATFORM=xcb") << "QT_QPA_PLATFORM" << "xcb";
}

void TestReplayInput::shotsIgnoreTheCallersRendering()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Takes one picture in the given environment and returns exit code and stderr together, so
    // that one comparison covers both. The file name is relative and lands in the temporary
    // folder, which is the working directory of the tool.
    auto shot = [&](const QString &file, const QProcessEnvironment &env) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(MONDLANDUNG_REPLAY), {});
        p.write("click planetaendern\nclick Button1\ntick Timer1 30\nshot " + file.toUtf8() + "\n");
        p.closeWriteChannel();
        p.waitForFinished(120'000);
        return std::make_pair(p.exitCode(), p.readAllStandardError());
    };
    // The reference must not carry the caller's own rendering settings: with a scale factor in
    // both runs, the pictures could be alike and both wrong. The second environment is a copy with
    // just the row's variable added.
    QProcessEnvironment plain = QProcessEnvironment::systemEnvironment();
    for (const char *var : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI", "QT_STYLE_OVERRIDE"})
        plain.remove(QString::fromLatin1(var));
    QProcessEnvironment odd = plain;
    odd.insert(name, value);
    // Stderr must be empty as well, so an odd value may not even cause a warning.
    QCOMPARE(shot(QStringLiteral("plain.png"), plain), std::make_pair(0, QByteArray()));
    QCOMPARE(shot(QStringLiteral("odd.png"), odd), std::make_pair(0, QByteArray()));
    const QImage a(dir.filePath(QStringLiteral("plain.png")));
    const QImage b(dir.filePath(QStringLiteral("odd.png")));
    // The fixed size anchors the reference. Comparing the two pictures only with each other would
    // also accept two null images or two that are wrong in the same way.
    QCOMPARE(a.size(), QSize(973, 795));
    QCOMPARE(b.size(), a.size());
    // Both are brought to one pixel format first, because images of different formats compare as
    // unequal even when they show the same.
    QVERIFY(b.convertToFormat(QImage::Format_RGB32) == a.convertToFormat(QImage::Format_RGB32));
}

// The tool runs in processes of its own and QImage needs no window system, so a main without a GUI
// application is enough and the test itself runs without a display.
QTEST_GUILESS_MAIN(TestReplayInput)
#include "tst_replayinput.moc"
