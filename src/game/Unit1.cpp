/*
 * Runs a lander's descent as a loop driven by Timer1. Start sets speed, fuel and distance and
 * switches the timer on; a tick then works out engine, parachute and gravity, moves the sprites,
 * writes the readouts and tests for touchdown, which stops the timer. The click handlers share the
 * window's fields with that tick: they change triebwerk or fallschierm, and the next tick acts on
 * it. resetted makes a Reset necessary between two flights, and planet selects the row of
 * constants that Reset and a planet change load.
 */
#include "game/Unit1.h"

#include "game/Accessibility.h"
#include "game/FlightConstants.h"
#include "game/Planets.h"
#include "game/ReadoutFormat.h"
#include "game/StepArithmetic.h"
#include "instruments/TMeter.h"
#include "instruments/TProgBar.h"
#include "platform/controls/Colors.h"
#include "platform/system/Shell.h"
#include "platform/controls/TButton.h"
#include "platform/controls/TEdit.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TLabel.h"
#include "platform/controls/TProgressBar.h"
#include "platform/controls/TTimer.h"
#include "platform/window/WindowSizeHold.h"

#include <QTimer>

#include <utility>

using namespace Colors;
using namespace Flight;

namespace {

// Long enough after start-up for the window to be shown and painted,
// well before a player reaches for Start.
constexpr int kPrepareFlightMs = 400;

// The states of fallschierm: stowed, out, dropped and broken. They are compared as text and kept
// apart from the button's captions, so rewording a caption leaves the logic alone.
const QString kEingefahren = QStringLiteral("eingefahren");
const QString kAusgefahren = QStringLiteral("ausgefahren");
const QString kAbgeworfen = QStringLiteral("abgeworfen");
const QString kKaputt = QStringLiteral("kaputt");

const QString kLanded = QStringLiteral("Herzlichen Glückwunsch ! Die Landung war erfolgreich");
const QString kCrashed = QStringLiteral("Die Landefähre ist Schrott");
// A fixed text, because the step that ends a flight leaves hoehe below zero and the readout would
// show that negative number.
const QString kHeightZero = QStringLiteral("Höhe über der  Oberfläche: 0 m");
const QString kMond = QString::fromLatin1(Planets::kFirst.planet);
// The buttons' captions name what the next click does.
const QString kEngineOffCaption = QStringLiteral("Triebwerk an");
const QString kEngineOnCaption = QStringLiteral("Triebwerk aus");
const QString kChuteStowedCaption = QStringLiteral("Fallschirm raus");

} // namespace

TForm1::TForm1(QWidget *parent)
    : TForm(parent),
      m_heightText(QStringLiteral("Höhe über der  Oberfläche: "), QStringLiteral(" m"),
                   ReadoutFormat::systemDecimalSeparator()),
      m_velocityText(QStringLiteral("Geschwindigkeit: "), QStringLiteral(" m/s"),
                     ReadoutFormat::systemDecimalSeparator()),
      m_fuelText(QStringLiteral("Treibstoffmenge: "), QStringLiteral(" l"), QString()),
      m_timeText(QStringLiteral("Zeit: "), QStringLiteral(" s"), ReadoutFormat::systemDecimalSeparator())
{
    Accessibility::install();
    // The control pointers are null until loadLayout creates the controls; wireEvents and
    // FormCreate go through them, so both have to come after it.
    loadLayout();
    wireEvents();
    FormCreate(this);
    QTimer::singleShot(kPrepareFlightMs, this, &TForm1::prepareFlight);
}

void TForm1::prepareFlight()
{
    // The flames appear at the first press of the engine button; the
    // readouts' digits meet in pairs not seen before for a while.
    landeduese->prefetch();
    const std::pair<TLabel *, const ReadoutFormat::Readout *> readouts[] = {
        {distanz, &m_heightText}, {geschwindigkeitaus, &m_velocityText},
        {treibstoffmenge, &m_fuelText}, {vergangenezeit, &m_timeText}};
    for (const auto &[label, readout] : readouts)
        label->shapeAhead(readout->characters());
}

