#pragma once

#include "platform/controls/Colors.h"

#include <QColor>

// Needle settings of a TMeter. The shaft is a one-pixel line in the
// outline colour from the pivot to the back point of the head.
struct TNeedleLayout
{
    int PercentNeedleLength = 100; // of the usable radius
    int HeadSize = 20;             // tip to each barb, px
    int HeadAngle = 30;            // opening angle of the head, degrees
    int HeadMidLeng = 20;          // tip to the back point on the axis, px
    QColor ColorBody = Colors::clRed;
    QColor ColorOutline = Colors::clRed;
    bool Visible = true;

    bool operator==(const TNeedleLayout &) const = default;
};
