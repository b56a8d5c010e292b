#include "platform/controls/TLabel.h"
