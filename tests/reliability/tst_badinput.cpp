// Hostile text in the cheat console: huge, binary, malformed or exotic.
// Nothing but the four exact codes may act, the text must survive as
// typed, and the window must still draw it.

#include "game/Unit1.h"
#include "platform/controls/TButton.h"
#include "platform/controls/TEdit.h"
#include "platform/controls/TLabel.h"
#include "platform/controls/TTimer.h"
#include "WindowPixels.h"
#include "Replay.h"

#include <QLocale>
#include <QTest>

#include <memory>

namespace {

// Puts hostile strings and near misses of the cheat codes into the console of a running flight,
// and checks that the text is kept, the field is drawn and the flight goes on. Each data row gets
// a new form from init(), which starts the flight and makes one tick, so both tests count from
// that state. One test sets the text directly and compares dumps of the form around a submit; the
// other sends key events and shows that an exact code does act. The helpers here build the long
// and exotic strings.
QString repeated(const QString &unit, int length)
{
    QString s;
    s.reserve(length);
    // The last copy may overshoot, hence the cut afterwards. Lengths count UTF-16 units: "ab ü"
    // has 4, so 100000 takes 25000 copies. An empty unit would loop for ever.
    while (s.size() < length)
        s += unit;
    s.truncate(length);
    return s;
}

// For code points above 0xffff, which one QChar cannot hold: each becomes a surrogate pair and
// adds 2 to size().
QString fromUcs4(std::initializer_list<char32_t> codes)
{
    return QString::fromUcs4(codes.begin(), qsizetype(codes.size()));
}

} // namespace

class TestBadInput : public QObject
{
    Q_OBJECT
    std::unique_ptr<TForm1> form;
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("de_DE"))); }
    void init()
    {
        form = std::make_unique<TForm1>();
        form->show();
        form->Button1->click();
        form->Timer1->tick();
    }
    void cleanup() { form.reset(); }

    void hostileTextHasNoEffect_data();
    void hostileTextHasNoEffect();
    void typedCodesStillWork_data();
    void typedCodesStillWork();
};

void TestBadInput::hostileTextHasNoEffect_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("100 000 characters") << repeated(QStringLiteral("ab ü"), 100000);
    QTest::newRow("100 000 copies of a code") << repeated(QStringLiteral("jox"), 99999);
    QTest::newRow("code followed by 100 000 blanks") << QStringLiteral("jox") + QString(100000, QLatin1Char(' '));
    QTest::newRow("every control character") << [] {
        QString s;
        // Starts at 1 because NUL has rows of its own; 31 characters here, 34 with the three added
        // below.
        for (char16_t c = 1; c < 0x20; ++c)
            s += QChar(c);
        return s + QChar(0x7f) + QChar(0x85) + QChar(0x9b);
    }();
    QTest::newRow("NUL inside") << QStringLiteral("jo") + QChar(0) + QStringLiteral("x");
    QTest::newRow("code then NUL") << QStringLiteral("yhx") + QChar(0);
    QTest::newRow("code then newline") << QStringLiteral("jox\n");
    QTest::newRow("code then carriage return") << QStringLiteral("zub\r");
    QTest::newRow("terminal escape") << QStringLiteral("\x1b[2J\x1b]0;pwned\x07");
    QTest::newRow("lone high surrogate") << QStringLiteral("jox") + QChar(char16_t(0xd800));
    QTest::newRow("lone low surrogate") << QString(QChar(char16_t(0xdc00))) + QStringLiteral("zub");
    QTest::newRow("reversed surrogate pair") << QString(QChar(char16_t(0xde00))) + QChar(char16_t(0xd83d));
    QTest::newRow("noncharacters") << fromUcs4({0xfffe, 0xffff, 0x10ffff, 0xfdd0});
    QTest::newRow("byte order mark before a code") << QString(QChar(char16_t(0xfeff))) + QStringLiteral("yhx");
    QTest::newRow("zero-width joiner inside a code") << QStringLiteral("me") + QChar(char16_t(0x200d)) + QStringLiteral("ndup");
    QTest::newRow("combining mark on a code") << QStringLiteral("jox") + QChar(char16_t(0x0301));
    // The full-width forms of y, h and x: a match that folded compatibility forms would take them
    // for the code.
    QTest::newRow("full-width letters") << fromUcs4({0xff59, 0xff48, 0xff58});
    QTest::newRow("Cyrillic look-alike") << QStringLiteral("j") + QChar(char16_t(0x043e)) + QStringLiteral("x");
    // Stored as "xoj" but displayed as "jox", so only the stored order may count.
    QTest::newRow("right-to-left override") << QString(QChar(char16_t(0x202e))) + QStringLiteral("xoj");
    QTest::newRow("emoji and flags") << fromUcs4({0x1f680, 0x1f1e9, 0x1f1ea, 0x1f468, 0x200d, 0x1f680});
    QTest::newRow("10 000 combining marks") << QStringLiteral("a") + QString(10000, QChar(char16_t(0x0301)));
    // Seven code points but 8 units, as 0x1f600 is a pair; 50000 is 6250 whole copies, so the cut
    // splits no pair.
    QTest::newRow("mixed scripts, 50 000 characters")
        << repeated(fromUcs4({0x4e2d, 0x0645, 0x05d0, 0x0e01, 0x1f600, 0x00e4, 0x0020}), 50000);
}

