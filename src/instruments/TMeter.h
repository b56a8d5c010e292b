#pragma once

#include "instruments/TBufferedControl.h"

#include "instruments/TNeedleLayout.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPolygon>
#include <QString>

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

    double MeterMinValue() const { return m_minValue; }
    void setMeterMinValue(double value);
    double MeterMaxValue() const { return m_maxValue; }
    void setMeterMaxValue(double value);
    int MeterNrTicks() const { return m_nrTicks; }
    void setMeterNrTicks(int count);
    int MeterDecPlaces() const { return m_decPlaces; }
    void setMeterDecPlaces(int places);
    bool MeterShortTicks() const { return m_shortTicks; }
    void setMeterShortTicks(bool on);
    bool MeterScaleLine() const { return m_scaleLine; }
    void setMeterScaleLine(bool on);
    bool ScaleVisible() const { return m_scaleVisible; }
    void setScaleVisible(bool on);

    QColor ColorBakG() const { return m_colorBakG; }
    void setColorBakG(const QColor &color);
    QColor ColorScale() const { return m_colorScale; }
    void setColorScale(const QColor &color);
    QColor ColorCover() const { return m_colorCover; }
    void setColorCover(const QColor &color);

    int RimTop() const { return m_rimTop; }
    void setRimTop(int px);
    int RimBottom() const { return m_rimBottom; }
    void setRimBottom(int px);
    int RimSide() const { return m_rimSide; }
    void setRimSide(int px);

    bool AnchorCovered() const { return m_anchorCovered; }
    void setAnchorCovered(bool on);
    int AnchorSize() const { return m_anchorSize; }
    void setAnchorSize(int radius);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);

    // The scale labels use the widget's own font() in FontColor.
    QColor FontColor() const { return m_fontColor; }
    void setFontColor(const QColor &color);
    QFont FontCaption() const { return m_fontCaption; }
    void setFontCaption(const QFont &font);
    QColor FontCaptionColor() const { return m_fontCaptionColor; }
    void setFontCaptionColor(const QColor &color);

    const TNeedleLayout &NeedleLayout() const { return m_needle; }
    void setNeedleLayout(const TNeedleLayout &layout);


protected:
    void pictureOutdated() override { configure(); }
    void preparePicture() override;

private:
    struct Geometry;

    Geometry dialGeometry() const;
    // A property other than the value changed: redraws at once if the
    // picture exists, else leaves it to the first redraw (the setup of a
    // new gauge then draws once, not once per property).
    void configure();
    void redraw();
    // Brings the picture up to date; returns the area that changed.
    QRect compose();
    void drawLayers();
    // The needle in whole pixels: a value change that moves none of them
    // leaves the picture as it is.
    struct NeedleShape
    {
        QPolygon shaft; // a line from the pivot, or a band
        QPolygon head;
        bool operator==(const NeedleShape &) const = default;
    };
    NeedleShape needleShape(const Geometry &g) const;
    QRect needleBounds(const NeedleShape &shape) const;
    void drawNeedles(QPainter &p, const NeedleShape &shape) const;
    void drawScale(QPainter &p, const Geometry &g) const;
    void drawNeedle(QPainter &p, const NeedleShape &shape, QPoint offset,
                    const QColor &body, const QColor &outline) const;
    void drawCover(QPainter &p, const Geometry &g) const;
    void drawFrame(QPainter &p) const;

    double m_value = 0.0;
    double m_minValue = 0.0;
    double m_maxValue = 100.0;
    int m_nrTicks = 5;
    int m_decPlaces = 0;
    bool m_shortTicks = true;
    bool m_scaleLine = true;
    bool m_scaleVisible = true;
    QColor m_colorBakG = Qt::black;
    QColor m_colorScale = Qt::red;
    QColor m_colorCover = QColor(192, 192, 192);
    int m_rimTop = 5;
    int m_rimBottom = 5;
    int m_rimSide = 5;
    bool m_anchorCovered = true;
    int m_anchorSize = 24;
    QString m_caption;
    QColor m_fontColor = Qt::red;
    QFont m_fontCaption;
    QColor m_fontCaptionColor = Qt::red;
    TNeedleLayout m_needle;

    // Face, scale, labels and caption; and, on a transparent ground, the
    // cover and the frame that lie over the needle.
    QPixmap m_face;
    QPixmap m_cover;
    bool m_layersValid = false;
    bool m_composed = false;
    // The picture's needle, and where it lies in widget pixels.
    NeedleShape m_shape;
    QRect m_needleRect;
};
