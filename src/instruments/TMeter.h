#pragma once

#include "instruments/TBufferedControl.h"

#include "instruments/TMeterLayout.h"

#include <QPixmap>
#include <QLine>
#include <QPolygon>

class QPainter;

// Needle gauge with a 120° circular scale, silver rim bands and a pivot cap.
// Every change of the value redraws the dial into an off-screen picture at
// once; paintEvent only copies that picture to the screen. The layers that
// do not depend on the value are drawn once and kept, so a value change
// only draws the needle and what covers it.
class TMeter : public TBufferedControl
{
    Q_OBJECT
public:
    explicit TMeter(QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // The value is limited to the scale; reading it back gives the limited
    // value. The comparison with the held value comes first, so a value
    // outside the scale redraws at every write.
    double Value() const { return m_value; }
    void setValue(double value);

    const TMeterLayout &MeterLayout() const { return m_layout; }
    // A layout other than the one shown redraws every layer at once if the
    // gauge has been drawn, else leaves it to the first paint.
    void setMeterLayout(const TMeterLayout &layout);

    double MeterMinValue() const { return m_layout.MinValue; }
    double MeterMaxValue() const { return m_layout.MaxValue; }

protected:
    void pictureOutdated() override { configure(); }
    void preparePicture() override;

private:
    struct Geometry;

    Geometry dialGeometry() const;
    // The layers no longer fit: redraws at once if the picture exists,
    // else leaves it to the first paint.
    void configure();
    void redraw();
    // Brings the picture up to date; returns the area that changed.
    QRegion compose();
    void drawLayers();
    // The needle in whole pixels: a value change that moves none of them
    // leaves the picture as it is.
    struct NeedleShape
    {
        QLine shaft; // from the pivot to the head's back point
        QPolygon head;
        bool operator==(const NeedleShape &) const = default;
    };
    NeedleShape needleShape(const Geometry &g) const;
    QRegion needleArea(const NeedleShape &shape) const;
    void drawScale(QPainter &p, const Geometry &g) const;
    void drawNeedle(QPainter &p, const NeedleShape &shape) const;
    void drawCover(QPainter &p, const Geometry &g) const;
    void drawFrame(QPainter &p) const;

    double m_value = 0.0;
    TMeterLayout m_layout;

    // Face, scale, labels and caption; and, on a transparent ground, the
    // cover and the frame that lie over the needle.
    QPixmap m_face;
    QPixmap m_cover;
    bool m_layersValid = false;
    bool m_composed = false;
    // The picture's needle, and where it lies in widget pixels.
    NeedleShape m_shape;
    QRegion m_needleArea;
};
