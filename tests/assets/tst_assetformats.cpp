// Byte-level format checks of the built-in pictures and icons.
#include <QtTest/QtTest>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QVector>

#include <cstdint>
#include <cstdlib>

#ifndef MONDLANDUNG_ASSETS_DIR
#error "MONDLANDUNG_ASSETS_DIR must name the assets folder"
#endif

namespace {

// An unreadable file gives an empty array, the same as an empty file. The tests either check for
// that or let parseGif turn it into its "not GIF89a" error.
QByteArray readAsset(const QString &name)
{
    QFile f(QStringLiteral(MONDLANDUNG_ASSETS_DIR "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The cast matters where char is signed: byte 0xFF would otherwise read as -1 and spoil
// comparisons and shifts. The index must lie inside the array.
int u8(const QByteArray &d, qsizetype i) { return static_cast<unsigned char>(d.at(i)); }
// JPEG stores its numbers high byte first, so the bytes 01 2C give 300.
int be16(const QByteArray &d, qsizetype i) { return (u8(d, i) << 8) | u8(d, i + 1); }
// GIF and ICO store the low byte first, so the bytes 2C 01 give 300.
int le16(const QByteArray &d, qsizetype i) { return u8(d, i) | (u8(d, i + 1) << 8); }
// Each byte is widened to quint32 before its shift, so a top byte of 0x80 or more does not run
// into the sign bit of an int.
quint32 le32(const QByteArray &d, qsizetype i)
{
    return quint32(u8(d, i)) | (quint32(u8(d, i + 1)) << 8) | (quint32(u8(d, i + 2)) << 16)
           | (quint32(u8(d, i + 3)) << 24);
}

// ------------------------------------------------------------------ JPEG
struct JpegInfo {
    bool soi = false;
    bool app0First = false;
    // -1 stands for "never read", so a missing segment fails the comparisons in jpeg() instead of
    // passing as a plausible 0.
    int jfifMajor = -1, jfifMinor = -1, densityUnits = -1, xDensity = -1, yDensity = -1;
    bool exif = false;
    int exifOrientation = -1;
    int sofMarker = -1;   // 0xC0 baseline, 0xC2 progressive, ...
    int sofCount = 0;
    int precision = -1, width = -1, height = -1, components = -1;
    // One entry per component, in the order of the frame header: luma first, then the two chroma
    // planes.
    QVector<int> hSamp, vSamp;
    bool reachedSos = false;
};

// Looks for the orientation tag in the first directory only. Returns -1 when the header is too
// short, its magic number is wrong, the directory lies outside the data or the tag is absent.
int exifOrientation(const QByteArray &seg)
{
    // seg starts with "Exif\0\0" followed by a TIFF header
    const QByteArray t = seg.mid(6);
    // The TIFF header takes eight bytes: two for byte order, two for the magic number 42 and four
    // for the offset of the first directory.
    if (t.size() < 8)
        return -1;
    const bool le = t.startsWith("II");
    auto r16 = [&](qsizetype i) { return le ? le16(t, i) : be16(t, i); };
    auto r32 = [&](qsizetype i) {
        return le ? le32(t, i)
                  : (quint32(be16(t, i)) << 16) | quint32(be16(t, i + 2));
    };
    if (r16(2) != 42)
        return -1;
    // The offset counts from the start of the TIFF header, which is why the six Exif bytes were
    // cut off first.
    const quint32 ifd = r32(4);
    if (ifd + 2 > quint32(t.size()))
        return -1;
    const int n = r16(ifd);
    for (int k = 0; k < n; ++k) {
        // Entries of 12 bytes follow a two-byte count. With the directory at 8, entry 0 starts at
        // 10 and entry 1 at 22.
        const qsizetype e = ifd + 2 + 12 * k;
        if (e + 12 > t.size())
            return -1;
        // Tag 0x0112 is the orientation. Its 16-bit value is stored in the entry itself, after tag
        // (2 bytes), type (2) and count (4).
        if (r16(e) == 0x0112)
            return r16(e + 8);
    }
    return -1;
}

// Walks from marker to marker without decoding pixels and returns what it has gathered when it
// stops. A broken chain of segments shows only as reachedSos staying false, so callers must check
// that field.
JpegInfo parseJpeg(const QByteArray &d)
{
    JpegInfo info;
    if (d.size() < 4 || u8(d, 0) != 0xFF || u8(d, 1) != 0xD8)
        return info;
    info.soi = true;
    qsizetype p = 2;
    bool first = true;
    while (p + 4 <= d.size()) {
        if (u8(d, p) != 0xFF)
            break;
        const int m = u8(d, p + 1);
        // Extra 0xFF bytes may pad the space before a marker, so step one byte and look again.
        if (m == 0xFF) { ++p; continue; }
        // The length counts its own two bytes but not the marker. A length of 16 means 14 bytes of
        // payload and the next marker 18 bytes further on.
        const int len = be16(d, p + 2);
        const QByteArray seg = d.mid(p + 4, len - 2);
        // The explicit length 5 keeps the zero byte in the comparison. Twelve bytes are needed
        // because the vertical density is read from bytes 10 and 11.
        if (m == 0xE0 && seg.startsWith(QByteArray("JFIF\0", 5)) && seg.size() >= 12) {
            info.app0First = first;
            info.jfifMajor = u8(seg, 5);
            info.jfifMinor = u8(seg, 6);
            info.densityUnits = u8(seg, 7);
            info.xDensity = be16(seg, 8);
            info.yDensity = be16(seg, 10);
        } else if (m == 0xE1 && seg.startsWith(QByteArray("Exif\0\0", 6))) {
            info.exif = true;
            info.exifOrientation = exifOrientation(seg);
        } else if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            // C0 to CF are frame headers except C4 (Huffman tables), C8 (reserved) and CC
            // (arithmetic coding conditions), which the condition leaves out.
            ++info.sofCount;
            info.sofMarker = m;
            info.precision = u8(seg, 0);
            // In the frame header the height comes before the width.
            info.height = be16(seg, 1);
            info.width = be16(seg, 3);
            info.components = u8(seg, 5);
            for (int c = 0; c < info.components; ++c) {
                // Each component has three bytes from offset 6 on: id, sampling, quantisation
                // table. Component 1 thus has its sampling at byte 10; 0x22 there would mean 2
                // across and 2 down.
                const int hv = u8(seg, 6 + 3 * c + 1);
                info.hSamp << (hv >> 4);
                info.vSamp << (hv & 15);
            }
        } else if (m == 0xDA) {
            // Compressed data follows the scan header and has no segment lengths, so the walk
            // cannot go on past it.
            info.reachedSos = true;
            break;
        }
        // Any segment clears this, so a JFIF header that comes after another segment leaves
        // app0First false.
        first = false;
        p += 2 + len;
    }
    return info;
}

// ------------------------------------------------------------------ GIF
struct GifInfo {
    // Empty as long as no fault was found. After an error the other fields hold only what was read
    // up to that point.
    QString error;
    int width = 0, height = 0;
    int gctSize = 0;
    // Raw palette bytes, three per colour in the order red, green, blue; 256 colours make 768
    // bytes.
    QByteArray gct, lct;
    int gceCount = 0, gceFlags = -1, gceDelay = -1, gceIndex = -1;
    bool gceBeforeImage = false;
    int appExt = 0, commentExt = 0, otherExt = 0;
    int images = 0;
    int left = -1, top = -1, iw = 0, ih = 0;
    // Starts as true so that gif() accepts the picture only after an image descriptor has really
    // cleared it.
    bool interlaced = true;
    int lctSize = 0;
    // One palette index per pixel in stored order; without interlacing, pixel x,y is at y * iw +
    // x.
    QByteArray indices;
    bool trailer = false;
};

// Turns the joined GIF code stream into palette indices. On a fault it sets *err and returns the
// pixels decoded so far; on success *err is left alone, so it must be empty at the call.
QByteArray lzwDecode(const QByteArray &data, int minCodeSize, qsizetype npix, QString *err)
{
    // With a minimum code size of 8, codes 0 to 255 are single pixels, 256 clears the table, 257
    // ends the data and 258 is the first learned string.
    const int clear = 1 << minCodeSize, eoi = clear + 1;
    QVector<QByteArray> dict;
    auto reset = [&] {
        dict.clear();
        for (int i = 0; i < clear; ++i)
            dict << QByteArray(1, char(i));
        // Two empty placeholders for the clear and end codes keep each table position equal to its
        // code.
        dict << QByteArray() << QByteArray();
    };
    reset();
    int codeSize = minCodeSize + 1;
    quint32 acc = 0;
    int nbits = 0;
    qsizetype pos = 0;
    QByteArray out, prev;
    bool havePrev = false;
    for (;;) {
        // Codes are packed from the low bits up, so new bytes go above the bits left over. At most
        // 11 + 8 = 19 bits are held, which fits the 32-bit accumulator.
        while (nbits < codeSize) {
            if (pos >= data.size()) { *err = QStringLiteral("LZW data ends early"); return out; }
            acc |= quint32(u8(data, pos++)) << nbits;
            nbits += 8;
        }
        const int code = int(acc & ((1u << codeSize) - 1));
        acc >>= codeSize;
        nbits -= codeSize;
        // The first code after a clear has no predecessor and adds no table entry, hence havePrev
        // goes back to false together with the table and the code width.
        if (code == clear) { reset(); codeSize = minCodeSize + 1; havePrev = false; continue; }
        if (code == eoi)
            break;
        QByteArray entry;
        if (!havePrev) {
            if (code >= dict.size()) { *err = QStringLiteral("bad first code"); return out; }
            entry = dict[code];
        } else if (code < dict.size()) {
            entry = dict[code];
            // The table is full at 4096 entries. Decoding then goes on with it unchanged until the
            // stream sends a clear code.
            if (dict.size() < 4096)
                dict << (prev + entry.left(1));
        } else if (code == dict.size()) {
            // The code names the very entry that is about to be made. That string must start with
            // the previous one and end in its first pixel: after 7 3 it is 7 3 7.
            entry = prev + prev.left(1);
            dict << entry;
        } else {
            *err = QStringLiteral("bad LZW code");
            return out;
        }
        out += entry;
        prev = entry;
        havePrev = true;
        // The next code may already name the entry after the last one, so the width grows as soon
        // as the table is full for it: at 512 entries from 9 to 10 bits, and up to 12 at most.
        if (dict.size() == (1 << codeSize) && codeSize < 12)
            ++codeSize;
    }
    if (out.size() != npix)
        *err = QStringLiteral("decoded %1 pixels, expected %2").arg(out.size()).arg(npix);
    return out;
}

// Joins a chain of blocks, each led by its length byte, up to the zero length that ends it. On
// return p stands just behind that zero, or at or past the end of the data when the zero is
// missing.
QByteArray readSubBlocks(const QByteArray &d, qsizetype &p)
{
    QByteArray out;
    while (p < d.size()) {
        const int n = u8(d, p++);
        if (n == 0)
            break;
        out += d.mid(p, n);
        p += n;
    }
    return out;
}

GifInfo parseGif(const QByteArray &d)
{
    GifInfo g;
    if (!d.startsWith("GIF89a")) { g.error = QStringLiteral("not GIF89a"); return g; }
    g.width = le16(d, 6);
    g.height = le16(d, 8);
    const int packed = u8(d, 10);
    // Six bytes of signature and seven of screen descriptor come before the global colour table.
    qsizetype p = 13;
    if (packed & 0x80) {
        // The low three bits hold the table size as a power of two less one: 7 gives 1 << 8 = 256
        // colours.
        g.gctSize = 1 << ((packed & 7) + 1);
        g.gct = d.mid(p, 3 * g.gctSize);
        p += 3 * g.gctSize;
    }
    while (p < d.size()) {
        const int b = u8(d, p++);
        // Data that ends without this byte sets no error, which is why gif() checks trailer by
        // itself.
        if (b == 0x3B) { g.trailer = true; break; }
        if (b == 0x21) {
            const int label = u8(d, p++);
            if (label == 0xF9) {
                ++g.gceCount;
                // A graphic control extension has a fixed layout: size 4, flags, two bytes of
                // delay, transparent index, zero terminator.
                if (u8(d, p) != 4) { g.error = QStringLiteral("GCE size"); return g; }
                g.gceFlags = u8(d, p + 1);
                g.gceDelay = le16(d, p + 2);
                g.gceIndex = u8(d, p + 4);
                g.gceBeforeImage = g.images == 0;
                p += 1 + 4;
                if (u8(d, p) != 0) { g.error = QStringLiteral("GCE terminator"); return g; }
                ++p;
            } else {
                if (label == 0xFF) ++g.appExt;
                else if (label == 0xFE) ++g.commentExt;
                else ++g.otherExt;
                // The content is dropped; the call serves to move p past the extension.
                readSubBlocks(d, p);
            }
        } else if (b == 0x2C) {
            ++g.images;
            g.left = le16(d, p);
            g.top = le16(d, p + 2);
            g.iw = le16(d, p + 4);
            g.ih = le16(d, p + 6);
            const int ip = u8(d, p + 8);
            // The image descriptor has nine bytes after its separator: four 16-bit numbers and the
            // flags.
            p += 9;
            g.interlaced = ip & 0x40;
            if (ip & 0x80) {
                g.lctSize = 1 << ((ip & 7) + 1);
                g.lct = d.mid(p, 3 * g.lctSize);
                p += 3 * g.lctSize;
            }
            const int mcs = u8(d, p++);
            const QByteArray lzw = readSubBlocks(d, p);
            QString err;
            // Widening one factor first makes the product a qsizetype. A successful decode
            // guarantees exactly iw * ih indices.
            g.indices = lzwDecode(lzw, mcs, qsizetype(g.iw) * g.ih, &err);
            if (!err.isEmpty()) { g.error = err; return g; }
        } else {
            g.error = QStringLiteral("unknown block 0x%1").arg(b, 2, 16, QLatin1Char('0'));
            return g;
        }
    }
    return g;
}

// Both corners belong to the box, so its width is x1 - x0 + 1.
struct Box { int x0, y0, x1, y1; };

}  // namespace

// Lets a Box be stored in a QVariant, as the test data columns and QFETCH need. The macro has to
// stand outside the namespace.
Q_DECLARE_METATYPE(Box)

class TstAssetFormats : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs each private slot as a test and pairs it with the slot of the same name plus
    // _data, which supplies its rows.
    void jpeg_data();
    void jpeg();
    void gif_data();
    void gif();
    void flamesMatchCraft();
    void spriteDetails();
    void explosionHasNoStraightEdges();
    void venusForegroundHasNoStreaks();
    void windowIcon();
    void appIconPngs_data();
    void appIconPngs();
    void appIco();
};

void TstAssetFormats::jpeg_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // True means that colour is stored at full resolution; false means that luma is sampled 2 by 2
    // against each chroma plane.
    QTest::addColumn<bool>("chroma444");
    QTest::addColumn<int>("jfifMinor");
    QTest::addColumn<bool>("exif");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("approxBytes");
    QTest::newRow("mond") << "mond.jpg" << 5197 << 4559 << true << 2 << true << 300
                          << int(3.4 * 1024 * 1024);
    // With the 30 % margin in jpeg(), 280 * 1024 = 286720 bytes allows files between 200704 and
    // 372736 bytes.
    QTest::newRow("mars") << "mars.jpg" << 1026 << 647 << false << 1 << false << 96
                          << 280 * 1024;
    QTest::newRow("venus") << "venus.jpg" << 4000 << 3000 << true << 2 << true << 400
                           << int(1.1 * 1024 * 1024);
}

