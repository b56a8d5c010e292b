#pragma once

#include "platform/controls/Colors.h"

#include <QColor>
#include <QMargins>
#include <QPoint>

// Everything a TProgBar shows besides its value: set once, as a whole.
struct TProgBarLayout
{
    double Min = 0.0;
    double Max = 100.0;
    QMargins Margins{4, 4, 4, 4}; // around the track

    QColor ColorMargin = Colors::clSilver;
    QColor ColorBackGnd = Colors::clGray; // the empty track
    QColor ColorMin = Colors::clBlack;    // the fill

    bool TextVisible = true;
    int TextDecPlaces = 0;
    QPoint TextPos{14, 14}; // centre of the value text
    QColor FontColor = Colors::clRed;

    bool operator==(const TProgBarLayout &) const = default;
};
