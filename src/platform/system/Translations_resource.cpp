#include "platform/system/Translations.h"

namespace Translations {

// Built into the program (src/platform/CMakeLists.txt): a page has no Qt
// installed beside it.
QString catalogueFolder()
{
    return QStringLiteral(":/translations");
}

} // namespace Translations