void TstAssetFormats::jpeg()
{
    QFETCH(QString, file);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, chroma444);
    QFETCH(int, jfifMinor);
    QFETCH(bool, exif);
    QFETCH(int, dpi);
    QFETCH(int, approxBytes);

    const QByteArray d = readAsset(file);
    QVERIFY2(!d.isEmpty(), qPrintable(file));
    const JpegInfo j = parseJpeg(d);
    QVERIFY(j.soi);
    QVERIFY2(j.app0First, "APP0 JFIF must follow SOI");
    QCOMPARE(j.jfifMajor, 1);
    QCOMPARE(j.jfifMinor, jfifMinor);
    QCOMPARE(j.densityUnits, 1);
    QCOMPARE(j.xDensity, dpi);
    QCOMPARE(j.yDensity, dpi);
    QCOMPARE(j.exif, exif);
    if (exif)
        QCOMPARE(j.exifOrientation, 1);
    QCOMPARE(j.sofCount, 1);
    QCOMPARE(j.sofMarker, 0xC0);   // baseline sequential, not SOF2 progressive
    QVERIFY(j.reachedSos);
    QCOMPARE(j.precision, 8);
    // Must come before the sampling checks, which index hSamp and vSamp up to 2.
    QCOMPARE(j.components, 3);
    QCOMPARE(j.width, width);
    QCOMPARE(j.height, height);
    if (chroma444) {
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(j.hSamp[c], 1);
            QCOMPARE(j.vSamp[c], 1);
        }
    } else {
        QCOMPARE(j.hSamp[0], 2);
        QCOMPARE(j.vSamp[0], 2);
        QCOMPARE(j.hSamp[1], 1);
        QCOMPARE(j.vSamp[1], 1);
        QCOMPARE(j.hSamp[2], 1);
        QCOMPARE(j.vSamp[2], 1);
    }
    // within 30 % of the size the picture is made for (the build embeds it)
    QVERIFY2(d.size() > approxBytes * 0.7 && d.size() < approxBytes * 1.3,
             qPrintable(QStringLiteral("%1 bytes").arg(d.size())));
    // The header walk never touches the compressed data, so Qt's decoder has to show that the
    // picture itself can be read.
    QImage img;
    QVERIFY(img.loadFromData(d, "JPEG"));
    QCOMPARE(img.size(), QSize(width, height));
}

