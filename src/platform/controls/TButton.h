#pragma once

#include <QPushButton>
#include <QString>

#include <functional>

// A push button whose caption is always shown whole: when a substitute font
// is wider than the layout's, the text shrinks to fit rather than being cut.
// A bold caption is struck again where the bold face is not heavier, and a
// focused button wears a dark-light-dark ring that stands out on any sky.
class TButton : public QPushButton
{
    Q_OBJECT
public:
    // The size comes first: a caption fitted to a default-sized button would
    // load fonts of sizes never used.
    TButton(QWidget *parent, const QString &caption, const QFont &font, const QSize &size);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);

    bool Visible() const { return !isHidden(); }

    void setOnClick(std::function<void(QObject *)> handler) { m_onClick = std::move(handler); }
    // Called when the pointer enters the button or it takes the focus: a
    // click may follow, and work for it can start early.
    void setOnApproach(std::function<void(QObject *)> handler) { m_onApproach = std::move(handler); }

protected:
    void enterEvent(QEnterEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitCaption();
    // Where the caption is drawn, with what its drawing may reach.
    QRect captionArea() const;

    std::function<void(QObject *)> m_onClick;
    std::function<void(QObject *)> m_onApproach;
    QString m_caption;
    QFont m_layoutFont;
};
