#include "platform/system/Translations.h"

#include <QLibraryInfo>

namespace Translations {

// Installed with the system's Qt, of the same version (qt6-translations-l10n).
QString catalogueFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

} // namespace Translations
