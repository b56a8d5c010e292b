#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

class TForm1;

// What a flight is after one of its steps, as the window holds it.
struct FlightSample
{
    double zeit = 0;            // s
    double hoehe = 0;           // m, below 0 in the touchdown step
    double geschwindigkeit = 0; // m/s, positive: falling
    std::int32_t treibstoff = 0; // l
    bool triebwerk = false;     // engine switched on in this step
    QString fallschierm;        // parachute state

    // The state after the window's last step. At Start no step has run
    // yet: the height is then the start height less the distance.
    static FlightSample of(const TForm1 &form);
    static FlightSample atStart(const TForm1 &form);
};

// The steps of one flight, from Start on.
class FlightLog
{
public:
    // More steps than any flight without cheat codes takes (the slowest,
    // under the parachute on Mars, takes a few thousand); a flight that
    // climbs for ever stops being recorded here.
    static constexpr qsizetype kMaxSteps = 100'000;

    void start(const TForm1 &form);
    void step(const TForm1 &form);

    bool started() const { return !m_samples.isEmpty(); }
    bool overflowed() const { return m_overflowed; }
    const QList<FlightSample> &samples() const { return m_samples; }

    // One header row, then a row per step: the numbers with a decimal
    // point, exact to the last bit; UTF-8, LF line ends.
    QByteArray csv() const;

private:
    QList<FlightSample> m_samples;
    bool m_overflowed = false;
};
