/*
 * Enters codes through the form's hidden console as a player would and checks what they change:
 * fuel use, engine deceleration, the restoration timer, or the end of the flight. The fixture's
 * cheat() opens the console, replaces its text and presses the button, so codes can be entered one
 * after another. Whether a code comes before or after Start matters, and so does what follows it:
 * Reset undoes the codes, while a change of planet undoes just a part. Each test and each data row
 * gets a new form.
 */
#include "FormFixture.h"

#include "instruments/TMeter.h"
#include "instruments/TProgBar.h"
#include "platform/controls/Colors.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TProgressBar.h"

#include <QTest>

#include <cmath>

using Colors::clGreen;
using Colors::clRed;

class TestCheats : public QObject
{
    Q_OBJECT
    FormFixture fx;
private slots:
    void init() { fx.create(); }
    void cleanup() { fx.destroy(); }

    void hiddenAreaShowsTheConsole();
    void onlyExactCodesAct_data();
    void onlyExactCodesAct();
    void winningCodeEndsTheFlight();
    void winningCodeBeforeStartLeavesGreenMessage();
    void codesBeforeStartActInTheFlight();
    void resetUndoesTheCodes();
    void planetChangeReloadsEngineDeceleration();
    void repeatedDoublingStaysSafe();
};

void TestCheats::hiddenAreaShowsTheConsole()
{
    TForm1 &f = fx.f();
    f.Label1->click();
    QVERIFY(f.console->Visible());
    QVERIFY(f.cheateingabe->Visible());
    QCOMPARE(f.Label1->geometry(), QRect(259, 363, 64, 60));
    // A text that is no code closes the console just as a real code does. The text stays in the
    // field, so the next entry has to replace it.
    f.console->setText(QStringLiteral("irgendwas"));
    f.cheateingabe->click();
    QVERIFY(!f.console->Visible());
    QVERIFY(!f.cheateingabe->Visible());
    QCOMPARE(f.console->Text(), QStringLiteral("irgendwas")); // not cleared
}

void TestCheats::onlyExactCodesAct_data()
{
    // The last three columns are the state expected after the code. 10, 12.0 and false are the
    // untouched values; a real code changes one of them, and the rejected texts must leave all
    // three.
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("fuelUse");
    QTest::addColumn<double>("engine");
    QTest::addColumn<bool>("restoring");
    QTest::newRow("yhx: no fuel use") << "yhx" << 0 << 12.0 << false;
    QTest::newRow("zub: engine doubled") << "zub" << 10 << 24.0 << false;
    QTest::newRow("mendup: restoration") << "mendup" << 10 << 12.0 << true;
    QTest::newRow("empty") << "" << 10 << 12.0 << false;
    QTest::newRow("upper case") << "YHX" << 10 << 12.0 << false;
    QTest::newRow("leading blank") << " zub" << 10 << 12.0 << false;
    QTest::newRow("trailing blank") << "mendup " << 10 << 12.0 << false;
    QTest::newRow("prefix") << "zu" << 10 << 12.0 << false;
    QTest::newRow("two codes") << "yhxzub" << 10 << 12.0 << false;
    QTest::newRow("umlauts") << "Höhe über" << 10 << 12.0 << false;
}

void TestCheats::onlyExactCodesAct()
{
    QFETCH(QString, code);
    QFETCH(int, fuelUse);
    QFETCH(double, engine);
    QFETCH(bool, restoring);
    TForm1 &f = fx.f();
    fx.cheat(code);
    QCOMPARE(f.treibstoffverbrauch, fuelUse);
    QCOMPARE(f.gRakete, engine);
    QCOMPARE(f.fallschirmreparation->Enabled(), restoring);
    // Accepted or rejected, the code closes the console and writes no message, so the player is
    // not told which it was.
    QVERIFY(!f.console->Visible() && !f.cheateingabe->Visible());
    QVERIFY(f.Ausgabe->Caption().isEmpty());
}

void TestCheats::winningCodeEndsTheFlight()
{
    TForm1 &f = fx.f();
    f.Button1->click();
    fx.tick(30);
    // Thirty ticks are three seconds of flight. The values are kept because the code moves the
    // sprites and writes the texts of a landing without touching the simulated speed and height:
    // the readout says 0 m while hoehe stays as it was.
    const double v = f.geschwindigkeit, h = f.hoehe;
    const int chuteTop = f.fallschirm->Top();
    const double gauge = f.tarro->Value();
    const QString speed = f.geschwindigkeitaus->Caption();
    fx.cheat(QStringLiteral("jox"));
    QVERIFY(!f.Timer1->Enabled());
    QCOMPARE(f.lande->Top(), 600);
    QCOMPARE(f.landeduese->Top(), 600);
    QCOMPARE(f.Ausgabe->FontColor(), clGreen);
    QCOMPARE(f.Ausgabe->Caption(), QStringLiteral("Herzlichen Glückwunsch ! Die Landung war erfolgreich"));
    QCOMPARE(f.distanz->Caption(), QStringLiteral("Höhe über der  Oberfläche: 0 m"));
    // Nothing else changes.
    QCOMPARE(f.geschwindigkeit, v);
    QCOMPARE(f.hoehe, h);
    QCOMPARE(f.fallschirm->Top(), chuteTop);
    QCOMPARE(f.tarro->Value(), gauge);
    QCOMPARE(f.geschwindigkeitaus->Caption(), speed);
    // Start has cleared the flag and the winning code does not set it again, which is why the
    // click on Start below leaves the timer off.
    QVERIFY(!f.resetted);
    f.Button1->click();
    QVERIFY(!f.Timer1->Enabled()); // Start stays blocked until Reset
}

