#include "platform/controls/TApplication.h"

#include "platform/controls/TForm.h"
#include "platform/startup/AddressSpace.h"
#include "platform/startup/DisplayAnswer.h"
#include "platform/startup/DisplayProblems.h"
#include "platform/startup/Watchdog.h"
#include "platform/system/SystemIo.h"
#include "platform/system/Translations.h"

#include <QByteArray>
#include <QScreen>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <system_error>

namespace {

enum class Phase { Starting, Running, Leaving };
std::atomic<Phase> phase{Phase::Starting};

std::string line(const QString &problem) { return "mondlandung: " + problem.toStdString() + '\n'; }

void say(const QString &problem)
{
    std::fputs(line(problem).c_str(), stderr);
    std::fflush(stderr);
}

// Says PROBLEM and ends the program. Several threads may give up at once
// (the Wayland module warns from its event thread and from the main one):
// the first says it, the others wait for the end.
[[noreturn]] void giveUp(const QString &problem)
{
    static std::mutex leaving;
    leaving.lock();
    say(problem);
    std::_Exit(1);
}

// Qt's thread pool hands a task to a thread it has just created and waits
// for it: when that thread could not start, the caller would wait for ever.
bool isFailedThreadStart(const QString &message)
{
    return message.startsWith(QLatin1String("QThread::start: Thread creation error"));
}

// The Wayland module ends the program with _exit(1) when the compositor
// goes away or drops the connection (the only way the game's surface can
// be taken from it), right after a warning that says so.
bool isLostWaylandConnection(const QString &message)
{
    return message.startsWith(QLatin1String("The Wayland connection broke"))
        || message.startsWith(QLatin1String("The Wayland connection experienced a fatal error"));
}

// A player has no use for the toolkit's diagnostics; only its giving up is
// worth a line, in the player's language.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (isFailedThreadStart(message))
        giveUp(AddressSpace::threadCannotStart());
    if (type == QtFatalMsg || isLostWaylandConnection(message))
        giveUp(phase == Phase::Starting ? DisplayProblems::startFailed() : DisplayProblems::connectionBroke());
}

// The X11 module ends the program with exit(1) when its connection
// breaks, after a warning the filter above drops. What would run after
// this (the toolkit's own clean-up) only talks to a connection that is
// gone, so the program ends here, as it does for every other lost
// display.
void sayIfLeftUnasked()
{
    if (phase == Phase::Running)
        giveUp(DisplayProblems::connectionBroke());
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
    for (const QString &problem : {AddressSpace::tooSmall(), DisplayProblems::beforeStart()}) {
        if (!problem.isEmpty()) {
            say(problem);
            return false;
        }
    }
    AddressSpace::fitThreads();
    // Without a session bus, the D-Bus library would start one of its own
    // (dbus-launch, dbus-daemon) that outlives the game.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    // A display that takes the connection and never answers would hold the
    // start for ever. Only its answer is timed: the toolkit's own start-up
    // work takes seconds on a slow machine or under valgrind.
    std::unique_ptr<DisplayAnswer> answered;
    try {
        const Watchdog answer(DisplayProblems::kAnswerMilliseconds, line(DisplayProblems::noAnswer()));
        answered = std::make_unique<DisplayAnswer>(DisplayProblems::expectedPlatform());
    } catch (const std::system_error &) { // the watchdog's thread
        say(AddressSpace::threadCannotStart());
        return false;
    }
    m_app = std::make_unique<QApplication>(m_argc, m_argv);
    answered.reset();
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
    if (auto *form = qobject_cast<TForm *>(m_mainForm.get())) {
        // Left without a window, the game could neither be seen nor closed.
        QObject::connect(form, &TForm::windowLost, m_app.get(), [this] {
            say(DisplayProblems::windowDestroyed());
            m_app->exit(1);
        });
    }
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
