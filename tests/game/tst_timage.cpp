#include "game/Unit1.h"
#include "game/WindowGeometry.h"
#include "platform/paint/PictureStore.h"
#include "platform/paint/PrescaledPicture.h"
#include "platform/controls/TButton.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TTimer.h"

#include <QFile>
#include <QImageReader>
#include <QPaintEvent>
#include <QPalette>
#include <QResource>
#include <QScreen>
#include <QTest>

#include "../RegionArea.h"

#include <cstdlib>

using Flags = TImage::Flags;

namespace {

QImage grabbed(QWidget &w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A picture decoded straight to a box.
QImage decodedFrom(const QString &picture, const QSize &box)
{
    QImageReader reader(picture);
    if (reader.size() != box)
        reader.setScaledSize(box);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

// The build's JPEG of the Moon at twice the pixels of its copy.
const QString kDoubledMoon = QStringLiteral(":/prescaled/mond.jpg@2x.jpg");

// The rendered window agrees with the picture decoded for its box; a
// Moon box beyond the build's copy but within its double-size picture is
// decoded from that one.
QImage decodedFor(const QString &picture, const QSize &box)
{
    const QSize copy = WindowGeometry::largestMoonBox(), doubled = QImageReader(kDoubledMoon).size();
    const auto fits = [&box](const QSize &size) { return size.width() >= box.width() && size.height() >= box.height(); };
    if (picture.endsWith(QLatin1String("/mond.jpg")) && !fits(copy) && fits(doubled))
        return decodedFrom(kDoubledMoon, box);
    return decodedFrom(picture, box);
}

// The copy decoded during the build, or a null image.
QImage prescaledCopy(const QString &name)
{
    const QResource resource(QStringLiteral(":/prescaled/") + name + QStringLiteral(".rgb32"));
    return PrescaledPicture::view(resource.data(), resource.size());
}

// What a background box shows: the build's copy where it is large enough
// (scaled down to the box), else the picture decoded for the box.
QImage expectedBackground(const QString &picture, const QSize &box)
{
    const QImage copy = prescaledCopy(picture.section(QLatin1Char('/'), -1));
    if (copy.isNull() || copy.width() < box.width() || copy.height() < box.height())
        return decodedFor(picture, box);
    return copy.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Mean difference per colour channel.
double meanDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                   + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

bool showsBackground(const QImage &window, const TImage *bg, const QString &picture)
{
    const QImage expected = expectedBackground(picture, bg->size());
    for (const QPoint p : {QPoint(300, 600), QPoint(500, 40), QPoint(150, 400), QPoint(600, 760)}) {
        if (window.pixel(p) != expected.pixel(p - bg->pos()))
            return false;
    }
    return true;
}

int differingPixels(const QImage &a, const QImage &b, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

} // namespace

class TestTImage : public QObject
{
    Q_OBJECT
private slots:
    void drawnSize_data();
    void drawnSize();
    void storedPicturesDrawAtTheirSizes_data();
    void storedPicturesDrawAtTheirSizes();
    void transparencyGoesByPaletteIndex();
    void topMovesOnlyVertically();
    void spritesFitTogether();
    void planetChangeShowsItsBackground();
    void moonComesFromTheBuildsCopy_data();
    void moonComesFromTheBuildsCopy();
    void moonCopyIsDrawnWhereItLies();
    void releasedCopyGivesItsPagesBack();
    void doubleSizeMoonLooksLikeTheOriginal();
    void growingBoxNeverWaitsForTheDecoder();
    void crashShowsTheExplosion();
    void coveredSpriteLeftOutOnlyWhereItIsHidden_data();
    void coveredSpriteLeftOutOnlyWhereItIsHidden();
    void movingSpriteRepaintsWhatItsMoveChanges_data();
    void movingSpriteRepaintsWhatItsMoveChanges();
};

void TestTImage::drawnSize_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QSize>("drawn");
    const int stretch = TImage::Stretch, prop = TImage::Proportional;
    QTest::newRow("stretched Venus") << QSize(4000, 3000) << QSize(976, 800) << stretch << QSize(976, 800);
    QTest::newRow("stretched Mars enlarged") << QSize(1026, 647) << QSize(976, 800) << stretch << QSize(976, 800);
    QTest::newRow("stretched Moon") << QSize(5197, 4559) << QSize(998, 880) << stretch << QSize(998, 880);
    QTest::newRow("proportional lander") << QSize(240, 128) << QSize(191, 105) << prop << QSize(191, 101);
    QTest::newRow("proportional explosion") << QSize(300, 168) << QSize(191, 153) << prop << QSize(191, 106);
    QTest::newRow("stretched parachute squeezed") << QSize(136, 301) << QSize(105, 151) << stretch << QSize(105, 151);
    QTest::newRow("proportional small picture not enlarged") << QSize(120, 64) << QSize(191, 105) << prop << QSize(120, 64);
    QTest::newRow("proportional tall picture limited by height") << QSize(100, 300) << QSize(191, 105) << prop << QSize(35, 105);
    QTest::newRow("proportional tall picture limited by width") << QSize(100, 300) << QSize(20, 105) << prop << QSize(20, 60);
    QTest::newRow("proportional wide picture limited by height") << QSize(400, 100) << QSize(191, 30) << prop << QSize(120, 30);
    QTest::newRow("plain picture at its own size") << QSize(300, 300) << QSize(100, 100) << 0 << QSize(300, 300);
}

void TestTImage::drawnSize()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, box);
    QFETCH(int, flags);
    QFETCH(QSize, drawn);
    QCOMPARE(TImage::drawnSize(picture, box, Flags(flags)), drawn);
}

void TestTImage::storedPicturesDrawAtTheirSizes_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("drawn");
    QTest::newRow("hintergrundvenus") << "hintergrundvenus" << QSize(4000, 3000) << QSize(976, 800);
    QTest::newRow("hintergrundmars") << "hintergrundmars" << QSize(1026, 647) << QSize(976, 800);
    QTest::newRow("hintergrund") << "hintergrund" << QSize(5197, 4559) << QSize(998, 880);
    QTest::newRow("lande") << "lande" << QSize(240, 128) << QSize(191, 101);
    QTest::newRow("landeduese") << "landeduese" << QSize(240, 128) << QSize(191, 101);
    QTest::newRow("exlplusion") << "exlplusion" << QSize(300, 168) << QSize(191, 106);
    QTest::newRow("fallschirm") << "fallschirm" << QSize(136, 301) << QSize(105, 151);
}

