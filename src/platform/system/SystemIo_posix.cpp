/*
 * Repairs the standard descriptors, turns a fatal signal into an ordinary error, and replaces
 * files through a temporary one. The repair must run before other descriptors are opened, or they
 * may already occupy 0 to 2.
 */
#include "platform/system/SystemIo.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SystemIo {

int reopenClosedStandardStreams()
{
    int closed = 0;
    // Ascending order matters: the lower descriptors are filled before open() is asked for this
    // one.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open() returns the lowest free descriptor, which is this one.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd && opened != -1)
            ::close(opened);
        // Descriptors 0 and 2 closed give 1 | 4 = 5.
        closed |= 1 << fd;
    }
    return closed;
}

void reportFileSizeLimitAsError() { std::signal(SIGXFSZ, SIG_IGN); }

int writeFileReplacing(const QString &path, const QByteArray &data)
{
    // mkstemp overwrites the X's in place, so temp later names the real file for rename and
    // unlink.
    QByteArray temp = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd == -1)
        return errno;
    int failure = 0;
    for (qsizetype done = 0; done < data.size() && failure == 0;) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        // EINTR matches neither branch, so the same offset is tried again.
        if (n > 0)
            done += n;
        else if (n == -1 && errno != EINTR)
            failure = errno;
    }
    // mkstemp makes the file private; a picture is as readable as any file
    // the user creates.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // A umask of 022 gives 0644.
    if (failure == 0 && ::fchmod(fd, 0666 & ~mask) == -1)
        failure = errno;
    // Closed even after a failure, whose errno is kept.
    if (::close(fd) == -1 && failure == 0)
        failure = errno;
    if (failure == 0 && ::rename(temp.constData(), QFile::encodeName(path).constData()) == -1)
        failure = errno;
    if (failure != 0)
        ::unlink(temp.constData());
    return failure;
}

} // namespace SystemIo
