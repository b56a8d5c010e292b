#include "instruments/InstrumentSetup.h"

#include "instruments/TMeter.h"
#include "instruments/TProgBar.h"
#include "platform/controls/Colors.h"
#include "platform/controls/Fonts.h"

#include <QString>

void setupTarro(TMeter *meter)
{
    TMeterLayout layout;
    layout.MinValue = 0.0;
    layout.MaxValue = 1.3;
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
    meter->setValue(1.0);
}

void setupFortschritt(TProgBar *bar)
{
    bar->setMin(0.0);
    bar->setMax(100.0);
    bar->setMarginLeft(4);
    bar->setMarginRight(4);
    bar->setMarginTop(4);
    bar->setMarginBottom(4);
    bar->setColorMargin(Colors::clSilver);
    bar->setColorBackGnd(Colors::clGray);
    bar->setColorMin(Colors::clBlack);
    bar->setTextVisible(true);
    bar->setTextDecPlaces(0);
    bar->setTextPosX(14);
    bar->setTextPosY(14);
    bar->setFont(Fonts::tahoma(11));
    bar->setFontColor(Colors::clRed);
    bar->setValue(0.0);
}
