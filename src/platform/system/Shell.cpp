#include "platform/system/Shell.h"

#include <QDir>
#include <QElapsedTimer>
#include <QUrl>

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include <QProcess>
#include <QStandardPaths>

#include <signal.h>
#else
#include <QDesktopServices>
#endif

namespace {

// A viewer takes a few seconds to show its window. Until then a click on
// "Hilfe" is taken as impatience, not as a wish for a second viewer.
constexpr qint64 kLeastStartingMs = 2'000;
// A launcher that waits for its viewer is taken as started after this long;
// a click then asks again, and the desktop brings the document to the front
// where it can.
constexpr qint64 kMostStartingMs = 10'000;

class Launch
{
public:
    bool stillStarting() const
    {
        if (!m_since.isValid())
            return false;
        const qint64 ms = m_since.elapsed();
        return ms < kLeastStartingMs || (ms < kMostStartingMs && launcherRunning());
    }

    void open(const QUrl &url)
    {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
        // The launcher itself rather than QDesktopServices: its process
        // tells when the desktop has taken the document over.
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (opener.isEmpty())
            return;
        QProcess launcher;
        launcher.setProgram(opener);
        launcher.setArguments({QString::fromLatin1(url.toEncoded())});
        launcher.setStandardInputFile(QProcess::nullDevice());
        launcher.setStandardOutputFile(QProcess::nullDevice());
        launcher.setStandardErrorFile(QProcess::nullDevice());
        qint64 pid = 0;
        if (!launcher.startDetached(&pid))
            return;
        m_pid = pid;
#else
        if (!QDesktopServices::openUrl(url))
            return;
#endif
        m_since.start();
    }

private:
    bool launcherRunning() const
    {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
        // Started detached, the launcher is not our child: once it ends,
        // the system reaps it and the id is gone.
        return m_pid > 0 && ::kill(static_cast<pid_t>(m_pid), 0) == 0;
#else
        return false;
#endif
    }

    QElapsedTimer m_since;
    qint64 m_pid = 0;
};

} // namespace

namespace Shell {

void openDocument(const QString &fileName)
{
    static Launch last;
    if (last.stillStarting())
        return;
    // A working directory that was deleted has no path: the name would
    // then resolve against "/" and open another file. Nothing can lie in
    // it, so there is nothing to open.
    const QString dir = QDir::currentPath();
    if (dir.isEmpty())
        return;
    // An absolute file URL: the name can never be taken for an option or a
    // remote address by the launcher.
    const QString path = QDir(dir).absoluteFilePath(fileName);
    last.open(QUrl::fromLocalFile(path));
}

} // namespace Shell
