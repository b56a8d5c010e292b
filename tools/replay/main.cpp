// mondlandung-replay: plays an event script from standard input against
// the real main window, off screen, and prints what the window shows.

#include "Replay.h"

#include "game/Unit1.h"
#include "platform/StandardStreams.h"

#include <QApplication>

#include <iostream>

namespace {

void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg || type == QtCriticalMsg)
        std::cerr << "mondlandung-replay: " << message.toStdString() << '\n';
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1) {
        std::cerr << "usage: mondlandung-replay < SCRIPT\n";
        return 2;
    }
    // Standard output carries the dumps and nothing else.
    StandardStreams::makeBinary();
    qInstallMessageHandler(quiet);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TForm1 form;
    form.show();
    Replay replay(form, std::cout, std::cerr);
    return replay.run(std::cin);
}
