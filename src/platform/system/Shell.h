#pragma once

#include <QString>

namespace Shell {

// Asks the desktop to open a document, named relative to the current
// directory, with its associated application. The result is deliberately
// not reported: a missing document or viewer is the desktop's to tell.
// While the viewer asked for last is still starting, further requests are
// dropped, so that impatient clicks do not start a viewer each.
void openDocument(const QString &fileName);

} // namespace Shell
