/*
 * Configures two instruments the same way: fill a local layout, hand it over whole in one call,
 * then set the start value. Fields not named here keep the layout type's defaults.
 */
#include "instruments/InstrumentSetup.h"

#include "instruments/TMeter.h"
#include "instruments/TProgBar.h"
#include "platform/controls/Colors.h"
#include "platform/fonts/Fonts.h"

#include <QString>

void setupTarro(TMeter *meter)
{
    TMeterLayout layout;
    layout.MinValue = 0.0;
    layout.MaxValue = 1.3;
    // A target, not a count: 1.3 / 3 is about 0.43, which the gauge rounds down to 0.2, so labels
    // run from 0.0 to 1.2 with short ticks every 0.05.
    layout.NrTicks = 3;
    layout.DecPlaces = 1;
    layout.ShortTicks = true;
    layout.ScaleLine = true;
    layout.ScaleVisible = true;
    layout.ColorBakG = Colors::clBackground;
    layout.ColorScale = Colors::clRed;
    layout.ColorCover = Colors::clSilver;
    layout.RimTop = 5;
    layout.RimBottom = 5;
    layout.RimSide = 5;
    layout.AnchorSize = 24;
    layout.Caption = QStringLiteral("Geschwindigkeit in  km/s");
    layout.Font = Fonts::tahoma(11);
    layout.FontColor = Colors::clRed;
    layout.FontCaption = Fonts::tahoma(11);
    layout.FontCaptionColor = Colors::clRed;
    layout.Needle.PercentNeedleLength = 100;
    layout.Needle.HeadSize = 20;
    layout.Needle.HeadAngle = 30;
    layout.Needle.HeadMidLeng = 20;
    layout.Needle.ColorBody = Colors::clRed;
    layout.Needle.ColorOutline = Colors::clRed;
    layout.Needle.Visible = true;
    meter->setMeterLayout(layout);
    // Lies inside the 0 to 1.3 scale, so it is held as given. On a new gauge this change from 0
    // draws the picture at once, with the layout set above.
    meter->setValue(1.0);
}

void setupFortschritt(TProgBar *bar)
{
    TProgBarLayout layout;
    layout.Min = 0.0;
    layout.Max = 100.0;
    layout.Margins = {4, 4, 4, 4};
    layout.ColorMargin = Colors::clSilver;
    layout.ColorBackGnd = Colors::clGray;
    layout.ColorMin = Colors::clBlack;
    layout.TextVisible = true;
    layout.TextDecPlaces = 0;
    layout.TextPos = {14, 14};
    layout.FontColor = Colors::clRed;
    bar->setBarLayout(layout);
    bar->setFont(Fonts::tahoma(11));
    bar->setValue(0.0);
}