void TestTImage::storedPicturesDrawAtTheirSizes()
{
    QFETCH(QString, control);
    QFETCH(QSize, picture);
    QFETCH(QSize, drawn);
    TForm1 form;
    auto *image = form.findChild<TImage *>(control);
    QVERIFY(image);
    QCOMPARE(image->PictureSize(), picture);
    QCOMPARE(image->DrawnSize(), drawn);
}

void TestTImage::transparencyGoesByPaletteIndex()
{
    const QString path = QStringLiteral(":/pictures/lande.gif");
    const QImage decoded = QImage(path).convertToFormat(QImage::Format_ARGB32);
    QPoint black(-1, -1);
    for (int y = 0; y < decoded.height() && black.x() < 0; ++y)
        for (int x = 0; x < decoded.width() && black.x() < 0; ++x)
            if (decoded.pixel(x, y) == qRgba(0, 0, 0, 255))
                black = {x, y};
    QVERIFY2(black.x() >= 0, "the lander has opaque black pixels");

    QWidget parent;
    parent.resize(300, 200);
    parent.setAutoFillBackground(true);
    QPalette pal;
    pal.setColor(QPalette::Window, Qt::blue);
    parent.setPalette(pal);
    TImage image(&parent, TImage::Transparent);
    image.setGeometry(10, 20, 240, 128);
    image.setPicture(path);
    const QImage shot = grabbed(parent);
    QCOMPARE(shot.pixelColor(black + QPoint(10, 20)), QColor(Qt::black)); // index 0: opaque
    QCOMPARE(shot.pixelColor(QPoint(12, 22)), QColor(Qt::blue));         // index 255: see-through
    QCOMPARE(shot.pixelColor(QPoint(5, 5)), QColor(Qt::blue));           // outside the box
}

void TestTImage::topMovesOnlyVertically()
{
    QWidget parent;
    TImage image(&parent, TImage::Proportional | TImage::Transparent);
    image.setGeometry(380, 100, 191, 105);
    image.setTop(-250);
    QCOMPARE(image.geometry(), QRect(380, -250, 191, 105));
    image.setTop(std::numeric_limits<int>::min());
    QCOMPARE(image.Top(), std::numeric_limits<int>::min()); // reads back as set
    QCOMPARE(image.x(), 380);
}

