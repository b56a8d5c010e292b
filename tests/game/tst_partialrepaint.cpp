// The controls repaint only what a change touches, and the instruments
// redraw only the layers that depend on the value. What ends up on screen
// must be exactly what a complete repaint draws.

#include "game/Unit1.h"
#include "instruments/InstrumentSetup.h"
#include "instruments/TMeter.h"
#include "instruments/TProgBar.h"
#include "platform/controls/TButton.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TLabel.h"
#include "platform/controls/TProgressBar.h"
#include "platform/controls/TTimer.h"
#include "platform/fonts/Fonts.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <utility>

#include "../RegionArea.h"
#include "Patience.h"

namespace {

// What the window's back buffer holds, as flushed to the screen.
QImage shown(QWidget &window)
{
    QCoreApplication::processEvents();
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The same window painted completely afresh.
QImage complete(QWidget &window)
{
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A busy background, so that a pixel left from an earlier state shows.
class Pattern : public QWidget
{
public:
    Pattern()
    {
        m_image = QImage(700, 260, QImage::Format_RGB32);
        for (int y = 0; y < m_image.height(); ++y) {
            for (int x = 0; x < m_image.width(); ++x)
                m_image.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, (x * y) % 256));
        }
        resize(m_image.size());
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.drawImage(event->rect(), m_image, event->rect());
    }

private:
    QImage m_image;
};

// The area a widget is asked to paint, from its paint events.
class PaintedArea : public QObject
{
public:
    explicit PaintedArea(QWidget *widget) { widget->installEventFilter(this); }
    QRegion take() { return std::exchange(m_area, QRegion()); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_area += static_cast<QPaintEvent *>(event)->region();
        return false;
    }

private:
    QRegion m_area;
};

// Qt's progress bar repaints only once its fill has grown or shrunk by a
// chunk, so on screen it may lag a little behind its value: left out, with
// the device pixels its edges share with neighbours at a fractional ratio.
QImage withoutFuelBar(const TForm1 &form, QImage image)
{
    QPainter(&image).fillRect(form.Treibstoffvorrat->geometry().adjusted(-1, -1, 1, 1), Qt::magenta);
    return image;
}

// The device pixels of a logical area of a window's picture, with those
// its edges share with their neighbours.
QImage part(const QImage &image, const QRect &area)
{
    const qreal dpr = image.devicePixelRatio();
    return image.copy(QRectF(QPointF(area.topLeft()) * dpr, QSizeF(area.size()) * dpr).toAlignedRect());
}

// The picture a gauge shows when drawn from nothing at this value.
QImage freshGauge(double value)
{
    TMeter meter;
    meter.resize(265, 209);
    setupTarro(&meter);
    meter.setValue(value);
    // A layout change redraws every layer.
    TMeterLayout layout = meter.MeterLayout();
    layout.RimTop += 1;
    meter.setMeterLayout(layout);
    layout.RimTop -= 1;
    meter.setMeterLayout(layout);
    return complete(meter);
}

} // namespace

class TestPartialRepaint : public QObject
{
    Q_OBJECT
private slots:
    void labelsShowTheirWholeNewText();
    void gaugeDrawnStepByStepMatchesDrawnAtOnce();
    void barDrawnStepByStepMatchesDrawnAtOnce();
    void windowDuringAFlightMatchesACompleteRepaint();
    void destroyedParachuteLeavesNothingBehind();
    void buttonRepaintsItsCaptionAlone();
};

void TestPartialRepaint::labelsShowTheirWholeNewText()
{
    Pattern window;
    TLabel readout(&window, QStringLiteral("Höhe über Oberfläche: 50000 m"), Fonts::smallFonts(16), Qt::white);
    readout.move(25, 39);
    TLabel message(&window, QString(), Fonts::smallFonts(16), Qt::red);
    message.move(29, 120);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    double height = 50000, velocity = 1000;
    for (int i = 0; i < 120; ++i) {
        // Longer and shorter numbers, and a jump that changes every digit.
        velocity += i % 40 == 0 ? 4000 : -37.3;
        height -= velocity / 10;
        readout.setCaption(QStringLiteral("Höhe über der  Oberfläche: %1 m").arg(height, 0, 'f', 2));
        if (i % 17 == 0)
            message.setCaption(i % 2 ? QString() : QStringLiteral("Die Landefähre ist Schrott"));
        if (i % 29 == 0)
            message.setFontColor(i % 2 ? Qt::green : Qt::red);
        if (i % 10 == 9)
            QCOMPARE(shown(window), complete(window));
    }
}

