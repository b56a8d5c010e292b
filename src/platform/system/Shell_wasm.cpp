#include "platform/system/Shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace Shell {

// In the browser a document lies beside the page and opens in a tab of its
// own, from the page's own address: the name stays a relative address.
void openDocument(const QString &fileName)
{
    QUrl relative;
    relative.setPath(fileName);
    QDesktopServices::openUrl(relative);
}

} // namespace Shell
