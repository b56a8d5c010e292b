#pragma once

#include "instruments/TBufferedControl.h"

#include "platform/controls/Colors.h"

#include <QColor>
#include <QPixmap>
#include <QString>

class QPainter;

// Bar graph filled from the left, with its value written on it. Every change
// redraws the whole bar into an off-screen picture at once; paintEvent only
// copies that picture to the screen.
class TProgBar : public TBufferedControl
{
    Q_OBJECT
public:
    explicit TProgBar(QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // Not limited: the text shows any value, the fill stays in the track.
    double Value() const { return m_value; }
    void setValue(double value);

    double Min() const { return m_min; }
    void setMin(double value);
    double Max() const { return m_max; }
    void setMax(double value);

    int MarginLeft() const { return m_margins.left(); }
    void setMarginLeft(int px);
    int MarginRight() const { return m_margins.right(); }
    void setMarginRight(int px);
    int MarginTop() const { return m_margins.top(); }
    void setMarginTop(int px);
    int MarginBottom() const { return m_margins.bottom(); }
    void setMarginBottom(int px);

    QColor ColorMargin() const { return m_colorMargin; }
    void setColorMargin(const QColor &color);
    QColor ColorBackGnd() const { return m_colorBackGnd; }
    void setColorBackGnd(const QColor &color);
    QColor ColorMin() const { return m_colorMin; }
    void setColorMin(const QColor &color);

    // The value text uses the widget's own font() in FontColor.
    bool TextVisible() const { return m_textVisible; }
    void setTextVisible(bool on);
    int TextDecPlaces() const { return m_textDecPlaces; }
    void setTextDecPlaces(int places);
    int TextPosX() const { return m_textPos.x(); }
    void setTextPosX(int x);
    int TextPosY() const { return m_textPos.y(); }
    void setTextPosY(int y);
    QColor FontColor() const { return m_fontColor; }
    void setFontColor(const QColor &color);

    // The value as written on the bar.
    QString text() const;
    // Width of the fill in pixels.
    int fillWidth() const;


protected:
    void pictureOutdated() override { redraw(); }

private:
    QRect track() const;
    void redraw();
    // A new value: only the fill and the text depend on it, so when
    // neither changes, the picture already shows it.
    void redrawValue();
    void drawBar(QPainter &p, bool withText) const;
    // Where the text may draw pixels.
    QRect textBox(const QString &s) const;

    double m_value = 0.0;
    double m_min = 0.0;
    double m_max = 100.0;
    QMargins m_margins{4, 4, 4, 4};
    QColor m_colorMargin = Colors::clSilver;
    QColor m_colorBackGnd = Colors::clGray;
    QColor m_colorMin = Colors::clBlack;
    bool m_textVisible = true;
    int m_textDecPlaces = 0;
    QPoint m_textPos{14, 14};
    QColor m_fontColor = Colors::clRed;

    int m_drawnFill = -1;
    QString m_drawnText;
    QRect m_drawnTextBox;
};
