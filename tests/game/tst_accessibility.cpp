/*
 * Drives a newly built window through its own buttons, console and timer, and compares the names,
 * values and roles that Qt's accessibility interfaces report with fixed texts or with the
 * controls' current state. The helpers at the top turn a window into its list of accessible
 * children and read one object's name or value. The fixture is the one state the tests share; it
 * is rebuilt around each test function and each data row, so no flight carries over. Ticks are
 * delivered by hand, without an event loop.
 */
#include "FormFixture.h"

#include "instruments/TMeter.h"
#include "instruments/TProgBar.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TProgressBar.h"

#include <QAccessible>
#include <QTest>

namespace {

// The events a screen reader receives (the announcement, how many a step)
// are checked through AT-SPI against the real window: atspi_flight.py.

// What the window presents, in the order a screen reader reads it.
QList<QObject *> presented(QWidget *window)
{
    QList<QObject *> list;
    // Qt keeps the interface in its own cache, so it is not deleted here. The list keeps the order
    // of the child indexes, which the screen-order test compares.
    QAccessibleInterface *w = QAccessible::queryAccessibleInterface(window);
    for (int i = 0; i < w->childCount(); ++i)
        list.append(w->child(i)->object());
    return list;
}

QString accessibleName(QObject *o)
{
    // An object without an interface gives a null string, so a comparison with an expected name
    // fails instead of crashing.
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(o);
    return i ? i->text(QAccessible::Name) : QString();
}

double accessibleValue(QObject *o)
{
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(o);
    QAccessibleValueInterface *v = i ? i->valueInterface() : nullptr;
    // -1 means that the object offers no number at all; it cannot be mistaken for the literal
    // expectations 1, 10000 and 9900.
    return v ? v->currentValue().toDouble() : -1;
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT
    FormFixture fx;
private slots:
    void init() { fx.create(); }
    void cleanup() { fx.destroy(); }

    void everyControlHasAName_data();
    void everyControlHasAName();
    void readoutsAndInstrumentsFollowTheFlight();
    void readoutsInScreenOrder();
    void nothingHiddenEmptyOrDecorative();
    void consoleEditAndButtonToldApart();
    void messagesAreAnnounced_data();
    void messagesAreAnnounced();
};

void TestAccessibility::everyControlHasAName_data()
{
    // The first column is the object name that findChild() looks up, the second the exact text
    // expected before Start, with the readouts still at 0,0 s, 50000 m, 1000 m/s and 10000 l.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::newRow("Button1") << "Button1" << "Start";
    QTest::newRow("Button2") << "Button2" << "Triebwerk an";
    QTest::newRow("Button3") << "Button3" << "Hilfe";
    QTest::newRow("Button4") << "Button4" << "Reset";
    QTest::newRow("fallschiermenter") << "fallschiermenter" << "Fallschirm raus";
    QTest::newRow("planetaendern") << "planetaendern" << "Planeten ändern";
    QTest::newRow("vergangenezeit") << "vergangenezeit" << "Zeit: 0,0 s";
    QTest::newRow("distanz") << "distanz" << "Höhe über Oberfläche: 50000 m";
    QTest::newRow("geschwindigkeitaus") << "geschwindigkeitaus" << "Geschwindigkeit: 1000 m/s";
    QTest::newRow("treibstoffmenge") << "treibstoffmenge" << "Treibstoff: 10000 l";
    QTest::newRow("Label2") << "Label2" << "Fortschritt in % :";
    QTest::newRow("tarro") << "tarro" << "Geschwindigkeit in km/s";
    QTest::newRow("fortschritt") << "fortschritt" << "Fortschritt in %";
    QTest::newRow("Treibstoffvorrat") << "Treibstoffvorrat" << "Treibstoffvorrat in l";
}

void TestAccessibility::everyControlHasAName()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    QObject *o = fx.f().findChild<QObject *>(control);
    // A renamed or removed control ends the row here, before its name is asked for.
    QVERIFY(o);
    QCOMPARE(accessibleName(o), name);
}

