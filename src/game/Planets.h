#pragma once

#include <QString>

// The three planets in the order "Planeten ändern" cycles through them:
// the constants a flight loads for each, the window caption and which of
// the two upper backgrounds show (the Venus picture lies beneath both and
// always shows).
struct PlanetRow
{
    const char *planet;        // the value of TForm1::planet
    const char *caption;       // window caption
    double fallbeschleunigung; // m/s², gravity
    double gRakete;            // m/s², engine deceleration
    double fallschiermwirkung; // m/s², parachute deceleration (no air on the Moon)
    bool moonShown;            // hintergrund visible
    bool marsShown;            // hintergrundmars visible
};

namespace Planets {

inline constexpr PlanetRow kRows[] = {
    {"mond", "Mondlandung", 1.62, 12.0, 0.0, true, true},
    {"mars", "Marslandung", 3.69, 14.0, 15.0, false, true},
    {"venus", "Venuslandung", 8.87, 19.0, 24.0, false, false},
};

// The planet a flight starts on.
inline constexpr const PlanetRow &kFirst = kRows[0];

// The row of that planet, or nullptr.
const PlanetRow *find(const QString &planet);

// The row after that planet's, back to the first after the last; a name
// that is no planet counts as the last.
const PlanetRow &next(const QString &planet);

} // namespace Planets
