"""Window icon (fenster.ico, 32x32 4 bpp) and the desktop icon set."""
import io

import numpy as np
from PIL import Image

from binfmt import bmp_4bpp, bmp_32bpp, write_ico

VGA16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
         (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
         (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, LGREY, GREY, WHITE = 0, 7, 8, 15


def moon_disc_mask(n_opaque=804):
    yy, xx = np.mgrid[0:32, 0:32]
    r2 = (xx - 15.5) ** 2 + (yy - 15.5) ** 2
    for t in np.unique(r2):
        m = r2 <= t
        if m.sum() == n_opaque:
            return m
    # fall back: closest smaller disc plus symmetric groups of 4 pixels
    vals = np.unique(r2)
    t = max(v for v in vals if (r2 <= v).sum() <= n_opaque)
    m = r2 <= t
    ring = np.argwhere(r2 == vals[np.searchsorted(vals, t) + 1])
    for (y, x) in ring:
        if m.sum() >= n_opaque:
            break
        if y < 16 and x < 16:
            for (yy_, xx_) in ((y, x), (y, 31 - x), (31 - y, x), (31 - y, 31 - x)):
                m[yy_, xx_] = True
    assert m.sum() == n_opaque
    return m


def make_window_icon(path):
    m = moon_disc_mask()
    idx = np.zeros((32, 32), np.uint8)
    idx[m] = LGREY
    yy, xx = np.mgrid[0:32, 0:32]
    craters = [(10, 11, 3.6), (20, 9, 2.2), (21, 19, 4.2), (11, 22, 2.6), (16, 14, 1.6),
               (7, 17, 1.5), (26, 13, 1.4), (16, 27, 1.5)]
    for (cx, cy, r) in craters:
        d = np.sqrt((xx - cx) ** 2 + (yy - cy) ** 2)
        idx[m & (d <= r)] = GREY
        # bright rim on the lower right side of each crater
        rim = m & (d > r) & (d <= r + 1.0) & ((xx - cx) + (yy - cy) > 0.9 * r)
        idx[rim] = WHITE
    # black outline: disc pixels with a 4-neighbour outside
    p = np.pad(m, 1)
    inner = p[1:-1, 1:-1] & p[:-2, 1:-1] & p[2:, 1:-1] & p[1:-1, :-2] & p[1:-1, 2:]
    idx[m & ~inner] = BLACK
    idx[~m] = BLACK
    write_ico(path, [(32, 32, 16, 4, bmp_4bpp(idx, VGA16, m))])
    return idx, m


# ---------------------------------------------------------------- desktop icon
def render_app_icon(S=1024):
    yy, xx = (np.mgrid[0:S, 0:S].astype(np.float32) + 0.5) / S
    rgba = np.zeros((S, S, 4), np.float32)

    def over(col, a):
        a = np.clip(a, 0, 1)[..., None]
        rgba[..., :3] = rgba[..., :3] * (1 - a) + np.asarray(col, np.float32)[..., :3] * a
        rgba[..., 3:] = rgba[..., 3:] * (1 - a) + a

    aa = 1.5 / S
    # rounded-square night sky
    m, rad = 0.06, 0.2
    qx = np.clip(np.abs(xx - 0.5) - (0.5 - m - rad), 0, None)
    qy = np.clip(np.abs(yy - 0.5) - (0.5 - m - rad), 0, None)
    sd = np.sqrt(qx * qx + qy * qy) - rad
    bg_a = np.clip(0.5 - sd / aa, 0, 1)
    top = np.array([0.05, 0.07, 0.20]); bot = np.array([0.10, 0.16, 0.38])
    bgc = top + (bot - top) * yy[..., None]
    rgba[..., :3] = bgc
    rgba[..., 3] = bg_a
    rng = np.random.default_rng(5)
    for _ in range(14):
        sx, sy = rng.uniform(0.14, 0.86), rng.uniform(0.12, 0.5)
        r = rng.uniform(0.004, 0.009)
        d = np.sqrt((xx - sx) ** 2 + (yy - sy) ** 2)
        over((1, 1, 0.9), np.clip(0.5 - (d - r) / aa, 0, 1) * bg_a * 0.9)
    # crescent moon, lower left
    cx, cy, R = 0.40, 0.66, 0.30
    d1 = np.sqrt((xx - cx) ** 2 + (yy - cy) ** 2)
    d2 = np.sqrt((xx - (cx + 0.16)) ** 2 + (yy - (cy - 0.13)) ** 2)
    cres = np.clip(0.5 - (d1 - R) / aa, 0, 1) * np.clip(0.5 + (d2 - R * 0.92) / aa, 0, 1)
    cres *= bg_a
    shade = 0.80 + 0.20 * np.clip((cx - xx) / R + 0.5, 0, 1)
    mooncol = np.stack([0.90 * shade, 0.89 * shade, 0.84 * shade], -1)
    for (kx, ky, kr) in [(0.22, 0.66, 0.045), (0.31, 0.82, 0.035), (0.20, 0.52, 0.025),
                         (0.45, 0.88, 0.03)]:
        dk = np.sqrt((xx - kx) ** 2 + (yy - ky) ** 2)
        mooncol = mooncol * (1 - 0.22 * np.clip(0.5 - (dk - kr) / aa, 0, 1))[..., None]
    over(mooncol, cres)
    # saucer lander, upper right, with two blue flames
    lx, ly = 0.64, 0.36
    # flames
    for fx in (lx - 0.14, lx + 0.14):
        t = np.clip((yy - (ly + 0.03)) / 0.17, 0, 1)
        hw = 0.028 * (1 - t) ** 0.8
        fl = (np.abs(xx - fx) < hw) & (yy > ly + 0.02) & (yy < ly + 0.20)
        core = np.clip(1 - np.abs(xx - fx) / (hw + 1e-6), 0, 1) * (1 - t)
        fc = np.stack([0.45 + 0.55 * core, 0.65 + 0.35 * core, np.ones_like(core)], -1)
        over(fc, fl.astype(np.float32))
    # body: lens
    ex = (xx - lx) / 0.25
    ey = (yy - ly) / 0.055
    body = ex * ex + ey * ey
    body_a = np.clip((1 - body) * 12, 0, 1)
    g = np.clip(0.5 - (yy - ly) / 0.11, 0, 1)
    bodyc = np.stack([0.55 + 0.40 * g, 0.58 + 0.40 * g, 0.64 + 0.36 * g], -1)
    # dome
    dx = (xx - lx) / 0.10
    dy = (yy - (ly - 0.025)) / 0.085
    dome_a = np.clip((1 - dx * dx - dy * dy) * 10, 0, 1) * (yy < ly - 0.01)
    hl = np.clip(1 - np.sqrt(((xx - lx + 0.035) / 0.04) ** 2 + ((yy - ly + 0.07) / 0.02) ** 2), 0, 1)
    domec = np.stack([0.45 + 0.5 * hl, 0.62 + 0.38 * hl, 0.85 + 0.15 * hl], -1)
    # dark outline for legibility at small sizes
    outl = np.clip((1.0 - np.minimum(body, dx * dx + dy * dy + (yy >= ly - 0.01) * 9)) * 4, 0, 1)
    sil = np.maximum(body_a, dome_a)
    rgba_sil = np.clip(sil + 0.0, 0, 1)
    grow = np.clip((1.35 - np.minimum(body * 0.86, (dx * dx + dy * dy) * 0.8 + (yy >= ly - 0.005) * 9)) * 10, 0, 1)
    over((0.03, 0.04, 0.10), grow)
    over(domec, dome_a)
    over(bodyc, body_a)
    # rim lights
    for k in range(-3, 4):
        px = lx + k * 0.065
        d = np.sqrt(((xx - px) / 0.012) ** 2 + ((yy - ly - 0.004) / 0.012) ** 2)
        over((1.0, 0.82, 0.3), np.clip((1 - d) * 6, 0, 1) * body_a)
    return (np.clip(rgba, 0, 1) * 255 + 0.5).astype(np.uint8)


def svg_app_icon():
    """The desktop icon as SVG: the shapes of render_app_icon, on a 256 grid."""
    S = 256

    def n(v):
        return f"{v * S:.2f}".rstrip("0").rstrip(".")

    def rgb(c):
        return "#" + "".join(f"{round(min(max(v, 0), 1) * 255):02x}" for v in c)

    m, rad = 0.06, 0.2
    top, bot = (0.05, 0.07, 0.20), (0.10, 0.16, 0.38)
    rng = np.random.default_rng(5)
    stars = []
    for _ in range(14):
        sx, sy = rng.uniform(0.14, 0.86), rng.uniform(0.12, 0.5)
        r = rng.uniform(0.004, 0.009)
        stars.append(f'<circle cx="{n(sx)}" cy="{n(sy)}" r="{n(r)}"/>')
    cx, cy, R = 0.40, 0.66, 0.30
    moon = [0.90, 0.89, 0.84]
    craters = "".join(f'<circle cx="{n(kx)}" cy="{n(ky)}" r="{n(kr)}"/>'
                      for (kx, ky, kr) in [(0.22, 0.66, 0.045), (0.31, 0.82, 0.035),
                                           (0.20, 0.52, 0.025), (0.45, 0.88, 0.03)])
    lx, ly = 0.64, 0.36
    flames = "".join(
        f'<path d="M{n(fx - 0.028)} {n(ly + 0.03)}Q{n(fx - 0.018)} {n(ly + 0.12)} {n(fx)} {n(ly + 0.20)}'
        f'Q{n(fx + 0.018)} {n(ly + 0.12)} {n(fx + 0.028)} {n(ly + 0.03)}Z"/>'
        for fx in (lx - 0.14, lx + 0.14))
    lights = "".join(f'<circle cx="{n(lx + k * 0.065)}" cy="{n(ly + 0.004)}" r="{n(0.012)}"/>'
                     for k in range(-3, 4))
    # The dark outline: body and dome grown as in the raster version.
    grow_body, grow_dome = np.sqrt(1.35 / 0.86), np.sqrt(1.35 / 0.8)
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="{S}" height="{S}" viewBox="0 0 {S} {S}">
<defs>
<linearGradient id="sky" x1="0" y1="0" x2="0" y2="{S}" gradientUnits="userSpaceOnUse">\
<stop offset="0" stop-color="{rgb(top)}"/><stop offset="1" stop-color="{rgb(bot)}"/></linearGradient>
<linearGradient id="moonlight" x1="{n(cx - R / 2)}" y1="0" x2="{n(cx + R / 2)}" y2="0" gradientUnits="userSpaceOnUse">\
<stop offset="0" stop-color="{rgb(moon)}"/><stop offset="1" stop-color="{rgb([v * 0.8 for v in moon])}"/></linearGradient>
<linearGradient id="flame" x1="0" y1="{n(ly + 0.03)}" x2="0" y2="{n(ly + 0.20)}" gradientUnits="userSpaceOnUse">\
<stop offset="0" stop-color="#e6f0ff"/><stop offset="1" stop-color="{rgb((0.45, 0.65, 1))}" stop-opacity="0.6"/></linearGradient>
<linearGradient id="hull" x1="0" y1="{n(ly - 0.055)}" x2="0" y2="{n(ly + 0.055)}" gradientUnits="userSpaceOnUse">\
<stop offset="0" stop-color="{rgb((0.95, 0.98, 1.0))}"/><stop offset="1" stop-color="{rgb((0.55, 0.58, 0.64))}"/></linearGradient>
<radialGradient id="glass" cx="{n(lx - 0.035)}" cy="{n(ly - 0.07)}" r="{n(0.08)}" gradientUnits="userSpaceOnUse">\
<stop offset="0" stop-color="{rgb((0.95, 1, 1))}"/><stop offset="1" stop-color="{rgb((0.45, 0.62, 0.85))}"/></radialGradient>
<clipPath id="frame"><rect x="{n(m)}" y="{n(m)}" width="{n(1 - 2 * m)}" height="{n(1 - 2 * m)}" rx="{n(rad)}"/></clipPath>
<mask id="crescent"><rect width="{S}" height="{S}" fill="#000"/>\
<circle cx="{n(cx)}" cy="{n(cy)}" r="{n(R)}" fill="#fff"/>\
<circle cx="{n(cx + 0.16)}" cy="{n(cy - 0.13)}" r="{n(R * 0.92)}" fill="#000"/></mask>
<clipPath id="upper"><rect width="{S}" height="{n(ly - 0.01)}"/></clipPath>
<clipPath id="upper-outline"><rect width="{S}" height="{n(ly - 0.005)}"/></clipPath>
</defs>
<g clip-path="url(#frame)">
<rect width="{S}" height="{S}" fill="url(#sky)"/>
<g fill="{rgb((1, 1, 0.9))}" fill-opacity="0.9">{"".join(stars)}</g>
<g mask="url(#crescent)"><rect width="{S}" height="{S}" fill="url(#moonlight)"/>\
<g fill="#000" fill-opacity="0.22">{craters}</g></g>
</g>
<g fill="url(#flame)">{flames}</g>
<g fill="{rgb((0.03, 0.04, 0.10))}">\
<ellipse cx="{n(lx)}" cy="{n(ly)}" rx="{n(0.25 * grow_body)}" ry="{n(0.055 * grow_body)}"/>\
<ellipse clip-path="url(#upper-outline)" cx="{n(lx)}" cy="{n(ly - 0.025)}" rx="{n(0.10 * grow_dome)}" ry="{n(0.085 * grow_dome)}"/></g>
<ellipse clip-path="url(#upper)" cx="{n(lx)}" cy="{n(ly - 0.025)}" rx="{n(0.10)}" ry="{n(0.085)}" fill="url(#glass)"/>
<ellipse cx="{n(lx)}" cy="{n(ly)}" rx="{n(0.25)}" ry="{n(0.055)}" fill="url(#hull)"/>
<g fill="{rgb((1.0, 0.82, 0.3))}">{lights}</g>
</svg>
"""


def make_app_icons(icondir):
    with open(f"{icondir}/mondlandung.svg", "w", encoding="utf-8") as svg:
        svg.write(svg_app_icon())
    big = Image.fromarray(render_app_icon(1024), "RGBA").convert("RGBa")
    imgs = {}
    for s in (256, 128, 64, 48, 32, 24, 16):
        im = big.resize((s, s), Image.BOX).convert("RGBA")
        imgs[s] = im
        im.save(f"{icondir}/mondlandung-{s}.png", optimize=True)
    buf = io.BytesIO()
    imgs[256].save(buf, format="PNG", optimize=True)
    entries = [(256, 256, 0, 32, buf.getvalue())]
    for s in (48, 32, 24, 16):
        entries.append((s, s, 0, 32, bmp_32bpp(np.asarray(imgs[s]))))
    write_ico(f"{icondir}/mondlandung.ico", entries)


def make_all(assetdir):
    make_window_icon(f"{assetdir}/icons/fenster.ico")
    make_app_icons(f"{assetdir}/icons")
