// mondlandung-replay fed what no script should hold: binary data, broken
// UTF-8, control characters, endless lines, absurd counts. It must end
// each time with one readable line on stderr and status 2, or carry the
// script out; never crash, hang or print anything but JSON on stdout.

#include "ReplayCorpus.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <random>

namespace {

struct Result
{
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray out, err;
};

Result replay(const QByteArray &script)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    p.setProcessEnvironment(env);
    ReplayCorpus::save(script);
    p.start(QStringLiteral(MONDLANDUNG_REPLAY), {});
    Result r;
    if (!p.waitForStarted())
        return r;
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
    if (out.count('\n') != expectedLines || (!out.isEmpty() && !out.endsWith('\n')))
        return false;
    for (const QByteArray &line : out.split('\n')) {
        if (!line.isEmpty() && !QJsonDocument::fromJson(line).isObject())
            return false;
    }
    return true;
}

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
    const QList<QByteArray> lines = script.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].isEmpty() && !lines[i].startsWith('#'))
            return i + 1;
    }
    return 0;
}

QJsonObject lastDump(const QByteArray &out)
{
    return QJsonDocument::fromJson(out.trimmed().split('\n').last()).object();
}

} // namespace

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
};

void TestReplayInput::badScriptsGetOneClearLine_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("message"); // after "line N: "
    QTest::addColumn<int>("dumps");          // printed before the bad line

    auto row = [](const char *name, const QByteArray &script, int line, const char *message, int dumps = 0) {
        QTest::newRow(name) << script << line << QByteArray(message) << dumps;
    };
    row("NUL inside a command", QByteArray("du\0mp\n", 6), 1, "unknown command \"du\\x00mp\"");
    row("terminal escapes", "\x1b[2J\x1b]0;owned\x07\n", 1, "unknown command \"\\x1b[2J\\x1b]0;owned\\x07\"");
    row("carriage return line ends", "dump\r\n", 1, "unknown command \"dump\\x0d\"");
    row("tab instead of a blank", "click\tButton1\n", 1, "unknown command \"click\\x09Button1\"");
    row("bidi override in a name", "click \xe2\x80\xae" "Button1\n", 1, "unknown control \"\\u202eButton1\"");
    row("invalid UTF-8", "\xff\xfe\xfd\n", 1, "unknown command \"\xef\xbf\xbd");
    row("overlong UTF-8", "\xc1\xa4ump\n", 1, "unknown command");
    row("UTF-16 script", QByteArray("\xff\xfe" "d\0u\0m\0p\0\n\0", 12), 1, "unknown command");
    const QByteArray noise = randomBytes(1 << 16, 1);
    row("64 KiB of random bytes", noise, firstCommandLine(noise), "unknown command");
    row("truncated character, no final newline", "click Button\xc3", 1, "unknown control \"Button\xef\xbf\xbd\"");
    row("bad last line without newline", "dump\nfly", 2, "unknown command \"fly\"", 1);
    row("10 MB line", QByteArray(10'000'000, 'x') + '\n', 1,
        "unknown command \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\"");
    row("ten million empty lines first", QByteArray(10'000'000, '\n') + "fly\n", 10'000'001, "unknown command");
    row("full-width digit count", "tick Timer1 \xef\xbc\x95\n", 1, "count");
    row("Arabic-Indic digit count", "tick Timer1 \xd9\xa3\n", 1, "count");
    row("count with a plus sign", "tick Timer1 +5\n", 1, "count");
    row("hexadecimal count", "tick Timer1 0x10\n", 1, "count");
    row("count with an exponent", "tick Timer1 1e3\n", 1, "count");
    row("count one above the limit", "tick Timer1 100000001\n", 1, "count 100000001 is too large");
    row("18-digit count", "tick Timer1 999999999999999999\n", 1, "count 999999999999999999 is too large");
    row("19-digit count", "tick Timer1 9999999999999999999\n", 1, "count \"9999999999999999999\" is not a positive");
    row("two blanks before the count", "tick Timer1  5\n", 1, "usage: tick TIMER [N]");
    row("trailing blank after the count", "tick Timer1 5 \n", 1, "usage: tick TIMER [N]");
    row("dump with a trailing blank", "dump \n", 1, "dump takes no argument");
    row("shot without a name", "shot\n", 1, "usage: shot FILE");
    row("shot to a directory", "shot /\n", 1, "cannot write \"/\"");
    row("shot with NUL in the name", QByteArray("shot /tmp/a\0b.png\n", 18), 1, "cannot write \"/tmp/a\\x00b.png\"");
    row("shot with a 10 000 character name", "shot " + QByteArray(10'000, 'a') + '\n', 1, "cannot write");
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
    const QByteArray prefix = "mondlandung-replay: line " + QByteArray::number(line) + ": ";
    QVERIFY2(r.err.startsWith(prefix + message), r.err.left(300).constData());
    // One short line, nothing in it a terminal would act on.
    QVERIFY(r.err.endsWith('\n'));
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY2(r.err.size() < 400, r.err.left(300).constData());
    for (const char c : r.err.chopped(1))
        QVERIFY2(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f, r.err.constData());
    QVERIFY(onlyJsonLines(r.out, dumps));
}

void TestReplayInput::oddButValidScriptsRun_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("dumps");
    QTest::addColumn<QString>("time"); // the last dump's time readout

    QTest::newRow("empty input") << QByteArray() << 0 << QString();
    QTest::newRow("no final newline") << QByteArray("click Button1\ntick Timer1 3\ndump") << 1 << "Zeit: 0,30 s";
    QTest::newRow("byte order mark at the start")
        << QByteArray("\xef\xbb\xbf" "click Button1\ntick Timer1\ndump\n") << 1 << "Zeit: 0,10 s";
    QTest::newRow("a million empty and comment lines")
        << QByteArray("click Button1\n") + QByteArray("\n# \x01\xff\0\n", 7).repeated(500'000) + "tick Timer1\ndump\n"
        << 1 << "Zeit: 0,10 s";
    QTest::newRow("binary in comments") << QByteArray("#") + randomBytes(1 << 16, 3).replace('\n', ' ') + "\ndump\n"
                                        << 1 << "Zeit: 0,0 s";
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
    if (dumps > 0)
        QCOMPARE(lastDump(r.out).value(QStringLiteral("vergangenezeit.Caption")).toString(), time);
}

void TestReplayInput::typedTextArrivesUnchanged_data()
{
    QTest::addColumn<QByteArray>("bytes"); // after "type "
    QTest::addColumn<QString>("text");     // what the console must hold

    QTest::newRow("NUL and control characters")
        << QByteArray("a\0b\x01\x1b[31m\x7f\t", 11) << QStringLiteral("a") + QChar(0) + QStringLiteral("b\x01\x1b[31m\x7f\t");
    QTest::newRow("carriage return") << QByteArray("jox\r") << QStringLiteral("jox\r");
    QTest::newRow("invalid UTF-8 becomes replacement characters")
        << QByteArray("\xff" "a\xc3") << QString(QChar::ReplacementCharacter) + QLatin1Char('a') + QChar::ReplacementCharacter;
    QTest::newRow("astral and right-to-left")
        << QByteArray("\xf0\x9f\x9a\x80 \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xe2\x80\xae")
        << QString::fromUtf8("\xf0\x9f\x9a\x80 \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xe2\x80\xae");
    QTest::newRow("100 000 characters") << QByteArray("\xc3\xa4").repeated(100'000)
                                       << QString(100'000, QChar(0xe4));
    QTest::newRow("a million characters") << QByteArray(1'000'000, 'z') << QString(1'000'000, QLatin1Char('z'));
}

void TestReplayInput::typedTextArrivesUnchanged()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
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
// the tool must notice and not spin through a hundred million of them.
void TestReplayInput::hugeCountsOnStoppedTimersReturnAtOnce()
{
    const Result r = replay("tick Timer1 100000000\ntick fallschirmreparation 100000000\n"
                            "click Button1\ntick Timer1 100000000\ndump\n");
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QByteArray());
    const QJsonObject d = lastDump(r.out);
    QVERIFY(!d.value(QStringLiteral("Timer1.Enabled")).toBool()); // the free fall touched down
    QCOMPARE(d.value(QStringLiteral("Ausgabe.Caption")).toString(), QStringLiteral("Die Landefähre ist Schrott"));
}

QTEST_GUILESS_MAIN(TestReplayInput)
#include "tst_replayinput.moc"
