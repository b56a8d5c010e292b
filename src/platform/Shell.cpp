#include "platform/Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace Shell {

void openDocument(const QString &fileName)
{
    // A working directory that was deleted has no path: the name would
    // then resolve against "/" and open another file. Nothing can lie in
    // it, so there is nothing to open.
    const QString dir = QDir::currentPath();
    if (dir.isEmpty())
        return;
    // An absolute file URL: the name can never be taken for an option or a
    // remote address by the launcher.
    const QString path = QDir(dir).absoluteFilePath(fileName);
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace Shell
