"""The four GIF sprites: lander, lander with flames, parachute, explosion."""
import numpy as np
from PIL import Image

from binfmt import write_gif

F32 = np.float32
TRANSPARENT = 255


def norm3(x, y, z):
    l = np.sqrt(x * x + y * y + z * z) + 1e-9
    return x / l, y / l, z / l


def quantize(rgb, sel, ncolors):
    """Median-cut the colours of the selected pixels to ncolors.

    Returns (palette Nx3 uint8 sorted by luminance, index array for the selected pixels).
    """
    px = np.clip(rgb[sel] * 255 + 0.5, 0, 255).astype(np.uint8)
    strip = Image.fromarray(px.reshape(1, -1, 3), "RGB")
    q = strip.quantize(colors=ncolors, method=Image.Quantize.MEDIANCUT,
                       dither=Image.Dither.NONE)
    idx = np.asarray(q).reshape(-1)
    pal = np.array(q.getpalette()[:3 * ncolors], dtype=np.uint8).reshape(-1, 3)
    used = np.unique(idx)
    pal = pal[used]
    remap = np.zeros(256, dtype=np.int64)
    remap[used] = np.arange(len(used))
    idx = remap[idx]
    # avoid duplicates of pure black (index 0 is the black entry)
    pal[(pal == 0).all(axis=1)] = (1, 1, 1)
    lum = pal.astype(np.int64) @ np.array([299, 587, 114])
    order = np.argsort(lum, kind="stable")
    inv = np.empty_like(order)
    inv[order] = np.arange(len(order))
    return pal[order], inv[idx]


def edge_of(mask):
    """Pixels of mask that have a 4-neighbour outside it."""
    m = np.pad(mask, 1)
    inner = m[1:-1, 1:-1] & m[:-2, 1:-1] & m[2:, 1:-1] & m[1:-1, :-2] & m[1:-1, 2:]
    return mask & ~inner


def bbox(mask):
    ys, xs = np.nonzero(mask)
    return xs.min(), ys.min(), xs.max(), ys.max()


def coverage(fn, h, w, ss=4):
    """Fraction of each pixel covered by fn(x, y) (pixel centres are integers)."""
    o = (np.arange(ss) + 0.5) / ss - 0.5
    acc = np.zeros((h, w), dtype=F32)
    yy, xx = np.mgrid[0:h, 0:w].astype(F32)
    for dy in o:
        for dx in o:
            acc += fn(xx + dx, yy + dy)
    return acc / (ss * ss)


# ---------------------------------------------------------------- lander
LW, LH = 240, 128
BODY_CX, BODY_R = 120.5, 111.5
DOME_CX = 120.0
RIM_TOP, RIM_BOT = 66.0, 69.0


def y_top(r):
    t = np.clip(r / BODY_R, 0, 1)
    return RIM_TOP - 10.5 * (1 - t * t)


def y_bot(r):
    t = np.clip(r / BODY_R, 0, 1)
    return RIM_BOT + 9.0 * (1 - t * t) ** 0.7


DOME_A, DOME_Y0 = 42.0, 57.0
DOME_B = (DOME_Y0 - 41.0) / np.sqrt(1 - (16.5 / DOME_A) ** 2)
BULGE_A, BULGE_B, BULGE_Y0 = 34.0, 16.6, 76.0


def lander_parts(x, y):
    """Masks of body, dome, bulge for sample points (x, y)."""
    rb = np.abs(x - BODY_CX)
    body = (rb <= BODY_R) & (y >= y_top(rb) - 0.5) & (y <= y_bot(rb) + 0.5)
    rd = np.abs(x - DOME_CX)
    dome = (y >= 40.5) & (y <= DOME_Y0) & ((rd / DOME_A) ** 2 + ((DOME_Y0 - y) / DOME_B) ** 2 <= 1.0)
    rq = np.abs(x - BODY_CX)
    bulge = (y >= BULGE_Y0) & ((rq / BULGE_A) ** 2 + ((y - BULGE_Y0) / BULGE_B) ** 2 <= 1.0)
    return body, dome, bulge


