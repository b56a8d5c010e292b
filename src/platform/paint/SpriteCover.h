#pragma once

#include <QImage>

// Whether a sprite drawn over another in the same box hides every pixel
// of it, asked once per pair of pictures. Drawing is all or nothing per
// pixel, so a pixel of the one beneath is hidden exactly when the cover
// draws the same one.
class SpriteCover
{
public:
    bool hides(const QImage &beneath, const QImage &cover);

    static bool hidesAll(const QImage &beneath, const QImage &cover);

private:
    qint64 m_checkedFor[2] = {0, 0};
    bool m_hides = false;
};