void TstAssetFormats::gif_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<Box>("opaque");
    QTest::addColumn<int>("colours");
    QTest::addColumn<bool>("usesIndex0");
    QTest::newRow("lande") << "lande.gif" << 240 << 128 << Box{9, 41, 232, 92} << 233 << true;
    QTest::newRow("landeduese") << "landeduese.gif" << 240 << 128 << Box{9, 41, 232, 94} << 248
                                << true;
    QTest::newRow("fallschirm") << "fallschirm.gif" << 136 << 301 << Box{6, 3, 124, 213} << 251
                                << false;
    // The colour count is a target with a 10 % margin: 67 allows 61 to 73 distinct indices.
    QTest::newRow("exlplusion") << "exlplusion.gif" << 300 << 168 << Box{61, 43, 248, 139} << 67
                                << true;
}

void TstAssetFormats::gif()
{
    QFETCH(QString, file);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(Box, opaque);
    QFETCH(int, colours);
    QFETCH(bool, usesIndex0);

    const QByteArray d = readAsset(file);
    QVERIFY2(!d.isEmpty(), qPrintable(file));
    const GifInfo g = parseGif(d);
    // From here on the indices are known to match the image size, which the pixel loops below rely
    // on.
    QVERIFY2(g.error.isEmpty(), qPrintable(g.error));
    QCOMPARE(g.width, width);
    QCOMPARE(g.height, height);
    QCOMPARE(g.gctSize, 256);
    QCOMPARE(g.gct.size(), 768);
    QCOMPARE(g.gceCount, 1);
    QVERIFY(g.gceBeforeImage);
    QCOMPARE(g.gceFlags & 1, 1);            // transparency flag
    QCOMPARE((g.gceFlags >> 2) & 7, 0);     // disposal method 0
    QCOMPARE(g.gceDelay, 0);
    QCOMPARE(g.gceIndex, 255);
    QCOMPARE(g.appExt, 0);
    QCOMPARE(g.commentExt, 0);
    QCOMPARE(g.otherExt, 0);
    QCOMPARE(g.images, 1);
    // Offset zero and full size together mean that the image covers the whole canvas, so canvas
    // and image coordinates are the same.
    QCOMPARE(g.left, 0);
    QCOMPARE(g.top, 0);
    QCOMPARE(g.iw, width);
    QCOMPARE(g.ih, height);
    QVERIFY(!g.interlaced);
    QCOMPARE(g.lctSize, 256);
    QCOMPARE(g.lct, g.gct);
    QVERIFY(g.trailer);
    for (int e : {0, 255})
        for (int c = 0; c < 3; ++c)
            QCOMPARE(u8(g.gct, 3 * e + c), 0);

    // every pixel outside the opaque box is see-through; the box is the exact bounding box
    int bx0 = width, by0 = height, bx1 = -1, by1 = -1;
    QSet<int> used;
    bool index0 = false;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int v = u8(g.indices, qsizetype(y) * width + x);
            const bool inBox = x >= opaque.x0 && x <= opaque.x1 && y >= opaque.y0 && y <= opaque.y1;
            if (v == 255)
                continue;
            QVERIFY2(inBox, qPrintable(QStringLiteral("opaque pixel at %1,%2").arg(x).arg(y)));
            used.insert(v);
            index0 |= v == 0;
            bx0 = qMin(bx0, x); by0 = qMin(by0, y); bx1 = qMax(bx1, x); by1 = qMax(by1, y);
        }
    }
    QCOMPARE(bx0, opaque.x0);
    QCOMPARE(by0, opaque.y0);
    QCOMPARE(bx1, opaque.x1);
    QCOMPARE(by1, opaque.y1);
    QCOMPARE(index0, usesIndex0);
    // about as many distinct opaque colours as the sprite is made with
    QVERIFY2(used.size() >= colours * 0.9 && used.size() <= colours * 1.1,
             qPrintable(QStringLiteral("%1 colours").arg(used.size())));
    // Equal set sizes prove that no two used palette entries hold the same colour.
    QSet<quint32> rgbs;
    for (int v : used)
        rgbs.insert((quint32(u8(g.gct, 3 * v)) << 16) | (quint32(u8(g.gct, 3 * v + 1)) << 8)
                    | quint32(u8(g.gct, 3 * v + 2)));
    QCOMPARE(rgbs.size(), used.size());

    // Qt's reader: index 255 see-through, index 0 opaque black
    QImage img;
    QVERIFY(img.loadFromData(d, "GIF"));
    QCOMPARE(img.size(), QSize(width, height));
    // After the conversion every pixel carries its own alpha, whatever format the reader chose.
    img = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int v = u8(g.indices, qsizetype(y) * width + x);
            const QRgb px = img.pixel(x, y);
            if (v == 255) {
                QCOMPARE(qAlpha(px), 0);
            } else {
                QCOMPARE(qAlpha(px), 255);
                QCOMPARE(qRed(px), u8(g.gct, 3 * v));
                QCOMPARE(qGreen(px), u8(g.gct, 3 * v + 1));
                QCOMPARE(qBlue(px), u8(g.gct, 3 * v + 2));
            }
        }
    }
}

