// mondlandung-replay: plays an event script from standard input against
// the real main window, off screen, and prints what the window shows.

#include "Replay.h"

#include "game/Unit1.h"
#include "platform/system/StandardStreams.h"
#include "platform/system/SystemIo.h"

#include <QApplication>

#include <cerrno>
#include <cstdio>
#include <iostream>

namespace {

void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg || type == QtCriticalMsg)
        std::cerr << "mondlandung-replay: " << message.toStdString() << '\n';
}

// The window is drawn off any screen, on the platform the build chose
// (tools/replay/CMakeLists.txt).
constexpr char kPlatform[] = MONDLANDUNG_REPLAY_PLATFORM;

// A shot is the same picture wherever the tool runs: no scaling, no font
// DPI, style or theme of the caller's desktop reaches the window.
void useOwnRenderingEnvironment()
{
    for (const char *name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING",
                             "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_DEVICE_PIXEL_RATIO", "QT_SCALE_FACTOR_ROUNDING_POLICY",
                             "QT_USE_PHYSICAL_DPI", "QT_STYLE_OVERRIDE", "QT_QPA_PLATFORMTHEME"})
        qunsetenv(name);
    qputenv("QT_QPA_PLATFORM", kPlatform);
    qputenv("QT_FONT_DPI", "96");
}

} // namespace

int main(int argc, char *argv[])
{
    // Before anything opens a descriptor: a closed standard stream must not
    // become one of the toolkit's files.
    const int closed = SystemIo::reopenClosedStandardStreams();
    SystemIo::reportFileSizeLimitAsError();
    if (argc > 1) {
        std::cerr << "Aufruf: mondlandung-replay < SKRIPT\n";
        return 2;
    }
    // Script lines end in "\n" and dumps are written as they are, on every
    // system.
    StandardStreams::makeBinary();
    if (closed & SystemIo::StandardInput) {
        std::cerr << "mondlandung-replay: kein Skript: die Standardeingabe ist geschlossen\n";
        return 2;
    }
    // Standard output carries the dumps and nothing else; a closed one
    // fails at the first dump.
    std::ostream closedOutput(nullptr);
    std::ostream &out = (closed & SystemIo::StandardOutput) ? closedOutput : std::cout;
    qInstallMessageHandler(quiet);
    useOwnRenderingEnvironment();
    QApplication app(argc, argv);
    TForm1 form;
    form.show();
    Replay replay(form, out, std::cerr);
    errno = 0;
    const int status = replay.run(std::cin);
    if (status == 0 && std::ferror(stdin)) {
        std::cerr << "mondlandung-replay: die Standardeingabe kann nicht gelesen werden: "
                  << Replay::systemReason(errno).toStdString() << '\n';
        return 2;
    }
    return status;
}
