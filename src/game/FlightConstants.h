#pragma once

#include <cstdint>

// The fixed numbers of a flight, named once for the handlers, the stored
// layout and the tests.
namespace Flight {

// One step of the flight, held in extended precision: every product and sum
// of a step is formed in it and rounded to double where it is stored.
inline constexpr long double kStep = 0.1L;            // s

inline constexpr double kStartHeight = 50000;         // m
inline constexpr double kStartVelocity = 1000;        // m/s at Start and after Reset
inline constexpr std::int32_t kFullTank = 10000;      // l
inline constexpr std::int32_t kFuelUse = 10;          // l per engine step
inline constexpr std::int32_t kEngineNeeds = 10;      // l left for the engine to work
inline constexpr double kLandingLimit = 15;           // m/s, slower is a landing
inline constexpr double kChuteBreaks = 150;           // m/s
inline constexpr double kChuteZone = 40000;           // m of distance, below 10000 m height
// Before the first planet change or Reset the parachute holds this value;
// on the Moon, where a flight starts, it never acts.
inline constexpr double kChuteAtStartUp = 15.0;       // m/s²

// The sprites fall one pixel per 100 m from their tops in the layout.
inline constexpr double kMetresPerPixel = 100;
inline constexpr int kLanderTop = 100;
inline constexpr int kChuteTop = 24;
inline constexpr int kTouchdownTop = kLanderTop + int(kStartHeight / kMetresPerPixel); // 600

// The gauge reads km/s, the bar graph per cent of the descent.
inline constexpr double kMetresPerKilometre = 1000;
inline constexpr double kMetresPerPercent = kStartHeight / 100; // 500

} // namespace Flight