// Compares the two craft sprites pixel by pixel: the second may differ from the first only by
// pixels added inside the two flame rectangles.
void TstAssetFormats::flamesMatchCraft()
{
    const GifInfo a = parseGif(readAsset(QStringLiteral("lande.gif")));
    const GifInfo b = parseGif(readAsset(QStringLiteral("landeduese.gif")));
    QVERIFY(a.error.isEmpty() && b.error.isEmpty());
    QCOMPARE(a.indices.size(), b.indices.size());
    // The lower edge at 94 fits the box of landeduese.gif in gif_data(), which reaches two rows
    // below that of lande.gif.
    const Box flames[2] = {{18, 72, 25, 94}, {213, 72, 221, 94}};
    int flamePixels = 0;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 240; ++x) {
            const qsizetype i = qsizetype(y) * 240 + x;
            bool inFlame = false;
            for (const Box &f : flames)
                inFlame |= x >= f.x0 && x <= f.x1 && y >= f.y0 && y <= f.y1;
            const int va = u8(a.indices, i), vb = u8(b.indices, i);
            if (!inFlame) {
                QVERIFY2(va == vb, qPrintable(QStringLiteral("differs at %1,%2").arg(x).arg(y)));
            } else if (va != 255) {
                QCOMPARE(vb, va);   // the craft itself is unchanged inside the rectangles too
            } else if (vb != 255) {
                // Counts pixels that are see-through in the first sprite and drawn in the second.
                ++flamePixels;
            }
            // same colour for every craft pixel
            if (va != 255 && va == vb)
                for (int c = 0; c < 3; ++c)
                    QCOMPARE(u8(b.gct, 3 * vb + c), u8(a.gct, 3 * va + c));
        }
    }
    // Without this, two identical pictures would pass. The rectangles hold 184 + 207 = 391 pixels
    // in all.
    QVERIFY(flamePixels > 100);
}

