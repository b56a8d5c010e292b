#include "platform/controls/TProgressBar.h"

#include <QStyle>
#include <QStyleOptionProgressBar>

#include <algorithm>
#include <cstdlib>

TProgressBar::TProgressBar(QWidget *parent, int min, int max, int position)
    : QProgressBar(parent)
{
    setRange(min, max);
    setTextVisible(false);
    setFocusPolicy(Qt::NoFocus);
    setPosition(position);
    m_painted = value();
}

void TProgressBar::setPosition(int position)
{
    // The bar shows positions within its range; reading back gives the
    // position as written.
    m_position = position;
    const int shown = std::clamp(position, minimum(), maximum());
    if (shown == value())
        return;
    // QProgressBar repaints at once when its fill moves; here that waits
    // for the window's next repaint, with everything else the step changed.
    const bool moved = fillMoved(shown);
    setAttribute(Qt::WA_UpdatesDisabled, true);
    setValue(shown);
    setAttribute(Qt::WA_UpdatesDisabled, false);
    if (moved)
        update();
}

bool TProgressBar::fillMoved(int value)
{
    // The rule QProgressBar itself repaints by: at the ends, or once the
    // fill has moved by a chunk since its last paint.
    if (value == m_painted)
        return false;
    if (value == minimum() || value == maximum())
        return true;
    if (m_measuredFor != size()) {
        QStyleOptionProgressBar option;
        initStyleOption(&option);
        const QRect groove = style()->subElementRect(QStyle::SE_ProgressBarGroove, &option, this);
        m_chunk = style()->pixelMetric(QStyle::PM_ProgressBarChunkWidth, &option, this);
        m_grooveLength = orientation() == Qt::Horizontal ? groove.width() : groove.height();
        m_measuredFor = size();
    }
    const qint64 difference = std::abs(qint64(value) - m_painted);
    const qint64 steps = qint64(maximum()) - minimum();
    return difference * m_grooveLength > qint64(m_chunk) * steps;
}

void TProgressBar::paintEvent(QPaintEvent *event)
{
    QProgressBar::paintEvent(event);
    m_painted = value();
}
