// The tips of the help document, flown as a player following them would:
// each planet's tip lands, also a little off its numbers, and where a tip
// says "not earlier" or "not later", that is where flights crash. And the
// built Hilfe.pdf states the game's own numbers: a change of a constant
// that the document does not follow fails here.

#include "FormFixture.h"

#include "FlightLog.h"
#include "Pilot.h"
#include "game/FlightConstants.h"
#include "game/Planets.h"
#include "platform/controls/TImage.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

Q_DECLARE_METATYPE(Tip)

namespace {

// A number as the help document writes it: decimal comma, no trailing
// zeros, from five digits on a blank between thousands.
QString german(double x, int decimals = 6)
{
    QLocale de(QLocale::German, QLocale::Germany);
    de.setNumberOptions(QLocale::OmitGroupSeparator);
    QString s = de.toString(x, 'f', decimals);
    if (s.contains(QLatin1Char(','))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char(',')))
            s.chop(1);
    }
    qsizetype end = s.indexOf(QLatin1Char(','));
    if (end < 0)
        end = s.size();
    if (end >= 5) {
        for (qsizetype i = end - 3; i > 0; i -= 3)
            s.insert(i, QLatin1Char(' '));
    }
    return s;
}

// The PDF's text, row by row as laid out, blanks made plain.
QString pdfText()
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                          QStringLiteral(MONDLANDUNG_HELP_PDF), QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QChar(0x00a0), QLatin1Char(' ')).simplified();
}

QString planetName(const char *planet)
{
    const QString p = QLatin1String(planet);
    return p == QLatin1String("mond") ? QStringLiteral("Mond") : p == QLatin1String("mars") ? QStringLiteral("Mars")
                                                                                           : QStringLiteral("Venus");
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
    void pdfStatesTheGamesNumbers_data();
    void pdfStatesTheGamesNumbers();
    void pdfStatesTheMarginsFlownHere_data();
    void pdfStatesTheMarginsFlownHere();
};

void TestHelpTips::tipLands_data()
{
    QTest::addColumn<QString>("planet");
    QTest::addColumn<Tip>("tip");
    QTest::addColumn<bool>("lands");

    const auto with = [](Tip t, double after, double scale) {
        t.engineAfter = after;
        t.offBelow *= scale;
        t.onBelowHeight *= scale;
        return t;
    };
    const Tip moon = Tips::kMoon;
    const Tip chute = Tips::kChute;
    QTest::newRow("Mond: Triebwerk nach 1 s") << "mond" << moon << true;
    QTest::newRow("Mond: nach 0,5 s") << "mond" << with(moon, 0.5, 1) << true;
    QTest::newRow("Mond: nach 1,5 s") << "mond" << with(moon, 1.5, 1) << true;
    QTest::newRow("Mond: Schwellen 20 % tiefer") << "mond" << with(moon, 1.0, 0.8) << true;
    QTest::newRow("Mond: Schwellen 20 % höher") << "mond" << with(moon, 1.0, 1.2) << true;
    QTest::newRow("Mond: gleich nach dem Start ist zu früh") << "mond" << with(moon, 0, 1) << false;
    QTest::newRow("Mond: nach 2 s ist zu spät") << "mond" << with(moon, 2, 1) << false;
    for (const char *planet : {"mars", "venus"}) {
        const QByteArray p(planet);
        QTest::newRow(p + ": gleich nach dem Start") << planet << chute << true;
        QTest::newRow(p + ": nach 0,5 s") << planet << with(chute, 0.5, 1) << true;
        QTest::newRow(p + ": Schwellen 20 % tiefer") << planet << with(chute, 0, 0.8) << true;
        QTest::newRow(p + ": Schwellen 20 % höher") << planet << with(chute, 0, 1.2) << true;
        QTest::newRow(p + ": nach 2 s ist zu spät") << planet << with(chute, 2, 1) << false;
    }
    QTest::newRow("mars: nach 1 s") << "mars" << with(chute, 1, 1) << true;
    QTest::newRow("venus: nach 1 s ist zu spät") << "venus" << with(chute, 1, 1) << false;
}

