#include "platform/startup/AddressSpace.h"

// Windows has no address-space limit of this kind, and its heap does not
// reserve an area per thread.
namespace AddressSpace {

QString tooSmall() { return QString(); }

void fitThreads() {}

} // namespace AddressSpace
