/*
 * Drives the landing form through the fixture and checks the parachute by its state text, its
 * button's caption and its sprite. A test picks a planet and starts with startOn, opens the
 * parachute by a click, may overwrite distance and velocity with flyAt, then ticks the simulation
 * by hand and compares. The order matters: the button does nothing until a flight runs, and values
 * from flyAt count from the next tick. Expected numbers follow from steps of 0.1 s and a touchdown
 * at a distance of 50000 m.
 */
#include "FormFixture.h"

#include "platform/controls/TImage.h"

#include <QTest>

namespace {

// The button's caption before the first start and after Reset; a restored parachute can read
// "auswerfen" instead.
const QString kRaus = QStringLiteral("Fallschirm raus");

} // namespace

class TestParachute : public QObject
{
    Q_OBJECT
    FormFixture fx;

    // The clicks walk through the planets from the Moon: 0 stays there, 1 gives Mars, 2 gives
    // Venus. They come first because Button1 starts the flight.
    void startOn(int planetClicks)
    {
        for (int i = 0; i < planetClicks; ++i)
            fx.f().planetaendern->click();
        fx.f().Button1->click();
    }
    // Puts the craft at a distance and speed, as a long flight would have.
    void flyAt(double distance, double velocity)
    {
        fx.f().streckegeschaft = distance;
        fx.f().geschwindigkeit = velocity;
    }

private slots:
    void init() { fx.create(); }
    void cleanup() { fx.destroy(); }

    void buttonIgnoredWithoutFlight();
    void deployAndDrop_data();
    void deployAndDrop();
    void spriteFollowsTheLander();
    void tooFastDestroysIt_data();
    void tooFastDestroysIt();
    void brakesOnlyBelowTenThousandMetres_data();
    void brakesOnlyBelowTenThousandMetres();
    void touchdownWithParachute_data();
    void touchdownWithParachute();
    void restoration_data();
    void restoration();
    void restorationRunsBetweenFlightsUntilReset();
    void parachuteAloneOnMars_data();
    void parachuteAloneOnMars();
    void parachuteAloneOnVenusAlwaysCrashes();
};

void TestParachute::buttonIgnoredWithoutFlight()
{
    TForm1 &f = fx.f();
    f.fallschiermenter->click(); // before the first Start
    QVERIFY(f.fallschierm.isEmpty());
    QCOMPARE(f.fallschiermenter->Caption(), kRaus);
    f.Button1->click();
    fx.tickUntilTouchdown();
    f.fallschiermenter->click(); // after the touchdown
    QCOMPARE(f.fallschierm, QStringLiteral("eingefahren"));
    QVERIFY(!f.fallschirm->Visible());
    f.Button4->click();
    f.fallschiermenter->click(); // after Reset
    QCOMPARE(f.fallschierm, QStringLiteral("eingefahren"));
    QCOMPARE(f.fallschiermenter->Caption(), kRaus);
}

void TestParachute::deployAndDrop_data()
{
    QTest::addColumn<bool>("restoring");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("shown");
    QTest::newRow("one click deploys") << false << 1 << "ausgefahren" << "abwerfen" << true;
    QTest::newRow("second click drops") << false << 2 << "abgeworfen" << "abgeworfen" << false;
    QTest::newRow("dropped ignores the button") << false << 3 << "abgeworfen" << "abgeworfen" << false;
    // With the restoration on, the drop already sets the caption back, while the state waits for a
    // tick of the restoration timer, which this test does not give.
    QTest::newRow("drop while restoring") << true << 2 << "abgeworfen" << "auswerfen" << false;
}

void TestParachute::deployAndDrop()
{
    QFETCH(bool, restoring);
    QFETCH(int, clicks);
    QFETCH(QString, state);
    QFETCH(QString, caption);
    QFETCH(bool, shown);
    TForm1 &f = fx.f();
    if (restoring)
        fx.cheat(QStringLiteral("mendup"));
    startOn(1);
    for (int i = 0; i < clicks; ++i)
        f.fallschiermenter->click();
    QCOMPARE(f.fallschierm, state);
    QCOMPARE(f.fallschiermenter->Caption(), caption);
    QCOMPARE(f.fallschirm->Visible(), shown);
}

