#include "platform/Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace Shell {

void openDocument(const QString &fileName)
{
    // An absolute file URL: the name can never be taken for an option or a
    // remote address by the launcher.
    const QString path = QDir::current().absoluteFilePath(fileName);
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace Shell
