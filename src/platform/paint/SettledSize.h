#pragma once

#include <QObject>
#include <QSize>
#include <QTimer>

#include <functional>

// Decides when a picture drawn at the size of its box is prepared anew for
// a new size. While a window is resized, its box passes through dozens of
// sizes a second, each gone before a decode for it would be done: those
// are drawn from the picture already held, scaled as it is drawn, and only
// a size that stays for kSettleMs is prepared. With nothing held yet there
// is nothing to show meanwhile, and a picture at hand costs nothing: those
// sizes are prepared at once.
class SettledSize : public QObject
{
public:
    // Longer than a desktop takes between two steps of a border drag, or
    // to put a window back to the size it holds; short enough that the
    // sharp picture follows a drag as soon as the pointer rests.
    static constexpr int kSettleMs = 250;

    // `prepare` is called with the size to prepare, in device pixels.
    explicit SettledSize(std::function<void(const QSize &)> prepare, QObject *parent = nullptr);

    // The size the box wants now and the size of the picture held (empty
    // when there is none); `atHand` when the picture of that size needs no
    // work (such as the build's copy as it is). A wanted size equal to the
    // held one, or empty, cancels any size still settling.
    void want(const QSize &wanted, const QSize &held, bool atHand = false);

    // The size waiting to settle; empty when none is.
    QSize settling() const { return m_settling; }

    // How many sizes were handed to `prepare` so far.
    int prepared() const { return m_prepared; }

private:
    void settled();
    void start(const QSize &size);

    std::function<void(const QSize &)> m_prepare;
    QTimer m_timer;
    QSize m_settling;
    int m_prepared = 0;
};
