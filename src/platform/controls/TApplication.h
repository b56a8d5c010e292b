#pragma once

#include <QApplication>
#include <QWidget>

#include <memory>

// The application object: initialises the toolkit, creates the main window
// and runs the message loop until that window is closed. A window that
// cannot be shown, or a display that is lost, ends the program with one
// German line on stderr and status 1.
class TApplication
{
public:
    TApplication(int &argc, char **argv);
    ~TApplication();

    // Connects to the display; returns false (after saying why) when the
    // window cannot be shown there.
    bool Initialize();

    // The main window gets a taskbar button of its own (always so here).
    bool MainFormOnTaskBar = false;

    template<class Form>
    void CreateForm(Form *&reference)
    {
        reference = new Form;
        m_mainForm.reset(reference);
    }

    int Run();

private:
    int &m_argc;
    char **m_argv;
    std::unique_ptr<QApplication> m_app;
    std::unique_ptr<QWidget> m_mainForm;
};
