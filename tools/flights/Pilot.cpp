/*
 * Plays the game through its own window, clicking buttons and ticking the timer, to find out
 * whether a tip lands. fly() resets and starts the window, then alternates a Pilot's decision with
 * one timer step until the timer stops, logging each step. measure() repeats such flights with one
 * number of the tip changed, so the window is left as the last of them ended.
 */
#include "Pilot.h"

#include "game/Unit1.h"
#include "platform/controls/TButton.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TTimer.h"

#include <cmath>

namespace Tips {

const Tip &forPlanet(const QString &planet)
{
    return planet == QLatin1String("mond") ? kMoon : kChute;
}

} // namespace Tips

void Pilot::actBeforeStep(int stepsFlown)
{
    const double v = m_f.geschwindigkeit;
    switch (m_phase) {
    case Phase::Waiting:
        // Seconds become steps of 0.1 s: 1.0 waits for 10 steps. Rounding matters, as 3 * 0.1
        // comes out slightly above 0.3 and would otherwise start the engine a step late.
        if (stepsFlown >= std::lround(m_tip.engineAfter * 10)) {
            engine(true);
            m_phase = Phase::Braking;
        }
        break;
    case Phase::Braking:
        if (v < m_tip.offBelow) {
            engine(false);
            m_phase = Phase::Falling;
        }
        break;
    case Phase::Falling:
        if (m_f.hoehe < m_tip.onBelowHeight) {
            engine(true);
            m_phase = Phase::Bursts;
        }
        break;
    case Phase::Bursts:
        if (v < Tips::kBurstOff)
            engine(false);
        else if (v > Tips::kBurstOn)
            engine(true);
        break;
    }
    // Independent of the phase, but not before the first step; once the parachute is no longer
    // retracted, no further click follows.
    if (m_tip.chuteBelow > 0 && stepsFlown > 0 && v < m_tip.chuteBelow
        && m_f.fallschierm == QLatin1String("eingefahren"))
        m_f.fallschiermenter->click();
}

void Pilot::engine(bool on)
{
    if (m_f.triebwerk != on)
        m_f.Button2->click();
}

Flown fly(TForm1 &f, const QString &planet, const Tip &tip)
{
    f.Button4->click();
    // Each change goes one planet further; three bring back the first.
    for (int i = 0; i < 3 && f.planet != planet; ++i)
        f.planetaendern->click();
    f.Button1->click();
    Flown flown;
    flown.log.start(f);
    Pilot pilot(f, tip);
    for (int steps = 0; f.Timer1->Enabled() && steps < FlightLog::kMaxSteps; ++steps) {
        pilot.actBeforeStep(steps);
        f.Timer1->tick();
        flown.log.step(f);
    }
    // A flight cut off at kMaxSteps still has its timer running and so does not count as landed.
    flown.landed = !f.Timer1->Enabled() && !f.exlplusion->Visible();
    return flown;
}

Margin measure(TForm1 &f, const QString &planet, const Tip &tip, double Tip::*number, double grid,
               double least, double most)
{
    const auto landsWith = [&](double value) {
        Tip t = tip;
        t.*number = value;
        return fly(f, planet, t).landed;
    };
    Margin m;
    m.low = m.high = tip.*number;
    m.tipLands = landsWith(m.low);
    if (!m.tipLands)
        return m;
    // Counted in grid steps, so that the values stay on the grid.
    const long first = std::lround(tip.*number / grid);
    // Half a grid step of tolerance keeps rounding from dropping the end of the range itself.
    for (long i = first - 1; i * grid >= least - grid / 2 && landsWith(i * grid); --i)
        m.low = i * grid;
    for (long i = first + 1; i * grid <= most + grid / 2 && landsWith(i * grid); ++i)
        m.high = i * grid;
    return m;
}
