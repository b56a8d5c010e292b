#pragma once

#include <QFont>
#include <QString>

// The layout is drawn in "Tahoma" and "Small Fonts", which most Linux
// systems lack. These give the nearest font installed at the same pixel
// height.
namespace Fonts {

// Family used for "Tahoma": Wine's metric-compatible Tahoma when Debian's
// fonts-wine is installed, otherwise Liberation Sans or DejaVu Sans.
QString tahomaFamily();

QFont tahoma(int pixelHeight, bool bold = false);

// "Small Fonts" is a bitmap font whose only free look-alike has one 11 px
// strike; at 16 and 27 px the outline Tahoma is the closer match.
QFont smallFonts(int pixelHeight, bool bold = false);

// How many pixels a bold text must be struck again to the right to look
// bold: 0 for a regular font or a bold face that is really heavier. Wine's
// tahomabd.ttf carries the regular outlines with the wider bold advances,
// so its text is laid out bold but inked like the regular face.
int emboldening(const QFont &font);

} // namespace Fonts
