#pragma once

#include <QProgressBar>

// The desktop's own progress bar, without a text, never taking the focus.
class TProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    TProgressBar(QWidget *parent, int min, int max, int position);

    int Position() const { return m_position; }
    void setPosition(int position);

private:
    int m_position = 0;
};
