#include "platform/system/Shell.h"

#include "platform/system/Launcher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QUrl>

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
        return ms < kLeastStartingMs || (ms < kMostStartingMs && Launcher::running(m_pid));
    }

    void open(const QUrl &url)
    {
        qint64 pid = 0;
        if (!Launcher::open(url, &pid))
            return;
        m_pid = pid;
        m_since.start();
    }

private:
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
