/*
 * Builds a fresh TForm1 in each test and checks it against a written-down layout: boxes,
 * visibility, stacking, captions, fonts, tab order, anchors and the outer size it returns to. The
 * _data slots supply rows to the slot of the same name, which Qt Test runs once per row, so one
 * row cannot leave state in the form for the next. Tests that only read geometry and child order
 * leave the form unshown. Those about fonts, focus, mouse and resizing show it, and some also wait
 * for the window system.
 */
#include "game/Unit1.h"
#include "instruments/TMeter.h"
#include "instruments/TProgBar.h"
#include "platform/controls/TButton.h"
#include "platform/controls/TEdit.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TLabel.h"
#include "platform/controls/TProgressBar.h"
#include "platform/controls/TTimer.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTest>

class TestWindow : public QObject
{
    Q_OBJECT
private slots:
    void storedLayout_data();
    void storedLayout();
    void drawnControlsPaintInLayoutOrder();
    void buttonsLieAboveTheDrawnControls();
    void storedTextsAndFonts_data();
    void storedTextsAndFonts();
    void captionsFitTheirButtons();
    void tabOrder_data();
    void tabOrder();
    void enterInTheConsoleSubmitsNothing();
    void anchorsFollowTheClientArea();
    void sizeHoldRestoresTheSize();
    void clickAreaOfTheHiddenConsole_data();
    void clickAreaOfTheHiddenConsole();
};

// Boxes are x, y, width and height within a client area of 973 × 795. hintergrund starts outside
// it at (-16, -33) and ends beyond the far edge too, since -16 + 998 = 982. lande and landeduese
// share one box, with only the first visible.
void TestWindow::storedLayout_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<bool>("visible");
    const struct { const char *name; QRect box; bool visible; } rows[] = {
        {"hintergrundvenus", {0, 0, 976, 800}, true},
        {"hintergrundmars", {0, 0, 976, 800}, true},
        {"hintergrund", {-16, -33, 998, 880}, true},
        {"lande", {380, 100, 191, 105}, true},
        {"landeduese", {380, 100, 191, 105}, false},
        {"Label1", {259, 363, 64, 60}, true},
        {"tarro", {673, 544, 265, 209}, true},
        {"exlplusion", {380, 600, 191, 153}, false},
        {"fortschritt", {25, 725, 265, 28}, true},
        {"fallschirm", {424, 24, 105, 151}, false},
        {"Button1", {703, 181, 233, 56}, true},
        {"Button2", {703, 402, 233, 56}, true},
        {"Button4", {703, 243, 233, 56}, true},
        {"Treibstoffvorrat", {703, 472, 233, 56}, true},
        {"console", {44, 238, 121, 21}, false},
        {"cheateingabe", {44, 269, 121, 25}, false},
        {"fallschiermenter", {705, 340, 233, 56}, true},
        {"planetaendern", {703, 119, 233, 56}, true},
        {"Button3", {768, 24, 96, 65}, true},
    };
    for (const auto &r : rows)
        QTest::newRow(r.name) << QString::fromLatin1(r.name) << r.box << r.visible;
}

void TestWindow::storedLayout()
{
    QFETCH(QString, control);
    QFETCH(QRect, box);
    QFETCH(bool, visible);
    TForm1 form;
    QCOMPARE(form.size(), QSize(973, 795));
    QCOMPARE(form.Caption(), QStringLiteral("Mondlandung"));
    auto *w = form.findChild<QWidget *>(control);
    // findChild gives null for an unknown name; QVERIFY then leaves the test before the pointer is
    // used.
    QVERIFY(w);
    QCOMPARE(w->geometry(), box);
    // isHidden reports the control's own state, so it works although the form is not shown;
    // isVisible would be false for all of them here.
    QCOMPARE(!w->isHidden(), visible);
}

void TestWindow::drawnControlsPaintInLayoutOrder()
{
    TForm1 form;
    const QStringList layoutOrder = {
        "hintergrundvenus", "hintergrundmars", "hintergrund", "vergangenezeit", "distanz",
        "treibstoffmenge", "geschwindigkeitaus", "Ausgabe", "lande", "landeduese", "Label1",
        "tarro", "exlplusion", "fortschritt", "Label2", "fallschirm"};
    QStringList stacking; // children bottom to top
    // Qt keeps widget children in stacking order, later siblings painting over earlier ones. Other
    // children are skipped, so only the relative order of the named ones counts; a missing name
    // shortens the list and fails as well.
    for (QObject *child : form.children()) {
        if (child->isWidgetType() && layoutOrder.contains(child->objectName()))
            stacking << child->objectName();
    }
    QCOMPARE(stacking, layoutOrder);
}