void TstAssetFormats::spriteDetails()
{
    // dome top of the craft: row 41, x 104..136
    const GifInfo l = parseGif(readAsset(QStringLiteral("lande.gif")));
    QVERIFY(l.error.isEmpty());
    // Comparing two truth values checks both sides at once: the 33 pixels of the dome must be
    // drawn and the rest of the row must be see-through.
    for (int x = 0; x < 240; ++x)
        QCOMPARE(u8(l.indices, 41 * 240 + x) != 255, x >= 104 && x <= 136);
    // parachute lines: from the rim (x 13 and 116, row 72) to x 64..67 in row 213
    const GifInfo p = parseGif(readAsset(QStringLiteral("fallschirm.gif")));
    QVERIFY(p.error.isEmpty());
    QVERIFY(u8(p.indices, 72 * 136 + 13) != 255);
    QVERIFY(u8(p.indices, 72 * 136 + 116) != 255);
    for (int x = 0; x < 136; ++x)
        QCOMPARE(u8(p.indices, 213 * 136 + x) != 255, x >= 64 && x <= 67);
    // between the lines is see-through
    QCOMPARE(u8(p.indices, 150 * 136 + 65), 255);
}

// A cloud of flames touches each edge of its box at a few pixels; one cut
// off by the box ends in long straight rows and columns.
void TstAssetFormats::explosionHasNoStraightEdges()
{
    const QImage img = QImage::fromData(readAsset(QStringLiteral("exlplusion.gif")))
                           .convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!img.isNull());
    const Box box{61, 43, 248, 139};
    // The box is 188 by 97 pixels, so at most 37 drawn pixels are allowed in an edge row and 19 in
    // an edge column.
    constexpr double kMostOnEdge = 0.2;
    auto opaqueInRow = [&img, &box](int y) {
        int n = 0;
        for (int x = box.x0; x <= box.x1; ++x)
            n += qAlpha(img.pixel(x, y)) != 0;
        return n;
    };
    auto opaqueInColumn = [&img, &box](int x) {
        int n = 0;
        for (int y = box.y0; y <= box.y1; ++y)
            n += qAlpha(img.pixel(x, y)) != 0;
        return n;
    };
    const int width = box.x1 - box.x0 + 1, height = box.y1 - box.y0 + 1;
    QVERIFY2(opaqueInRow(box.y0) <= kMostOnEdge * width, qPrintable(QString::number(opaqueInRow(box.y0))));
    QVERIFY2(opaqueInRow(box.y1) <= kMostOnEdge * width, qPrintable(QString::number(opaqueInRow(box.y1))));
    QVERIFY2(opaqueInColumn(box.x0) <= kMostOnEdge * height, qPrintable(QString::number(opaqueInColumn(box.x0))));
    QVERIFY2(opaqueInColumn(box.x1) <= kMostOnEdge * height, qPrintable(QString::number(opaqueInColumn(box.x1))));
}

