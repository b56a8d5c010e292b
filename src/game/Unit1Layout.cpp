// The window as stored: every control in layout order (which is also the
// order the drawn ones are painted in), with its place, anchors, text,
// font and visibility when the window opens.

#include "game/Unit1.h"

#include "game/FlightConstants.h"
#include "game/Planets.h"
#include "game/WindowGeometry.h"

#include "instruments/InstrumentSetup.h"
#include "instruments/TMeter.h"
#include "instruments/TProgBar.h"
#include "platform/controls/Colors.h"
#include "platform/controls/TButton.h"
#include "platform/controls/TEdit.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TLabel.h"
#include "platform/controls/TProgressBar.h"
#include "platform/controls/TTimer.h"
#include "platform/fonts/Fonts.h"
#include "platform/window/WindowSizeHold.h"

#include <QIcon>
#include <QPalette>

#include <utility>

using namespace Colors;

namespace {

constexpr TImage::Flags Stretched = TImage::Stretch;
constexpr TImage::Flags ProportionalTransparent = TImage::Proportional | TImage::Transparent;
constexpr TImage::Flags StretchedTransparent = TImage::Stretch | TImage::Transparent;

QFont readoutFont() { return Fonts::smallFonts(16); }
QFont buttonFont(bool bold = true) { return Fonts::smallFonts(27, bold); }

} // namespace

void TForm1::loadLayout()
{
    setCaption(QString::fromUtf8(Planets::kFirst.caption));
    setDesignSize(WindowGeometry::kDesignSize);
    sizeHold().setDesignFrame(WindowGeometry::designFrame());
    resize(WindowGeometry::kDesignSize);
    setFont(Fonts::tahoma(11));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, clBtnFace);
    setPalette(pal);
    setWindowIcon(QIcon(QStringLiteral(":/pictures/icons/fenster.ico")));

    auto image = [this](TImage::Flags flags, const char *picture, const QRect &box,
                        Anchors anchors, bool visible) {
        auto *img = new TImage(this, flags);
        place(img, box, anchors);
        img->setTop(box.top());
        img->setPicture(QStringLiteral(":/pictures/") + QLatin1String(picture));
        img->setVisible(visible);
        return img;
    };
    auto label = [this](const QString &caption, const QFont &font, const QColor &color,
                        QPoint at) {
        auto *lbl = new TLabel(this, caption, font, color);
        lbl->move(at);
        return lbl;
    };
    auto button = [this](const QString &caption, const QFont &font, const QRect &box,
                         Anchors anchors) {
        auto *btn = new TButton(this, caption, font, box.size());
        place(btn, box, anchors);
        return btn;
    };

    //                                                     left  top  width height
    hintergrundvenus   = image(Stretched, "venus.jpg",      {0,   0,   976, 800}, akAll, true);
    hintergrundmars    = image(Stretched, "mars.jpg",       {0,   0,   976, 800}, akAll, true);
    hintergrund        = image(Stretched, "mond.jpg",       WindowGeometry::kMoonBox, akAll, true);
    vergangenezeit     = label(QStringLiteral("Zeit: 0,0 s"), readoutFont(), clWhite, {25, 39});
    distanz            = label(QStringLiteral("Höhe über Oberfläche: 50000 m"), readoutFont(), clWhite, {25, 69});
    treibstoffmenge    = label(QStringLiteral("Treibstoff: 10000 l"), readoutFont(), clWhite, {25, 139});
    geschwindigkeitaus = label(QStringLiteral("Geschwindigkeit: 1000 m/s"), readoutFont(), clWhite, {25, 105});
    Ausgabe            = label(QString(), readoutFont(), clRed, {29, 202});
    lande              = image(ProportionalTransparent, "lande.gif",      {380, Flight::kLanderTop, 191, 105}, akLeftTop, true);
    landeduese         = image(ProportionalTransparent, "landeduese.gif", {380, Flight::kLanderTop, 191, 105}, akLeftTop, false);
    // The craft with flames covers the plain craft exactly: while it is
    // shown, the plain one need not be drawn beneath it.
    lande->setCoveredBy(landeduese);

    Label1 = label(QStringLiteral("    "), Fonts::tahoma(50), clWindowText, {259, 363});
    Label1->setAutoSize(false);
    place(Label1, {259, 363, 64, 60}, akAll);

    tarro = new TMeter(this);
    setupTarro(tarro);
    place(tarro, {673, 544, 265, 209});

    exlplusion         = image(ProportionalTransparent, "exlplusion.gif", {380, 600, 191, 153}, akLeftTop, false);

    fortschritt = new TProgBar(this);
    setupFortschritt(fortschritt);
    place(fortschritt, {25, 725, 265, 28}, akLeftBottom);

    Label2             = label(QStringLiteral("Fortschritt in % : "), readoutFont(), clWhite, {25, 688});
    fallschirm         = image(StretchedTransparent, "fallschirm.gif", {424, Flight::kChuteTop, 105, 151}, akLeftTop, false);

    Button1            = button(QStringLiteral("Start"), buttonFont(), {703, 181, 233, 56}, akTopRight);
    Button2            = button(QStringLiteral("Triebwerk an"), buttonFont(), {703, 402, 233, 56}, akTopRight);
    Button4            = button(QStringLiteral("Reset"), buttonFont(), {703, 243, 233, 56}, akTopRight);

    Treibstoffvorrat = new TProgressBar(this, 0, Flight::kFullTank, Flight::kFullTank);
    place(Treibstoffvorrat, {703, 472, 233, 56}, akTopRight);

    console = new TEdit(this, font());
    place(console, {44, 238, 121, 21});
    console->setVisible(false);
    cheateingabe       = button(QStringLiteral("Eingabe"), Fonts::tahoma(11), {44, 269, 121, 25}, akLeftTop);
    cheateingabe->setVisible(false);

    fallschiermenter   = button(QStringLiteral("Fallschirm raus"), buttonFont(), {705, 340, 233, 56}, akTopRight);
    planetaendern      = button(QStringLiteral("Planeten ändern"), buttonFont(), {703, 119, 233, 56}, akTopRight);
    // The covered pictures take up to 50 ms to decode: done when a planet
    // change comes near, so the change itself shows at once and a player
    // who stays on the Moon never holds them in memory. Venus first, while
    // less else is held.
    planetaendern->setOnApproach([this](QObject *) {
        hintergrundvenus->prefetch();
        hintergrundmars->prefetch();
    });
    Button3            = button(QStringLiteral("Hilfe"), buttonFont(false), {768, 24, 96, 65}, akTopRight);

    Timer1               = new TTimer(this, 100, false);
    fallschirmreparation = new TTimer(this, 100, false);
    fenstergrosse        = new TTimer(this, 1, true);
    // The size only needs restoring after it changed: tick on demand, so an
    // idle window is never woken.
    fenstergrosse->setOnDemand(true);
    watchSize(fenstergrosse);

    // Names for lookups by tools, tests and assistive technology: each
    // control is called after the member that holds it, so the two cannot
    // drift apart.
