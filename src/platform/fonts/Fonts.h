#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// The layout is drawn in "Tahoma" and "Small Fonts", which most Linux
// systems lack and a stripped-down Windows may lack too. These give the
// nearest font installed at the same pixel height.
namespace Fonts {

// Family used for "Tahoma", looked up once (resolveTahomaFamily).
QString tahomaFamily();

// Where the family comes from differs by system, one source file each:
// Windows asks its own font list for Tahoma or the closest face it has
// (Fonts_win.cpp); Linux loads Wine's metric-compatible Tahoma from
// Debian's fonts-wine, or else takes Liberation Sans or DejaVu Sans
// (Fonts_posix.cpp); in the browser the program carries Wine's Tahoma
// itself (Fonts_wasm.cpp).
QString resolveTahomaFamily();

// Adds those of these font files that are there to the program's fonts;
// the family of the first that loads, or empty when none does.
QString addFontFiles(const QStringList &files);

// The first of these families that is installed, else the toolkit's default.
QString firstInstalledFamily(const QStringList &candidates);

QFont tahoma(int pixelHeight, bool bold = false);

// "Small Fonts" is a bitmap font made for sizes far below 16 px (its only
// free look-alike has one 11 px strike); at 16 and 27 px the outline Tahoma
// is the closer match, on every system.
QFont smallFonts(int pixelHeight, bool bold = false);

// How many pixels a bold text must be struck again to the right to look
// bold: 0 for a regular font or a bold face that is really heavier. Wine's
// tahomabd.ttf carries the regular outlines with the wider bold advances,
// so its text is laid out bold but inked like the regular face.
int emboldening(const QFont &font);

} // namespace Fonts