void TestTImage::spritesFitTogether()
{
    TForm1 form;
    form.Button1->click();
    form.Timer1->tick(); // both tops from the same distance
    const QRect craft = form.lande->box();
    QCOMPARE(form.landeduese->box(), craft);
    QCOMPARE(form.fallschirm->box().x(), craft.x() + 44);
    QCOMPARE(form.fallschirm->box().y(), craft.y() - 76);
    QCOMPARE(form.exlplusion->box(), QRect(380, 600, 191, 153));
}

void TestTImage::planetChangeShowsItsBackground()
{
    TForm1 form;
    form.show();
    QVERIFY(showsBackground(grabbed(form), form.hintergrund, QStringLiteral(":/pictures/mond.jpg")));
    form.planetaendern->click();
    QVERIFY(showsBackground(grabbed(form), form.hintergrundmars, QStringLiteral(":/pictures/mars.jpg")));
    form.planetaendern->click();
    QVERIFY(showsBackground(grabbed(form), form.hintergrundvenus, QStringLiteral(":/pictures/venus.jpg")));
    form.planetaendern->click();
    QVERIFY(showsBackground(grabbed(form), form.hintergrund, QStringLiteral(":/pictures/mond.jpg")));
}

void TestTImage::moonComesFromTheBuildsCopy_data()
{
    QTest::addColumn<QSize>("box");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<bool>("decodedLater");
    // Without a window frame the box is the copy's size: the very pixels
    // of the decoder. Smaller boxes are scaled from the copy and look the
    // same; larger ones show the copy scaled up at once and the decoded
    // picture once the decoder, off the GUI thread, is done.
    const QSize largest = WindowGeometry::largestMoonBox();
    QTest::newRow("frameless window, the copy as it is") << largest << 0.0 << false;
    QTest::newRow("framed window, scaled from the copy") << QSize(998, 880) << 1.5 << false;
    QTest::newRow("narrow box, scaled from the copy") << QSize(600, largest.height()) << 1.5 << false;
    QTest::newRow("larger box, decoded later") << QSize(1200, 1000) << 0.0 << true;
    QTest::newRow("taller box, decoded later") << largest + QSize(0, 1) << 0.0 << true;
    QTest::newRow("twice the pixels, decoded later") << largest * 2 << 0.0 << true;
    QTest::newRow("beyond twice the pixels, decoded later") << largest * 2 + QSize(1, 0) << 0.0 << true;
}

void TestTImage::moonComesFromTheBuildsCopy()
{
    QFETCH(QSize, box);
    QFETCH(double, tolerance);
    QFETCH(bool, decodedLater);
    const QString moon = QStringLiteral(":/pictures/mond.jpg");
    QCOMPARE(prescaledCopy(QStringLiteral("mond.jpg")).size(), WindowGeometry::largestMoonBox());
    TImage image(nullptr, TImage::Stretch);
    image.setPicture(moon);
    image.resize(box);
    const QImage decoded = decodedFor(moon, box);
    const QImage first = grabbed(image);
    QCOMPARE(first.size(), box);
    if (decodedLater) {
        // Meanwhile the copy, scaled: the whole box painted, near the picture.
        QVERIFY(!image.isPrepared());
        QVERIFY2(meanDifference(first, decoded) < 3.0,
                 qPrintable(QString::number(meanDifference(first, decoded))));
        QTRY_VERIFY(image.isPrepared());
    }
    const QImage shown = grabbed(image);
    if (tolerance == 0)
        QCOMPARE(shown, decoded);
    else
        QVERIFY2(meanDifference(shown, decoded) < tolerance,
                 qPrintable(QString::number(meanDifference(shown, decoded))));
}

void TestTImage::moonCopyIsDrawnWhereItLies()
{
    // Not copied out of the program: 3.6 MiB more at every look otherwise.
    const QResource resource(QStringLiteral(":/prescaled/mond.jpg.rgb32"));
    const QImage copy = PictureStore::prescaledCopy(QStringLiteral(":/pictures/mond.jpg"));
    QVERIFY(!copy.isNull());
    QVERIFY(copy.constBits() > resource.data() && copy.constBits() < resource.data() + resource.size());
}