// fallschirm is the topmost drawn control in the layout order, so a place after it in the child
// list means lying above all of them. A control that is not a direct child gets index -1 and
// fails.
void TestWindow::buttonsLieAboveTheDrawnControls()
{
    TForm1 form;
    const QObjectList children = form.children();
    const qsizetype lastDrawn = children.indexOf(form.fallschirm);
    for (QWidget *w : std::initializer_list<QWidget *>{form.Button1, form.Button2, form.Button3,
                                                        form.Button4, form.planetaendern,
                                                        form.fallschiermenter, form.console,
                                                        form.cheateingabe, form.Treibstoffvorrat})
        QVERIFY2(children.indexOf(w) > lastDrawn, qPrintable(w->objectName()));
}

void TestWindow::storedTextsAndFonts_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    QTest::newRow("vergangenezeit") << "vergangenezeit" << "Zeit: 0,0 s" << 16 << false;
    QTest::newRow("distanz") << "distanz" << "Höhe über Oberfläche: 50000 m" << 16 << false;
    QTest::newRow("geschwindigkeitaus") << "geschwindigkeitaus" << "Geschwindigkeit: 1000 m/s" << 16 << false;
    QTest::newRow("treibstoffmenge") << "treibstoffmenge" << "Treibstoff: 10000 l" << 16 << false;
    QTest::newRow("Ausgabe") << "Ausgabe" << "" << 16 << false;
    QTest::newRow("Label2") << "Label2" << "Fortschritt in % : " << 16 << false;
    QTest::newRow("Button1") << "Button1" << "Start" << 27 << true;
    QTest::newRow("Button2") << "Button2" << "Triebwerk an" << 27 << true;
    QTest::newRow("Button4") << "Button4" << "Reset" << 27 << true;
    QTest::newRow("cheateingabe") << "cheateingabe" << "Eingabe" << 11 << false;
    QTest::newRow("fallschiermenter") << "fallschiermenter" << "Fallschirm raus" << 27 << true;
    QTest::newRow("planetaendern") << "planetaendern" << "Planeten ändern" << 27 << true;
    QTest::newRow("Button3") << "Button3" << "Hilfe" << 27 << false;
}

void TestWindow::storedTextsAndFonts()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    TForm1 form;
    form.show();
    QWidget *w = form.findChild<QWidget *>(control);
    QVERIFY(w);
    // Labels must match the size exactly, while buttons may be up to three pixels smaller, 24 to
    // 27 for a stored 27. A control of neither type has only its weight checked.
    if (auto *label = qobject_cast<TLabel *>(w)) {
        QCOMPARE(label->Caption(), text);
        QCOMPARE(label->font().pixelSize(), pixelSize);
    } else if (auto *button = qobject_cast<TButton *>(w)) {
        QCOMPARE(button->Caption(), text);
        QCOMPARE(button->text(), text);
        // A wider substitute font may shrink a caption a little to fit.
        QVERIFY(button->font().pixelSize() <= pixelSize && button->font().pixelSize() >= pixelSize - 3);
    }
    QCOMPARE(w->font().bold(), bold);
}

// Puts all listed captions on every TButton in turn, whatever its width: a button 96 wide has to
// fit "Triebwerk aus" into 88 pixels.
void TestWindow::captionsFitTheirButtons()
{
    TForm1 form;
    form.show();
    const QStringList captions = {"Triebwerk aus", "Fallschirm raus", "abwerfen", "abgeworfen",
                                  "auswerfen", "Zerstört", "Planeten ändern"};
    for (TButton *b : form.findChildren<TButton *>()) {
        const QString original = b->Caption();
        for (const QString &caption : captions) {
            b->setCaption(caption);
            // The font is read again after setCaption, because the button may have picked a
            // smaller one for this caption. The 8 pixels are the room kept free on both sides
            // together.
            QVERIFY2(QFontMetrics(b->font()).horizontalAdvance(caption) <= b->width() - 8,
                     qPrintable(b->objectName() + ": " + caption));
        }
        b->setCaption(original);
    }
}

// The cycle ends where it starts, so the last Tab proves the wrap-around. console and cheateingabe
// are stops only while shown; Treibstoffvorrat is visible but is no stop.
void TestWindow::tabOrder_data()
{
    QTest::addColumn<bool>("consoleShown");
    QTest::addColumn<QStringList>("cycle");
    QTest::newRow("console hidden") << false
        << QStringList{"Button1", "Button2", "Button4", "fallschiermenter", "planetaendern", "Button3", "Button1"};
    QTest::newRow("console shown") << true
        << QStringList{"Button1", "Button2", "Button4", "console", "cheateingabe", "fallschiermenter",
                       "planetaendern", "Button3", "Button1"};
}