def render_lander():
    h, w = LH, LW
    cov = coverage(lambda x, y: np.any(lander_parts(x, y), axis=0).astype(F32), h, w)
    mask = cov >= 0.5
    yy, xx = np.mgrid[0:h, 0:w].astype(F32)
    body, dome, bulge = lander_parts(xx, yy)

    # ---- front-surface point and normal for each part, z-buffered
    zbuf = np.full((h, w), -1e9, F32)
    nx = np.zeros((h, w), F32); ny = np.zeros((h, w), F32); nz = np.ones((h, w), F32)
    part = np.zeros((h, w), np.int8)       # 1 top, 2 rim, 3 bottom, 4 dome, 5 bulge
    phi = np.zeros((h, w), F32)

    X = xx - BODY_CX
    # upper surface: find r with y_top(r) = y  ->  1 - t^2 = (RIM_TOP - y)/10.5
    s = np.clip((RIM_TOP - yy) / 10.5, 0, 1)
    r_up = BODY_R * np.sqrt(1 - s)
    r_up = np.maximum(r_up, np.abs(X))
    z_up = np.sqrt(np.maximum(r_up ** 2 - X ** 2, 0))
    # outward normal of height -y_top(r): radial part -d(height)/dr = 21 r / R^2
    up_n = norm3(21.0 / BODY_R ** 2 * X, np.ones_like(X), 21.0 / BODY_R ** 2 * z_up)
    sel = body & (yy < RIM_TOP)
    zbuf[sel] = z_up[sel]; part[sel] = 1
    nx[sel], ny[sel], nz[sel] = up_n[0][sel], up_n[1][sel], up_n[2][sel]

    # rim band (cylinder)
    z_rim = np.sqrt(np.maximum(BODY_R ** 2 - X ** 2, 0))
    sel = body & (yy >= RIM_TOP) & (yy <= RIM_BOT)
    zbuf[sel] = z_rim[sel]; part[sel] = 2
    rn = norm3(X, 0.25 * (RIM_TOP + RIM_BOT - 2 * yy) / 1.5, z_rim)
    nx[sel], ny[sel], nz[sel] = rn[0][sel], rn[1][sel], rn[2][sel]

    # lower surface: y_bot(r) = y -> (1-t^2)^0.7 = (y-RIM_BOT)/9
    s = np.clip((yy - RIM_BOT) / 9.0, 0, 1) ** (1 / 0.7)
    r_lo = np.maximum(BODY_R * np.sqrt(1 - s), np.abs(X))
    z_lo = np.sqrt(np.maximum(r_lo ** 2 - X ** 2, 0))
    t = np.clip(r_lo / BODY_R, 0, 0.999)
    dh = 9.0 * 0.7 * (1 - t * t) ** (-0.3) * 2 * t / BODY_R  # d(height)/dr, height=-y_bot
    lo_n = norm3(dh * X / (r_lo + 1e-6), -np.ones_like(X), dh * z_lo / (r_lo + 1e-6))
    sel = body & (yy > RIM_BOT)
    zbuf[sel] = z_lo[sel]; part[sel] = 3
    nx[sel], ny[sel], nz[sel] = lo_n[0][sel], lo_n[1][sel], lo_n[2][sel]

    phi_body = np.arctan2(X, np.where(part == 1, z_up, np.where(part == 2, z_rim, z_lo)))

    # dome (ellipsoid)
    Xd = xx - DOME_CX
    Yd = DOME_Y0 - yy
    q = 1 - (Yd / DOME_B) ** 2 - (Xd / DOME_A) ** 2
    z_d = DOME_A * np.sqrt(np.maximum(q, 0))
    dn = norm3(Xd / DOME_A ** 2, Yd / DOME_B ** 2, z_d / DOME_A ** 2)
    sel = dome & (z_d >= zbuf - 0.5)
    zbuf[sel] = z_d[sel]; part[sel] = 4
    nx[sel], ny[sel], nz[sel] = dn[0][sel], dn[1][sel], dn[2][sel]

    # bulge (ellipsoid below)
    Yb = BULGE_Y0 - yy
    q = 1 - (Yb / BULGE_B) ** 2 - (X / BULGE_A) ** 2
    z_b = BULGE_A * np.sqrt(np.maximum(q, 0))
    bn = norm3(X / BULGE_A ** 2, Yb / BULGE_B ** 2, z_b / BULGE_A ** 2)
    sel = bulge & (z_b >= zbuf - 0.5)
    zbuf[sel] = z_b[sel]; part[sel] = 5
    nx[sel], ny[sel], nz[sel] = bn[0][sel], bn[1][sel], bn[2][sel]

    # ---- shading: brushed silver
    L = np.array(norm3(-0.55, 0.65, 0.55))
    ndl = np.clip(nx * L[0] + ny * L[1] + nz * L[2], 0, 1)
    H = np.array(norm3(L[0], L[1], L[2] + 1.0))
    shine = np.clip(nx * H[0] + ny * H[1] + nz * H[2], 0, 1) ** 40
    # environment: reflection of a bright horizon band and dark sky / grey ground
    ry = 2 * nz * ny            # y of reflected view vector (view = +z)
    env = 0.55 + 0.35 * np.exp(-((ry - 0.1) / 0.25) ** 2) - 0.25 * np.clip(ry, 0, 1)
    base = 0.18 + 0.55 * ndl + 0.35 * env
    col = np.stack([base * 0.93, base * 0.96, base * 1.02], -1)
    col += shine[..., None] * np.array([1.0, 1.0, 0.97]) * 0.7

    # dome: darker smoked glass with a blue tint
    dsel = part == 4
    glass = np.stack([0.16 + 0.45 * ndl, 0.22 + 0.5 * ndl, 0.32 + 0.55 * ndl], -1)
    glass += (shine ** 0.5)[..., None] * 0.9
    col[dsel] = glass[dsel]
    # hatch ring around the flat top of the dome
    col[dsel & (yy <= 42.5)] *= 0.82

    # panel seams on the upper surface and the bulge (meridians every 20 deg)
    phi_all = np.where(part == 5, np.arctan2(X, z_b), phi_body)
    seam_d = np.abs(((phi_all / np.deg2rad(20.0))) % 1.0 - 0.5) * np.deg2rad(20.0)
    rad = np.where(part == 1, r_up, np.where(part == 5, BULGE_A, r_lo))
    seam_px = seam_d * rad * np.cos(phi_all)
    seam = ((part == 3) | (part == 5)) & (seam_px < 0.6) & (np.abs(phi_all) < 1.35)
    col[seam] *= 0.72
    # grooves at the rim band edges
    col[(part == 2) & ((yy == RIM_TOP) | (yy == RIM_BOT))] *= 0.6
    col[(part == 1) & (np.abs(yy - 60) < 0.5) & (np.abs(X) > 50)] *= 0.85
    # row of portholes along the rim band
    for k in range(-6, 7):
        ph = k * np.deg2rad(12.0)
        px = BODY_CX + BODY_R * np.sin(ph)
        w_ = 1.6 * np.cos(ph) + 0.4
        sel = (part == 2) & (np.abs(xx - px) <= w_) & (np.abs(yy - 67.5) <= 0.6)
        glow = np.array([1.0, 0.82, 0.35]) * (0.75 + 0.25 * np.cos(ph))
        col[sel] = glow
    # landing lights under the bulge
    for px in (108.0, 133.0):
        sel = (part == 5) & (np.abs(xx - px) <= 1.5) & (np.abs(yy - 89) <= 0.6)
        col[sel] = (0.95, 0.35, 0.25)

    col = np.clip(col, 0, 1)
    # part boundaries: dark line where the dome meets the saucer, bulge meets body
    pb = np.zeros_like(mask)
    pb[1:, :] |= (part[1:, :] != part[:-1, :]) & ((part[1:, :] == 4) | (part[:-1, :] == 4) |
                                                 (part[1:, :] == 5) | (part[:-1, :] == 5))
    pb[:, 1:] |= (part[:, 1:] != part[:, :-1]) & ((part[:, 1:] == 4) | (part[:, :-1] == 4))
    pb &= mask & (part != 0)
    col[pb] *= 0.45
    black = edge_of(mask)
    return col, mask, black


