#include "platform/system/SystemIo.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SystemIo {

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

namespace {
void noticeNothing(int) {}
} // namespace

// Caught rather than ignored: a program started from here gets the
// default back, as it expects.
void reportClosedPipeAsError()
{
    struct sigaction action = {};
    action.sa_handler = noticeNothing;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &action, nullptr);
}

namespace {

// The folder part of path, "/" included; empty for a name alone.
QByteArray folderPart(const QByteArray &path)
{
    return path.left(path.lastIndexOf('/') + 1);
}

const char *folderOf(const QByteArray &folderPart)
{
    return folderPart.isEmpty() ? "." : folderPart.constData();
}

// A name for the temporary file in the same folder as path. Its last part
// is cut to what the folder's file system allows, so that a name at that
// limit is not refused for its temporary one.
QByteArray temporaryNameBeside(const QByteArray &path)
{
    constexpr char kUnique[] = ".XXXXXX";
    const QByteArray folder = folderPart(path);
    long longest = ::pathconf(folderOf(folder), _PC_NAME_MAX);
    if (longest <= 0)
        longest = NAME_MAX;
    const qsizetype room = std::max<qsizetype>(0, qsizetype(longest) - qsizetype(sizeof kUnique - 1));
    return folder + path.mid(folder.size()).left(room) + kUnique;
}

// Why the temporary file could not be created. Some file systems (/proc)
// answer "no such file" for a new name in a folder that is there: that
// folder takes no new files.
int creationFailure(const QByteArray &path, int error)
{
    struct stat folder;
    if (error == ENOENT && ::stat(folderOf(folderPart(path)), &folder) == 0 && S_ISDIR(folder.st_mode))
        return EOPNOTSUPP;
    return error;
}

} // namespace

int writeFileReplacing(const QString &path, const QByteArray &data)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray temp = temporaryNameBeside(target);
    const int fd = ::mkstemp(temp.data());
    if (fd == -1)
        return creationFailure(target, errno);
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
    if (failure == 0 && ::rename(temp.constData(), target.constData()) == -1)
        failure = errno;
    if (failure != 0)
        ::unlink(temp.constData());
    return failure;
}

} // namespace SystemIo
