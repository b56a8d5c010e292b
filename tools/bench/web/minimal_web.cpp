// The baseline for the page's CPU in flight: the least a Qt Widgets program
// of the game's size does in the browser. One 973 × 795 window with a few
// labels and buttons and a 100 ms timer that rewrites a label, as the
// desktop baseline (tools/bench/minimal.cpp) does in "stay tick".

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

int main(int argc, char *argv[])
{
    static QApplication app(argc, argv);
    static QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setGeometry(0, 0, 973, 795);

    QLabel *time = nullptr;
    int y = 40;
    for (const char *text : {"Zeit: 0,0 s", "Höhe: 50000 m", "Geschwindigkeit: 1000 m/s", "Treibstoff: 10000 l"}) {
        auto *label = new QLabel(QString::fromUtf8(text), &window);
        label->setGeometry(25, y, 400, 24);
        if (!time)
            time = label;
        y += 33;
    }
    y = 120;
    for (const char *text : {"Start", "Reset", "Triebwerk an", "Hilfe"}) {
        auto *button = new QPushButton(QString::fromUtf8(text), &window);
        button->setGeometry(703, y, 233, 56);
        y += 62;
    }

    static QTimer timer;
    static int ticks = 0;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &window, [time] {
        ++ticks;
        time->setText(QStringLiteral("Zeit: %1 s").arg(ticks / 10.0, 0, 'f', 2));
    });
    timer.start(100);
    window.show();
    return app.exec();
}