def quantize_to(rgb, sel, target):
    """Median cut asking for as many colours as needed to use about target."""
    best = None
    for n in range(target, min(255, target + 40) + 1):
        pal, qi = quantize(rgb, sel, n)
        if best is None or abs(len(pal) - target) < abs(len(best[0]) - target):
            best = (pal, qi)
        if len(pal) >= target:
            break
    return best


def sprite_indices(col, mask, black, ncolors, first=1):
    """Indices for a sprite: black -> 0, other opaque -> first.., rest -> 255."""
    idx = np.full(mask.shape, TRANSPARENT, np.uint8)
    sel = mask & ~black
    pal, qi = quantize_to(col, sel, ncolors)
    idx[sel] = (qi + first).astype(np.uint8)
    idx[mask & black] = 0
    return idx, pal


def make_palette(entries):
    """entries: list of (start index, Nx3 colours)."""
    pal = np.zeros((256, 3), np.uint8)
    for start, cols in entries:
        pal[start:start + len(cols)] = cols
    pal[0] = 0
    pal[255] = 0
    return pal


# flames: rectangles under the rim (inclusive)
FLAMES = [(18, 25), (213, 221)]
FLAME_Y0, FLAME_Y1 = 72, 94


def render_flames(craft_mask):
    h, w = craft_mask.shape
    yy, xx = np.mgrid[0:h, 0:w].astype(F32)
    col = np.zeros((h, w, 3), F32)
    fm = np.zeros((h, w), bool)
    for (x0, x1) in FLAMES:
        cx = (x0 + x1) / 2.0
        hw0 = (x1 - x0 + 1) / 2.0
        t = np.clip((yy - (FLAME_Y0 - 1)) / (FLAME_Y1 - FLAME_Y0 + 1.0), 0, 1)
        hw = hw0 * (1 - t ** 1.6) ** 0.55
        hw = np.maximum(hw, 0.55)
        inside = (np.abs(xx - cx) <= hw) & (yy >= FLAME_Y0) & (yy <= FLAME_Y1) & \
                 (xx >= x0) & (xx <= x1) & ~craft_mask
        e = np.clip(np.abs(xx - cx) / hw, 0, 1)
        heat = np.clip(1.05 - 0.75 * e ** 1.5 - 0.8 * t ** 1.3, 0, 1)
        white = np.array([1.0, 1.0, 1.0])
        blue1 = np.array([0.62, 0.78, 1.0])
        blue2 = np.array([0.16, 0.36, 0.95])
        c = np.where(heat[..., None] > 0.55,
                     blue1 + (white - blue1) * ((heat[..., None] - 0.55) / 0.45),
                     blue2 + (blue1 - blue2) * (heat[..., None] / 0.55))
        col[inside] = c[inside]
        fm |= inside
    return col, fm


