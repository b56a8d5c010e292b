#pragma once

#include <QProgressBar>

// The desktop's own progress bar, without a text, never taking the focus.
// A new position is shown with the window's next repaint, not inside the
// write: a flight step then flushes once.
class TProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    TProgressBar(QWidget *parent, int min, int max, int position);

    int Position() const { return m_position; }
    void setPosition(int position);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Whether the bar would look different from its last paint.
    bool fillMoved(int value);

    int m_position = 0;
    int m_painted = 0;
    // The style's chunk and groove, asked again only for another size.
    QSize m_measuredFor;
    int m_chunk = 0;
    int m_grooveLength = 0;
};