void TestPartialRepaint::gaugeDrawnStepByStepMatchesDrawnAtOnce()
{
    TMeter meter;
    meter.resize(265, 209);
    setupTarro(&meter);
    QCOMPARE(meter.redrawCount(), 1); // the setup draws once, not per property
    for (const double v : {1.000162, 1.0003, 0.98, 0.65, 0.0, -0.5, 1.2, 1.3, 1.5, 0.31}) {
        meter.setValue(v);
        QCOMPARE(complete(meter), freshGauge(v));
    }
}

void TestPartialRepaint::barDrawnStepByStepMatchesDrawnAtOnce()
{
    TProgBar bar;
    bar.resize(265, 28);
    setupFortschritt(&bar);
    for (const double v : {0.2, 0.21, 0.4, 39.9, 40.0, 50.0, 99.5, 100.27, -0.3, -3.6}) {
        bar.setValue(v);
        TProgBar fresh;
        fresh.resize(265, 28);
        setupFortschritt(&fresh);
        fresh.setValue(v);
        QCOMPARE(complete(bar), complete(fresh));
    }
}

void TestPartialRepaint::windowDuringAFlightMatchesACompleteRepaint()
{
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The window-size tick settles the size first.
    QTRY_COMPARE_WITH_TIMEOUT(shown(form).size(), form.size() * form.devicePixelRatio(), kPatienceMs);
    form.Button1->click();
    form.Button2->click();
    for (int i = 1; i <= 200 && form.Timer1->Enabled(); ++i) {
        form.Timer1->tick();
        if (i == 60)
            form.Button2->click(); // the flame goes, the craft falls faster
        if (i % 25 == 0) {
            // The flight's own timer runs too: a tick between the two
            // pictures would make them show two states. It rests meanwhile.
            const bool flying = form.Timer1->Enabled();
            form.Timer1->setEnabled(false);
            const QImage onScreen = withoutFuelBar(form, shown(form));
            const QImage afresh = withoutFuelBar(form, complete(form));
            form.Timer1->setEnabled(flying);
            QCOMPARE(onScreen, afresh);
        }
    }
}

// On Mars a parachute opened early breaks at the next step and goes; not
// a pixel of it may stay on the sky the craft falls through.
void TestPartialRepaint::destroyedParachuteLeavesNothingBehind()
{
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_COMPARE(shown(form).size(), form.size() * form.devicePixelRatio());
    form.planetaendern->click();
    QCOMPARE(form.planet, QStringLiteral("mars"));
    form.Button1->click();
    form.Button2->click();
    for (int i = 0; i < 6; ++i)
        form.Timer1->tick();
    form.fallschiermenter->click();
    QVERIFY(form.fallschirm->Visible());
    const QRect sky(form.lande->x() - 1, 0, form.lande->width() + 2, form.exlplusion->y());
    QCOMPARE(part(shown(form), sky), part(complete(form), sky));
    form.Timer1->tick();
    QCOMPARE(form.fallschiermenter->Caption(), QStringLiteral("Zerstört"));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(part(shown(form), sky), part(complete(form), sky));
        form.Timer1->tick();
    }
}

void TestPartialRepaint::buttonRepaintsItsCaptionAlone()
{
    Pattern window;
    TButton button(&window, QStringLiteral("Triebwerk an"), Fonts::smallFonts(27, true), QSize(233, 56));
    button.move(30, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    PaintedArea painted(&button);
    QCoreApplication::processEvents();
    painted.take();
    const int whole = button.width() * button.height();
    // The engine button's two captions, and one that needs a smaller
    // font: then the whole button is new.
    for (const char *caption : {"Triebwerk aus", "Triebwerk an", "Triebwerk aus",
                                "Fallschirm auswerfen und weiter", "Triebwerk an"}) {
        const QFont before = button.font();
        button.setCaption(QString::fromUtf8(caption));
        const QImage onScreen = shown(window);
        const QRegion area = painted.take();
        QCOMPARE(onScreen, complete(window));
        painted.take(); // the complete repaint's own
        QVERIFY(!area.isEmpty());
        if (button.font() == before)
            QVERIFY2(regionArea(area) < whole * 3 / 4, qPrintable(QString::number(regionArea(area))));
    }
}

QTEST_MAIN(TestPartialRepaint)
#include "tst_partialrepaint.moc"
