/*
 * Gathers the figures the help text quotes and formats them in German. fly() must come first: it
 * flies and measures the tip of each planet in the table, then the Moon's late variant and two
 * single steps, and stops with a message at the first result that would contradict the text.
 * values() turns those flights and the game's constants into a map from placeholder name to
 * finished text, without touching the window. The flights share the one window passed in, so each
 * starts by resetting it.
 */
#include "HelpNumbers.h"

#include "game/FlightConstants.h"
#include "game/Planets.h"
#include "game/ReadoutFormat.h"
#include "game/Unit1.h"
#include "platform/controls/TButton.h"
#include "platform/controls/TTimer.h"

#include <QLocale>

#include <cmath>
#include <cstdio>

namespace {

struct PlanetName
{
    const char *planet;
    const char *name;
    double realGravity; // m/s², measured at the surface, for comparison
};

// Each planet of Planets::kRows needs a row here, since values() uses the result of nameRow()
// without testing for null.
constexpr PlanetName kNames[] = {
    {"mond", "Mond", 1.62},
    {"mars", "Mars", 3.71},
    {"venus", "Venus", 8.87},
};

const PlanetName *nameRow(const QString &planet)
{
    for (const PlanetName &row : kNames) {
        if (planet == QLatin1String(row.planet))
            return &row;
    }
    return nullptr;
}

QString span(const Margin &m, int decimals)
{
    return QStringLiteral("%1 bis %2").arg(HelpNumbers::german(m.low, decimals), HelpNumbers::german(m.high, decimals));
}

// Flies a single step on the first planet. The sample is taken before the second reset, so that it
// holds the readings of the step; that reset then leaves the window ready for the next flight.
FlightSample firstStep(TForm1 &f, bool engine)
{
    f.Button4->click();
    while (f.planet != QLatin1String(Planets::kFirst.planet))
        f.planetaendern->click();
    if (engine)
        f.Button2->click();
    f.Button1->click();
    f.Timer1->tick();
    const FlightSample s = FlightSample::of(f);
    f.Button4->click();
    return s;
}

} // namespace

using namespace Tips;

namespace HelpNumbers {

QString german(double v, int maxDecimals)
{
    QLocale de(QLocale::German, QLocale::Germany);
    de.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = de.toString(v, 'f', maxDecimals);
    // Zeros are dropped only after a comma, as 100 must not shrink to 1: 1,500000 becomes 1,5 and
    // 2,000000 becomes 2.
    if (text.contains(QLatin1Char(','))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char(',')))
            text.chop(1);
    }
    // Tiny negative values round to -0.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    qsizetype end = text.indexOf(QLatin1Char(','));
    if (end < 0)
        end = text.size();
    const qsizetype begin = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Inserting from the right keeps the positions still to come valid: 1234567 gets its first
    // space at 4, then at 1, and reads 1 234 567. Four digits stay together, and a minus sign is
    // not counted.
    if (end - begin >= 5) {
        for (qsizetype i = end - 3; i > begin; i -= 3)
            text.insert(i, QChar(0x00a0));
    }
    return text;
}

QString nameOf(const QString &planet)
{
    const PlanetName *row = nameRow(planet);
    return row ? QString::fromUtf8(row->name) : planet;
}

