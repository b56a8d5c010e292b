#pragma once

class QCoreApplication;

namespace Translations {

// The game speaks German whatever the desktop's language: the texts Qt
// itself shows (the edit field's context menu, standard dialogs) come from
// Qt's own German catalogue, when the system has it installed.
// Returns whether the catalogue was loaded.
bool installGerman(QCoreApplication &app);

} // namespace Translations