#define NAMED(member) std::pair<QObject *, const char *>{member, #member}
    const std::pair<QObject *, const char *> names[] = {
        NAMED(hintergrundvenus), NAMED(hintergrundmars), NAMED(hintergrund),
        NAMED(vergangenezeit), NAMED(distanz), NAMED(treibstoffmenge),
        NAMED(geschwindigkeitaus), NAMED(Ausgabe), NAMED(lande), NAMED(landeduese),
        NAMED(Label1), NAMED(tarro), NAMED(exlplusion), NAMED(fortschritt), NAMED(Label2),
        NAMED(fallschirm), NAMED(Button1), NAMED(Button2), NAMED(Button4),
        NAMED(Treibstoffvorrat), NAMED(console), NAMED(cheateingabe), NAMED(fallschiermenter),
        NAMED(planetaendern), NAMED(Button3), NAMED(Timer1), NAMED(fallschirmreparation),
        NAMED(fenstergrosse),
    };
#undef NAMED
    for (const auto &[control, name] : names)
        control->setObjectName(QLatin1String(name));

    // What a screen reader calls the controls that have no text of their own.
    tarro->setAccessibleName(QStringLiteral("Geschwindigkeit in km/s"));
    fortschritt->setAccessibleName(QStringLiteral("Fortschritt in %"));
    Treibstoffvorrat->setAccessibleName(QStringLiteral("Treibstoffvorrat in l"));
    // The edit field and the button beside it, captioned "Eingabe", told apart.
    console->setAccessibleName(QStringLiteral("Code"));
    console->setAccessibleDescription(QStringLiteral("Cheat-Code eingeben"));

    // Tab order; the fuel bar is no tab stop.
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button4);
    setTabOrder(Button4, console);
    setTabOrder(console, cheateingabe);
    setTabOrder(cheateingabe, fallschiermenter);
    setTabOrder(fallschiermenter, planetaendern);
    setTabOrder(planetaendern, Button3);
    Button1->setFocus();
}
