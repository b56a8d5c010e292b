#pragma once

#include "FlightLog.h"
#include "Pilot.h"

#include <QHash>
#include <QList>
#include <QString>

class TForm1;

// The numbers the help document states, each taken from the game's own
// tables or from flights of the real window, by the names its text uses
// in {{…}}.
namespace HelpNumbers {

// German form: decimal comma, at most that many decimals and no trailing
// zeros, from five digits on a no-break space between thousands.
QString german(double v, int maxDecimals = 6);

// The German name of a planet of the table ("Mond").
QString nameOf(const QString &planet);

// A tip flown on one planet, with the margins of its numbers.
struct TipFlight
{
    QString planet;
    Flown flown;
    Margin engineAfter;
    Margin offBelow;
    Margin onBelowHeight;
};

struct Flights
{
    QList<TipFlight> tips;      // in the order of the planet table
    double lateAfter = 0;       // s: engine on one step after the Moon's margin
    Flown late;                 // and the crash that follows
    FlightSample firstStep;     // on the Moon, engine off
    FlightSample firstBraking;  // on the Moon, engine on before Start
};

// Flies every tip and measures it; an empty text, or why the help would
// be wrong (a tip that does not land).
QString fly(TForm1 &form, Flights &flights);

QHash<QString, QString> values(const Flights &flights);

} // namespace HelpNumbers
