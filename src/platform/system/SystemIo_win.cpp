#include "platform/system/SystemIo.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace SystemIo {

namespace {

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

} // namespace

// Windows gives a process valid standard handles or none that a later
// file could take, and has no file-size signal.
int reopenClosedStandardStreams() { return 0; }

void reportFileSizeLimitAsError() {}

int writeFileReplacing(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return causeOf(path, file.error());
    if (file.write(data) != data.size() || !file.commit())
        return EIO;
    return 0;
}

} // namespace SystemIo
