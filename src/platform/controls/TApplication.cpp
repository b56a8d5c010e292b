#include "platform/controls/TApplication.h"

#include "platform/system/DisplayProblems.h"
#include "platform/system/SystemIo.h"
#include "platform/system/Translations.h"
#include "platform/system/Watchdog.h"

#include <QByteArray>
#include <QScreen>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

enum class Phase { Starting, Running, Leaving };
std::atomic<Phase> phase{Phase::Starting};

std::string line(const QString &problem) { return "mondlandung: " + problem.toStdString() + '\n'; }

void say(const QString &problem)
{
    std::fputs(line(problem).c_str(), stderr);
    std::fflush(stderr);
}

// A player has no use for the toolkit's diagnostics; only its giving up is
// worth a line, in the player's language.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &)
{
    if (type != QtFatalMsg)
        return;
    say(phase == Phase::Starting ? DisplayProblems::startFailed() : DisplayProblems::connectionBroke());
    std::_Exit(1);
}

// The X11 module ends the program with exit(1) when its connection
// breaks, after a warning the filter above drops.
void sayIfLeftUnasked()
{
    if (phase == Phase::Running)
        say(DisplayProblems::connectionBroke());
}

} // namespace

TApplication::TApplication(int &argc, char **argv) : m_argc(argc), m_argv(argv)
{
    SystemIo::reopenClosedStandardStreams();
    qInstallMessageHandler(quietMessages);
}

TApplication::~TApplication()
{
    // A program that leaves through here (and not the display's exit(1))
    // has not lost its display, whether or not it ran the loop in Run().
    phase = Phase::Leaving;
    // The window goes before the toolkit it lives in.
    m_mainForm.reset();
    m_app.reset();
}

bool TApplication::Initialize()
{
    if (const QString problem = DisplayProblems::beforeStart(); !problem.isEmpty()) {
        say(problem);
        return false;
    }
    // Without a session bus, the D-Bus library would start one of its own
    // (dbus-launch, dbus-daemon) that outlives the game.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    {
        // A display that takes the connection and never answers would hold
        // the start for ever.
        const Watchdog answer(DisplayProblems::kAnswerMilliseconds, line(DisplayProblems::noAnswer()));
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
    }
    Translations::installGerman(*m_app);
    if (const QString problem = DisplayProblems::unfitScreen(QGuiApplication::primaryScreen()); !problem.isEmpty()) {
        say(problem);
        return false;
    }
    phase = Phase::Running;
    std::atexit(sayIfLeftUnasked);
    return true;
}

int TApplication::Run()
{
    if (m_mainForm)
        m_mainForm->show();
    const int status = m_app->exec();
    phase = Phase::Leaving;
    // The Wayland module's tear-down can wait for ever on its event thread.
    // Nothing is left to save once the window is closed: the window goes,
    // and the program ends without that tear-down.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        m_mainForm.reset();
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
