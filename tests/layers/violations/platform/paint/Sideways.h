#include "platform/controls/TLabel.h"
#include "platform/startup/Watchdog.h"
