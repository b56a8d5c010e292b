#include "app/CommandLine.h"
#include "game/Unit1.h"
#include "platform/TApplication.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace {

// A player has no use for the toolkit's diagnostics; only a failure to
// start at all is worth a line.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &)
{
    if (type == QtFatalMsg) {
        std::fputs("mondlandung: Das Fenster kann nicht geöffnet werden "
                   "(keine grafische Anzeige erreichbar).\n", stderr);
        // At once: the toolkit is in no state to be torn down.
        std::fflush(stderr);
        std::_Exit(1);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (const std::optional<int> answered = CommandLine::answer(argc, argv))
        return *answered;
    qInstallMessageHandler(quietMessages);
    if (!TApplication::canShowWindows()) {
        std::fputs("mondlandung: Keine grafische Anzeige gefunden "
                   "(DISPLAY ist nicht gesetzt).\n", stderr);
        return 1;
    }
    TApplication Application(argc, argv);
    Application.Initialize();
    Application.MainFormOnTaskBar = true;
    TForm1 *Form1 = nullptr;
    Application.CreateForm(Form1);
    return Application.Run();
}
