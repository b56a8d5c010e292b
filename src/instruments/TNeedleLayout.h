#pragma once

#include <QColor>

// Needle settings of a TMeter.
struct TNeedleLayout
{
    int PercentNeedleLength = 100; // of the usable radius
    int HeadSize = 20;             // tip to each barb, px
    int HeadAngle = 30;            // opening angle of the head, degrees
    int HeadMidLeng = 20;          // tip to the back point on the axis, px
    int Thickness = 0;             // shaft width; 0 draws a one-pixel line
    QColor ColorBody = Qt::red;
    QColor ColorOutline = Qt::red;
    int ShadowDx = 0;
    int ShadowDy = 0;
    QColor ShadowColor = Qt::gray;
    bool Visible = true;

    bool operator==(const TNeedleLayout &) const = default;
};
