#include "platform/system/StandardStreams.h"

namespace StandardStreams {

// The streams carry bytes as they are already.
void makeBinary() {}

} // namespace StandardStreams
