/*
 * Counts paint events per widget and in total through an event filter that hands each event on, so
 * the widgets still paint; a widget not painted yet counts as zero.
 */
#pragma once

#include <QEvent>
#include <QHash>
#include <QObject>
#include <QWidget>

// Counts the paint events of every widget it watches.
class PaintCounter : public QObject
{
public:
    void watch(QWidget *w) { w->installEventFilter(this); }
    int count(const QObject *w) const { return m_counts.value(w); }
    int total() const { return m_total; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++m_counts[watched];
            ++m_total;
        }
        return false;
    }

private:
    QHash<const QObject *, int> m_counts;
    int m_total = 0;
};
