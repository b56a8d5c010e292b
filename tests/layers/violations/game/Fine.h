#include "instruments/TMeter.h"
#include <QImage>