void TestParachute::spriteFollowsTheLander()
{
    // On the Moon the parachute can be deployed; it neither brakes nor breaks.
    TForm1 &f = fx.f();
    startOn(0);
    f.fallschiermenter->click();
    fx.tick(100);
    QCOMPARE(f.fallschierm, QStringLiteral("ausgefahren"));
    // At a distance of 10000 m the parachute's top would be 100 + 24 = 124 and the lander's 200.
    QCOMPARE(f.fallschirm->Top(), f.lande->Top() - 76);
    QCOMPARE(f.fallschirm->Top(), int(f.streckegeschaft / 100 + 24));
    // At 5000 m of height a parachute on Mars would brake; here only the Moon's gravity acts, from
    // 100 to 100.162.
    flyAt(45000, 100);
    fx.tick();
    QCOMPARE(f.geschwindigkeit, double(100 + 0.1L * 1.62));
}

void TestParachute::tooFastDestroysIt_data()
{
    QTest::addColumn<int>("planetClicks");
    QTest::addColumn<double>("velocity");
    QTest::addColumn<bool>("engine");
    QTest::addColumn<bool>("destroyed");
    // The test is made after the engine's braking and before gravity.
    QTest::newRow("Mars at 150") << 1 << 150.0 << false << true;
    QTest::newRow("Venus fast") << 2 << 900.0 << false << true;
    // The limit of 150 itself destroys, but 149.99 holds, although gravity lifts it to 150.359 in
    // the same step.
    QTest::newRow("Mars just below 150") << 1 << 149.99 << false << false;
    QTest::newRow("Mars 151 braked below 150 by the engine") << 1 << 151.0 << true << false;
    QTest::newRow("Moon never") << 0 << 1000.0 << false << false;
}

void TestParachute::tooFastDestroysIt()
{
    QFETCH(int, planetClicks);
    QFETCH(double, velocity);
    QFETCH(bool, engine);
    QFETCH(bool, destroyed);
    TForm1 &f = fx.f();
    if (engine)
        f.Button2->click();
    startOn(planetClicks);
    f.fallschiermenter->click();
    // A height of 30000 m keeps the parachute's own braking, which sets in below 10000 m, out of
    // the result.
    flyAt(20000, velocity);
    fx.tick();
    QCOMPARE(f.fallschierm, destroyed ? QStringLiteral("kaputt") : QStringLiteral("ausgefahren"));
    QCOMPARE(f.fallschiermenter->Caption(), destroyed ? QStringLiteral("Zerstört") : QStringLiteral("abwerfen"));
    QCOMPARE(f.fallschirm->Visible(), !destroyed);
    f.fallschiermenter->click(); // a destroyed parachute ignores the button
    if (destroyed)
        QCOMPARE(f.fallschierm, QStringLiteral("kaputt"));
}

void TestParachute::brakesOnlyBelowTenThousandMetres_data()
{
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("velocity");
    QTest::addColumn<bool>("brakes");
    QTest::newRow("above 10000 m") << 40000.0 << 100.0 << false;
    QTest::newRow("below 10000 m") << 40000.5 << 100.0 << true;
    // At exactly 15 gravity alone acts and gives 15.369; 15.01 is braked to 13.51 and ends at
    // 13.879.
    QTest::newRow("not faster than the braking value") << 45000.0 << 15.0 << false;
    QTest::newRow("just faster than the braking value") << 45000.0 << 15.01 << true;
}

void TestParachute::brakesOnlyBelowTenThousandMetres()
{
    QFETCH(double, distance);
    QFETCH(double, velocity);
    QFETCH(bool, brakes);
    TForm1 &f = fx.f();
    startOn(1); // Mars: braking value 15
    f.fallschiermenter->click();
    flyAt(distance, velocity);
    fx.tick();
    // A braked step takes off 0.1 * 15 = 1.5 before gravity adds 0.369: 100 becomes 98.5, then
    // 98.869. Without braking it becomes 100.369.
    const long double braked = brakes ? velocity - 0.1L * 15.0 : velocity;
    QCOMPARE(f.geschwindigkeit, double(double(braked) + 0.1L * 3.69));
}

void TestParachute::touchdownWithParachute_data()
{
    QTest::addColumn<double>("velocity");
    QTest::addColumn<bool>("shownAfter");
    QTest::newRow("crash hides it") << 100.0 << false;
    QTest::newRow("landing keeps it") << 5.0 << true;
}

void TestParachute::touchdownWithParachute()
{
    QFETCH(double, velocity);
    QFETCH(bool, shownAfter);
    TForm1 &f = fx.f();
    startOn(1);
    f.fallschiermenter->click();
    // Only 0.1 m is left, so a single step ends the flight at either velocity: 5 m/s covers 0.5 m.
    flyAt(49999.9, velocity);
    // Without gravity 5 stays 5, and 100 is only braked to 98.5, still a crash.
    f.fallbeschleunigung = 0;
    fx.tick();
    QVERIFY(!f.Timer1->Enabled());
    QCOMPARE(f.fallschierm, QStringLiteral("ausgefahren")); // state unchanged
    QCOMPARE(f.fallschirm->Visible(), shownAfter);
}

