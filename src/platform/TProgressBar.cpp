#include "platform/TProgressBar.h"

#include <algorithm>

TProgressBar::TProgressBar(QWidget *parent, int min, int max, int position)
    : QProgressBar(parent)
{
    setRange(min, max);
    setTextVisible(false);
    setFocusPolicy(Qt::NoFocus);
    setPosition(position);
}

void TProgressBar::setPosition(int position)
{
    // The bar shows positions within its range; reading back gives the
    // position as written.
    m_position = position;
    setValue(std::clamp(position, minimum(), maximum()));
}
