#include "platform/system/StandardStreams.h"

#include <cstdio>
#include <fcntl.h>
#include <initializer_list>
#include <io.h>

namespace StandardStreams {

void makeBinary()
{
    // The C runtime would turn "\n" into "\r\n" and back.
    for (std::FILE *stream : {stdin, stdout, stderr})
        _setmode(_fileno(stream), _O_BINARY);
}

} // namespace StandardStreams
