// The window must stay usable with whatever stands in for "Tahoma" and
// "Small Fonts": every caption whole and readable in its button, the
// readouts clear of each other and of the right-hand column, text drawn.
// without_wine_fonts.sh runs this once more with Wine's Tahoma hidden
// (MONDLANDUNG_NO_WINE_FONTS=1), so the fallback is checked too.

#include "game/Unit1.h"
#include "platform/controls/TButton.h"
#include "platform/controls/TEdit.h"
#include "platform/controls/TLabel.h"
#include "platform/controls/TTimer.h"
#include "platform/fonts/Fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLocale>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(TButton *TForm1::*)
Q_DECLARE_METATYPE(TLabel *TForm1::*)

namespace {

// A caption may shrink to fit a wider substitute, but not below this share
// of its layout size: then it is no longer read at a glance.
constexpr double kLeastShare = 0.6;

} // namespace

class TestFontFallback : public QObject
{
    Q_OBJECT
    std::unique_ptr<TForm1> form;
private slots:
    void initTestCase();
    void init() { form = std::make_unique<TForm1>(); form->show(); }
    void cleanup() { form.reset(); }

    void substituteIsReallyUsed();
    void everyCaptionFitsItsButton_data();
    void everyCaptionFitsItsButton();
    void readoutsStayClear_data();
    void readoutsStayClear();
    void readoutsAreDrawn();
};

void TestFontFallback::initTestCase()
{
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    if (qEnvironmentVariableIntValue("MONDLANDUNG_NO_WINE_FONTS"))
        QVERIFY2(!QFile::exists(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf")), "Wine's Tahoma is still visible");
    qInfo("\"Tahoma\" and \"Small Fonts\" drawn with %s", qPrintable(Fonts::tahomaFamily()));
}

void TestFontFallback::substituteIsReallyUsed()
{
    const QString family = Fonts::tahomaFamily();
    QVERIFY(!family.isEmpty());
    // The family asked for is the one drawn with, not substituted again.
    for (const QFont &font : {Fonts::tahoma(11), Fonts::smallFonts(16), Fonts::smallFonts(27, true)}) {
        const QFontInfo info(font);
        QCOMPARE(info.family(), family);
        QCOMPARE(info.pixelSize(), font.pixelSize());
    }
    if (qEnvironmentVariableIntValue("MONDLANDUNG_NO_WINE_FONTS") && !QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        QVERIFY2(family != QLatin1String("Tahoma"), qPrintable(family));
}

void TestFontFallback::everyCaptionFitsItsButton_data()
{
    QTest::addColumn<TButton *TForm1::*>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("layoutPx");
    const struct { TButton *TForm1::*button; const char *caption; int px; } rows[] = {
        {&TForm1::Button1, "Start", 27},
        {&TForm1::Button4, "Reset", 27},
        {&TForm1::Button2, "Triebwerk an", 27},
        {&TForm1::Button2, "Triebwerk aus", 27},
        {&TForm1::planetaendern, "Planeten ändern", 27},
        {&TForm1::Button3, "Hilfe", 27},
        {&TForm1::cheateingabe, "Eingabe", 11},
        {&TForm1::fallschiermenter, "Fallschirm raus", 27},
        {&TForm1::fallschiermenter, "abwerfen", 27},
        {&TForm1::fallschiermenter, "abgeworfen", 27},
        {&TForm1::fallschiermenter, "auswerfen", 27},
        {&TForm1::fallschiermenter, "Zerstört", 27},
    };
    for (const auto &r : rows)
        QTest::newRow(r.caption) << r.button << QString::fromUtf8(r.caption) << r.px;
}

void TestFontFallback::everyCaptionFitsItsButton()
{
    QFETCH(TButton *TForm1::*, button);
    QFETCH(QString, caption);
    QFETCH(int, layoutPx);
    TButton *b = (*form).*button;
    b->setCaption(caption);
    QCOMPARE(b->text(), caption);
    const QFontMetrics fm(b->font());
    QVERIFY2(fm.horizontalAdvance(caption) <= b->width() - 8,
             qPrintable(QStringLiteral("%1 px of text in %2 px").arg(fm.horizontalAdvance(caption)).arg(b->width())));
    QVERIFY2(b->font().pixelSize() >= kLeastShare * layoutPx, qPrintable(QString::number(b->font().pixelSize())));
    QVERIFY(fm.height() <= b->height());
}

void TestFontFallback::readoutsStayClear_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("zub"); // codes entered first, for wide numbers
    QTest::newRow("first step") << 1 << "";
    QTest::newRow("climbing to ten digits") << 20000 << "zub";
}

// The widest texts a flight writes still leave the readouts apart and
// left of the buttons.
void TestFontFallback::readoutsStayClear()
{
    QFETCH(int, steps);
    QFETCH(QString, zub);
    TForm1 &f = *form;
    if (!zub.isEmpty()) {
        f.Label1->click();
        f.console->setText(zub);
        f.cheateingabe->click();
        f.Button2->click();
    }
    f.Button1->click();
    for (int i = 0; i < steps; ++i)
        f.Timer1->tick();
    f.Ausgabe->setCaption(QStringLiteral("Herzlichen Glückwunsch ! Die Landung war erfolgreich"));
    const TLabel *column[] = {f.vergangenezeit, f.distanz, f.geschwindigkeitaus, f.treibstoffmenge, f.Ausgabe};
    for (const TLabel *l : column) {
        QVERIFY2(l->geometry().right() < f.planetaendern->x(), qPrintable(l->Caption()));
        QVERIFY2(l->height() >= QFontMetrics(l->font()).height(), qPrintable(l->Caption()));
    }
    for (int i = 0; i + 1 < int(std::size(column)); ++i)
        QVERIFY2(!column[i]->geometry().intersects(column[i + 1]->geometry()), qPrintable(column[i]->Caption()));
}

// White readout text shows on the dark Moon picture.
void TestFontFallback::readoutsAreDrawn()
{
    TForm1 &f = *form;
    f.Button1->click();
    f.Timer1->tick();
    const QImage shot = f.grab(f.distanz->geometry()).toImage();
    int white = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x)
            white += shot.pixel(x, y) == qRgb(255, 255, 255);
    }
    QVERIFY2(white > 100, qPrintable(QString::number(white)));
}

QTEST_MAIN(TestFontFallback)
#include "tst_fontfallback.moc"
