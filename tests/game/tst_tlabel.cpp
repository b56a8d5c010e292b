/*
 * Qt Test cases that pin how TLabel sizes and draws itself, by comparing it pixel for pixel with a
 * plain QTextLayout rendering of the same text. The _data slots build rows from fonts and
 * captions, and the matching tests set a caption, check size and drawing path, then compare
 * images. One reference drawing serves both kinds of image check: an offscreen grab for the final
 * state, and a read of the shown window for what successive repaints leave behind. Reference and
 * label must share font, text colour and ground colour, or the images differ without any fault in
 * the drawing.
 */
#include "game/ReadoutFormat.h"
#include "platform/controls/TLabel.h"
#include "platform/fonts/Fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTextLayout>
#include <QTextLine>

#include <cmath>
#include <limits>

namespace {

// Used both for the window behind the label and for the reference image. The two must match,
// because antialiased letter edges blend with the colour beneath them.
const QColor kGround(10, 20, 90);

// The game's label fonts, and the family it takes without Wine's Tahoma.
QList<std::pair<const char *, QFont>> labelFonts()
{
    // The first string only names the test rows; the font beside it is what gets tested.
    QList<std::pair<const char *, QFont>> fonts = {
        {"readout 16", Fonts::smallFonts(16)},
        {"Tahoma 11", Fonts::tahoma(11)},
        {"Tahoma 50", Fonts::tahoma(50)},
        {"button 27 bold", Fonts::smallFonts(27, true)},
    };
    // Without this check Qt would quietly substitute another family, and rows named after DejaVu
    // Sans would test that one.
    if (QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans"))) {
        QFont dejaVu(QStringLiteral("DejaVu Sans"));
        dejaVu.setPixelSize(16);
        fonts.append({"DejaVu Sans 16", dejaVu});
    }
    return fonts;
}

QString number(double x, const char *separator)
{
    return ReadoutFormat::fixed2(x, QString::fromLatin1(separator));
}

// What a label drew before it kept shaped glyphs: the whole text laid out
// by QTextLayout, the baseline at the font's ascent, the width rounded.
QImage laidOutWhole(const QString &text, const QFont &font, const QColor &color, int *width)
{
    QTextLayout layout(text, font);
    // No line width is set, so endLayout lays the text out as one unbroken line. The line's
    // advance and ascent are therefore read only after it.
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const QFontMetrics fm(font);
    *width = text.isEmpty() ? fm.horizontalAdvance(QLatin1Char(' ')) : qRound(line.horizontalAdvance());
    // The blank's width for empty text keeps the pixmap from being zero pixels wide, which would
    // make it null and impossible to paint on.
    QPixmap pixmap(*width, fm.height());
    pixmap.fill(kGround);
    QPainter painter(&pixmap);
    painter.setPen(color);
    painter.setFont(font);
    // The layout is placed by the top of its line, and a fallback font can make that line taller
    // than the label's font. With a font ascent of 15 and a line ascent of 18 the offset is -3, so
    // the baseline still lands at 15.
    if (!text.isEmpty())
        layout.draw(&painter, QPointF(0, fm.ascent() - line.ascent()));
    painter.end();
    // Both sides of each image comparison are converted to the same format, since QImage counts
    // images of different formats as unequal.
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

// A plain background for labels.
class Ground : public QWidget
{
public:
    Ground()
    {
        setAutoFillBackground(true);
        QPalette pal;
        pal.setColor(QPalette::Window, kGround);
        setPalette(pal);
        resize(900, 80);
    }
};

QImage rendered(QWidget &window, const QRect &box)
{
    // Grabbing paints the window and its children afresh into a pixmap, so the window need not be
    // shown, but traces of earlier repaints can't appear here.
    return window.grab(box).toImage().convertToFormat(QImage::Format_RGB32);
}

// What the window's back buffer holds after the repaints so far.
QImage shown(QWidget &window)
{
    // Pending paint events must run first, or the screen would still hold the previous caption.
    QCoreApplication::processEvents();
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Qt Test runs each private slot as a test, and calls the slot of the same name ending in _data
// first to fill its rows. The column names there must match the names given to QFETCH.
class TestTLabel : public QObject
{
    Q_OBJECT
private slots:
    void sizesItselfToItsTextKeepingLeftAndTop_data();
    void sizesItselfToItsTextKeepingLeftAndTop();
    void hasNoBackgroundOfItsOwn();
    void takesClicksOnlyWithAHandler();
    void drawsWhatAWholeTextLayoutDraws_data();
    void drawsWhatAWholeTextLayoutDraws();
    void changingCaptionsEndsAsTheLastCaptionDrawnAfresh_data();
    void changingCaptionsEndsAsTheLastCaptionDrawnAfresh();
    void followsAFontChange();
};

void TestTLabel::sizesItselfToItsTextKeepingLeftAndTop_data()
{
    QTest::addColumn<QString>("caption");
    QTest::newRow("readout") << "Höhe über der  Oberfläche: 49899,98 m";
    QTest::newRow("short") << "Zeit: 0,10 s";
    QTest::newRow("verdict") << "Herzlichen Glückwunsch ! Die Landung war erfolgreich";
}

void TestTLabel::sizesItselfToItsTextKeepingLeftAndTop()
{
    QFETCH(QString, caption);
    QWidget parent;
    // Starting from a one-letter caption means the size checked below can only come from
    // setCaption.
    TLabel label(&parent, QStringLiteral("x"), Fonts::smallFonts(16), Qt::white);
    label.move(25, 69);
    label.setCaption(caption);
    const QFontMetrics fm(label.font());
    QCOMPARE(label.geometry(), QRect(25, 69, fm.horizontalAdvance(caption), fm.height()));
    label.setCaption(QString()); // empty: the width of a blank, nothing drawn
    QCOMPARE(label.pos(), QPoint(25, 69));
    QCOMPARE(label.width(), fm.horizontalAdvance(QLatin1Char(' ')));
}

void TestTLabel::hasNoBackgroundOfItsOwn()
{
    QWidget parent;
    parent.resize(300, 40);
    parent.setAutoFillBackground(true);
    QPalette pal;
    pal.setColor(QPalette::Window, Qt::blue);
    parent.setPalette(pal);
    TLabel label(&parent, QStringLiteral("Zeit: 0,0 s"), Fonts::smallFonts(16), Qt::white);
    const QImage shot = parent.grab().toImage();
    // The label is not moved in this test, so its pixels are read from the parent's top left
    // corner.
    int white = 0, blue = 0;
    for (int y = 0; y < label.height(); ++y) {
        for (int x = 0; x < label.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // Each comparison adds 0 or 1. Antialiased edge pixels are neither pure white nor pure
            // blue and count for neither.
            white += c == Qt::white;
            blue += c == Qt::blue;
        }
    }
    QVERIFY(white > 20);     // the letters
    QVERIFY(blue > white);   // the parent between them
}

void TestTLabel::takesClicksOnlyWithAHandler()
{
    QWidget parent;
    // Four blanks draw no letters, yet the label still has a box; mouseClick aims at its centre.
    TLabel label(&parent, QStringLiteral("    "), Fonts::tahoma(50), Qt::black);
    QVERIFY(label.testAttribute(Qt::WA_TransparentForMouseEvents));
    int clicks = 0;
    label.setOnClick([&](QObject *) { ++clicks; });
    QVERIFY(!label.testAttribute(Qt::WA_TransparentForMouseEvents));
    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(clicks, 1);
    // The count staying at 1 shows that the right button does not reach the handler.
    QTest::mouseClick(&label, Qt::RightButton);
    QCOMPARE(clicks, 1);
}

void TestTLabel::drawsWhatAWholeTextLayoutDraws_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("text");
    // Whether the label puts the text together from shaped glyphs.
    QTest::addColumn<bool>("fromGlyphs");

    QList<std::pair<QByteArray, QString>> texts;
    const double inf = std::numeric_limits<double>::infinity();
    // The values vary sign, length and digit grouping, and include one that is negative but nearer
    // to zero than half a hundredth, as well as infinities and not a number.
    const double values[] = {49899.98, 50000, 1000.16, 0.1, 0, -0.004, -12.5, -987.65,
                             1234567.89, 12345678.9, 99999999.99, 123456789012.0, -4.5e15,
                             inf, -inf, std::nan("")};
    for (const char *separator : {",", "."}) {
        for (const double v : values) {
            const QString n = number(v, separator);
            texts.append({"height " + n.toUtf8(), QStringLiteral("Höhe über der  Oberfläche: %1 m").arg(n)});
            texts.append({"velocity " + n.toUtf8(), QStringLiteral("Geschwindigkeit: %1 m/s").arg(n)});
            texts.append({"time " + n.toUtf8(), QStringLiteral("Zeit: %1 s").arg(n)});
        }
    }
    for (const int fuel : {10000, 9990, 4711, 80, 0})
        texts.append({"fuel " + QByteArray::number(fuel), QStringLiteral("Treibstoffmenge: %1 l").arg(fuel)});
    const char *const captions[] = {
        "Planeten ändern", "Fallschirm raus", "Triebwerk an", "Triebwerk aus", "Start", "Reset",
        "Hilfe", "Zerstört", "auswerfen", "abwerfen", "Die Landefähre ist Schrott",
        "Herzlichen Glückwunsch ! Die Landung war erfolgreich", "Fortschritt in % : ",
        "Höhe über Oberfläche: 50000 m", "Treibstoff: 10000 l", "Zeit: 0,0 s",
        "Geschwindigkeit in  km/s", "Straße", "fl", "    ", "x", "ß", "7", "12:30",
    };
    for (const char *caption : captions)
        texts.append({caption, QString::fromUtf8(caption)});
    texts.append({"empty", QString()});
    // A sign the font lacks comes from another font.
    texts.append({"fallback font", QStringLiteral("Zeit \u2713 12,5 s")});

    // Each font gets 130 rows: 16 values times 2 separators times 3 texts make 96, then 5 fuel
    // texts, 24 captions, the empty text, the fallback text and the three rows below.
    for (const auto &[fontName, font] : labelFonts()) {
        for (const auto &[name, text] : texts)
            QTest::addRow("%s: %s", fontName, name.constData()) << font << text << true;
        // In these three rows a character's shape or advance depends on its neighbours or its
        // position, so the label is expected to lay the text out whole and report false.
        QTest::addRow("%s: Arabic", fontName) << font << QStringLiteral("Zeit: \u0645\u0631\u062d\u0628\u0627 s") << false;
        QTest::addRow("%s: combining accent", fontName) << font << QStringLiteral("Cafe\u0301 0,10") << false;
        QTest::addRow("%s: tab", fontName) << font << QStringLiteral("Zeit:\t1 s") << false;
    }
}

void TestTLabel::drawsWhatAWholeTextLayoutDraws()
{
    QFETCH(QFont, font);
    QFETCH(QString, text);
    QFETCH(bool, fromGlyphs);
    Ground window;
    TLabel label(&window, QStringLiteral("Zeit: 0,0 s"), font, Qt::white);
    label.move(7, 5);
    label.setCaption(text);
    // Checked separately because both drawing paths should give the same pixels, so the image
    // comparison alone would not show which one ran.
    QCOMPARE(label.usesShapedGlyphs(), fromGlyphs);
    int width = 0;
    const QImage expected = laidOutWhole(text, font, Qt::white, &width);
    QCOMPARE(label.width(), width);
    QCOMPARE(label.height(), QFontMetrics(font).height());
    QCOMPARE(rendered(window, label.geometry()), expected);
}

void TestTLabel::changingCaptionsEndsAsTheLastCaptionDrawnAfresh_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QStringList>("captions");

    QStringList time, height, velocity, fuel, extremes, mixed, kerned, ligature;
    for (int i = 0; i <= 120; ++i)
        time << QStringLiteral("Zeit: %1 s").arg(number(i / 10.0, ","));
    // The speed starts at 5000 and falls by 173.3 a step to -25.7 at step 29, then jumps to 3974.3
    // at step 30. The sign thus comes and goes, and the height rises briefly while the speed is
    // negative.
    double h = 50000, v = 1000;
    for (int i = 0; i < 80; ++i) {
        // Longer and shorter numbers, and a jump that changes every digit.
        v += i % 30 == 0 ? 4000 : -173.3;
        h -= v / 10;
        height << QStringLiteral("Höhe über der  Oberfläche: %1 m").arg(number(h, ","));
        velocity << QStringLiteral("Geschwindigkeit: %1 m/s").arg(number(v, i < 40 ? "," : "."));
    }
    // The steps run 10000, 9827 and so on down to 139, so the number shrinks from five digits to
    // three and the unit after it moves left.
    for (int f = 10000; f >= 0; f -= 173)
        fuel << QStringLiteral("Treibstoffmenge: %1 l").arg(f);
    // Long and short numbers alternate, so the text after the number has to move both ways.
    for (const double x : {1.0, 1e9, 1.2345678901e11, std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), std::nan(""), -3.25, 0.0})
        extremes << QStringLiteral("Geschwindigkeit: %1 m/s").arg(number(x, ","));
    // Between captions drawn from glyphs and captions laid out whole.
    mixed << QStringLiteral("Zeit: 1,00 s") << QStringLiteral("Zeit: 1,00 s \u0645")
          << QStringLiteral("Zeit: 1,10 s") << QStringLiteral("Zeit: 1,1\u0301 s")
          << QStringLiteral("Zeit: 1,2") << QString() << QStringLiteral("Zeit: 11,20 s");

