// The file prescale writes during the build and the game reads: one fixed
// byte order, whichever machine does either.

#include "platform/paint/PrescaledPicture.h"

#include <QTest>

namespace {

// "MLPX", 2 × 1 pixels, 8 bytes a line; then 0xff123456 and 0xffabcdef as
// little-endian words.
const QByteArray kTwoPixels = QByteArray("MLPX", 4) + QByteArray::fromHex("02000000" "01000000" "08000000")
                              + QByteArray::fromHex("563412ff" "efcdabff");

} // namespace

class TestPrescaledPicture : public QObject
{
    Q_OBJECT
private slots:
    void writesLittleEndianWords();
    void readsLittleEndianWords_data();
    void readsLittleEndianWords();
    void refusesWhatIsNotSuchAPicture_data();
    void refusesWhatIsNotSuchAPicture();
};

void TestPrescaledPicture::writesLittleEndianWords()
{
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(0x12, 0x34, 0x56));
    image.setPixel(1, 0, qRgb(0xab, 0xcd, 0xef));
    QCOMPARE(PrescaledPicture::serialize(image).toHex(), kTwoPixels.toHex());
}

void TestPrescaledPicture::readsLittleEndianWords_data()
{
    QTest::addColumn<int>("offset");
    QTest::newRow("aligned: read in place") << 0;
    QTest::newRow("unaligned: read through a copy") << 1;
}

void TestPrescaledPicture::readsLittleEndianWords()
{
    QFETCH(int, offset);
    // 8-byte aligned storage, the picture placed at the offset.
    alignas(8) uchar storage[64] = {};
    std::memcpy(storage + offset, kTwoPixels.constData(), size_t(kTwoPixels.size()));
    const QImage image = PrescaledPicture::view(storage + offset, kTwoPixels.size());
    QCOMPARE(image.size(), QSize(2, 1));
    QCOMPARE(image.pixel(0, 0), qRgb(0x12, 0x34, 0x56));
    QCOMPARE(image.pixel(1, 0), qRgb(0xab, 0xcd, 0xef));
}

void TestPrescaledPicture::refusesWhatIsNotSuchAPicture_data()
{
    QTest::addColumn<QByteArray>("data");
    QByteArray otherMagic = kTwoPixels;
    otherMagic[0] = 'X';
    QByteArray shortLines = kTwoPixels;
    shortLines[12] = 4; // fewer bytes a line than pixels
    QTest::newRow("other magic") << otherMagic;
    QTest::newRow("a pixel missing") << kTwoPixels.chopped(4);
    QTest::newRow("lines shorter than the width") << shortLines;
    QTest::newRow("header only") << kTwoPixels.left(16);
}

void TestPrescaledPicture::refusesWhatIsNotSuchAPicture()
{
    QFETCH(QByteArray, data);
    QVERIFY(PrescaledPicture::view(reinterpret_cast<const uchar *>(data.constData()), data.size()).isNull());
}

QTEST_GUILESS_MAIN(TestPrescaledPicture)
#include "tst_prescaledpicture.moc"
