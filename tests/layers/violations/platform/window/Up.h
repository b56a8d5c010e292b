#include "game/Unit1.h"
