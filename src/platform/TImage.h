#pragma once

#include <QFlags>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

// A picture in a box. The picture is decoded straight to the size it is
// drawn at (or taken ready from the program where it was decoded during
// the build) and kept, so a repaint is a plain copy.
class TImage : public QWidget
{
    Q_OBJECT
public:
    enum Flag { Stretch = 1, Proportional = 2, Transparent = 4 };
    Q_DECLARE_FLAGS(Flags, Flag)

    TImage(QWidget *parent, Flags flags);

    // A picture in the program's resources; only its header is read here.
    void setPicture(const QString &resourcePath);
    QSize PictureSize() const { return m_pictureSize; }

    int Top() const { return m_top; }
    void setTop(int top);

    bool Visible() const { return !isHidden(); }

    // Size of the drawn rectangle, from the box's top-left corner.
    QSize DrawnSize() const { return drawnSize(m_pictureSize, size(), m_flags); }
    static QSize drawnSize(const QSize &picture, const QSize &box, Flags flags);

    // Decodes and scales the picture for the current box, unless done.
    void prepare();
    bool isPrepared() const;
    // The same in idle time, ahead of the picture's first paint: a covered
    // picture about to be uncovered then shows without delay.
    void prefetch();

    // A sprite painted above this one in the same box, whose drawn pixels
    // may hide all of this one's: while it is shown there and does, this
    // one is not drawn at all.
    void setCoveredBy(TImage *cover);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage decode(const QSize &deviceSize) const;
    bool isHiddenByCover();

    Flags m_flags;
    QString m_path;
    QSize m_pictureSize;
    QImage m_scaled;
    int m_top = 0;
    QPointer<TImage> m_cover;
    // Whether the cover's picture hides this one's, for these two pictures.
    qint64 m_coverCheckedFor[2] = {0, 0};
    bool m_coverHides = false;
    bool m_prefetchPending = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TImage::Flags)
