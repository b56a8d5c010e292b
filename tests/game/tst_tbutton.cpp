// What the player sees of a button: a bold caption that is visibly bold,
// and a focus mark that stands out on every planet's sky.

#include "game/Unit1.h"
#include "platform/controls/TButton.h"
#include "platform/fonts/Fonts.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <cmath>

Q_DECLARE_METATYPE(TButton *TForm1::*)

namespace {

// Non-text contrast that a mark needs against what lies next to it.
constexpr double kLeastContrast = 3.0;
// Ink of a bold caption against the same caption in the regular face: a
// real bold face has about 1.6 times as much.
constexpr double kLeastBoldInk = 1.3;
// Pixels at either end of a button that a caption leaves to its frame.
constexpr int kFrameRoom = 3;

double luminance(QRgb c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Darkness of the caption: how much darker than the plain button it is.
double ink(const QImage &withCaption, const QImage &plain)
{
    double sum = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            sum += std::max(0, qGray(plain.pixel(x, y)) - qGray(withCaption.pixel(x, y)));
    return sum / 255.0;
}

QImage grab(TButton &b) { return b.grab().toImage().convertToFormat(QImage::Format_RGB32); }

} // namespace

class TestTButton : public QObject
{
    Q_OBJECT
private slots:
    void boldCaptionsLookBold_data();
    void boldCaptionsLookBold();
    void focusMarkStandsOut_data();
    void focusMarkStandsOut();
};

void TestTButton::boldCaptionsLookBold_data()
{
    QTest::addColumn<QString>("caption");
    for (const char *caption : {"Start", "Reset", "Triebwerk an", "Fallschirm raus", "Planeten ändern"})
        QTest::newRow(caption) << QString::fromUtf8(caption);
}

// The bold face may carry the regular outlines: then the caption is struck
// again, so it is bold to the eye and still laid out with the bold widths.
void TestTButton::boldCaptionsLookBold()
{
    QFETCH(QString, caption);
    const QSize size(233, 56);
    TButton plain(nullptr, QString(), Fonts::smallFonts(27, true), size);
    TButton bold(nullptr, caption, Fonts::smallFonts(27, true), size);
    TButton regular(nullptr, caption, Fonts::smallFonts(27, false), size);
    const QImage none = grab(plain);
    const double boldInk = ink(grab(bold), none);
    const double regularInk = ink(grab(regular), none);
    QVERIFY2(boldInk >= kLeastBoldInk * regularInk,
             qPrintable(QStringLiteral("bold %1, regular %2 (%3)").arg(boldInk).arg(regularInk)
                            .arg(Fonts::tahomaFamily())));
    // Struck again, the caption still stays clear of the button's frame.
    const QImage b = grab(bold);
    int left = size.width(), right = -1;
    for (int y = 0; y < none.height(); ++y)
        for (int x = 0; x < none.width(); ++x)
            if (qGray(b.pixel(x, y)) < qGray(none.pixel(x, y)) - 32) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    QVERIFY2(left >= kFrameRoom && right < size.width() - kFrameRoom,
             qPrintable(QStringLiteral("ink from %1 to %2").arg(left).arg(right)));
}

void TestTButton::focusMarkStandsOut_data()
{
    QTest::addColumn<int>("planetChanges");
    QTest::addColumn<TButton *TForm1::*>("button");
    QTest::addColumn<bool>("byTab");
    QTest::newRow("Start at start on the Moon") << 0 << &TForm1::Button1 << false;
    QTest::newRow("Start on Mars") << 1 << &TForm1::Button1 << false;
    QTest::newRow("Start on Venus") << 2 << &TForm1::Button1 << false;
    QTest::newRow("Hilfe by Tab on the Moon") << 0 << &TForm1::Button3 << true;
    QTest::newRow("Hilfe by Tab on Mars") << 1 << &TForm1::Button3 << true;
    QTest::newRow("Triebwerk by Tab on Venus") << 2 << &TForm1::Button2 << true;
}

// Along the middle of each side, from the background into the button: the
// pixels that focus changes form the mark. It is at least two pixels deep,
// and one of its colours stands out against the background beside the
// button, one against the button face inside the mark.
void TestTButton::focusMarkStandsOut()
{
    QFETCH(int, planetChanges);
    QFETCH(TButton *TForm1::*, button);
    QFETCH(bool, byTab);

    TForm1 form;
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    for (int i = 0; i < planetChanges; ++i)
        form.planetaendern->click();
    TButton *b = form.*button;
    TButton *other = b == form.Button4 ? form.Button1 : form.Button4;
    if (byTab) {
        other->setFocus(Qt::OtherFocusReason);
        for (int i = 0; i < 10 && !b->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QVERIFY(form.Button1->hasFocus() || byTab);
    QVERIFY(b->hasFocus());
    const QImage focused = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    other->setFocus(Qt::OtherFocusReason);
    const QImage unfocused = form.grab().toImage().convertToFormat(QImage::Format_RGB32);

    const QRect r = b->geometry();
    struct Side { const char *name; QPoint outside; QPoint inwards; };
    const Side sides[] = {
        {"left", {r.left() - 1, r.center().y()}, {1, 0}},
        {"right", {r.right() + 1, r.center().y()}, {-1, 0}},
        {"top", {r.center().x(), r.top() - 1}, {0, 1}},
        {"bottom", {r.center().x(), r.bottom() + 1}, {0, -1}},
    };
    for (const Side &side : sides) {
        const QRgb background = focused.pixel(side.outside - side.inwards);
        QPoint p = side.outside + side.inwards;
        // The mark may begin a pixel inside the style's frame.
        if (focused.pixel(p) == unfocused.pixel(p))
            p += side.inwards;
        int depth = 0;
        double againstBackground = 0, againstFace = 0;
        QList<QRgb> mark;
        while (depth < 12 && focused.pixel(p) != unfocused.pixel(p)) {
            mark.append(focused.pixel(p));
            p += side.inwards;
            ++depth;
        }
        const QRgb face = focused.pixel(p);
        for (QRgb c : mark) {
            againstBackground = std::max(againstBackground, contrast(c, background));
            againstFace = std::max(againstFace, contrast(c, face));
        }
        const QString where = QString::fromLatin1(side.name);
        QVERIFY2(depth >= 2, qPrintable(where + QStringLiteral(": mark %1 px deep").arg(depth)));
        QVERIFY2(againstBackground >= kLeastContrast,
                 qPrintable(where + QStringLiteral(": %1 : 1 against the background").arg(againstBackground)));
        QVERIFY2(againstFace >= kLeastContrast,
                 qPrintable(where + QStringLiteral(": %1 : 1 against the button").arg(againstFace)));
    }
}

QTEST_MAIN(TestTButton)
#include "tst_tbutton.moc"