QString fly(TForm1 &f, Flights &flights)
{
    flights = {};
    for (const PlanetRow &row : Planets::kRows) {
        const QString planet = QLatin1String(row.planet);
        const Tip &tip = Tips::forPlanet(planet);
        TipFlight t;
        t.planet = planet;
        t.flown = ::fly(f, planet, tip);
        // measure() gives no range for a tip that crashes, so that case is ruled out first.
        if (!t.flown.landed)
            return QStringLiteral("the tip for %1 does not land").arg(planet);
        t.engineAfter = measure(f, planet, tip, &Tip::engineAfter, kEngineGrid, 0, kEngineLatest);
        t.offBelow = measure(f, planet, tip, &Tip::offBelow, kOffGrid, kOffGrid, kOffFastest);
        t.onBelowHeight = measure(f, planet, tip, &Tip::onBelowHeight, kHeightGrid, kHeightGrid, kHeightHighest);
        // The help says that one grid step above each margin crashes.
        if (t.engineAfter.high >= kEngineLatest || t.offBelow.high >= kOffFastest
            || t.onBelowHeight.high >= kHeightHighest)
            return QStringLiteral("a margin of the tip for %1 reaches the end of the range tried").arg(planet);
        flights.tips.append(t);
    }
    // The table's first row is taken to be the Moon, whose tip is varied below.
    const TipFlight &moon = flights.tips.first();
    // One grid step beyond the margin is where measure() met its crash, as the check above has
    // ruled out the end of the range: a high of 1.3 s gives 1.4 s. The flight is repeated to keep
    // its log.
    flights.lateAfter = moon.engineAfter.high + kEngineGrid;
    Tip late = Tips::kMoon;
    late.engineAfter = flights.lateAfter;
    flights.late = ::fly(f, moon.planet, late);
    if (flights.late.landed)
        return QStringLiteral("the Moon's tip lands even with the engine on after %1 s").arg(flights.lateAfter);
    flights.firstStep = firstStep(f, false);
    flights.firstBraking = firstStep(f, true);
    return {};
}