void TestHelpTips::tipLands()
{
    QFETCH(QString, planet);
    QFETCH(Tip, tip);
    QFETCH(bool, lands);
    TForm1 &f = fx.f();
    const Flown flown = fly(f, planet, tip);
    QVERIFY(!f.Timer1->Enabled());
    const FlightSample &end = flown.log.samples().last();
    const QString result = QStringLiteral("%1 m/s at touchdown, %2 l left").arg(end.geschwindigkeit).arg(end.treibstoff);
    QVERIFY2(f.exlplusion->Visible() != lands, qPrintable(result));
    QCOMPARE(flown.landed, lands);
}

void TestHelpTips::pdfStatesTheGamesNumbers_data()
{
    using namespace Flight;
    QTest::addColumn<QString>("pattern"); // a regular expression; blanks as \s?

    const auto plain = [](const QString &text) { return QRegularExpression::escape(text); };
    const double step = double(kStep);
    QTest::newRow("Schrittlänge") << plain(QStringLiteral("Δt = %1 s").arg(german(step)));
    QTest::newRow("Verbrauch je Schritt")
        << plain(QStringLiteral("Tank → Tank − %1 l").arg(german(kFuelUse)));
    QTest::newRow("Triebwerk braucht") << plain(QStringLiteral("noch mindestens %1 l im Tank").arg(german(kEngineNeeds)));
    QTest::newRow("Brennzeit") << plain(QStringLiteral("reicht für %1 Schritte, %2 s Brennzeit")
                                            .arg(german(kFullTank / kFuelUse), german(kFullTank / kFuelUse * step)));
    QTest::newRow("Fallschirm reißt") << plain(QStringLiteral("bei v ≥ %1 m/s reißt er").arg(german(kChuteBreaks)));
    QTest::newRow("Fallschirmzone") << plain(QStringLiteral("h < %1 m (s > %2 m)")
                                                  .arg(german(kStartHeight - kChuteZone), german(kChuteZone)));
    QTest::newRow("Höhe") << plain(QStringLiteral("h = %1 m − s").arg(german(kStartHeight)));
    QTest::newRow("Landegrenze") << plain(QStringLiteral("bei v < %1 m/s Landung").arg(german(kLandingLimit)));
    QTest::newRow("Anfangswerte") << plain(QStringLiteral("v = %1 m/s, Tank %2 l")
                                                .arg(german(kStartVelocity), german(kFullTank)));

    // The first step on the Moon, as the window computes it.
    FormFixture fresh;
    fresh.create();
    fresh.f().Button1->click();
    fresh.tick();
    const TForm1 &first = fresh.f();
    QTest::newRow("Rechenbeispiel: v")
        << plain(QStringLiteral("v = %1 m/s + %2 m/s²·%3 s = %4 m/s")
                     .arg(german(kStartVelocity), german(Planets::kFirst.fallbeschleunigung), german(step),
                          german(first.geschwindigkeit)));
    QTest::newRow("Rechenbeispiel: s")
        << plain(QStringLiteral("s = %1 m/s·%2 s = %3 m")
                     .arg(german(first.geschwindigkeit), german(step), german(first.streckegeschaft)));
    QTest::newRow("Rechenbeispiel: h")
        << plain(QStringLiteral("h = %1 m − %2 m = %3 m")
                     .arg(german(kStartHeight), german(first.streckegeschaft), german(first.hoehe)));

    for (const PlanetRow &row : Planets::kRows) {
        const QString name = planetName(row.planet);
        const QString aF = row.fallschiermwirkung > 0 && QLatin1String(row.planet) != QLatin1String("mond")
                               ? plain(german(row.fallschiermwirkung) + QStringLiteral(" m/s²"))
                               : QStringLiteral("wirkt nicht");
        // The game's gravity, the real one, engine, parachute, net braking.
        QTest::newRow(qPrintable(QStringLiteral("Formelblatt: %1").arg(name)))
            << QStringLiteral("%1 %2 m/s² [0-9,]+ m/s² %3 m/s² %4 %5 m/s²")
                   .arg(plain(name), plain(german(row.fallbeschleunigung)), plain(german(row.gRakete)), aF,
                        plain(german(row.gRakete - row.fallbeschleunigung, 2)));
        QTest::newRow(qPrintable(QStringLiteral("Planetentabelle: %1").arg(name)))
            << QStringLiteral("%1 %2 m/s² %3 m/s²")
                   .arg(plain(name), plain(german(row.fallbeschleunigung)), plain(german(row.gRakete)));
    }
}

