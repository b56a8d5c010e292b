#pragma once

#include "instruments/TNeedleLayout.h"
#include "platform/controls/Colors.h"

#include <QColor>
#include <QFont>
#include <QString>

// Everything a TMeter shows besides its value: set once, as a whole.
struct TMeterLayout
{
    double MinValue = 0.0;
    double MaxValue = 100.0;
    int NrTicks = 5;      // target number of scale intervals
    int DecPlaces = 0;    // decimals of the scale labels
    bool ShortTicks = true;
    bool ScaleLine = true;
    bool ScaleVisible = true; // arc, ticks and labels

    QColor ColorBakG = Colors::clBlack;
    QColor ColorScale = Colors::clRed;
    QColor ColorCover = Colors::clSilver; // rim bands and pivot cap
    int RimTop = 5;
    int RimBottom = 5;
    int RimSide = 5;
    int AnchorSize = 24; // radius of the pivot cap

    QString Caption;
    QFont Font; // scale labels
    QColor FontColor = Colors::clRed;
    QFont FontCaption;
    QColor FontCaptionColor = Colors::clRed;

    TNeedleLayout Needle;

    bool operator==(const TMeterLayout &) const = default;
};
