#include "instruments/InstrumentSetup.h"

#include "instruments/TMeter.h"
#include "instruments/TProgBar.h"
#include "platform/Colors.h"
#include "platform/Fonts.h"

#include <QString>

namespace {

// The gauge's face is black, the background colour of the window's layout.
const QColor kDesktopBackground(0, 0, 0);

} // namespace

void setupTarro(TMeter *meter)
{
    meter->setMeterMinValue(0.0);
    meter->setMeterMaxValue(1.3);
    meter->setMeterNrTicks(3);
    meter->setMeterDecPlaces(1);
    meter->setMeterShortTicks(true);
    meter->setMeterScaleLine(true);
    meter->setScaleVisible(true);
    meter->setColorBakG(kDesktopBackground);
    meter->setColorScale(Colors::clRed);
    meter->setFont(Fonts::tahoma(11));
    meter->setFontColor(Colors::clRed);
    meter->setFontCaption(Fonts::tahoma(11));
    meter->setFontCaptionColor(Colors::clRed);
    meter->setCaption(QStringLiteral("Geschwindigkeit in  km/s"));

    TNeedleLayout needle;
    needle.PercentNeedleLength = 100;
    needle.HeadSize = 20;
    needle.HeadAngle = 30;
    needle.HeadMidLeng = 20;
    needle.Thickness = 0;
    needle.ColorBody = Colors::clRed;
    needle.ColorOutline = Colors::clRed;
    needle.ShadowDx = 0;
    needle.ShadowDy = 0;
    needle.ShadowColor = Colors::clGray;
    needle.Visible = true;
    meter->setNeedleLayout(needle);

    meter->setColorCover(Colors::clSilver);
    meter->setRimTop(5);
    meter->setRimBottom(5);
    meter->setRimSide(5);
    meter->setAnchorCovered(true);
    meter->setAnchorSize(24);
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
