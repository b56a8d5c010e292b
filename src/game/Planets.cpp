/*
 * Linear lookups over kRows that hand out pointers and references into the table itself, so a
 * result stays valid for the whole run.
 */
#include "game/Planets.h"

#include <iterator>

namespace Planets {

const PlanetRow *find(const QString &planet)
{
    for (const PlanetRow &row : kRows) {
        if (planet == QLatin1String(row.planet))
            return &row;
    }
    return nullptr;
}

const PlanetRow &next(const QString &planet)
{
    const PlanetRow *row = find(planet);
    if (!row || row == std::end(kRows) - 1)
        return kRows[0];
    return row[1];
}

} // namespace Planets
