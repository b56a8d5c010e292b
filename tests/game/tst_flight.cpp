/*
 * Drives a lander form through its buttons and timer ticks and checks its fields, captions, gauges
 * and pictures after each action. Start loads 1000 m/s, a full tank and zero distance, a tick
 * advances a running flight by 0.1 s, a height below zero stops the timer as a landing or a crash,
 * and Reset must come before the next Start. Tests that force velocity, fuel or distance therefore
 * write those fields after clicking Start. The rounding of the step is checked against a local
 * model, and whole flights are flown by a small autopilot.
 */
#include "FormFixture.h"

#include "instruments/TMeter.h"
#include "instruments/TProgBar.h"
#include "platform/controls/Colors.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TProgressBar.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>

using Colors::clGreen;
using Colors::clRed;

namespace {

// The step written out once more, independently, in 80-bit arithmetic:
// a flight must agree with it bit for bit.
struct Model
{
    // These defaults are the state right after Start: 1000 m/s, nothing flown, a full tank. The
    // height stays 0 until the first step computes it, so compare it only after step().
    double v = 1000, s = 0, h = 0, t = 0;
    int fuel = 10000;
    // The order matters: the tank pays first, engine and gravity change the velocity in two
    // separately rounded steps, and the distance uses the new velocity. With the engine on at 1.62
    // and 12.0, 1000 becomes 998.8, then 998.962, and the distance 99.8962.
    void step(bool engine, double g, double gR)
    {
        // Has to be the long double literal. Widening the double 0.1 would carry its rounding
        // error along and could change the last bits of the results.
        const long double dt = 0.1L;
        // Only the expression runs in the wide type; the sum is rounded back to double at each
        // step, because the state itself is double.
        t = static_cast<double>(static_cast<long double>(t) + dt);
        if (fuel >= 10 && engine) {
            fuel -= 10;
            v = static_cast<double>(static_cast<long double>(v) - dt * static_cast<long double>(gR));
        }
        v = static_cast<double>(static_cast<long double>(v) + dt * static_cast<long double>(g));
        s = static_cast<double>(static_cast<long double>(s) + dt * static_cast<long double>(v));
        h = static_cast<double>(50000.0L - static_cast<long double>(s));
    }
};

bool sameBits(double a, double b)
{
    // Stricter than ==, which treats 0.0 and -0.0 as equal, and than QCOMPARE, whose comparison of
    // doubles allows a small relative difference.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Engine on whenever the craft could no longer stop in the height left.
void pilot(TForm1 &f, double margin)
{
    // The engine works against gravity, so only the difference slows the craft: 12.0 - 1.62 =
    // 10.38 m/s² on the moon.
    const double brake = f.gRakete - f.fallbeschleunigung;
    // Speed from which the craft can stop within the given share of its height, sqrt(2 * a * h).
    // At 50000 m on the moon with margin 0.9 that is about 966.5, plus 2, so a craft at 1000 m/s
    // brakes at once. The max keeps a negative height out of sqrt, and the extra 2 m/s lets the
    // craft go on sinking near the ground instead of hovering.
    const double stoppable = std::sqrt(std::max(0.0, 2 * brake * margin * f.hoehe)) + 2;
    // Button2 toggles, so it is clicked only when the wanted state differs from the present one.
    if ((f.geschwindigkeit > stoppable) != f.triebwerk)
        f.Button2->click();
}

} // namespace

class TestFlight : public QObject
{
    Q_OBJECT
    FormFixture fx;
private slots:
    // Qt Test runs this pair around each test function and each data row, so no flight sees fields
    // left by an earlier one.
    void init() { fx.create(); }
    void cleanup() { fx.destroy(); }