void TestWindow::tabOrder()
{
    QFETCH(bool, consoleShown);
    QFETCH(QStringList, cycle);
    TForm1 form;
    if (consoleShown)
        form.Label1->click();
    form.show();
    // Keyboard focus needs an active window. Without the wait, focusWidget could still be null
    // when it is used below.
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), form.Button1);
    QStringList seen{QApplication::focusWidget()->objectName()};
    // Starts at 1 because the first stop is already recorded: a cycle of seven names takes six Tab
    // presses.
    for (int i = 1; i < cycle.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(seen, cycle);
}

// Return in the text field must not act on what was typed, so treibstoffverbrauch is 10 and the
// console stays open. The same key on Button1 does act, and Timer1 running is the sign of it.
void TestWindow::enterInTheConsoleSubmitsNothing()
{
    TForm1 form;
    form.show();
    form.Label1->click();
    form.console->setFocus();
    QTest::keyClicks(form.console, QStringLiteral("yhx"));
    QTest::keyClick(form.console, Qt::Key_Return);
    QCOMPARE(form.treibstoffverbrauch, 10);
    QVERIFY(form.console->Visible());
    // Enter on a focused button presses it, as Space does.
    form.Button1->setFocus();
    QTest::keyClick(form.Button1, Qt::Key_Return);
    QVERIFY(form.Timer1->Enabled());
}

// Right-anchored controls move by 16, bottom-anchored ones by 38, and those held on opposite sides
// grow: Label1 goes from 64 × 60 to 80 × 98 without moving. Resizing back must give Button1 its
// stored place again, so offsets may not add up.
void TestWindow::anchorsFollowTheClientArea()
{
    TForm1 form;
    form.show();
    form.resize(989, 833); // a desktop without frame: 16 × 38 more client area
    QCOMPARE(form.Button1->geometry(), QRect(719, 181, 233, 56));
    QCOMPARE(form.fallschiermenter->geometry(), QRect(721, 340, 233, 56));
    QCOMPARE(form.Treibstoffvorrat->geometry(), QRect(719, 472, 233, 56));
    QCOMPARE(form.fortschritt->geometry(), QRect(25, 763, 265, 28));
    QCOMPARE(form.hintergrund->geometry(), QRect(-16, -33, 1014, 918));
    QCOMPARE(form.hintergrundvenus->geometry(), QRect(0, 0, 992, 838));
    QCOMPARE(form.Label1->geometry(), QRect(259, 363, 80, 98));
    QCOMPARE(form.tarro->geometry(), QRect(673, 544, 265, 209)); // not anchored
    QCOMPARE(form.lande->box(), QRect(380, 100, 191, 105));
    form.resize(973, 795);
    QCOMPARE(form.Button1->geometry(), QRect(703, 181, 233, 56));
}

void TestWindow::sizeHoldRestoresTheSize()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_COMPARE(form.frameGeometry().size(), QSize(989, 833));
    const QPoint corner = form.pos();
    form.resize(700, 500);
    // The correction does not have to come at once; QTRY_COMPARE keeps processing events until the
    // size fits or the time is up.
    QTRY_COMPARE(form.frameGeometry().size(), QSize(989, 833));
    QCOMPARE(form.pos(), corner);
    // The anchors take up whatever the frame leaves of the outer size.
    QCOMPARE(form.Button1->x(), 703 + form.width() - 973);
    // Enabled and running are different things here: the timer stays enabled while remainingTime
    // becomes -1, QTimer's answer for a timer that is not running.
    QVERIFY(form.fenstergrosse->Enabled());
    // Held, the window is left alone: no tick is due.
    QTRY_COMPARE(form.fenstergrosse->remainingTime(), -1);
}

// Label1 starts at (259, 363) and measures 64 × 60, so its last pixel is (322, 422). The two
// misses lie one pixel outside.
void TestWindow::clickAreaOfTheHiddenConsole_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("opens");
    QTest::newRow("top left corner") << QPoint(259, 363) << true;
    QTest::newRow("bottom right corner") << QPoint(322, 422) << true;
    QTest::newRow("left of it") << QPoint(258, 390) << false;
    QTest::newRow("below it") << QPoint(290, 423) << false;
}

void TestWindow::clickAreaOfTheHiddenConsole()
{
    QFETCH(QPoint, at);
    QFETCH(bool, opens);
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Label1 grows with the client area, so the stored size is needed for the rows to probe its
    // real edges.
    form.resize(973, 795);
    // childAt skips hidden controls and gives null where only the form lies. Clicking whatever is
    // found there, not Label1 directly, also shows that no other control covers the area.
    QWidget *target = form.childAt(at);
    if (!target)
        target = &form;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&form, at));
    QCOMPARE(form.console->Visible(), opens);
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