void TForm1::wireEvents()
{
    Button1->setOnClick([this](QObject *s) { Button1Click(s); });
    Button2->setOnClick([this](QObject *s) { Button2Click(s); });
    Button4->setOnClick([this](QObject *s) { Button4Click(s); });
    planetaendern->setOnClick([this](QObject *s) { planetaendernClick(s); });
    fallschiermenter->setOnClick([this](QObject *s) { fallschiermenterClick(s); });
    Label1->setOnClick([this](QObject *s) { Label1Click(s); });
    cheateingabe->setOnClick([this](QObject *s) { cheateingabeClick(s); });
    Button3->setOnClick([this](QObject *s) { Button3Click(s); });
    Timer1->setOnTimer([this](QObject *s) { Timer1Timer(s); });
    fallschirmreparation->setOnTimer([this](QObject *s) { fallschirmreparationTimer(s); });
    fenstergrosse->setOnTimer([this](QObject *s) { fenstergrosseTimer(s); });
}

void TForm1::writeHeight()
{
    distanz->setCaption(m_heightText.fixed2(hoehe));
}

void TForm1::writeVelocity()
{
    geschwindigkeitaus->setCaption(m_velocityText.fixed2(geschwindigkeit));
}

void TForm1::writeFuel()
{
    treibstoffmenge->setCaption(m_fuelText.integer(treibstoff));
}

void TForm1::writeTime()
{
    vergangenezeit->setCaption(m_timeText.fixed2(zeit));
}

void TForm1::loadPlanetRow()
{
    // A name missing from the table leaves the previous constants in force.
    if (const PlanetRow *row = Planets::find(planet)) {
        fallbeschleunigung = row->fallbeschleunigung;
        gRakete = row->gRakete;
        fallschiermwirkung = row->fallschiermwirkung;
    }
}

void TForm1::FormCreate(QObject *)
{
    setDoubleBuffered(true);
    fallbeschleunigung = Planets::kFirst.fallbeschleunigung;
    gRakete = Planets::kFirst.gRakete;
    treibstoffverbrauch = kFuelUse;
    fallschiermwirkung = kChuteAtStartUp;
    planet = kMond;
    resetted = true;
    fortschritt->setValue(0);
}

void TForm1::planetaendernClick(QObject *)
{
    // Without this, gravity and engine power would change in mid-descent.
    if (Timer1->Enabled())
        return;
    const PlanetRow &row = Planets::next(planet);
    planet = QString::fromLatin1(row.planet);
    // Shown from the bottom up, so that no picture is uncovered on the way.
    hintergrundmars->setVisible(row.marsShown);
    hintergrund->setVisible(row.moonShown);
    // Looks up the new name, so planet has to be set first.
    loadPlanetRow();
    setCaption(QString::fromUtf8(row.caption));
}

void TForm1::Button1Click(QObject *)
{
    // One Start per Reset: the flag is cleared below, and after start-up only Reset sets it again.
    // zeit and triebwerk are left as they are, so an engine switched on beforehand burns from the
    // first tick.
    if (!resetted)
        return;
    geschwindigkeit = kStartVelocity;
    treibstoff = kFullTank;
    streckegeschaft = 0;
    Timer1->setEnabled(false);
    Timer1->setEnabled(true);
    Treibstoffvorrat->setPosition(treibstoff);
    fallschierm = kEingefahren;
    fallschiermenter->setCaption(kChuteStowedCaption);
    resetted = false;
}

