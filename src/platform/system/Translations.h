#pragma once

#include <QString>

class QCoreApplication;

namespace Translations {

// The game speaks German whatever the desktop's language: the texts Qt
// itself shows (the edit field's context menu, standard dialogs) come from
// Qt's own German catalogue, when the system has it installed.
// Returns whether the catalogue was loaded.
bool installGerman(QCoreApplication &app);

// The folder of Qt's catalogues: the system's Qt (Translations_system.cpp),
// or in the browser the program's own resources (Translations_resource.cpp).
QString catalogueFolder();

} // namespace Translations
