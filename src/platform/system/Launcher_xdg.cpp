#include "platform/system/Launcher.h"

#include <QProcess>
#include <QStandardPaths>

#include <signal.h>

namespace Launcher {

// The launcher itself rather than QDesktopServices: its process tells when
// the desktop has taken the document over.
bool open(const QUrl &url, qint64 *pid)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    QProcess launcher;
    launcher.setProgram(opener);
    launcher.setArguments({QString::fromLatin1(url.toEncoded())});
    launcher.setStandardInputFile(QProcess::nullDevice());
    launcher.setStandardOutputFile(QProcess::nullDevice());
    launcher.setStandardErrorFile(QProcess::nullDevice());
    return launcher.startDetached(pid);
}

// Started detached, the launcher is not our child: once it ends, the
// system reaps it and the id is gone.
bool running(qint64 pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0; }

} // namespace Launcher
