#pragma once

#include "game/Unit1.h"
#include "platform/controls/TButton.h"
#include "platform/controls/TEdit.h"
#include "platform/controls/TLabel.h"
#include "platform/controls/TTimer.h"

#include <QLocale>

#include <memory>

// A fresh main window per test, as at program start, with a German locale.
struct FormFixture
{
    std::unique_ptr<TForm1> form;

    void create()
    {
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        form = std::make_unique<TForm1>();
    }
    void destroy() { form.reset(); }

    TForm1 &f() { return *form; }

    // Timer ticks as the message loop would deliver them.
    void tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            form->Timer1->tick();
    }
    int tickUntilTouchdown(int limit = 100000)
    {
        int n = 0;
        while (form->Timer1->Enabled() && n < limit) {
            form->Timer1->tick();
            ++n;
        }
        return n;
    }
    void cheat(const QString &code)
    {
        form->Label1->click();
        form->console->setText(code);
        form->cheateingabe->click();
    }
};
