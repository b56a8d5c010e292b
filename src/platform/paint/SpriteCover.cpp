/*
 * Compares two pictures pixel by pixel and keeps the last verdict under their cache keys, so
 * asking again about the same pair skips the scan.
 */
#include "platform/paint/SpriteCover.h"

bool SpriteCover::hides(const QImage &beneath, const QImage &cover)
{
    if (beneath.isNull() || cover.isNull())
        return false;
    if (m_checkedFor[0] != beneath.cacheKey() || m_checkedFor[1] != cover.cacheKey()) {
        m_hides = hidesAll(beneath, cover);
        m_checkedFor[0] = beneath.cacheKey();
        m_checkedFor[1] = cover.cacheKey();
    }
    return m_hides;
}

bool SpriteCover::hidesAll(const QImage &beneath, const QImage &cover)
{
    // The loop reads both rows by the same index as 32-bit values.
    if (beneath.size() != cover.size() || beneath.depth() != 32 || cover.depth() != 32
        || beneath.devicePixelRatio() != cover.devicePixelRatio()) {
        return false;
    }
    if (!cover.hasAlphaChannel())
        return true;
    const bool seeThrough = beneath.hasAlphaChannel();
    for (int y = 0; y < beneath.height(); ++y) {
        const QRgb *own = reinterpret_cast<const QRgb *>(beneath.constScanLine(y));
        const QRgb *over = reinterpret_cast<const QRgb *>(cover.constScanLine(y));
        for (int x = 0; x < beneath.width(); ++x) {
            // Cover alpha 254 over a drawn pixel already fails; over alpha 0 beneath it passes.
            if ((!seeThrough || qAlpha(own[x]) != 0) && qAlpha(over[x]) != 255)
                return false;
        }
    }
    return true;
}