// Needs flights for which fly() reported no problem, as the last sample of the late flight is read
// without a check. The names must match the placeholders in the text letter for letter.
QHash<QString, QString> values(const Flights &flights)
{
    using namespace Flight;
    QHash<QString, QString> v;
    const double step = double(kStep);
    const double perSecond = 1 / step;
    v[QStringLiteral("schritt")] = german(step);
    v[QStringLiteral("schritte.s")] = german(perSecond);
    v[QStringLiteral("start.hoehe")] = german(kStartHeight);
    v[QStringLiteral("start.v")] = german(kStartVelocity);
    v[QStringLiteral("tank")] = german(kFullTank);
    v[QStringLiteral("verbrauch")] = german(kFuelUse);
    v[QStringLiteral("verbrauch.s")] = german(kFuelUse * perSecond);
    // Fuel use is per step, so the tank divided by it gives steps, and multiplied by the step's
    // length, seconds.
    v[QStringLiteral("brennschritte")] = german(kFullTank / kFuelUse);
    v[QStringLiteral("brennzeit")] = german(kFullTank / kFuelUse * step);
    v[QStringLiteral("triebwerk.braucht")] = german(kEngineNeeds);
    v[QStringLiteral("landegrenze")] = german(kLandingLimit);
    v[QStringLiteral("schirm.reisst")] = german(kChuteBreaks);
    v[QStringLiteral("schirm.strecke")] = german(kChuteZone);
    v[QStringLiteral("schirm.hoehe")] = german(kStartHeight - kChuteZone);
    v[QStringLiteral("pixel")] = german(kMetresPerPixel);
    v[QStringLiteral("zeiger.teiler")] = german(kMetresPerKilometre);
    v[QStringLiteral("balken.teiler")] = german(kMetresPerPercent);

    // Despite the names, fastestStop collects the longest braking time and slowestStop the
    // shortest; their start values give way to the first planet's.
    double fastestStop = 0, slowestStop = 1e300;
    for (const PlanetRow &row : Planets::kRows) {
        const QString p = QLatin1String(row.planet);
        // What the engine's braking leaves after gravity. The start velocity divided by it is the
        // time to brake to a standstill, so it must be above 0.
        const double net = row.gRakete - row.fallbeschleunigung;
        v[QStringLiteral("name.") + p] = nameOf(p);
        v[QStringLiteral("g.") + p] = german(row.fallbeschleunigung);
        v[QStringLiteral("gecht.") + p] = german(nameRow(p)->realGravity);
        v[QStringLiteral("aT.") + p] = german(row.gRakete);
        v[QStringLiteral("aF.") + p] = german(row.fallschiermwirkung);
        v[QStringLiteral("netto.") + p] = german(net, 2);
        v[QStringLiteral("bremszeit.") + p] = german(kStartVelocity / net, 1);
        // The parachute alone holds the velocity between these.
        v[QStringLiteral("schirm.min.") + p] = german(0.9 * row.fallschiermwirkung + step * row.fallbeschleunigung, 3);
        v[QStringLiteral("schirm.max.") + p] = german(row.fallschiermwirkung + step * row.fallbeschleunigung, 3);
        fastestStop = std::max(fastestStop, kStartVelocity / net);
        slowestStop = std::min(slowestStop, kStartVelocity / net);
    }
    // Rounded outwards, so that the range holds for each planet: 41.3 and 58.2 would give 41 and
    // 59.
    v[QStringLiteral("bremszeit.min")] = german(std::floor(slowestStop));
    v[QStringLiteral("bremszeit.max")] = german(std::ceil(fastestStop));

    v[QStringLiteral("tip.mond.an")] = german(Tips::kMoon.engineAfter, 1);
    v[QStringLiteral("tip.mond.aus")] = german(Tips::kMoon.offBelow);
    v[QStringLiteral("tip.mond.wieder")] = german(Tips::kMoon.onBelowHeight);
    v[QStringLiteral("tip.schirm.an")] = german(Tips::kChute.engineAfter, 1);
    v[QStringLiteral("tip.schirm.auf")] = german(Tips::kChute.chuteBelow);
    v[QStringLiteral("tip.schirm.aus")] = german(Tips::kChute.offBelow);
    v[QStringLiteral("tip.schirm.wieder")] = german(Tips::kChute.onBelowHeight);
    v[QStringLiteral("schub.aus")] = german(Tips::kBurstOff);
    v[QStringLiteral("schub.an")] = german(Tips::kBurstOn);
    v[QStringLiteral("raster.an")] = german(kEngineGrid);
    v[QStringLiteral("raster.aus")] = german(kOffGrid);
    v[QStringLiteral("raster.wieder")] = german(kHeightGrid);
    // The lowest value fly() lets measure() try for these two numbers is one grid step, so the
    // same constants serve as the lower ends here.
    v[QStringLiteral("ab.aus")] = german(kOffGrid);
    v[QStringLiteral("ab.wieder")] = german(kHeightGrid);
    for (const TipFlight &t : flights.tips) {
        v[QStringLiteral("spiel.an.") + t.planet] = span(t.engineAfter, 1);
        v[QStringLiteral("spiel.aus.") + t.planet] = span(t.offBelow, 0);
        v[QStringLiteral("spiel.wieder.") + t.planet] = span(t.onBelowHeight, 0);
    }
    v[QStringLiteral("spaet.an")] = german(flights.lateAfter, 1);
    v[QStringLiteral("spaet.v")] = german(flights.late.log.samples().last().geschwindigkeit, 2);

    const QString comma = QStringLiteral(",");
    v[QStringLiteral("bsp.v")] = german(flights.firstStep.geschwindigkeit);
    v[QStringLiteral("bsp.s")] = german(kStartHeight - flights.firstStep.hoehe);
    v[QStringLiteral("bsp.h")] = german(flights.firstStep.hoehe);
    // The same first step again, this time formatted by the game's readout code instead of
    // german().
    v[QStringLiteral("bsp.anzeige.h")] = ReadoutFormat::fixed2(flights.firstStep.hoehe, comma);
    v[QStringLiteral("bsp.anzeige.v")] = ReadoutFormat::fixed2(flights.firstStep.geschwindigkeit, comma);
    v[QStringLiteral("bsp2.v")] = german(flights.firstBraking.geschwindigkeit);
    v[QStringLiteral("bsp2.l")] = german(flights.firstBraking.treibstoff);
    return v;
}

} // namespace HelpNumbers