void TestHelpTips::pdfStatesTheGamesNumbers()
{
    QFETCH(QString, pattern);
    static const QString text = pdfText();
    QVERIFY2(!text.isEmpty(), "pdftotext cannot read " MONDLANDUNG_HELP_PDF " (poppler-utils: scripts/deps.sh test)");
    QVERIFY2(text.contains(QRegularExpression(pattern)), qPrintable(pattern));
}

void TestHelpTips::pdfStatesTheMarginsFlownHere_data()
{
    QTest::addColumn<QString>("planet");
    QTest::addColumn<int>("column"); // 0: engine on, 1: off, 2: again
    for (const char *planet : {"mond", "mars", "venus"}) {
        for (int column : {0, 1, 2})
            QTest::newRow(qPrintable(QStringLiteral("%1, Spalte %2").arg(planetName(planet)).arg(column)))
                << QString::fromLatin1(planet) << column;
    }
}

void TestHelpTips::pdfStatesTheMarginsFlownHere()
{
    QFETCH(QString, planet);
    QFETCH(int, column);
    static const QString text = pdfText();
    QVERIFY(!text.isEmpty());
    // The margins' row: planet, then three ranges "a bis b unit".
    const QRegularExpression row(QStringLiteral("%1 ([0-9,]+) bis ([0-9,]+) s ([0-9,]+) bis ([0-9,]+) m/s "
                                                "([0-9 ]+?) bis ([0-9 ]+?) m ")
                                     .arg(planetName(planet.toLatin1())));
    const QRegularExpressionMatch m = row.match(text);
    QVERIFY2(m.hasMatch(), qPrintable(row.pattern()));
    const QLocale de(QLocale::German);
    const auto value = [&](int i) { return de.toDouble(m.captured(i).remove(QLatin1Char(' '))); };
    const double low = value(1 + 2 * column);
    const double high = value(2 + 2 * column);
    // The range lands at its edges; one grid step beyond, the flight
    // crashes.
    double Tip::*number = column == 0 ? &Tip::engineAfter : column == 1 ? &Tip::offBelow : &Tip::onBelowHeight;
    const double grid = column == 0 ? Tips::kEngineGrid : column == 1 ? Tips::kOffGrid : Tips::kHeightGrid;
    const Tip tip = Tips::forPlanet(planet);
    TForm1 &f = fx.f();
    const auto landsWith = [&](double x) {
        Tip t = tip;
        t.*number = x;
        return fly(f, planet, t).landed;
    };
    QVERIFY2(low <= tip.*number && tip.*number <= high, "the tip lies in its margin");
    QVERIFY2(landsWith(low), "lands at the low edge");
    QVERIFY2(landsWith(high), "lands at the high edge");
    // Below the least value tried there is nothing to say.
    const double least = column == 0 ? 0 : grid;
    if (low > least + grid / 2)
        QVERIFY2(!landsWith(low - grid), "crashes one step below");
    QVERIFY2(!landsWith(high + grid), "crashes one step above");
}

QTEST_MAIN(TestHelpTips)
#include "tst_helptips.moc"