    void startupState();
    void firstStepOnTheMoon();
    void stepsAgreeBitForBitWithExtendedPrecision();
    void startWorksOnceUntilReset();
    void startRestartsNothingButTheFlight();
    void resetDuringFlightStopsIt();
    void resetAfterCrashRestoresTheCraft();
    void touchdown_data();
    void touchdown();
    void heightExactlyZeroKeepsFlying();
    void climbingCraftKeepsFlying();
    void engineNeedsTenLitres_data();
    void engineNeedsTenLitres();
    void fuelRunsOutAfterThousandBurningSteps();
    void engineBeforeStartBrakesFromTheFirstStep();
    void engineAfterCrashShowsNoFlame();
    void planetCycle();
    void planetChangeIgnoredDuringFlight();
    void wholeFlights_data();
    void wholeFlights();
};

void TestFlight::startupState()
{
    TForm1 &f = fx.f();
    QCOMPARE(f.planet, QStringLiteral("mond"));
    QCOMPARE(f.fallbeschleunigung, 1.62);
    QCOMPARE(f.gRakete, 12.0);
    QCOMPARE(f.fallschiermwirkung, 15.0);
    QCOMPARE(f.treibstoffverbrauch, 10);
    QVERIFY(f.resetted);
    // Velocity and fuel stay 0 until Start loads them, though the readouts and gauges below
    // already show 1000 m/s and 10000 l.
    QCOMPARE(f.geschwindigkeit, 0.0);
    QCOMPARE(f.treibstoff, 0);
    QVERIFY(f.fallschierm.isEmpty());
    QCOMPARE(f.Caption(), QStringLiteral("Mondlandung"));
    QCOMPARE(f.vergangenezeit->Caption(), QStringLiteral("Zeit: 0,0 s"));
    QCOMPARE(f.distanz->Caption(), QStringLiteral("Höhe über Oberfläche: 50000 m"));
    QCOMPARE(f.geschwindigkeitaus->Caption(), QStringLiteral("Geschwindigkeit: 1000 m/s"));
    QCOMPARE(f.treibstoffmenge->Caption(), QStringLiteral("Treibstoff: 10000 l"));
    QVERIFY(f.Ausgabe->Caption().isEmpty());
    QCOMPARE(f.Ausgabe->FontColor(), clRed);
    QCOMPARE(f.lande->Top(), 100);
    QVERIFY(f.lande->Visible());
    QVERIFY(!f.landeduese->Visible() && !f.exlplusion->Visible() && !f.fallschirm->Visible());
    QVERIFY(!f.console->Visible() && !f.cheateingabe->Visible());
    QVERIFY(!f.Timer1->Enabled());
    QCOMPARE(f.tarro->Value(), 1.0);
    QCOMPARE(f.fortschritt->Value(), 0.0);
    QCOMPARE(f.Treibstoffvorrat->Position(), 10000);
}

void TestFlight::firstStepOnTheMoon()
{
    TForm1 &f = fx.f();
    f.Button1->click();
    // Start writes no readout; the first step does.
    QCOMPARE(f.vergangenezeit->Caption(), QStringLiteral("Zeit: 0,0 s"));
    fx.tick();
    QCOMPARE(f.zeit, 0.1);
    // 1000 + 0.1 * 1.62 = 1000.162, and the distance already uses this new velocity: 0.1 *
    // 1000.162 = 100.0162.
    QCOMPARE(f.geschwindigkeit, 1000.162);
    QCOMPARE(f.streckegeschaft, 100.0162);
    QCOMPARE(f.hoehe, 49899.9838);
    // The picture moves by one for 100 m, from 100 at the start height to 600 at height zero, so
    // 100.0162 m gives 101.
    QCOMPARE(f.lande->Top(), 101);
    QCOMPARE(f.landeduese->Top(), 101);
    QCOMPARE(f.fallschirm->Top(), 25);
    QCOMPARE(f.tarro->Value(), 1.000162);
    QVERIFY(std::abs(f.fortschritt->Value() - 0.2) < 1e-3);
    QCOMPARE(f.vergangenezeit->Caption(), QStringLiteral("Zeit: 0,10 s"));
    QCOMPARE(f.geschwindigkeitaus->Caption(), QStringLiteral("Geschwindigkeit: 1000,16 m/s"));
    QCOMPARE(f.distanz->Caption(), QStringLiteral("Höhe über der  Oberfläche: 49899,98 m"));
    QCOMPARE(f.treibstoffmenge->Caption(), QStringLiteral("Treibstoffmenge: 10000 l"));
}

void TestFlight::stepsAgreeBitForBitWithExtendedPrecision()
{
    TForm1 &f = fx.f();
    f.Button1->click();
    Model m;
    Model plainDouble; // what double arithmetic alone would give
    bool doubleDiverged = false;
    for (int i = 0; i < 400 && f.Timer1->Enabled(); ++i) {
        // The engine is off for steps 0 to 36, on for 37 to 73, and so on, so both branches of the
        // step are covered. 400 steps take 40 s at roughly 1000 m/s or less, which ends short of
        // the 50000 m.
        const bool engine = (i / 37) % 2 == 1;
        if (engine != f.triebwerk)
            f.Button2->click();
        fx.tick();
        m.step(engine, 1.62, 12.0);
        plainDouble.t = plainDouble.t + 0.1;
        if (plainDouble.fuel >= 10 && engine) {
            plainDouble.fuel -= 10;
            plainDouble.v = plainDouble.v - 0.1 * 12.0;
        }
        plainDouble.v = plainDouble.v + 0.1 * 1.62;
        plainDouble.s = plainDouble.s + 0.1 * plainDouble.v;
        doubleDiverged = doubleDiverged || !sameBits(plainDouble.s, m.s);
        QVERIFY2(sameBits(f.zeit, m.t), qPrintable(QString::number(i)));
        QVERIFY2(sameBits(f.geschwindigkeit, m.v), qPrintable(QString::number(i)));
        QVERIFY2(sameBits(f.streckegeschaft, m.s), qPrintable(QString::number(i)));
        QVERIFY2(sameBits(f.hoehe, m.h), qPrintable(QString::number(i)));
        QCOMPARE(f.treibstoff, m.fuel);
    }
    // The comparison is only worth something if precision makes a difference:
    // where long double is no wider than double (as on ARM or with MSVC) the
    // game and plain double are the same arithmetic.
    if constexpr (std::numeric_limits<long double>::digits > std::numeric_limits<double>::digits)
        QVERIFY(doubleDiverged);
}

void TestFlight::startWorksOnceUntilReset()
{
    TForm1 &f = fx.f();
    f.Button1->click();
    QVERIFY(!f.resetted);
    fx.tick(10);
    const double v = f.geschwindigkeit;
    f.Button1->click(); // ignored during the flight
    // Had Start run again, the velocity would be back at 1000; ten steps of gravity have made it
    // 1001.62.
    QCOMPARE(f.geschwindigkeit, v);
    fx.tickUntilTouchdown();
    QVERIFY(!f.Timer1->Enabled());
    f.Button1->click(); // ignored after the touchdown
    QVERIFY(!f.Timer1->Enabled());
    f.Button4->click();
    f.Button1->click();
    QVERIFY(f.Timer1->Enabled());
}

void TestFlight::startRestartsNothingButTheFlight()
{
    TForm1 &f = fx.f();
    f.Button1->click();
    fx.tick(5);
    f.Button4->click();
    // Reset has just set the time to 0, so a value planted here and still present after Start
    // shows that Start leaves it alone.
    f.zeit = 7.5;
    f.Button1->click();
    QCOMPARE(f.zeit, 7.5); // Start keeps the time
    QCOMPARE(f.geschwindigkeit, 1000.0);
    QCOMPARE(f.treibstoff, 10000);
    QCOMPARE(f.streckegeschaft, 0.0);
    QCOMPARE(f.fallschierm, QStringLiteral("eingefahren"));
    QCOMPARE(f.fallschiermenter->Caption(), QStringLiteral("Fallschirm raus"));
}

void TestFlight::resetDuringFlightStopsIt()
{
    TForm1 &f = fx.f();
    f.Button2->click();
    f.Button1->click();
    fx.tick(50);
    f.Button4->click();
    QVERIFY(!f.Timer1->Enabled());
    QVERIFY(f.resetted);
    QCOMPARE(f.hoehe, 50000.0);
    QCOMPARE(f.zeit, 0.0);
    QVERIFY(!f.triebwerk);
    QCOMPARE(f.Button2->Caption(), QStringLiteral("Triebwerk an"));
    // Reset writes the readouts in the in-flight format with two decimals, unlike the startup
    // texts such as "50000 m". The double blank is part of the expected text.
    QCOMPARE(f.distanz->Caption(), QStringLiteral("Höhe über der  Oberfläche: 50000,00 m"));
    QCOMPARE(f.geschwindigkeitaus->Caption(), QStringLiteral("Geschwindigkeit: 1000,00 m/s"));
    QCOMPARE(f.treibstoffmenge->Caption(), QStringLiteral("Treibstoffmenge: 10000 l"));
    QCOMPARE(f.vergangenezeit->Caption(), QStringLiteral("Zeit: 0,00 s"));
    QCOMPARE(f.tarro->Value(), 1.0);
    QCOMPARE(f.fortschritt->Value(), 0.0);
    QCOMPARE(f.lande->Top(), 100);
    fx.tick(); // a stopped timer's tick does nothing
    QCOMPARE(f.zeit, 0.0);
}

void TestFlight::resetAfterCrashRestoresTheCraft()
{
    TForm1 &f = fx.f();
    f.Button1->click();
    fx.tickUntilTouchdown();
    QVERIFY(f.exlplusion->Visible());
    QVERIFY(!f.lande->Visible());
    f.Button4->click();
    QVERIFY(f.lande->Visible());
    QVERIFY(!f.exlplusion->Visible());
    QCOMPARE(f.lande->Top(), 100);
    QVERIFY(f.Ausgabe->Caption().isEmpty());
    QCOMPARE(f.Ausgabe->FontColor(), clRed);
}

void TestFlight::touchdown_data()
{
    QTest::addColumn<double>("velocity");
    QTest::addColumn<bool>("landed");
    QTest::newRow("exactly 15 is a crash") << 15.0 << false;
    QTest::newRow("just below 15 lands though it reads 15,00") << 14.999 << true;
    QTest::newRow("slow") << 3.0 << true;
    QTest::newRow("fast") << 400.0 << false;
}

void TestFlight::touchdown()
{
    QFETCH(double, velocity);
    QFETCH(bool, landed);
    TForm1 &f = fx.f();
    f.Button1->click();
    f.fallbeschleunigung = 0; // so the step keeps the velocity as set
    // Leaves 0.1 m, less than even the slowest row covers in one step: 3.0 * 0.1 = 0.3 m, so the
    // height ends at about -0.2.
    f.streckegeschaft = 49999.9;
    f.geschwindigkeit = velocity;
    fx.tick();
    QVERIFY(f.hoehe < 0);
    QVERIFY(!f.Timer1->Enabled());
    QCOMPARE(f.distanz->Caption(), QStringLiteral("Höhe über der  Oberfläche: 0 m"));
    if (landed) {
        QCOMPARE(f.Ausgabe->Caption(), QStringLiteral("Herzlichen Glückwunsch ! Die Landung war erfolgreich"));
        QCOMPARE(f.Ausgabe->FontColor(), clGreen);
        QVERIFY(f.lande->Visible());
        QVERIFY(!f.exlplusion->Visible());
    } else {
        QCOMPARE(f.Ausgabe->Caption(), QStringLiteral("Die Landefähre ist Schrott"));
        QCOMPARE(f.Ausgabe->FontColor(), clRed);
        QVERIFY(!f.lande->Visible() && !f.landeduese->Visible());
        QVERIFY(f.exlplusion->Visible());
    }
    // The other readouts keep the last step's values until Reset.
    QCOMPARE(f.geschwindigkeitaus->Caption(),
             QStringLiteral("Geschwindigkeit: ") + QLocale().toString(velocity, 'f', 2) + QStringLiteral(" m/s"));
}

void TestFlight::heightExactlyZeroKeepsFlying()
{
    TForm1 &f = fx.f();
    f.Button1->click();
    f.fallbeschleunigung = 0;
    // 49998.5 + 0.1 * 15 = 50000, so the height is exactly 0. Touchdown needs a height below 0; at
    // 15 m/s it would have been a crash.
    f.streckegeschaft = 49998.5;
    f.geschwindigkeit = 15;
    fx.tick();
    QCOMPARE(f.hoehe, 0.0);
    QVERIFY(f.Timer1->Enabled());
    QCOMPARE(f.lande->Top(), 600);
}

void TestFlight::climbingCraftKeepsFlying()
{
    TForm1 &f = fx.f();
    f.gRakete = 400; // far more than gravity: the craft turns round and climbs
    f.Button2->click();
    f.Button1->click();
    // Each step changes the velocity by 0.162 - 40 = -39.838 m/s, so it turns negative at the 26th
    // step. By the 60th the climb has made up for the earlier descent and ends about 1290 m above
    // the start height.
    fx.tick(60);
    QVERIFY(f.geschwindigkeit < 0);
    QVERIFY(f.hoehe > 50000);
    QVERIFY(f.lande->Top() < 100);
    QVERIFY(f.fortschritt->Value() < 0);
    QCOMPARE(f.tarro->Value(), 0.0);
    QVERIFY(f.Timer1->Enabled());
}

void TestFlight::engineNeedsTenLitres_data()
{
    QTest::addColumn<int>("fuel");
    QTest::addColumn<bool>("brakes");
    QTest::newRow("9 l: no effect") << 9 << false;
    QTest::newRow("0 l: no effect") << 0 << false;
    QTest::newRow("10 l: one last burn") << 10 << true;
}

void TestFlight::engineNeedsTenLitres()
{
    QFETCH(int, fuel);
    QFETCH(bool, brakes);
    TForm1 &f = fx.f();
    f.Button2->click();
    f.Button1->click();
    // Must follow the Start click, which fills the tank with 10000 l.
    f.treibstoff = fuel;
    fx.tick();
    QCOMPARE(f.geschwindigkeit, brakes ? 998.962 : 1000.162);
    QCOMPARE(f.treibstoff, brakes ? fuel - 10 : fuel);
    QVERIFY(f.landeduese->Visible()); // the flame stays shown regardless
}

void TestFlight::fuelRunsOutAfterThousandBurningSteps()
{
    TForm1 &f = fx.f();
    f.Button2->click();
    f.Button1->click();
    // Ten steps at 10 l each empty this tank; the full 10000 l would last for 1000.
    f.treibstoff = 100;
    fx.tick(10);
    QCOMPARE(f.treibstoff, 0);
    QCOMPARE(f.Treibstoffvorrat->Position(), 0);
    const double v = f.geschwindigkeit;
    fx.tick();
    QCOMPARE(f.geschwindigkeit, double(v + 0.1L * 1.62L));
    QVERIFY(f.triebwerk);
    QCOMPARE(f.treibstoffmenge->Caption(), QStringLiteral("Treibstoffmenge: 0 l"));
}

void TestFlight::engineBeforeStartBrakesFromTheFirstStep()
{
    TForm1 &f = fx.f();
    f.Button2->click();
    QCOMPARE(f.Button2->Caption(), QStringLiteral("Triebwerk aus"));
    QVERIFY(f.landeduese->Visible());
    f.Button1->click();
    fx.tick();
    QCOMPARE(f.geschwindigkeit, 998.962);
    QCOMPARE(f.treibstoff, 9990);
}

void TestFlight::engineAfterCrashShowsNoFlame()
{
    TForm1 &f = fx.f();
    f.Button1->click();
    fx.tickUntilTouchdown();
    QVERIFY(f.exlplusion->Visible());
    f.Button2->click(); // on: only the flag changes
    QVERIFY(f.triebwerk);
    QVERIFY(!f.landeduese->Visible());
    QCOMPARE(f.Button2->Caption(), QStringLiteral("Triebwerk an"));
    f.Button2->click(); // off works as always
    QVERIFY(!f.triebwerk);

    // A crash with the engine on hides the flame; the caption stays.
    f.Button4->click();
    f.Button1->click();
    f.Button2->click();
    // With 10 m left and about 999 m/s, the next step covers some 100 m and ends in a crash with
    // the engine burning.
    f.streckegeschaft = 49990;
    fx.tick();
    QVERIFY(!f.landeduese->Visible() && !f.lande->Visible());
    QCOMPARE(f.Button2->Caption(), QStringLiteral("Triebwerk aus"));
    f.Button2->click();
    QCOMPARE(f.Button2->Caption(), QStringLiteral("Triebwerk an"));
}

void TestFlight::planetCycle()
{
    TForm1 &f = fx.f();
    struct Expect { const char *planet, *caption; double g, gR, chute; bool moon, mars; };
    const Expect cycle[] = {
        {"mars", "Marslandung", 3.69, 14.0, 15.0, false, true},
        {"venus", "Venuslandung", 8.87, 19.0, 24.0, false, false},
        {"mond", "Mondlandung", 1.62, 12.0, 0.0, true, true},
    };
    // The form starts on the moon, so the first click gives Mars and the third returns to the
    // moon. The parachute value there is then 0, not the 15 of startup. The background flags are
    // not exclusive: Venus stays visible throughout, and Mars is hidden only for Venus.
    for (const Expect &e : cycle) {
        f.gRakete = 1234; // a planet change reloads the engine deceleration
        f.planetaendern->click();
        QCOMPARE(f.planet, QString::fromLatin1(e.planet));
        QCOMPARE(f.Caption(), QString::fromLatin1(e.caption));
        QCOMPARE(f.fallbeschleunigung, e.g);
        QCOMPARE(f.gRakete, e.gR);
        QCOMPARE(f.fallschiermwirkung, e.chute);
        QCOMPARE(f.hintergrund->Visible(), e.moon);
        QCOMPARE(f.hintergrundmars->Visible(), e.mars);
        QVERIFY(f.hintergrundvenus->Visible());
        QVERIFY(f.resetted);
    }
}

void TestFlight::planetChangeIgnoredDuringFlight()
{
    TForm1 &f = fx.f();
    f.Button1->click();
    f.planetaendern->click();
    QCOMPARE(f.planet, QStringLiteral("mond"));
    QCOMPARE(f.Caption(), QStringLiteral("Mondlandung"));
    QCOMPARE(f.fallbeschleunigung, 1.62);
    // After the touchdown the planet changes, but Start still needs Reset.
    fx.tickUntilTouchdown();
    f.planetaendern->click();
    QCOMPARE(f.planet, QStringLiteral("mars"));
    f.Button1->click();
    QVERIFY(!f.Timer1->Enabled());
}

void TestFlight::wholeFlights_data()
{
    QTest::addColumn<int>("planetClicks");
    QTest::addColumn<bool>("piloted");
    QTest::addColumn<bool>("landed");
    QTest::newRow("Moon free fall crashes") << 0 << false << false;
    QTest::newRow("Moon piloted lands") << 0 << true << true;
    QTest::newRow("Mars free fall crashes") << 1 << false << false;
    QTest::newRow("Mars piloted lands") << 1 << true << true;
    QTest::newRow("Venus free fall crashes") << 2 << false << false;
    QTest::newRow("Venus piloted lands") << 2 << true << true;
}

void TestFlight::wholeFlights()
{
    QFETCH(int, planetClicks);
    QFETCH(bool, piloted);
    QFETCH(bool, landed);
    TForm1 &f = fx.f();
    for (int i = 0; i < planetClicks; ++i)
        f.planetaendern->click();
    f.Button4->click();
    f.Button1->click();
    // pilot() reads the height before the first tick, when no step has computed it yet.
    f.hoehe = 50000;
    int steps = 0;
    // The cap ends a flight that never touches down; the timer check after the loop then fails
    // instead of the test hanging.
    while (f.Timer1->Enabled() && steps < 20000) {
        if (piloted)
            pilot(f, 0.9);
        fx.tick();
        ++steps;
    }
    QVERIFY(!f.Timer1->Enabled());
    QVERIFY(f.hoehe < 0);
    // The velocity of the last step survives the touchdown, and 15 itself counts as a crash.
    QCOMPARE(f.geschwindigkeit < 15, landed);
    QCOMPARE(f.exlplusion->Visible(), !landed);
    QCOMPARE(f.Ausgabe->Caption(), landed ? QStringLiteral("Herzlichen Glückwunsch ! Die Landung war erfolgreich")
                                          : QStringLiteral("Die Landefähre ist Schrott"));
    QCOMPARE(f.fortschritt->Value() >= 100, true);
}

QTEST_MAIN(TestFlight)
#include "tst_flight.moc"