    // The last unchanged character kerned, or joined, with a changed one.
    kerned << QStringLiteral("Wert: A1") << QStringLiteral("Wert: AV") << QStringLiteral("Wert: A1")
           << QStringLiteral("Wert: Te") << QStringLiteral("Wert: T1") << QStringLiteral("Wert: AV");
    // From "Stof1" to "Stofl" the shared start is "Stof", but in a font that joins f and l the
    // unchanged f has to be redrawn too.
    ligature << QStringLiteral("Stoff1") << QStringLiteral("Stofl") << QStringLiteral("Stof1")
             << QStringLiteral("Stofl");

    for (const auto &[fontName, font] : labelFonts()) {
        QTest::addRow("%s: kerned neighbours", fontName) << font << kerned;
        QTest::addRow("%s: joined neighbours", fontName) << font << ligature;
        QTest::addRow("%s: time counting up", fontName) << font << time;
        QTest::addRow("%s: height falling", fontName) << font << height;
        QTest::addRow("%s: velocity, comma and point", fontName) << font << velocity;
        QTest::addRow("%s: fuel running out", fontName) << font << fuel;
        QTest::addRow("%s: infinite and not a number", fontName) << font << extremes;
        QTest::addRow("%s: some laid out whole", fontName) << font << mixed;
    }
}

