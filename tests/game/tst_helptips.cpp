// The tips of the help document, flown as a player following them would:
// each planet's tip lands, also a little off its numbers, and where a tip
// says "not earlier" or "not later", that is where flights crash.

#include "FormFixture.h"

#include "platform/controls/TImage.h"

#include <QFile>
#include <QTest>
#include <QTextDocument>

// What a tip tells the player to do, in the order of the flight.
struct Tip
{
    double engineAfter;   // s after Start: engine on
    double offBelow;      // m/s: engine off once slower
    double onBelowHeight; // m: engine on again once lower
    double chuteBelow;    // m/s: parachute out once slower (0: none)
};

// Lets Tip be a Qt Test data column and be fetched from it. The macro has to stand at global
// scope.
Q_DECLARE_METATYPE(Tip)

namespace {

// Short bursts at the end keep the velocity between these.
constexpr double kBurstOff = 8;  // m/s: engine off once slower
// The gap between 8 and 12 keeps the engine from switching at each step, and both stay under the
// 15 m/s at which a touchdown becomes a crash.
constexpr double kBurstOn = 12;  // m/s: engine on once faster

const Tip kMoonTip{1.0, 50, 300, 0};
const Tip kChuteTip{0.0, 100, 200, 150}; // Mars and Venus

// The player reads the readouts after each step and acts before the next.
class Pilot
{
public:
    Pilot(TForm1 &f, const Tip &tip) : m_f(f), m_tip(tip) {}

    // Call it once before each tick with the number of steps already flown. The phases run forward
    // only, with at most one change per call; Bursts is the last and lasts until touchdown.
    void actBeforeStep(int stepsFlown)
    {
        const double v = m_f.geschwindigkeit;
        switch (m_phase) {
        case Phase::Waiting:
            // A step is 0.1 s, so 1.5 s means 15 steps; qRound absorbs rounding errors in the
            // product. With 0 the engine is on before the first step.
            if (stepsFlown >= qRound(m_tip.engineAfter * 10)) {
                engine(true);
                m_phase = Phase::Braking;
            }
            break;
        case Phase::Braking:
            if (v < m_tip.offBelow) {
                engine(false);
                m_phase = Phase::Falling;
            }
            break;
        case Phase::Falling:
            if (m_f.hoehe < m_tip.onBelowHeight) {
                engine(true);
                m_phase = Phase::Bursts;
            }
            break;
        case Phase::Bursts:
            if (v < kBurstOff)
                engine(false);
            else if (v > kBurstOn)
                engine(true);
            break;
        }
        // Checked in every phase, apart from the engine. A limit of 0 turns it off for the moon,
        // and the state test limits the click to a parachute not yet out.
        if (m_tip.chuteBelow > 0 && stepsFlown > 0 && v < m_tip.chuteBelow
            && m_f.fallschierm == QLatin1String("eingefahren"))
            m_f.fallschiermenter->click();
    }

private:
    enum class Phase { Waiting, Braking, Falling, Bursts };

    void engine(bool on)
    {
        if (m_f.triebwerk != on)
            m_f.Button2->click();
    }

    TForm1 &m_f;
    Tip m_tip;
    Phase m_phase = Phase::Waiting;
};

// The help text as a reader sees it, blanks made plain.
QString helpText()
{
    QFile file(QStringLiteral(MONDLANDUNG_HELP_HTML));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(file.readAll()));
    // simplified() turns line breaks and runs of blanks into single blanks, so a phrase is found
    // even across a break.
    return doc.toPlainText().replace(QChar(0x00a0), QLatin1Char(' ')).simplified();
}

QString number(double x)
{
    return QLocale(QStringLiteral("de_DE")).toString(x, 'g', 6);
}

} // namespace

class TestHelpTips : public QObject
{
    Q_OBJECT
    FormFixture fx;

private slots:
    void init() { fx.create(); }
    void cleanup() { fx.destroy(); }

    void tipLands_data();
    void tipLands();
    void helpStatesTheTipsFlownHere_data();
    void helpStatesTheTipsFlownHere();
};

