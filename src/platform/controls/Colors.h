#pragma once

#include <QColor>
#include <QString>

// The named colours the layout and the handlers use.
namespace Colors {

inline const QColor clBlack{0, 0, 0};
inline const QColor clWhite{255, 255, 255};
inline const QColor clRed{255, 0, 0};
inline const QColor clGreen{0, 128, 0};
inline const QColor clGray{128, 128, 128};
inline const QColor clSilver{192, 192, 192};
inline const QColor clWindowText{0, 0, 0};
inline const QColor clBtnFace{240, 240, 240};
// The gauge's face: black, the background colour of the window's layout.
inline const QColor clBackground{0, 0, 0};

// Name of a named colour ("clRed"), or "#rrggbb" for any other.
inline QString colorName(const QColor &c)
{
    static const struct { const QColor *color; const char *name; } names[] = {
        {&clRed, "clRed"},     {&clGreen, "clGreen"}, {&clBlack, "clBlack"},
        {&clWhite, "clWhite"}, {&clGray, "clGray"},   {&clSilver, "clSilver"},
    };
    for (const auto &n : names) {
        if (*n.color == c)
            return QString::fromLatin1(n.name);
    }
    return c.name();
}

} // namespace Colors