void TestCheats::winningCodeBeforeStartLeavesGreenMessage()
{
    TForm1 &f = fx.f();
    fx.cheat(QStringLiteral("jox"));
    QCOMPARE(f.lande->Top(), 600);
    // Before Start the flag is still set, so the flight can begin although the landing message is
    // already shown.
    QVERIFY(f.resetted);
    f.Button1->click();
    QVERIFY(f.Timer1->Enabled());
    fx.tick();
    // A tick does not clear the message. The crash later replaces its text but not its colour,
    // hence the green below.
    QCOMPARE(f.Ausgabe->Caption(), QStringLiteral("Herzlichen Glückwunsch ! Die Landung war erfolgreich"));
    fx.tickUntilTouchdown(); // a free fall: a crash, written in green
    QCOMPARE(f.Ausgabe->Caption(), QStringLiteral("Die Landefähre ist Schrott"));
    QCOMPARE(f.Ausgabe->FontColor(), clGreen);
}

void TestCheats::codesBeforeStartActInTheFlight()
{
    TForm1 &f = fx.f();
    fx.cheat(QStringLiteral("yhx"));
    fx.cheat(QStringLiteral("zub"));
    fx.cheat(QStringLiteral("zub"));
    // Each entry doubles the current value: 12, then 24, then 48.
    QCOMPARE(f.gRakete, 48.0);
    f.Button2->click();
    f.Button1->click();
    fx.tick(20);
    QCOMPARE(f.treibstoff, 10000);
    // The expected speed is stepped the way the form does it: engine first, then gravity, each
    // product and sum in long double and rounded to double after each of the two. One tick changes
    // the speed by -4.8 + 0.162 = -4.638 m/s, so twenty ticks lead to about 907.24.
    QCOMPARE(f.geschwindigkeit, [] {
        double v = 1000;
        for (int i = 0; i < 20; ++i) {
            v = double(v - 0.1L * 48.0L);
            v = double(v + 0.1L * 1.62);
        }
        return v;
    }());
}

void TestCheats::resetUndoesTheCodes()
{
    TForm1 &f = fx.f();
    for (const char *code : {"yhx", "zub", "mendup"})
        fx.cheat(QString::fromLatin1(code));
    // cheat() leaves the console closed, so it is opened once more to check that Reset closes it
    // too.
    f.Label1->click();
    f.Button4->click();
    QCOMPARE(f.treibstoffverbrauch, 10);
    QCOMPARE(f.gRakete, 12.0);
    QVERIFY(!f.fallschirmreparation->Enabled());
    QVERIFY(!f.console->Visible() && !f.cheateingabe->Visible());
}

void TestCheats::planetChangeReloadsEngineDeceleration()
{
    TForm1 &f = fx.f();
    fx.cheat(QStringLiteral("zub"));
    fx.cheat(QStringLiteral("yhx"));
    f.planetaendern->click();
    // The next planet brings its own value, 14, and the doubling to 24 is lost rather than applied
    // again to give 28.
    QCOMPARE(f.gRakete, 14.0);
    QCOMPARE(f.treibstoffverbrauch, 0); // only Reset restores the fuel use
}

void TestCheats::repeatedDoublingStaysSafe()
{
    // Enough doublings to overflow the double range: velocity and distance
    // become infinite, sprite tops stay at the int limit, nothing breaks.
    TForm1 &f = fx.f();
    // 12 * 2^1020 still fits a double and the 1021st doubling gives infinity, so 1100 entries go
    // well past the limit.
    for (int i = 0; i < 1100; ++i)
        fx.cheat(QStringLiteral("zub"));
    QVERIFY(std::isinf(f.gRakete));
    f.Button2->click();
    f.Button1->click();
    fx.tick(3);
    QVERIFY(std::isinf(f.geschwindigkeit) && f.geschwindigkeit < 0);
    // The infinite engine makes the speed and the distance minus infinity, so the height, 50000
    // minus the distance, is plus infinity. The surface is never reached and the flight goes on.
    QVERIFY(f.Timer1->Enabled());
    QCOMPARE(f.geschwindigkeitaus->Caption(), QStringLiteral("Geschwindigkeit: -INF m/s"));
    QCOMPARE(f.distanz->Caption(), QStringLiteral("Höhe über der  Oberfläche: INF m"));
    QCOMPARE(f.lande->Top(), std::numeric_limits<int>::min());
    QCOMPARE(f.tarro->Value(), 0.0);
    f.Button4->click();
    // Reset assigns the starting values afresh. Halving could not lead back from infinity.
    QCOMPARE(f.gRakete, 12.0);
    QCOMPARE(f.lande->Top(), 100);
    QVERIFY(f.resetted);
}

QTEST_MAIN(TestCheats)
#include "tst_cheats.moc"
