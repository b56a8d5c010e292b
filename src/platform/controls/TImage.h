#pragma once

#include <QFlags>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include "platform/paint/SettledSize.h"
#include "platform/paint/SpriteCover.h"
#include "platform/paint/SpriteDamage.h"

// A picture in a box. The picture is decoded straight to the size it is
// drawn at (or taken ready from the program where it was decoded during
// the build) and kept, so a repaint is a plain copy. A box of another size
// shows the picture it has, scaled as it is drawn; once that size has stayed
// (SettledSize), the sharp one is decoded off the GUI thread.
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
    // A see-through picture that moves while shown repaints only what the
    // move changes (see below); any other one moves as a plain widget.
    void setTop(int top);
    // Where the picture's box lies in the parent. While a sprite moves,
    // the widget reaches beyond it over the rows the box has passed.
    QRect box() const;

    bool Visible() const { return !isHidden(); }

    // Size of the drawn rectangle, from the box's top-left corner.
    QSize DrawnSize() const { return drawnSize(m_pictureSize, box().size(), m_flags); }
    static QSize drawnSize(const QSize &picture, const QSize &box, Flags flags);

    // Decodes and scales the picture for the current box, unless done, or
    // starts that off the GUI thread, once the box's size has stayed, when
    // there is a picture to show meanwhile.
    void prepare();
    // Whether the picture held is the one for the current box.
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
    void hideEvent(QHideEvent *event) override;

private:
    bool canTrail(int from) const;
    void trail(int from);
    void endTrail();
    QSize wantedSize() const;
    void prepareFor(const QSize &device);
    void decodeAfterPaint();
    void decodeInBackground();
    void decoded(const QString &path, const QImage &image, qreal dpr);
    bool isHiddenByCover();

    Flags m_flags;
    QString m_path;
    QSize m_pictureSize;
    QImage m_scaled;
    int m_top = 0;
    // Moving the widget would make Qt repaint both of its boxes whole. A
    // sprite that moves while shown keeps its widget in place instead and
    // lets it grow over the rows the box passes (only the new rows are
    // repainted for that), and repaints just what SpriteDamage names.
    bool m_trailing = false;
    int m_boxHeight = 0;
    SpriteDamage m_damage;
    QPointer<TImage> m_cover;
    SpriteCover m_coverCheck;
    bool m_prefetchPending = false;
    SettledSize m_settle;
    // One decode at a time runs off the GUI thread; a size that settled
    // meanwhile gets its own when that one is done.
    bool m_decoding = false;
    bool m_decodeDue = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TImage::Flags)
