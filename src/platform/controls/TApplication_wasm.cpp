#include "platform/controls/TApplication.h"

#include "platform/system/Translations.h"

#include <QString>

#include <emscripten/val.h>

// In the browser the page is the window: the toolkit draws into the page's
// canvas, which the page keeps at the window's size, and the page's title
// is the window's caption. There is no display to lose and no desktop
// frame, and the page ends with its tab.

namespace {

void setPageTitle(const QString &title)
{
    emscripten::val::global("document").set("title", emscripten::val(title.toStdString()));
}

} // namespace

TApplication::TApplication(int &argc, char **argv) : m_argc(argc), m_argv(argv)
{
}

TApplication::~TApplication()
{
    m_mainForm.reset();
    m_app.reset();
}

bool TApplication::Initialize()
{
    m_app = std::make_unique<QApplication>(m_argc, m_argv);
    Translations::installGerman(*m_app);
    return true;
}

int TApplication::Run()
{
    if (QWidget *form = m_mainForm.get()) {
        // The canvas is the client area; a title bar of the toolkit's own
        // would take room from it.
        form->setWindowFlag(Qt::FramelessWindowHint);
        setPageTitle(form->windowTitle());
        QObject::connect(form, &QWidget::windowTitleChanged, form, setPageTitle);
        form->show();
    }
    return m_app->exec();
}