def make_landers(outdir):
    col, mask, black = render_lander()
    assert bbox(mask) == (9, 41, 232, 92), bbox(mask)
    assert np.array_equal(np.nonzero(mask[41])[0], np.arange(104, 137)), np.nonzero(mask[41])
    idx, pal = sprite_indices(col, mask, black, 232)
    k = len(pal)
    palette = make_palette([(1, pal)])
    write_gif(f"{outdir}/lande.gif", idx, palette)

    fcol, fmask = render_flames(mask)
    fidx = idx.copy()
    fpal, fqi = quantize_to(fcol, fmask, 15)
    fidx[fmask] = (fqi + 1 + k).astype(np.uint8)
    assert 1 + k + len(fpal) <= 255
    fpalette = make_palette([(1, pal), (1 + k, fpal)])
    write_gif(f"{outdir}/landeduese.gif", fidx, fpalette)
    return idx, fidx


# ---------------------------------------------------------------- parachute
PW, PH = 136, 301
P_CX = 65.0
P_RMAX = 59.5
P_YW = 58.0       # row where the canopy is widest
GORES = 20


def canopy_R(y):
    top = P_RMAX * np.sqrt(np.clip(1 - ((P_YW - y) / (P_YW - 2.6)) ** 2, 0, 1))
    skirt = P_RMAX - 7.5 * ((y - P_YW) / 13.0) ** 2
    return np.where(y <= P_YW, top, skirt)


