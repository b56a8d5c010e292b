#include "game/Planets.h"