void TestAccessibility::readoutsAndInstrumentsFollowTheFlight()
{
    TForm1 &f = fx.f();
    QCOMPARE(accessibleValue(f.tarro), 1.0);
    QCOMPARE(accessibleValue(f.Treibstoffvorrat), 10000.0);
    // The engine goes on before Start, so all ten ticks burn fuel: 10000 - 10 * 10 = 9900 at the
    // end. The button's name must change along with its state.
    f.Button2->click();
    f.Button1->click();
    fx.tick(10);
    QCOMPARE(accessibleName(f.geschwindigkeitaus), f.geschwindigkeitaus->Caption());
    QCOMPARE(accessibleName(f.Button2), QStringLiteral("Triebwerk aus"));
    QCOMPARE(accessibleValue(f.tarro), f.tarro->Value());
    QCOMPARE(accessibleValue(f.fortschritt), f.fortschritt->Value());
    QCOMPARE(accessibleValue(f.Treibstoffvorrat), 9900.0);
}

void TestAccessibility::readoutsInScreenOrder()
{
    TForm1 &f = fx.f();
    const QList<QObject *> items = presented(&f);
    const QList<qsizetype> at = {items.indexOf(f.vergangenezeit), items.indexOf(f.distanz),
                                 items.indexOf(f.geschwindigkeitaus), items.indexOf(f.treibstoffmenge)};
    // This check has to come first: a missing readout has index -1, and a list such as -1, 0, 1, 2
    // would still count as sorted.
    QVERIFY(!at.contains(-1));
    QVERIFY2(std::is_sorted(at.cbegin(), at.cend()), "time, height, velocity, fuel");
    // The buttons follow the right-hand column from top to bottom.
    QVERIFY(items.indexOf(f.Button3) < items.indexOf(f.planetaendern));
    QVERIFY(items.indexOf(f.planetaendern) < items.indexOf(f.Button1));
    QVERIFY(items.indexOf(f.Button1) < items.indexOf(f.Button4));
}

// Pictures are decoration, an empty label has nothing to say, and a hidden
// control is not there for the player.
void TestAccessibility::nothingHiddenEmptyOrDecorative()
{
    TForm1 &f = fx.f();
    for (QObject *o : presented(&f)) {
        const QString what = o->objectName();
        QVERIFY2(!qobject_cast<TImage *>(o), qPrintable(what));
        QVERIFY2(!accessibleName(o).trimmed().isEmpty(), qPrintable(what));
        // isHidden() asks about the control's own state; isVisible() would also depend on whether
        // the window itself is on the screen.
        QVERIFY2(!static_cast<QWidget *>(o)->isHidden(), qPrintable(what));
    }
    const QList<QObject *> items = presented(&f);
    // The console and its button stay out until Label1 is clicked, and Ausgabe while its caption
    // is empty. Label1 is left out although a click on it opens the console.
    QVERIFY(!items.contains(f.console));
    QVERIFY(!items.contains(f.cheateingabe));
    QVERIFY(!items.contains(f.Label1));
    QVERIFY(!items.contains(f.Ausgabe));
}

void TestAccessibility::consoleEditAndButtonToldApart()
{
    TForm1 &f = fx.f();
    f.Label1->click();
    const QList<QObject *> items = presented(&f);
    QVERIFY(items.contains(f.console));
    QVERIFY(items.contains(f.cheateingabe));
    QVERIFY(!accessibleName(f.console).isEmpty());
    // Both controls appear together, so a listener needs two different names as well as the two
    // roles checked below.
    QVERIFY(accessibleName(f.console) != accessibleName(f.cheateingabe));
    QCOMPARE(QAccessible::queryAccessibleInterface(f.console)->role(), QAccessible::EditableText);
    QCOMPARE(QAccessible::queryAccessibleInterface(f.cheateingabe)->role(), QAccessible::Button);
}

void TestAccessibility::messagesAreAnnounced_data()
{
    QTest::addColumn<bool>("crash");
    QTest::newRow("crash") << true;
    QTest::newRow("landing by the cheat code") << false;
}

void TestAccessibility::messagesAreAnnounced()
{
    QFETCH(bool, crash);
    TForm1 &f = fx.f();
    f.Button1->click();
    // Without the engine the craft falls until the timer stops, which gives the crash message. The
    // code ends the flight at once, without a single tick. Both ways must fill the same label.
    if (crash)
        fx.tickUntilTouchdown();
    else
        fx.cheat(QStringLiteral("jox"));
    QVERIFY(presented(&f).contains(f.Ausgabe));
    QCOMPARE(QAccessible::queryAccessibleInterface(f.Ausgabe)->role(), QAccessible::Notification);
    QCOMPARE(accessibleName(f.Ausgabe), f.Ausgabe->Caption());

    // Reset empties the message: it leaves the window's items again.
    f.Button4->click();
    QVERIFY(!presented(&f).contains(f.Ausgabe));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