void TestTImage::releasedCopyGivesItsPagesBack()
{
#if defined(Q_OS_LINUX)
    // Resident pages of the program that hold [from, from + size), in KiB.
    const auto residentKiB = [](const uchar *from, qsizetype size) {
        QFile maps(QStringLiteral("/proc/self/smaps"));
        if (!maps.open(QIODevice::ReadOnly))
            return -1LL;
        const quintptr lo = quintptr(from), hi = lo + quintptr(size);
        bool inside = false;
        long long kib = 0;
        for (const QByteArray &line : maps.readAll().split('\n')) {
            const int dash = line.indexOf('-');
            const int blank = line.indexOf(' ');
            if (dash > 0 && blank > dash && line.at(0) != 'R') {
                const quintptr start = line.left(dash).toULongLong(nullptr, 16);
                const quintptr end = line.mid(dash + 1, blank - dash - 1).toULongLong(nullptr, 16);
                inside = start < hi && end > lo;
            } else if (inside && line.startsWith("Rss:")) {
                kib += line.mid(4).trimmed().split(' ').first().toLongLong();
            }
        }
        return kib;
    };
    const QString moon = QStringLiteral(":/pictures/mond.jpg");
    const QImage copy = PictureStore::prescaledCopy(moon);
    QVERIFY(!copy.isNull());
    // Drawn, every page of it is read in.
    quint32 sum = 0;
    for (qsizetype at = 0; at < copy.sizeInBytes(); at += 1024)
        sum += copy.constBits()[at];
    QVERIFY(sum > 0);
    const long long before = residentKiB(copy.constBits(), copy.sizeInBytes());
    PictureStore::releaseCopy(moon);
    const long long after = residentKiB(copy.constBits(), copy.sizeInBytes());
    const long long copyKiB = copy.sizeInBytes() / 1024;
    QVERIFY2(before - after > copyKiB * 9 / 10,
             qPrintable(QStringLiteral("%1 KiB before, %2 KiB after").arg(before).arg(after)));
    // Still there to be drawn: read in again as needed.
    QCOMPARE(copy, PictureStore::prescaledCopy(moon));
#else
    QSKIP("Pages of the program are handed back on Linux only");
#endif
}

void TestTImage::doubleSizeMoonLooksLikeTheOriginal()
{
    // Its JPEG is decoded at its own size: no scaling, and as close to the
    // original decoded for the same box as a picture scaled from the copy.
    const QSize twice = WindowGeometry::largestMoonBox() * 2;
    QCOMPARE(QImageReader(kDoubledMoon).size(), twice);
    const double difference = meanDifference(decodedFrom(kDoubledMoon, twice),
                                             decodedFrom(QStringLiteral(":/pictures/mond.jpg"), twice));
    QVERIFY2(difference < 1.5, qPrintable(QString::number(difference)));
}

void TestTImage::growingBoxNeverWaitsForTheDecoder()
{
    // A resize storm: the box grows at every step while decodes are under
    // way. Every grab shows the whole box painted, and the last size ends
    // up decoded sharp.
    const QString moon = QStringLiteral(":/pictures/mond.jpg");
    TImage image(nullptr, TImage::Stretch);
    image.setPicture(moon);
    QSize box = WindowGeometry::largestMoonBox();
    for (int step = 0; step < 8; ++step) {
        box += QSize(37, 23);
        image.resize(box);
        const QImage shown = grabbed(image);
        QCOMPARE(shown.size(), box);
        // No black corner: the sky is dark, the ground is not.
        QVERIFY(qGray(shown.pixel(box.width() - 2, box.height() - 2)) > 20);
    }
    QTRY_VERIFY(image.isPrepared());
    QCOMPARE(grabbed(image), decodedFor(moon, box));
}

void TestTImage::crashShowsTheExplosion()
{
    TForm1 form;
    form.show();
    const QImage before = grabbed(form);
    form.Button1->click();
    while (form.Timer1->Enabled())
        form.Timer1->tick();
    QVERIFY(form.exlplusion->Visible());
    const QImage after = grabbed(form);
    const QRect cloud(419, 627, 120, 62);
    QVERIFY(differingPixels(before, after, cloud) > cloud.width() * cloud.height() / 2);
    // The lowest 47 rows of the explosion's box stay free.
    QCOMPARE(differingPixels(before, after, QRect(380, 707, 191, 46)), 0);
}

