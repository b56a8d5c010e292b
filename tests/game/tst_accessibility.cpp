#include "FormFixture.h"

#include "instruments/TMeter.h"
#include "instruments/TProgBar.h"
#include "platform/TProgressBar.h"

#include <QAccessible>
#include <QTest>

namespace {

QString accessibleName(QObject *o)
{
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(o);
    return i ? i->text(QAccessible::Name) : QString();
}

double accessibleValue(QObject *o)
{
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(o);
    QAccessibleValueInterface *v = i ? i->valueInterface() : nullptr;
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
};

void TestAccessibility::everyControlHasAName_data()
{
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
    QVERIFY(o);
    QCOMPARE(accessibleName(o), name);
}

void TestAccessibility::readoutsAndInstrumentsFollowTheFlight()
{
    TForm1 &f = fx.f();
    QCOMPARE(accessibleValue(f.tarro), 1.0);
    QCOMPARE(accessibleValue(f.Treibstoffvorrat), 10000.0);
    f.Button2->click();
    f.Button1->click();
    fx.tick(10);
    QCOMPARE(accessibleName(f.geschwindigkeitaus), f.geschwindigkeitaus->Caption());
    QCOMPARE(accessibleName(f.Button2), QStringLiteral("Triebwerk aus"));
    QCOMPARE(accessibleValue(f.tarro), f.tarro->Value());
    QCOMPARE(accessibleValue(f.fortschritt), f.fortschritt->Value());
    QCOMPARE(accessibleValue(f.Treibstoffvorrat), 9900.0);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