def render_parachute():
    h, w = PH, PW
    yy, xx = np.mgrid[0:h, 0:w].astype(F32)
    X = xx - P_CX

    def canopy_fn(x, y):
        R = canopy_R(y)
        r = np.abs(x - P_CX)
        z = np.sqrt(np.maximum(R * R - (x - P_CX) ** 2, 0))
        ph = np.arctan2(x - P_CX, z)
        edge = 71.4 - 4.0 * np.sin(GORES / 2 * (ph + np.pi / GORES)) ** 2
        return ((r <= R) & (y >= 2.5) & (y <= edge)).astype(F32)

    cmask = coverage(canopy_fn, h, w) >= 0.5
    R = canopy_R(yy)
    z = np.sqrt(np.maximum(R * R - X * X, 0))
    ph = np.arctan2(X, z)
    # normal of the surface of revolution
    dy = 0.5
    dR = (canopy_R(yy + dy) - canopy_R(yy - dy)) / (2 * dy)   # dR/dy (y down)
    nx, ny, nz = norm3(X / (R + 1e-6), dR, z / (R + 1e-6))
    # gores: each bulges like a cylinder between two seams
    g = (ph / (2 * np.pi / GORES)) + 0.5 + 0.25
    gi = np.floor(g).astype(int)
    gf = g - np.floor(g)
    bulge = np.sin(np.pi * gf)
    L = np.array(norm3(-0.5, 0.7, 0.5))
    ndl = np.clip(nx * L[0] + ny * L[1] + nz * L[2], 0, 1)
    shade = 0.36 + 0.58 * ndl * (0.75 + 0.25 * bulge) + 0.08 * bulge
    colours = np.array([
        (0.93, 0.45, 0.10),   # orange
        (0.95, 0.94, 0.90),   # white
        (0.50, 0.27, 0.12),   # brown
        (0.88, 0.78, 0.58),   # beige
    ])
    base = colours[gi % 4]
    # a white band near the skirt, a thin brown band near the apex
    band = (yy >= 60) & (yy <= 63)
    base[band] = base[band] * 0.35 + np.array([0.97, 0.95, 0.9]) * 0.65
    apex = (yy >= 8) & (yy <= 9)
    base[apex] = base[apex] * 0.4 + np.array([0.45, 0.25, 0.1]) * 0.6
    col = base * shade[..., None]
    Hh = np.array(norm3(L[0], L[1], L[2] + 1.0))
    shine = np.clip(nx * Hh[0] + ny * Hh[1] + nz * Hh[2], 0, 1) ** 12 * 0.10
    col = col + shine[..., None]
    seam = (np.minimum(gf, 1 - gf) * (2 * np.pi / GORES) * R * np.cos(ph)) < 0.55
    col[seam] *= 0.78
    col = np.clip(col, 0, 1)
    outline = edge_of(cmask)
    col[outline] = col[outline] * 0.45 + np.array([0.25, 0.12, 0.05]) * 0.55

    # suspension lines, two pixels wide
    lmask = np.zeros((h, w), bool)
    lcol = np.zeros((h, w, 3), F32)
    for (xa, xb, side) in ((13, 64, 0), (116, 67, 1)):
        for y in range(72, 214):
            t = (y - 72) / (213 - 72)
            x = int(round(xa + (xb - xa) * t))
            pxs = (x, x + 1) if side == 0 else (x - 1, x)
            for i, px in enumerate(pxs):
                lmask[y, px] = True
                v = 0.97 - 0.12 * i - 0.05 * t
                lcol[y, px] = (v, v, v * 0.98)
    lmask &= ~cmask
    col[lmask] = lcol[lmask]
    mask = cmask | lmask
    return col, mask


def make_parachute(outdir):
    col, mask = render_parachute()
    assert bbox(mask) == (6, 3, 124, 213), bbox(mask)
    assert mask[72, 13] and mask[72, 116]
    assert np.array_equal(np.nonzero(mask[213])[0], np.array([64, 65, 66, 67]))
    idx, pal = sprite_indices(col, mask, np.zeros_like(mask), 251)
    write_gif(f"{outdir}/fallschirm.gif", idx, make_palette([(1, pal)]))
    return idx


# ---------------------------------------------------------------- explosion
EW, EH = 300, 168
EBOX = (61, 43, 248, 139)


ENV_POWER = 2.0     # roundness of the envelope: 2 an ellipse, large a box
ENV_RAGGED = 0.20   # how much the billows push and pull the envelope's edge


def fit_envelope(f, xx, yy, noise):
    """A rounded, ragged envelope around the cloud, grown side by side just
    until the cloud reaches each edge of EBOX, and clipped to EBOX: a cloud
    cut by the box alone ends in long straight rows.
    """
    x0, y0, x1, y1 = EBOX
    side = np.array([x0 + 8, y0 + 8, x1 - 8, y1 - 8], dtype=np.float64)
    outwards = np.array([-1, -1, 1, 1])
    target = np.array(EBOX)
    box = (xx >= x0) & (xx <= x1) & (yy >= y0) & (yy <= y1)
    for _ in range(800):
        cx, cy = (side[0] + side[2]) / 2, (side[1] + side[3]) / 2
        ax, ay = (side[2] - side[0]) / 2, (side[3] - side[1]) / 2
        g = (np.abs(xx - cx) / ax) ** ENV_POWER + (np.abs(yy - cy) / ay) ** ENV_POWER
        inside = (g < 1.0 + ENV_RAGGED * noise) & box
        reached = np.array(bbox((f > 0) & inside)) == target
        if reached.all():
            return inside
        side += np.where(reached, 0, outwards * 0.125)
    raise AssertionError("the explosion cloud does not fill its box")


