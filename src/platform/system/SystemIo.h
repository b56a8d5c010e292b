#pragma once

#include <QByteArray>
#include <QString>

// The few operating-system calls the programs make beyond Qt: standard
// streams that were closed at start, the file-size limit, and writing a
// file so that it is either whole or not there at all.
namespace SystemIo {

enum Stream { StandardInput = 1, StandardOutput = 2, StandardError = 4 };

// Puts the null device on each of descriptors 0, 1 and 2 that was closed
// when the program started, so that no file or socket opened later (the
// toolkit's own descriptors) takes their place and is read or written as a
// standard stream. Returns the streams that were closed (Stream bits).
int reopenClosedStandardStreams();

// Writes beyond the file-size limit fail with EFBIG instead of killing the
// program with SIGXFSZ.
void reportFileSizeLimitAsError();

// Writes data to a temporary file beside path and renames it over path.
// Returns 0, or the errno value of the step that failed; on failure no
// temporary file is left and path is untouched.
int writeFileReplacing(const QString &path, const QByteArray &data);

} // namespace SystemIo