void TestHelpTips::tipLands_data()
{
    QTest::addColumn<QString>("planet");
    QTest::addColumn<Tip>("tip");
    QTest::addColumn<bool>("lands");

    // Sets the engine time outright but scales the two thresholds: kMoonTip with 0.8 gives 40 m/s
    // and 240 m. The parachute limit stays as it is.
    const auto with = [](Tip t, double after, double scale) {
        t.engineAfter = after;
        t.offBelow *= scale;
        t.onBelowHeight *= scale;
        return t;
    };
    QTest::newRow("Mond: Triebwerk nach 1 s") << "mond" << kMoonTip << true;
    QTest::newRow("Mond: nach 0,5 s") << "mond" << with(kMoonTip, 0.5, 1) << true;
    QTest::newRow("Mond: nach 1,5 s") << "mond" << with(kMoonTip, 1.5, 1) << true;
    QTest::newRow("Mond: Schwellen 20 % tiefer") << "mond" << with(kMoonTip, 1.0, 0.8) << true;
    QTest::newRow("Mond: Schwellen 20 % höher") << "mond" << with(kMoonTip, 1.0, 1.2) << true;
    // Braking at once reaches 50 m/s about 1950 m up. Falling from there to 300 m brings the speed
    // back to about 89 m/s, and stopping from that at 10.38 m/s² takes some 380 m, more than is
    // left.
    QTest::newRow("Mond: gleich nach dem Start ist zu früh") << "mond" << with(kMoonTip, 0, 1) << false;
    QTest::newRow("Mond: nach 2 s ist zu spät") << "mond" << with(kMoonTip, 2, 1) << false;
    for (const char *planet : {"mars", "venus"}) {
        const QByteArray p(planet);
        QTest::newRow(p + ": gleich nach dem Start") << planet << kChuteTip << true;
        QTest::newRow(p + ": nach 0,5 s") << planet << with(kChuteTip, 0.5, 1) << true;
        QTest::newRow(p + ": Schwellen 20 % tiefer") << planet << with(kChuteTip, 0, 0.8) << true;
        QTest::newRow(p + ": Schwellen 20 % höher") << planet << with(kChuteTip, 0, 1.2) << true;
        QTest::newRow(p + ": nach 2 s ist zu spät") << planet << with(kChuteTip, 2, 1) << false;
    }
    QTest::newRow("mars: nach 1 s") << "mars" << with(kChuteTip, 1, 1) << true;
    // One second at 8.87 m/s² gives 1008.87 m/s and about 1005 m flown. Slowing to 150 m/s at 19.0
    // - 8.87 = 10.13 m/s² needs about 49130 m more, beyond the 50000 m, so the parachute never
    // opens.
    QTest::newRow("venus: nach 1 s ist zu spät") << "venus" << with(kChuteTip, 1, 1) << false;
}

void TestHelpTips::tipLands()
{
    QFETCH(QString, planet);
    QFETCH(Tip, tip);
    QFETCH(bool, lands);
    TForm1 &f = fx.f();
    // Clicks lead from mond to mars to venus and round again, so the name must be one of these
    // three or the loop never ends.
    while (f.planet != planet)
        f.planetaendern->click();
    f.Button1->click();
    Pilot pilot(f, tip);
    for (int steps = 0; f.Timer1->Enabled() && steps < 100000; ++steps) {
        pilot.actBeforeStep(steps);
        fx.tick();
    }
    QVERIFY(!f.Timer1->Enabled());
    const QString result = QStringLiteral("%1 m/s at touchdown, %2 l left")
                               .arg(f.geschwindigkeit).arg(f.treibstoff);
    QVERIFY2(f.exlplusion->Visible() != lands, qPrintable(result));
}

void TestHelpTips::helpStatesTheTipsFlownHere_data()
{
    QTest::addColumn<QString>("phrase");
    // The times are written out in words, so a change to engineAfter or to the timing rows above
    // needs this text changed by hand; the thresholds below are filled in from the constants.
    QTest::newRow("Mond: wann an") << QStringLiteral("Auf dem Mond: Schalten Sie das Triebwerk etwa eine Sekunde nach dem Start ein, nicht früher als nach einer halben und nicht später als nach anderthalb Sekunden");
    QTest::newRow("Mond: wann aus") << QStringLiteral("bis die Geschwindigkeit unter %1 m/s sinkt").arg(number(kMoonTip.offBelow));
    QTest::newRow("Mond: wann wieder an") << QStringLiteral("Bei %1 m Höhe").arg(number(kMoonTip.onBelowHeight));
    QTest::newRow("Mars, Venus: wann an") << QStringLiteral("Auf Mars und Venus: Schalten Sie das Triebwerk gleich nach dem Start ein, auf der Venus innerhalb einer halben Sekunde");
    QTest::newRow("Mars, Venus: Fallschirm") << QStringLiteral("Öffnen Sie den Fallschirm, sobald die Geschwindigkeit unter %1 m/s liegt").arg(number(kChuteTip.chuteBelow));
    QTest::newRow("Mars, Venus: wann aus") << QStringLiteral("schalten Sie das Triebwerk unter %1 m/s aus").arg(number(kChuteTip.offBelow));
    QTest::newRow("Mars, Venus: wann wieder an") << QStringLiteral("Bei %1 m Höhe").arg(number(kChuteTip.onBelowHeight));
    QTest::newRow("kurze Schübe") << QStringLiteral("zwischen %1 und %2 m/s: aus, sobald sie unter %1 m/s fällt, ein, sobald sie über %2 m/s steigt")
                                         .arg(number(kBurstOff), number(kBurstOn));
}

void TestHelpTips::helpStatesTheTipsFlownHere()
{
    QFETCH(QString, phrase);
    // Read once, at the first row, and shared by the rest.
    static const QString text = helpText();
    QVERIFY2(!text.isEmpty(), MONDLANDUNG_HELP_HTML " cannot be read");
    QVERIFY2(text.contains(phrase), qPrintable(phrase));
}

QTEST_MAIN(TestHelpTips)
#include "tst_helptips.moc"
