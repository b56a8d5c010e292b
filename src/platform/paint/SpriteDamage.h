#pragma once

#include <QImage>
#include <QRegion>

#include <array>

// Where the screen changes when a sprite moves up or down: only where its
// picture at the new place differs from its picture at the old one. Its
// see-through pixels show the same background at both places, so a craft
// that moves by a pixel changes at its outline and little more, not over
// both of its boxes.
class SpriteDamage
{
public:
    // The area, in the coordinates `from` and `to` are given in, that looks
    // different once `picture`, drawn with its top-left corner at (0, from),
    // is drawn at (0, to) instead. Recent shifts of the same picture are
    // remembered.
    QRegion moved(const QImage &picture, int from, int to);

    // The same worked out afresh, relative to the picture's new top-left
    // corner, for a move down by `shift` (up when negative). Exact for a
    // picture at a whole pixel ratio; at any other both boxes, since Qt
    // rounds their rows differently.
    static QRegion changed(const QImage &picture, int shift);

    // At most this many rectangles at pixel ratio 1, and as many times more
    // as the ratio at a higher one: each is a copy and a transfer of its
    // own, so many thin ones cost more than a few slightly larger, while a
    // finer screen has more pixels to save.
    static constexpr int kMaxRects = 12;
    // Fewer where two rectangles merge into one at the cost of fewer
    // unchanged pixels on screen than this.
    static constexpr int kRectWorth = 64;

private:
    struct Shift
    {
        bool used = false;
        int shift = 0;
        QRegion region;
    };
    qint64 m_picture = 0;
    std::array<Shift, 4> m_recent;
    int m_next = 0;
};
