#pragma once

#include "FlightLog.h"

#include <QString>

class TForm1;

// What a tip of the help document tells the player to do, in the order of
// the flight.
struct Tip
{
    double engineAfter;   // s after Start: engine on
    double offBelow;      // m/s: engine off once slower
    double onBelowHeight; // m: engine on again once lower
    double chuteBelow;    // m/s: parachute out once slower (0: none)
};

namespace Tips {

// Short bursts at the end keep the velocity between these.
inline constexpr double kBurstOff = 8;  // m/s: engine off once slower
inline constexpr double kBurstOn = 12;  // m/s: engine on once faster

inline constexpr Tip kMoon{1.0, 50, 300, 0};
inline constexpr Tip kChute{0.0, 100, 200, 150}; // Mars and Venus

// The grid on which the help document measures the margin of each number
// of a tip, and how far it looks.
inline constexpr double kEngineGrid = 0.1;      // s, one step
inline constexpr double kEngineLatest = 10;     // s
inline constexpr double kOffGrid = 5;           // m/s
inline constexpr double kOffFastest = 400;      // m/s
inline constexpr double kHeightGrid = 25;       // m
inline constexpr double kHeightHighest = 3000;  // m

// The tip for that planet ("mond", "mars", "venus").
const Tip &forPlanet(const QString &planet);

} // namespace Tips

// Flies a tip as a player following it would: the readouts are read after
// each step and acted on before the next.
class Pilot
{
public:
    Pilot(TForm1 &form, const Tip &tip) : m_f(form), m_tip(tip) {}

    void actBeforeStep(int stepsFlown);

private:
    enum class Phase { Waiting, Braking, Falling, Bursts };

    void engine(bool on);

    TForm1 &m_f;
    Tip m_tip;
    Phase m_phase = Phase::Waiting;
};

struct Flown
{
    FlightLog log;
    bool landed = false;
};

// Resets the window, changes to that planet, starts and flies the tip to
// the touchdown.
Flown fly(TForm1 &form, const QString &planet, const Tip &tip);

// The values of one number of a tip with which the flight still lands,
// found by flying it at every grid step out from the tip's own value until
// the first crash on each side, or the end of the range.
struct Margin
{
    double low = 0;
    double high = 0;
    bool tipLands = false;
};
Margin measure(TForm1 &form, const QString &planet, const Tip &tip, double Tip::*number,
               double grid, double least, double most);