// Ground seen close up has detail across as well as down the picture: a
// foreground sampled too coarsely shows as vertical streaks, colours that
// change from column to column but hardly from row to row.
void TstAssetFormats::venusForegroundHasNoStreaks()
{
    const QImage img = QImage::fromData(readAsset(QStringLiteral("venus.jpg"))).convertToFormat(QImage::Format_Grayscale8);
    QVERIFY(!img.isNull());
    constexpr double kForeground = 0.15;   // the lowest share of the picture
    constexpr double kLeastDownToAcross = 0.8;
    double across = 0, down = 0;
    // Covers roughly the last 450 of 3000 rows. The final row is left out because each row is
    // compared with the one below it.
    for (int y = int(img.height() * (1 - kForeground)); y < img.height() - 1; ++y) {
        const uchar *line = img.constScanLine(y);
        const uchar *next = img.constScanLine(y + 1);
        for (int x = 0; x < img.width() - 1; ++x) {
            across += std::abs(line[x + 1] - line[x]);
            down += std::abs(next[x] - line[x]);
        }
    }
    // Both sums run over the same pixels, so they can be compared without averaging. Vertical
    // streaks make across large while down stays small.
    QVERIFY2(down >= kLeastDownToAcross * across,
             qPrintable(QStringLiteral("down %1, across %2").arg(down).arg(across)));
}

