#pragma once

#include <QColor>
#include <QString>
#include <QTextLayout>
#include <QWidget>

#include <functional>

// A text drawn straight onto whatever lies beneath: no background of its
// own. An auto-sized label fits itself to its text, keeping left and top.
class TLabel : public QWidget
{
    Q_OBJECT
public:
    TLabel(QWidget *parent, const QString &caption, const QFont &font, const QColor &color);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);

    QColor FontColor() const { return m_color; }
    void setFontColor(const QColor &color);

    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool on);

    bool Visible() const { return !isHidden(); }
    void setVisible(bool visible) override { QWidget::setVisible(visible); }

    // A label with a click handler takes clicks; others let them through
    // to what lies beneath.
    void setOnClick(std::function<void(QObject *)> handler);
    void click();

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Shapes the text once per change: the same glyphs serve the label's
    // size and every paint.
    void layOut();
    // Width of the laid-out text before the character at `same` - 1.
    qreal keptWidth(qsizetype same) const;
    void adjustBounds();

    std::function<void(QObject *)> m_onClick;
    QString m_caption;
    QColor m_color;
    bool m_autoSize = true;
    bool m_pressed = false;
    QTextLayout m_layout;
    // Where the laid-out line starts, so that the baseline lies at the
    // font's ascent.
    qreal m_lineTop = 0;
};
