#include "platform/system/SystemIo.h"

#include <QFile>

#include <cerrno>

#ifdef _WIN32
#include <QFileInfo>
#include <QSaveFile>
#else
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace SystemIo {

#ifdef _WIN32

// Windows gives a process valid standard handles or none that a later
// file could take, and has no file-size signal.
int reopenClosedStandardStreams() { return 0; }

void reportFileSizeLimitAsError() {}

// QSaveFile tells only which step failed; the usual causes of a failed
// open are told apart by looking at the path, as the system would name them.
int causeOf(const QString &path, QFileDevice::FileError error)
{
    const QFileInfo file(path);
    if (file.isDir())
        return EISDIR;
    // The nearest part of the path that exists: a folder when the rest is
    // missing, or a file standing where a folder should be.
    QString existing = file.absolutePath();
    while (!QFileInfo::exists(existing) && QFileInfo(existing).absolutePath() != existing)
        existing = QFileInfo(existing).absolutePath();
    if (!QFileInfo(existing).isDir())
        return ENOTDIR;
    if (existing != file.absolutePath())
        return ENOENT;
    if (error == QFileDevice::OpenError || error == QFileDevice::PermissionsError)
        return EACCES;
    return EIO;
}

int writeFileReplacing(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return causeOf(path, file.error());
    if (file.write(data) != data.size() || !file.commit())
        return EIO;
    return 0;
}

#else

int reopenClosedStandardStreams()
{
    int closed = 0;
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open() returns the lowest free descriptor, which is this one.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd && opened != -1)
            ::close(opened);
        closed |= 1 << fd;
    }
    return closed;
}

void reportFileSizeLimitAsError() { std::signal(SIGXFSZ, SIG_IGN); }

int writeFileReplacing(const QString &path, const QByteArray &data)
{
    QByteArray temp = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd == -1)
        return errno;
    int failure = 0;
    for (qsizetype done = 0; done < data.size() && failure == 0;) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n > 0)
            done += n;
        else if (n == -1 && errno != EINTR)
            failure = errno;
    }
    // mkstemp makes the file private; a picture is as readable as any file
    // the user creates.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (failure == 0 && ::fchmod(fd, 0666 & ~mask) == -1)
        failure = errno;
    if (::close(fd) == -1 && failure == 0)
        failure = errno;
    if (failure == 0 && ::rename(temp.constData(), QFile::encodeName(path).constData()) == -1)
        failure = errno;
    if (failure != 0)
        ::unlink(temp.constData());
    return failure;
}

#endif

} // namespace SystemIo
