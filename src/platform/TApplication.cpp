#include "platform/TApplication.h"

#include "platform/Translations.h"

#include <QByteArray>

TApplication::TApplication(int &argc, char **argv) : m_argc(argc), m_argv(argv) {}

TApplication::~TApplication()
{
    // The window goes before the toolkit it lives in.
    m_mainForm.reset();
    m_app.reset();
}

bool TApplication::canShowWindows()
{
#ifdef Q_OS_WIN
    return true; // the desktop is always there, with no variable naming it
#else
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return true; // offscreen, vnc, ...: the plugin needs no display
    if (platform.startsWith("wayland"))
        return !qgetenv("WAYLAND_DISPLAY").isEmpty();
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
#endif
}

void TApplication::Initialize()
{
    m_app = std::make_unique<QApplication>(m_argc, m_argv);
    Translations::installGerman(*m_app);
}

int TApplication::Run()
{
    if (m_mainForm)
        m_mainForm->show();
    return m_app->exec();
}