// Speed is brought up to date before distance, so the new speed already counts for this step.
// First tick on the Moon with the engine off: speed 1000 + 0.1 × 1.62 = 1000.162 m/s, distance
// 100.0162 m, height 49899.9838 m, and the lander's top 100 + 1.000162, cut to 101. With the
// engine on, the speed is 1000 − 1.2 + 0.162 = 998.962 m/s.
void TForm1::Timer1Timer(QObject *)
{
    zeit = FlightArithmetic::plusStep(zeit);

    // A full tank of 10000 l at 10 l a step lasts 1000 steps, or 100 s of thrust. The tank must
    // hold a whole step's use, so the level ends at 0 and does not go negative.
    if (treibstoff >= kEngineNeeds && triebwerk) {
        treibstoff = treibstoff - treibstoffverbrauch;
        geschwindigkeit = FlightArithmetic::minusStepTimes(geschwindigkeit, gRakete);
    }

    if (planet != kMond && fallschierm == kAusgefahren) {
        // Tearing is tested first and at any height, with the speed after engine braking; exactly
        // 150 m/s already breaks the chute. On the Moon the whole block is skipped, so there it
        // neither brakes nor breaks.
        if (geschwindigkeit >= kChuteBreaks) {
            fallschierm = kKaputt;
            fallschiermenter->setCaption(QStringLiteral("Zerstört"));
            fallschirm->setVisible(false);
        } else if (streckegeschaft > kChuteZone && geschwindigkeit > fallschiermwirkung) {
            // The deceleration's number doubles as a speed floor: on Mars a step takes off 1.5
            // m/s, but only above 15 m/s, so the chute alone cannot turn the fall into a climb.
            geschwindigkeit = FlightArithmetic::minusStepTimes(geschwindigkeit, fallschiermwirkung);
        }
    }

    geschwindigkeit = FlightArithmetic::plusStepTimes(geschwindigkeit, fallbeschleunigung);
    streckegeschaft = FlightArithmetic::plusStepTimes(streckegeschaft, geschwindigkeit);
    hoehe = FlightArithmetic::height(streckegeschaft);

    const int landerTop = FlightArithmetic::spriteTop(streckegeschaft, kLanderTop);
    // Both craft pictures move even while one is hidden, so the flames appear in the right place
    // when the engine is switched on.
    lande->setTop(landerTop);
    landeduese->setTop(landerTop);
    fallschirm->setTop(FlightArithmetic::spriteTop(streckegeschaft, kChuteTop));

    writeHeight();
    writeVelocity();
    writeFuel();
    writeTime();

    Treibstoffvorrat->setPosition(treibstoff);
    tarro->setValue(FlightArithmetic::gaugeValue(geschwindigkeit));
    fortschritt->setValue(FlightArithmetic::progress(hoehe));

    // A height of exactly 0 flies on for another step. The speed tested includes this step's
    // gravity: 14.9 m/s lands, 15 crashes.
    if (hoehe < 0) {
        if (geschwindigkeit >= kLandingLimit) {
            Ausgabe->setCaption(kCrashed);
            Accessibility::announce(Ausgabe);
            distanz->setCaption(kHeightZero);
            lande->setVisible(false);
            landeduese->setVisible(false);
            exlplusion->setVisible(true);
            fallschirm->setVisible(false);
        } else {
            Ausgabe->setFontColor(clGreen);
            Ausgabe->setCaption(kLanded);
            Accessibility::announce(Ausgabe);
            distanz->setCaption(kHeightZero);
        }
        Timer1->setEnabled(false);
    }
}

void TForm1::Button4Click(QObject *)
{
    treibstoff = kFullTank;
    zeit = 0;
    hoehe = kStartHeight;
    geschwindigkeit = kStartVelocity;
    streckegeschaft = 0;
    Timer1->setEnabled(false);
    // The write methods read the fields, so the values above must be set before they run.
    writeHeight();
    lande->setTop(kLanderTop);
    landeduese->setTop(kLanderTop);
    writeVelocity();
    writeFuel();
    writeTime();
    // A landing turns the text green and a crash sets no colour of its own, so red has to be
    // restored here.
    Ausgabe->setFontColor(clRed);
    triebwerk = false;
    landeduese->setVisible(false);
    Button2->setCaption(kEngineOffCaption);
    Treibstoffvorrat->setPosition(treibstoff);
    Ausgabe->setCaption(QString());
    tarro->setValue(geschwindigkeit / kMetresPerKilometre);
    console->setVisible(false);
    cheateingabe->setVisible(false);
    lande->setVisible(true);
    exlplusion->setVisible(false);
    // Brings gRakete back to the planet's own value; with the repair timer and the fuel use reset
    // below, this ends the effect of the codes.
    loadPlanetRow();
    fallschiermenter->setCaption(kChuteStowedCaption);
    // Agrees with the progress formula at full height: 100 − 50000 / 500 = 0.
    fortschritt->setValue(0);
    fallschirm->setTop(kChuteTop);
    fallschirm->setVisible(false);
    fallschierm = kEingefahren;
    resetted = true;
    fallschirmreparation->setEnabled(false);
    treibstoffverbrauch = kFuelUse;
}

