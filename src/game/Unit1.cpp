#include "game/Unit1.h"

#include "game/Accessibility.h"
#include "game/ReadoutFormat.h"
#include "instruments/TMeter.h"
#include "instruments/TProgBar.h"
#include "platform/Colors.h"
#include "platform/Shell.h"
#include "platform/TButton.h"
#include "platform/TEdit.h"
#include "platform/TImage.h"
#include "platform/TLabel.h"
#include "platform/TProgressBar.h"
#include "platform/TTimer.h"

#include <cmath>
#include <cstdint>
#include <limits>

using namespace Colors;

namespace {

// Every product and sum of a step is formed in extended precision and
// rounded to double where it is stored.
using Extended = long double;
constexpr Extended kStep = 0.1L; // s

constexpr double kStartHeight = 50000;  // m
constexpr double kLandingLimit = 15;    // m/s
constexpr double kChuteBreaks = 150;    // m/s
constexpr double kChuteZone = 40000;    // m of distance, below 10000 m height
constexpr std::int32_t kEngineNeeds = 10; // l

const QString kMond = QStringLiteral("mond");
const QString kMars = QStringLiteral("mars");
const QString kVenus = QStringLiteral("venus");
const QString kEingefahren = QStringLiteral("eingefahren");
const QString kAusgefahren = QStringLiteral("ausgefahren");
const QString kAbgeworfen = QStringLiteral("abgeworfen");
const QString kKaputt = QStringLiteral("kaputt");

const QString kLanded = QStringLiteral("Herzlichen Glückwunsch ! Die Landung war erfolgreich");
const QString kCrashed = QStringLiteral("Die Landefähre ist Schrott");
const QString kHeightZero = QStringLiteral("Höhe über der  Oberfläche: 0 m");

// Cut towards zero. Beyond the int range (only cheating gets there) the
// sprite simply stays at the far end instead of wrapping around.
int truncToInt(Extended v)
{
    if (std::isnan(v))
        return 0;
    constexpr Extended lo = std::numeric_limits<int>::min();
    constexpr Extended hi = std::numeric_limits<int>::max();
    if (v <= lo)
        return std::numeric_limits<int>::min();
    if (v >= hi)
        return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

struct PlanetRow
{
    const QString *name;
    double fallbeschleunigung, gRakete, fallschiermwirkung;
};

const PlanetRow kPlanets[] = {
    {&kMond, 1.62, 12.0, 0.0},
    {&kMars, 3.69, 14.0, 15.0},
    {&kVenus, 8.87, 19.0, 24.0},
};

} // namespace

TForm1::TForm1(QWidget *parent) : TForm(parent)
{
    m_decimalSeparator = ReadoutFormat::systemDecimalSeparator();
    Accessibility::install();
    loadLayout();
    wireEvents();
    FormCreate(this);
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

QString TForm1::F(double x) const
{
    return ReadoutFormat::fixed2(x, m_decimalSeparator);
}

void TForm1::writeHeight()
{
    distanz->setCaption(QStringLiteral("Höhe über der  Oberfläche: ") + F(hoehe) + QStringLiteral(" m"));
}

void TForm1::writeVelocity()
{
    geschwindigkeitaus->setCaption(QStringLiteral("Geschwindigkeit: ") + F(geschwindigkeit) + QStringLiteral(" m/s"));
}

void TForm1::writeFuel()
{
    treibstoffmenge->setCaption(QStringLiteral("Treibstoffmenge: ") + ReadoutFormat::integer(treibstoff) + QStringLiteral(" l"));
}

void TForm1::writeTime()
{
    vergangenezeit->setCaption(QStringLiteral("Zeit: ") + F(zeit) + QStringLiteral(" s"));
}

void TForm1::loadPlanetRow()
{
    for (const PlanetRow &row : kPlanets) {
        if (*row.name == planet) {
            fallbeschleunigung = row.fallbeschleunigung;
            gRakete = row.gRakete;
            fallschiermwirkung = row.fallschiermwirkung;
        }
    }
}

void TForm1::FormCreate(QObject *)
{
    setDoubleBuffered(true);
    fallbeschleunigung = 1.62;
    gRakete = 12.0;
    treibstoffverbrauch = 10;
    fallschiermwirkung = 15.0;
    planet = kMond;
    resetted = true;
    fortschritt->setValue(0);
}

void TForm1::planetaendernClick(QObject *)
{
    if (Timer1->Enabled())
        return;
    if (planet == kMond) {
        planet = kMars;
        hintergrund->setVisible(false);
        loadPlanetRow();
        setCaption(QStringLiteral("Marslandung"));
    } else if (planet == kMars) {
        planet = kVenus;
        hintergrundmars->setVisible(false);
        loadPlanetRow();
        setCaption(QStringLiteral("Venuslandung"));
    } else {
        planet = kMond;
        hintergrundmars->setVisible(true);
        hintergrund->setVisible(true);
        loadPlanetRow();
        setCaption(QStringLiteral("Mondlandung"));
    }
}

void TForm1::Button1Click(QObject *)
{
    if (!resetted)
        return;
    geschwindigkeit = 1000;
    treibstoff = 10000;
    streckegeschaft = 0;
    Timer1->setEnabled(false);
    Timer1->setEnabled(true);
    Treibstoffvorrat->setPosition(treibstoff);
    fallschierm = kEingefahren;
    fallschiermenter->setCaption(QStringLiteral("Fallschirm raus"));
    resetted = false;
}

void TForm1::Timer1Timer(QObject *)
{
    zeit = double(zeit + kStep);

    if (treibstoff >= kEngineNeeds && triebwerk) {
        treibstoff = treibstoff - treibstoffverbrauch;
        geschwindigkeit = double(geschwindigkeit - kStep * gRakete);
    }

    if (planet != kMond && fallschierm == kAusgefahren) {
        if (geschwindigkeit >= kChuteBreaks) {
            fallschierm = kKaputt;
            fallschiermenter->setCaption(QStringLiteral("Zerstört"));
            fallschirm->setVisible(false);
        } else if (streckegeschaft > kChuteZone && geschwindigkeit > fallschiermwirkung) {
            geschwindigkeit = double(geschwindigkeit - kStep * fallschiermwirkung);
        }
    }

    geschwindigkeit = double(geschwindigkeit + kStep * fallbeschleunigung);
    streckegeschaft = double(streckegeschaft + kStep * geschwindigkeit);
    hoehe = double(Extended(kStartHeight) - streckegeschaft);

    const int landerTop = truncToInt(Extended(streckegeschaft) / 100 + 100);
    lande->setTop(landerTop);
    landeduese->setTop(landerTop);
    fallschirm->setTop(truncToInt(Extended(streckegeschaft) / 100 + 24));

    writeHeight();
    writeVelocity();
    writeFuel();
    writeTime();

    Treibstoffvorrat->setPosition(treibstoff);
    tarro->setValue(double(Extended(geschwindigkeit) / 1000));
    fortschritt->setValue(double(100 - Extended(hoehe) / 500));

    if (hoehe < 0) {
        if (geschwindigkeit >= kLandingLimit) {
            Ausgabe->setCaption(kCrashed);
            distanz->setCaption(kHeightZero);
            lande->setVisible(false);
            landeduese->setVisible(false);
            exlplusion->setVisible(true);
            fallschirm->setVisible(false);
        } else {
            Ausgabe->setFontColor(clGreen);
            Ausgabe->setCaption(kLanded);
            distanz->setCaption(kHeightZero);
        }
        Timer1->setEnabled(false);
    }
}

void TForm1::Button4Click(QObject *)
{
    treibstoff = 10000;
    zeit = 0;
    hoehe = kStartHeight;
    geschwindigkeit = 1000;
    streckegeschaft = 0;
    Timer1->setEnabled(false);
    writeHeight();
    lande->setTop(100);
    landeduese->setTop(100);
    writeVelocity();
    writeFuel();
    writeTime();
    Ausgabe->setFontColor(clRed);
    triebwerk = false;
    landeduese->setVisible(false);
    Button2->setCaption(QStringLiteral("Triebwerk an"));
    Treibstoffvorrat->setPosition(treibstoff);
    Ausgabe->setCaption(QString());
    tarro->setValue(geschwindigkeit / 1000);
    console->setVisible(false);
    cheateingabe->setVisible(false);
    lande->setVisible(true);
    exlplusion->setVisible(false);
    loadPlanetRow();
    fallschiermenter->setCaption(QStringLiteral("Fallschirm raus"));
    fortschritt->setValue(0);
    fallschirm->setTop(24);
    fallschirm->setVisible(false);
    fallschierm = kEingefahren;
    resetted = true;
    fallschirmreparation->setEnabled(false);
    treibstoffverbrauch = 10;
}

void TForm1::Button2Click(QObject *)
{
    if (triebwerk) {
        triebwerk = false;
        landeduese->setVisible(false);
        Button2->setCaption(QStringLiteral("Triebwerk an"));
    } else {
        triebwerk = true;
        if (!exlplusion->Visible()) {
            landeduese->setVisible(true);
            Button2->setCaption(QStringLiteral("Triebwerk aus"));
        }
    }
}

void TForm1::fallschiermenterClick(QObject *)
{
    if (!Timer1->Enabled())
        return;
    if (fallschierm == kAusgefahren) {
        fallschierm = kAbgeworfen;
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
    if (code == QLatin1String("zub"))
        gRakete = gRakete * 2;
    if (code == QLatin1String("jox")) {
        lande->setTop(600);
        landeduese->setTop(600);
        Ausgabe->setFontColor(clGreen);
        Ausgabe->setCaption(kLanded);
        distanz->setCaption(kHeightZero);
        Timer1->setEnabled(false);
    }
    if (code == QLatin1String("mendup"))
        fallschirmreparation->setEnabled(true);
    console->setVisible(false);
    cheateingabe->setVisible(false);
}

void TForm1::Button3Click(QObject *)
{
    Shell::openDocument(QStringLiteral("Hilfe.pdf"));
}

void TForm1::fenstergrosseTimer(QObject *)
{
    setOuterSize(kOuterSize.width(), kOuterSize.height());
}