void TstAssetFormats::windowIcon()
{
    const QByteArray d = readAsset(QStringLiteral("icons/fenster.ico"));
    QVERIFY(!d.isEmpty());
    QCOMPARE(le16(d, 0), 0);
    QCOMPARE(le16(d, 2), 1);    // icon
    QCOMPARE(le16(d, 4), 1);    // one image
    // The directory entry starts at byte 6, behind the six-byte header: width, height, colour
    // count, then at 12 the bits per pixel.
    QCOMPARE(u8(d, 6), 32);
    QCOMPARE(u8(d, 7), 32);
    QCOMPARE(u8(d, 8), 16);
    QCOMPARE(le16(d, 12), 4);
    const quint32 size = le32(d, 14), off = le32(d, 18);
    // The single image must end exactly where the file ends.
    QCOMPARE(qsizetype(off + size), d.size());
    const qsizetype b = off;
    QCOMPARE(le32(d, b), 40u);
    QCOMPARE(int(le32(d, b + 4)), 32);
    // An icon's bitmap header gives twice the height, since it counts the 32 colour rows and the
    // 32 mask rows.
    QCOMPARE(int(le32(d, b + 8)), 64);
    QCOMPARE(le16(d, b + 12), 1);
    QCOMPARE(le16(d, b + 14), 4);
    QCOMPARE(le32(d, b + 16), 0u);
    // The palette has 16 entries of four bytes. Four bits per pixel make 16 bytes per colour row;
    // the mask needs 4 bytes per row.
    const qsizetype pal = b + 40, xorp = pal + 64, andp = xorp + 32 * 16;
    QCOMPARE(qsizetype(size), 40 + 64 + 32 * 16 + 32 * 4);
    // Palette entries are stored as blue, green, red and a spare byte.
    auto palRgb = [&](int i) {
        return qRgb(u8(d, pal + 4 * i + 2), u8(d, pal + 4 * i + 1), u8(d, pal + 4 * i));
    };
    const QSet<QRgb> allowed{qRgb(0, 0, 0), qRgb(128, 128, 128), qRgb(192, 192, 192),
                             qRgb(255, 255, 255)};
    QSet<QRgb> usedColours;
    int transparent = 0;
    for (int row = 0; row < 32; ++row) {       // bottom-up rows
        const int y = 31 - row;
        for (int x = 0; x < 32; ++x) {
            // The leftmost pixel is the highest bit: x = 10 is found in byte 1 under the mask
            // 0x20.
            const bool t = u8(d, andp + row * 4 + x / 8) & (0x80 >> (x % 8));
            const int byte = u8(d, xorp + row * 16 + x / 2);
            // Two pixels share a byte, the even column in its upper half.
            const int v = (x % 2 == 0) ? (byte >> 4) : (byte & 15);
            if (t) {
                ++transparent;
                // only the corners outside the disc
                const double dx = x - 15.5, dy = y - 15.5;
                // The centre lies between pixels 15 and 16. The corner 0,0 has a squared distance
                // of 480.5, well over the 144 required.
                QVERIFY(dx * dx + dy * dy > 12.0 * 12.0);
            } else {
                usedColours.insert(palRgb(v));
            }
        }
    }
    QCOMPARE(transparent, 220);
    // Set equality works both ways: no other colour may appear, and all four must be used.
    QCOMPARE(usedColours, allowed);
}