void TestParachute::restoration_data()
{
    QTest::addColumn<bool>("destroy");
    QTest::addColumn<QString>("captionAfterTick");
    // The button goes on reading "abgeworfen" although the parachute can be deployed again; a drop
    // made while restoring would have reset the caption at once.
    QTest::newRow("dropped becomes stowed, caption kept") << false << "abgeworfen";
    QTest::newRow("destroyed becomes stowed, reads auswerfen") << true << "auswerfen";
}

void TestParachute::restoration()
{
    QFETCH(bool, destroy);
    QFETCH(QString, captionAfterTick);
    TForm1 &f = fx.f();
    startOn(1);
    f.fallschiermenter->click();
    if (destroy) {
        flyAt(1000, 500);
        fx.tick();
        QCOMPARE(f.fallschierm, QStringLiteral("kaputt"));
    } else {
        f.fallschiermenter->click();
    }
    fx.cheat(QStringLiteral("mendup")); // drop happened before the restoration
    f.fallschirmreparation->tick();
    QCOMPARE(f.fallschierm, QStringLiteral("eingefahren"));
    QCOMPARE(f.fallschiermenter->Caption(), captionAfterTick);
    QVERIFY(!f.fallschirm->Visible());
    f.fallschiermenter->click(); // and it can be deployed again
    QCOMPARE(f.fallschierm, QStringLiteral("ausgefahren"));
    QVERIFY(f.fallschirm->Visible());
}

void TestParachute::restorationRunsBetweenFlightsUntilReset()
{
    TForm1 &f = fx.f();
    fx.cheat(QStringLiteral("mendup"));
    startOn(1);
    f.fallschiermenter->click();
    f.fallschiermenter->click();
    fx.tickUntilTouchdown();
    f.fallschirmreparation->tick(); // after the flight, still restoring
    QCOMPARE(f.fallschierm, QStringLiteral("eingefahren"));
    QVERIFY(f.fallschirmreparation->Enabled());
    f.Button4->click();
    QVERIFY(!f.fallschirmreparation->Enabled());
    // 24 is the top for a distance of 0, by the same distance / 100 + 24 as in flight.
    QCOMPARE(f.fallschirm->Top(), 24);
}

void TestParachute::parachuteAloneOnMars_data()
{
    QTest::addColumn<double>("startDistance");
    QTest::addColumn<bool>("landed");
    // With the parachute alone the velocity settles between 13.869 and
    // 15.369 m/s, so the verdict depends on the step of the touchdown.
    QTest::newRow("lands") << 40100.0 << true;
    QTest::newRow("crashes") << 40101.0 << false;
}

void TestParachute::parachuteAloneOnMars()
{
    QFETCH(double, startDistance);
    QFETCH(bool, landed);
    TForm1 &f = fx.f();
    startOn(1);
    f.fallschiermenter->click();
    // 140 stays under the 150 that would destroy the parachute, and at 9900 m of height or just
    // below it brakes from the first step.
    flyAt(startDistance, 140);
    fx.tickUntilTouchdown();
    // Braking acts only above 15. Just over it a step gives 15 - 1.5 + 0.369 = 13.869, the lower
    // bound; exactly 15 is not braked and grows to 15.369, the upper one. The 1e-9 leaves room for
    // rounding.
    QVERIFY(f.geschwindigkeit > 13.869 - 1e-9 && f.geschwindigkeit <= 15.369 + 1e-9);
    QCOMPARE(f.geschwindigkeit < 15, landed);
    QCOMPARE(f.exlplusion->Visible(), !landed);
}

// The velocity settles wholly above the landing limit of 15, so the step of the touchdown cannot
// matter. Eight start distances from 40001 to 40010.59 m shift that step to show it.
void TestParachute::parachuteAloneOnVenusAlwaysCrashes()
{
    for (int i = 0; i < 8; ++i) {
        fx.create();
        TForm1 &f = fx.f();
        startOn(2);
        f.fallschiermenter->click();
        flyAt(40001 + i * 1.37, 140);
        fx.tickUntilTouchdown();
        QVERIFY(f.geschwindigkeit > 22.487 - 1e-9 && f.geschwindigkeit <= 24.887 + 1e-9);
        QVERIFY(f.exlplusion->Visible());
    }
}

QTEST_MAIN(TestParachute)
#include "tst_parachute.moc"
