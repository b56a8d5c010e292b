#pragma once

#include <QUrl>
#include <QtGlobal>

// How this system hands a document to the desktop (one source file per
// kind of system; Shell.cpp holds what they share).
namespace Launcher {

// Hands URL to the desktop. False when nothing could take it. PID is set
// to the launcher's process while one is known, else 0.
bool open(const QUrl &url, qint64 *pid);

// Whether the launcher started as PID is still at work.
bool running(qint64 pid);

} // namespace Launcher