void TstAssetFormats::appIconPngs_data()
{
    QTest::addColumn<int>("size");
    for (int s : {256, 48, 32, 24, 16})
        QTest::newRow(qPrintable(QString::number(s))) << s;
}

void TstAssetFormats::appIconPngs()
{
    QFETCH(int, size);
    const QByteArray d = readAsset(QStringLiteral("icons/mondlandung-%1.png").arg(size));
    QVERIFY(d.startsWith("\x89PNG\r\n\x1a\n"));
    // The signature takes eight bytes and the chunk length four, so the first chunk's name is at
    // 12. Its data starts at 16 with width and height, which puts bit depth at 24 and colour type
    // at 25.
    QCOMPARE(d.mid(12, 4), QByteArray("IHDR"));
    QCOMPARE(u8(d, 24), 8);   // bit depth
    QCOMPARE(u8(d, 25), 6);   // RGBA
    QImage img;
    QVERIFY(img.loadFromData(d, "PNG"));
    QCOMPARE(img.size(), QSize(size, size));
    QVERIFY(img.hasAlphaChannel());
    QCOMPARE(qAlpha(img.pixel(0, 0)), 0);                    // transparent corner
    QCOMPARE(qAlpha(img.pixel(size / 2, size / 2)), 255);    // opaque middle
}

void TstAssetFormats::appIco()
{
    const QByteArray d = readAsset(QStringLiteral("icons/mondlandung.ico"));
    QVERIFY(!d.isEmpty());
    QCOMPARE(le16(d, 2), 1);
    QCOMPARE(le16(d, 4), 5);
    const int sizes[5] = {256, 48, 32, 24, 16};
    for (int k = 0; k < 5; ++k) {
        // Directory entries of 16 bytes follow the six-byte header, so entry 2 starts at 38. The
        // images must come in the order of sizes.
        const qsizetype e = 6 + 16 * k;
        const int s = sizes[k];
        // The size field is one byte, and 256 is written as 0, which is what the mask yields.
        QCOMPARE(u8(d, e), s & 0xFF);
        QCOMPARE(u8(d, e + 1), s & 0xFF);
        QCOMPARE(le16(d, e + 6), 32);
        const quint32 size = le32(d, e + 8), off = le32(d, e + 12);
        QVERIFY(off + size <= quint32(d.size()));
        const QByteArray img = d.mid(off, size);
        // The largest image is stored as a whole PNG file, the smaller ones as bitmaps without a
        // file header.
        if (s == 256) {
            QVERIFY(img.startsWith("\x89PNG\r\n\x1a\n"));
            QImage png;
            QVERIFY(png.loadFromData(img, "PNG"));
            QCOMPARE(png.size(), QSize(256, 256));
        } else {
            QCOMPARE(le32(img, 0), 40u);
            QCOMPARE(int(le32(img, 4)), s);
            QCOMPARE(int(le32(img, 8)), 2 * s);
            QCOMPARE(le16(img, 14), 32);
            // Mask rows are padded to whole groups of 32 bits: 48 pixels take 8 bytes, 16 pixels
            // take 4.
            const int maskStride = ((s + 31) / 32) * 4;
            // For 16 pixels this is 40 + 1024 + 64 = 1128 bytes: header, colours, mask.
            QCOMPARE(img.size(), 40 + s * s * 4 + s * maskStride);
            int transparent = 0, opaque = 0;
            for (int i = 0; i < s * s; ++i) {
                // Pixels are stored as blue, green, red, alpha, so alpha is the fourth byte.
                const int a = u8(img, 40 + 4 * i + 3);
                transparent += a == 0;
                opaque += a == 255;
            }
            QVERIFY(transparent > 0 && opaque > s * s / 2);
        }
    }
}

// Supplies main() and runs the slots. The moc include after it is needed because the Q_OBJECT
// class is defined in this source file, not in a header.
QTEST_MAIN(TstAssetFormats)
#include "tst_assetformats.moc"
