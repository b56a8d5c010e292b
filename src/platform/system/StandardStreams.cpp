#include "platform/system/StandardStreams.h"

#include <QtGlobal>

#include <cstdio>
#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

namespace StandardStreams {

void makeBinary()
{
#ifdef Q_OS_WIN
    // The C runtime would turn "\n" into "\r\n" and back.
    for (std::FILE *stream : {stdin, stdout, stderr})
        _setmode(_fileno(stream), _O_BINARY);
#endif
}

} // namespace StandardStreams