void TForm1::Button2Click(QObject *)
{
    if (triebwerk) {
        triebwerk = false;
        landeduese->setVisible(false);
        Button2->setCaption(kEngineOffCaption);
    } else {
        triebwerk = true;
        // No flames are drawn while the explosion is on screen.
        if (!exlplusion->Visible()) {
            landeduese->setVisible(true);
            Button2->setCaption(kEngineOnCaption);
        }
    }
}

void TForm1::fallschiermenterClick(QObject *)
{
    if (!Timer1->Enabled())
        return;
    // The order of the two tests keeps a click to one change of state: a chute that is out becomes
    // dropped, which the second test does not match. Swapped, a stowed chute would be released and
    // dropped by the same click.
    if (fallschierm == kAusgefahren) {
        fallschierm = kAbgeworfen;
        // While the repair timer runs, its next tick stows the dropped chute again, so the caption
        // already offers the next release.
        fallschiermenter->setCaption(fallschirmreparation->Enabled() ? QStringLiteral("auswerfen")
                                                                     : QStringLiteral("abgeworfen"));
        fallschirm->setVisible(false);
    }
    if (fallschierm == kEingefahren) {
        fallschierm = kAusgefahren;
        fallschiermenter->setCaption(QStringLiteral("abwerfen"));
        fallschirm->setVisible(true);
    }
}

void TForm1::fallschirmreparationTimer(QObject *)
{
    // Ticks from the moment the code enables the timer until Reset, making the chute reusable
    // without limit. A chute dropped meanwhile got its caption in the click; a torn one gets it
    // here.
    if (fallschierm == kAbgeworfen)
        fallschierm = kEingefahren;
    if (fallschierm == kKaputt) {
        fallschierm = kEingefahren;
        fallschiermenter->setCaption(QStringLiteral("auswerfen"));
    }
}

void TForm1::Label1Click(QObject *)
{
    console->setVisible(true);
    cheateingabe->setVisible(true);
}

void TForm1::cheateingabeClick(QObject *)
{
    const QString code = console->Text();
    if (code == QLatin1String("yhx"))
        treibstoffverbrauch = 0;
    // Doubles whatever is set, so repeated entries add up: 12, 24, 48 on the Moon, until Reset or
    // a planet change loads the row again.
    if (code == QLatin1String("zub"))
        gRakete = gRakete * 2;
    // Changes only pictures, texts and the timer; hoehe, geschwindigkeit and streckegeschaft keep
    // their values. The top is where a full descent ends: 100 + 50000 / 100 = 600.
    if (code == QLatin1String("jox")) {
        lande->setTop(kTouchdownTop);
        landeduese->setTop(kTouchdownTop);
        Ausgabe->setFontColor(clGreen);
        Ausgabe->setCaption(kLanded);
        Accessibility::announce(Ausgabe);
        distanz->setCaption(kHeightZero);
        Timer1->setEnabled(false);
    }
    if (code == QLatin1String("mendup"))
        fallschirmreparation->setEnabled(true);
    // Reached for an unknown code too, so a wrong entry closes the field without a message.
    console->setVisible(false);
    cheateingabe->setVisible(false);
}

void TForm1::Button3Click(QObject *)
{
    Shell::openDocument(QStringLiteral("Hilfe.pdf"));
}

void TForm1::fenstergrosseTimer(QObject *)
{
    sizeHold().setOuterHeight(kOuterSize.height());
    sizeHold().setOuterWidth(kOuterSize.width());
}
