#pragma once

#include "instruments/TBufferedControl.h"
#include "instruments/TProgBarLayout.h"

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

    // Everything the bar shows besides its value; the value text uses
    // the widget's own font().
    const TProgBarLayout &BarLayout() const { return m_layout; }
    void setBarLayout(const TProgBarLayout &layout);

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
    TProgBarLayout m_layout;

    int m_drawnFill = -1;
    QString m_drawnText;
    QRect m_drawnTextBox;
};
