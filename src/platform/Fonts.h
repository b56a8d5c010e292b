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

} // namespace Fonts
