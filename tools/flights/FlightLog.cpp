/*
 * Keeps one flight as a list of samples copied from the form and writes them out as CSV. start()
 * drops the previous flight and stores the opening row; until it has run, step() does nothing.
 * After that each step() appends the form's current state, up to a limit.
 */
#include "FlightLog.h"

#include "game/DecimalDigits.h"
#include "game/FlightConstants.h"
#include "game/Unit1.h"

namespace {

// The shortest text that reads back to the same double, with a point.
QByteArray exact(double v)
{
    char buf[64];
    const char *end = DecimalDigits::shortest(buf, buf + sizeof buf, v);
    return QByteArray(buf, int(end - buf));
}

} // namespace

FlightSample FlightSample::of(const TForm1 &f)
{
    return {f.zeit, f.hoehe, f.geschwindigkeit, f.treibstoff, f.triebwerk, f.fallschierm};
}

FlightSample FlightSample::atStart(const TForm1 &f)
{
    FlightSample s = of(f);
    s.hoehe = Flight::kStartHeight - f.streckegeschaft;
    return s;
}

void FlightLog::start(const TForm1 &form)
{
    m_samples = {FlightSample::atStart(form)};
    m_overflowed = false;
}

void FlightLog::step(const TForm1 &form)
{
    if (!started())
        return;
    // The start sample is in the list too, so 100,000 steps fit beside it; the next one only sets
    // the flag.
    if (m_samples.size() > kMaxSteps) {
        m_overflowed = true;
        return;
    }
    m_samples.append(FlightSample::of(form));
}

QByteArray FlightLog::csv() const
{
    QByteArray out = "Zeit in s,Höhe in m,Geschwindigkeit in m/s,Treibstoff in l,Triebwerk an,Fallschirm\n";
    out.reserve(out.size() + m_samples.size() * 64);
    for (const FlightSample &s : m_samples) {
        out += exact(s.zeit) + ',' + exact(s.hoehe) + ',' + exact(s.geschwindigkeit) + ','
               + QByteArray::number(s.treibstoff) + ',' + (s.triebwerk ? '1' : '0') + ','
               + s.fallschierm.toUtf8() + '\n';
    }
    return out;
}