void TestTImage::coveredSpriteLeftOutOnlyWhereItIsHidden_data()
{
    QTest::addColumn<QString>("cover");
    QTest::addColumn<int>("coverTop");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("flames over the craft") << "landeduese.gif" << 100 << true;
    QTest::newRow("flames moved off the craft") << "landeduese.gif" << 140 << false;
    QTest::newRow("a cover with see-through holes") << "exlplusion.gif" << 100 << false;
}

// Left out or not, the window shows the same: the plain craft is not drawn
// only where the cover draws over every pixel of it.
void TestTImage::coveredSpriteLeftOutOnlyWhereItIsHidden()
{
    QFETCH(QString, cover);
    QFETCH(int, coverTop);
    QFETCH(bool, hidden);
    QWidget window;
    window.resize(600, 300);
    QPalette pal;
    pal.setColor(QPalette::Window, QColor(10, 120, 30));
    window.setPalette(pal);
    window.setAutoFillBackground(true);
    const Flags sprite = TImage::Proportional | TImage::Transparent;
    TImage craft(&window, sprite), over(&window, sprite);
    for (TImage *image : {&craft, &over})
        image->setGeometry(380, 100, 191, 105);
    craft.setPicture(QStringLiteral(":/pictures/lande.gif"));
    over.setPicture(QStringLiteral(":/pictures/") + cover);
    over.setTop(coverTop);
    window.show();
    const QImage drawnBoth = grabbed(window);
    craft.setCoveredBy(&over);
    QCOMPARE(grabbed(window), drawnBoth);

    // The craft on its own: only its background when it is left out.
    const QImage alone = grabbed(craft);
    int drawn = 0;
    for (int y = 0; y < alone.height(); ++y)
        for (int x = 0; x < alone.width(); ++x)
            drawn += alone.pixel(x, y) != QColor(10, 120, 30).rgb();
    QCOMPARE(drawn == 0, hidden);
}

// Everything repainted in a window, as the area Qt sends to the screen.
class RepaintedArea : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            area += static_cast<QPaintEvent *>(event)->region().translated(w->mapTo(w->window(), QPoint()));
        }
        return false;
    }
    QRegion area;
};

void TestTImage::movingSpriteRepaintsWhatItsMoveChanges_data()
{
    QTest::addColumn<int>("step");
    QTest::newRow("down a pixel") << 1;
    QTest::newRow("down three") << 3;
    QTest::newRow("up two") << -2;
}

void TestTImage::movingSpriteRepaintsWhatItsMoveChanges()
{
    QFETCH(int, step);
    QWidget window;
    window.resize(600, 400);
    TImage background(&window, TImage::Stretch);
    background.setGeometry(window.rect());
    background.setPicture(QStringLiteral(":/pictures/mond.jpg"));
    TImage craft(&window, TImage::Proportional | TImage::Transparent);
    craft.setGeometry(200, 100, 191, 105);
    craft.setPicture(QStringLiteral(":/pictures/lande.gif"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Placed by its geometry, not by setTop: it moves from where it is.
    craft.setTop(101);
    QCOMPARE(craft.box(), QRect(200, 101, 191, 105));
    craft.setTop(100);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    RepaintedArea repainted;
    for (int i = 1; i <= 6; ++i) {
        QCoreApplication::processEvents();
        repainted.area = QRegion();
        window.installEventFilter(&repainted);
        background.installEventFilter(&repainted);
        craft.installEventFilter(&repainted);
        craft.setTop(100 + i * step);
        QCoreApplication::processEvents();
        craft.removeEventFilter(&repainted);
        background.removeEventFilter(&repainted);
        window.removeEventFilter(&repainted);
        // Its box stays the picture's place, wherever the widget reaches.
        QCOMPARE(craft.box(), QRect(200, 100 + i * step, 191, 105));
        const long long area = regionArea(repainted.area);
        // Both boxes would be 191 × (105 + |step|); the outline is far less.
        // (The first move up grows the widget upwards, all repainted once.)
        if (i > 1 || step > 0)
            QVERIFY2(area < 191 * 105 / 2, qPrintable(QString::number(area)));
        // On screen exactly what a complete repaint draws.
        const QImage shown = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown, grabbed(window));
    }
    // Hidden, it is its box again.
    craft.hide();
    QCOMPARE(craft.geometry(), craft.box());
}

QTEST_MAIN(TestTImage)
#include "tst_timage.moc"