void TestTLabel::changingCaptionsEndsAsTheLastCaptionDrawnAfresh()
{
    QFETCH(QFont, font);
    QFETCH(QStringList, captions);
    Ground window;
    TLabel label(&window, captions.first(), font, Qt::white);
    label.move(7, 5);
    window.show();
    // Until the window is exposed nothing is painted to the screen, and the first captions would
    // go untested.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Each change repaints on its own, as the readouts do between ticks.
    for (const QString &caption : captions) {
        label.setCaption(caption);
        // Without this, Qt would merge the updates into a single paint of the last caption, and
        // remains of earlier ones could never show.
        QCoreApplication::processEvents();
    }
    int width = 0;
    const QImage text = laidOutWhole(captions.last(), font, Qt::white, &width);
    // The expected image covers the whole window, not just the label's box, so pixels left by a
    // longer earlier caption to the right of the last one also fail the test.
    QImage expected(window.size(), QImage::Format_RGB32);
    expected.fill(kGround);
    // The temporary painter is destroyed at the end of this statement, so the image is finished
    // before it is compared.
    QPainter(&expected).drawImage(label.pos(), text);
    QCOMPARE(label.width(), width);
    QCOMPARE(shown(window), expected);
}

void TestTLabel::followsAFontChange()
{
    Ground window;
    const QString text = QStringLiteral("Höhe über der  Oberfläche: 49899,98 m");
    TLabel label(&window, text, Fonts::smallFonts(16), Qt::white);
    // No caption is set after this, so setFont alone must bring about the new size and the new
    // glyphs.
    label.setFont(Fonts::smallFonts(27, true));
    int width = 0;
    const QImage expected = laidOutWhole(text, Fonts::smallFonts(27, true), Qt::white, &width);
    QVERIFY(label.usesShapedGlyphs());
    QCOMPARE(label.size(), QSize(width, QFontMetrics(Fonts::smallFonts(27, true)).height()));
    QCOMPARE(rendered(window, label.geometry()), expected);
}

// Supplies a main function that creates the application object, which widgets and fonts need. The
// moc include follows because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestTLabel)
#include "tst_tlabel.moc"
