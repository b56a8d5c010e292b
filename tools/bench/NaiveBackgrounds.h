#pragma once

// The straightforward way to draw the backgrounds, as the per-tick
// baseline: each picture decoded once at full size and scaled into its box
// at every paint, and every background painted where it meets the repaint
// area, also when the Moon covers it. Swapped in over the game's own
// drawing through an event filter, so everything else stays the game's.

#include "platform/TImage.h"

#include <QEvent>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QString>

class NaiveBackgrounds : public QObject
{
public:
    void attach(TImage *image, const QString &resourcePath)
    {
        m_pictures.insert(image, QImageReader(resourcePath).read().convertToFormat(QImage::Format_RGB32));
        // Not opaque: Qt then paints it even under an opaque sibling.
        image->setAttribute(Qt::WA_OpaquePaintEvent, false);
        image->installEventFilter(this);
        image->update();
    }

    qsizetype pictureBytes() const
    {
        qsizetype total = 0;
        for (const QImage &picture : m_pictures)
            total += picture.sizeInBytes();
        return total;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        auto *image = static_cast<TImage *>(watched);
        const auto found = m_pictures.constFind(image);
        if (found == m_pictures.constEnd())
            return false;
        // The painter clips to the repaint area; the scaling happens there.
        QPainter painter(image);
        painter.drawImage(QRect(QPoint(0, 0), image->size()), *found);
        return true;
    }

private:
    QHash<TImage *, QImage> m_pictures;
};
