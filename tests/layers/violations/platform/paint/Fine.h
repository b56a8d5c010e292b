#include "platform/paint/SpriteCover.h"
#include <QImage>
