#include "app/CommandLine.h"
#include "game/Unit1.h"
#include "platform/controls/TApplication.h"

int main(int argc, char *argv[])
{
    if (const std::optional<int> answered = CommandLine::answer(argc, argv))
        return *answered;
    TApplication Application(argc, argv);
    if (!Application.Initialize())
        return 1;
    // The Wayland app id and the X11 hint that tie the window to its
    // desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(MONDLANDUNG_APP_ID));
    Application.MainFormOnTaskBar = true;
    TForm1 *Form1 = nullptr;
    Application.CreateForm(Form1);
    return Application.Run();
}