def render_explosion():
    from common import fbm
    h, w = EH, EW
    rng = np.random.default_rng(4711)
    yy, xx = np.mgrid[0:h, 0:w].astype(F32)
    cx = 154.5
    n1 = fbm(xx / 9.0, yy / 9.0, seed=91, octaves=4)
    n2 = fbm(xx / 4.0, yy / 4.0, seed=92, octaves=3)
    billow = 1.0 - 2.0 * np.abs(fbm(xx / 7.0, yy / 7.0, seed=93, octaves=3))

    def ell(x0, y0, ax, ay):
        return np.sqrt(((xx - x0) / ax) ** 2 + ((yy - y0) / ay) ** 2)

    # cap: dome on top, flatter underside, rolled edges
    d_cap = np.minimum(ell(cx, 74, 55, 29), ell(cx, 69, 48, 24))
    d_cap = np.where(yy > 76, np.maximum(d_cap, ell(cx, 70, 57, 22)), d_cap)
    # stem
    sw = 11 + 9 * np.clip((yy - 100) / 22.0, 0, 1) ** 2
    d_stem = np.where((yy > 80) & (yy < 128), np.abs(xx - cx - 1.5 * np.sin(yy / 6.0)) / sw, 9.0)
    # base: broad low skirt sitting on the ground
    d_base = ell(cx, 123, 97, 14)
    d_base = np.minimum(d_base, ell(cx - 30, 121, 52, 16))
    d_base = np.minimum(d_base, ell(cx + 34, 122, 50, 15))
    pert = 0.17 * billow + 0.10 * n1
    f_cap = 1.0 - d_cap + pert
    f_stem = 1.0 - d_stem + 0.25 * n1
    f_base = 1.0 - d_base + 0.22 * billow + 0.12 * n1
    f = np.maximum(np.maximum(f_cap, f_stem), f_base)
    mask = (f > 0) & fit_envelope(f, xx, yy, n2)
    # heat: hot white-yellow core of the cap, orange rim, orange-brown base
    core = np.clip(1.0 - ell(cx + 3, 66, 38, 18), 0, 1)
    heat = np.where(f_cap >= np.maximum(f_stem, f_base),
                    0.55 + 0.55 * core + 0.22 * np.clip(f_cap, 0, 0.4) / 0.4,
                    np.where(f_stem >= f_base,
                             0.55 + 0.15 * np.clip(1 - np.abs(xx - cx) / 14, 0, 1),
                             0.22 + 0.30 * np.clip(f_base, 0, 0.5) / 0.5
                             + 0.22 * np.clip(1 - np.abs(xx - cx) / 40.0, 0, 1)))
    heat = heat + 0.22 * billow + 0.12 * n2
    # billows lit from above: brighter where the field rises toward the top
    gy = np.zeros_like(f)
    gy[1:-1] = f[2:] - f[:-2]
    heat += np.clip(gy * 2.5, -0.15, 0.15)
    # edges glow darker (soot)
    heat -= 0.35 * np.clip(0.12 - f, 0, 0.12) / 0.12
    h_ = np.clip(heat, 0, 1.2)
    ramp_t = np.array([0.0, 0.25, 0.45, 0.65, 0.85, 1.0, 1.2])
    ramp_c = np.array([
        (0.12, 0.05, 0.02), (0.42, 0.18, 0.06), (0.70, 0.30, 0.06), (0.95, 0.52, 0.08),
        (1.00, 0.80, 0.25), (1.00, 0.96, 0.70), (1.00, 1.00, 0.96)])
    col = np.stack([np.interp(h_, ramp_t, ramp_c[:, i]) for i in range(3)], -1).astype(F32)
    black = edge_of(mask) & (rng.random((h, w)) < 0.5) & (yy > 110)
    return col, mask, black


def make_explosion(outdir):
    col, mask, black = render_explosion()
    assert bbox(mask) == EBOX, bbox(mask)
    idx, pal = sprite_indices(col, mask, black, 66)
    write_gif(f"{outdir}/exlplusion.gif", idx, make_palette([(1, pal)]))
    return idx


def make_all(outdir):
    make_landers(outdir)
    make_parachute(outdir)
    make_explosion(outdir)