void TestBadInput::hostileTextHasNoEffect()
{
    QFETCH(QString, text);
    TForm1 &f = *form;
    // Taken before the click on Label1 opens the console, as the picture to compare with.
    const QImage hidden = WindowPixels::shot(f);
    f.Label1->click();
    f.console->setText(text);
    QCOMPARE(f.console->Text(), text); // kept as given, nothing cut or cleaned
    // and it can be laid out and drawn: the field covers the picture behind it.
    const QRect box = f.console->geometry();
    QVERIFY2(WindowPixels::differing(hidden, WindowPixels::shot(f), box) > box.width() * box.height() / 2,
             "the console is not drawn");

    // Submitting it changes nothing but the console's visibility.
    const QByteArray before = Replay::dumpJson(f);
    f.cheateingabe->click();
    QVERIFY(!f.console->Visible());
    // Opens the console again, so that both dumps are taken with it visible; otherwise its
    // visibility alone would make them differ.
    f.Label1->click();
    QCOMPARE(Replay::dumpJson(f), before);
    QCOMPARE(f.console->Text(), text);

    // The flight is unharmed.
    QVERIFY(f.Timer1->Enabled());
    f.Timer1->tick();
    // Two ticks of 0.1, one from init() and one above: submitting the text added no time.
    QCOMPARE(f.zeit, 0.2);
}

void TestBadInput::typedCodesStillWork_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("acts");
    QTest::newRow("the code") << QStringLiteral("jox") << true;
    QTest::newRow("code typed over a huge text") << QStringLiteral("jox") << true;
    QTest::newRow("code with a trailing blank") << QStringLiteral("jox ") << false;
    QTest::newRow("upper case") << QStringLiteral("JOX") << false;
}

// Real key presses into the focused console, after 100 000 characters were
// put there and selected: typing replaces them, as in any text field.
void TestBadInput::typedCodesStillWork()
{
    QFETCH(QString, keys);
    QFETCH(bool, acts);
    TForm1 &f = *form;
    f.Label1->click();
    // Chosen by the row's name, so renaming the row means changing this string too.
    if (QTest::currentDataTag() == QLatin1String("code typed over a huge text")) {
        f.console->setText(repeated(QStringLiteral("x"), 100000));
        // Without the selection the keys would join the 100 000 characters, and the comparison
        // below would fail.
        f.console->selectAll();
    }
    f.console->setFocus();
    QTest::keyClicks(f.console, keys);
    QCOMPARE(f.console->Text(), keys);
    // Enter in the console submits nothing.
    QTest::keyClick(f.console, Qt::Key_Return);
    QVERIFY(f.console->Visible());
    // Checked before the click, so that a stopped timer can only come from cheateingabe.
    QVERIFY(f.Timer1->Enabled());
    f.cheateingabe->click();
    // "jox" shows its effect by stopping Timer1; in the rows that must not act it keeps running.
    QCOMPARE(f.Timer1->Enabled(), !acts);
}

QTEST_MAIN(TestBadInput)
#include "tst_badinput.moc"
