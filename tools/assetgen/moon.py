"""Moon background: cratered plain under a low sun, black sky, half-lit Earth."""
import time

import numpy as np
from PIL import Image

from common import F32, fbm, grid_noise, smoothstep, to_u8, blur, save_jpeg_near

W, H = 5197, 4559
HORIZON = 0.64 * H          # mean horizon row
FOCAL = 2800.0              # pixels; camera height is the length unit
SUN = np.array([-0.90, 0.22, 0.30])
SUN = SUN / np.linalg.norm(SUN)
TAN_E = SUN[2] / np.hypot(SUN[0], SUN[1])
SUN_H = np.array([SUN[0], SUN[1]]) / np.hypot(SUN[0], SUN[1])


def horizon_rows(x):
    """Horizon row per column: slight curvature plus low distant rises."""
    t = (x - W / 2) / (W / 2)
    return HORIZON + 9.0 * t * t


def hills(x, rng_seed=7):
    n = fbm(x / 900.0, np.full_like(x, 3.7), seed=rng_seed, octaves=6)
    n2 = fbm(x / 260.0, np.full_like(x, 9.1), seed=rng_seed + 1, octaves=4)
    return np.clip(6 + 22 * n + 6 * n2, 0, None)


def place_craters(rng, y0):
    """Crater list in screen space: (xc, yc, rx, ry, depth factor, fresh)."""
    craters = []
    C = 0.042
    rows = H - y0
    edges = np.unique(np.round(np.geomspace(3, rows, 160)).astype(int))
    for a, b in zip(edges[:-1], edges[1:]):
        dy = 0.5 * (a + b)
        d = FOCAL / dy
        rmin = max(3.0, 0.9 * d, 0.008 * FOCAL / d)
        rmax = min(520.0, 1.4 * FOCAL / d)
        if rmax <= rmin:
            continue
        area = W * (b - a)
        mean = C * d * (rmin ** -2 - rmax ** -2) * area
        n = rng.poisson(mean)
        if n == 0:
            continue
        u = rng.random(n)
        # inverse CDF of p(r) ~ r^-3 on [rmin, rmax]
        r = (rmin ** -2 - u * (rmin ** -2 - rmax ** -2)) ** -0.5
        yc = y0 + a + rng.random(n) * (b - a)
        xc = rng.random(n) * (W + 2 * r) - r
        dd = FOCAL / (yc - y0)
        ry = r / dd
        depth = np.where(rng.random(n) < 0.15, rng.uniform(0.7, 1.0, n),
                         rng.uniform(0.3, 0.75, n))
        fresh = (rng.random(n) < 0.05) & (depth > 0.7)
        for i in range(n):
            craters.append((xc[i], yc[i], r[i], ry[i], depth[i], fresh[i]))
    return craters


def render(seed=1969):
    t0 = time.time()
    rng = np.random.default_rng(seed)
    img = np.zeros((H, W, 3), F32)

    # ------------------------------------------------------------ sky
    xs = np.arange(W, dtype=F32)
    blue = smoothstep(0.42 * W, 1.0 * W, xs)
    sky = np.stack([0.0004 + 0.0008 * blue, 0.0005 + 0.0032 * blue, 0.0008 + 0.0165 * blue], -1)
    vert = np.linspace(0.85, 1.1, H, dtype=F32)[:, None, None]
    img[:] = sky[None, :, :] * vert

    # ------------------------------------------------------------ earth
    render_earth(img, rng)

    # ------------------------------------------------------------ ground
    hz = horizon_rows(xs)
    hl = hills(xs)
    y0 = int(np.floor((hz - hl).min())) - 2
    gh = H - y0
    yy = np.arange(y0, H, dtype=F32)[:, None] + np.zeros((1, W), F32)
    xx = np.zeros((gh, 1), F32) + xs[None, :]
    dy = yy - hz[None, :]
    ground = dy > 0.0
    dyc = np.maximum(dy, 0.35)
    d = FOCAL / dyc
    u = (xx - W / 2) * d / FOCAL
    v = d
    fp = np.sqrt((d / FOCAL) * (d * d / FOCAL))
    print(f"  moon: setup {time.time() - t0:.1f}s")

    # terrain height from noise (ground units), slopes via screen differences
    hgt = 0.05 * fbm(u / 1.8, v / 1.8, seed=seed + 1, octaves=9, gain=0.42, footprint=fp / 1.8)
    hgt += 0.003 * fbm(u / 0.05, v / 0.05, seed=seed + 2, octaves=5, gain=0.45, footprint=fp / 0.05)
    hx = np.zeros_like(hgt); hy = np.zeros_like(hgt)
    hx[:, 1:-1] = (hgt[:, 2:] - hgt[:, :-2]) * 0.5
    hy[1:-1, :] = (hgt[2:, :] - hgt[:-2, :]) * 0.5
    Gu = hx * (FOCAL / d)
    # y = horizon + FOCAL / v  =>  dv/dy = -v^2 / FOCAL ... per pixel: dh/dv = -hy * FOCAL / d^2
    Gv = -hy * (FOCAL / (d * d))
    del hx, hy, hgt
    print(f"  moon: terrain noise {time.time() - t0:.1f}s, slope std {Gu[-500:].std():.3f} {Gv[-500:].std():.3f}")

    shadow = np.ones((gh, W), F32)
    albedo = np.ones((gh, W), F32)
    craters = place_craters(rng, y0)
    print(f"  moon: {len(craters)} craters, {sum(c[2] > 30 for c in craters)} with rx > 30")
    for (xc, yc, rx, ry, k, fresh) in craters:
        ext = 2.6 if not fresh else 3.2
        x0 = int(max(0, np.floor(xc - ext * rx))); x1 = int(min(W, np.ceil(xc + ext * rx) + 1))
        ya = int(max(0, np.floor(yc - y0 - ext * ry))); yb = int(min(gh, np.ceil(yc - y0 + ext * ry) + 1))
        if x1 <= x0 or yb <= ya:
            continue
        px = (np.arange(x0, x1, dtype=F32) - xc) / rx
        py = -(np.arange(ya, yb, dtype=F32) + y0 - yc) / max(ry, 0.3)
        PX, PY = np.meshgrid(px, py)
        r2 = PX * PX + PY * PY
        r = np.sqrt(r2) + 1e-6
        inside = r < 1.0
        wi = 1.0 - smoothstep(0.82, 1.04, r)
        wo = smoothstep(0.96, 1.18, r)
        slope = (0.42 * r * wi - 0.13 * np.minimum(np.maximum(r, 1.0), ext) ** -4.0 * wo) * k
        slope = np.where(r < ext, slope, 0.0)
        Gu[ya:yb, x0:x1] += slope * PX / r
        Gv[ya:yb, x0:x1] += slope * PY / r
        # cast shadow inside the bowl
        ps = PX * SUN_H[0] + PY * SUN_H[1]
        t = -ps + np.sqrt(np.maximum(ps * ps - r2 + 1.0, 0))
        sh = inside & (t * TAN_E < 0.21 * k * (1 - r2))
        if sh.any():
            soft = np.clip((0.21 * k * (1 - r2) - t * TAN_E) * 12.0, 0, 1)
            shadow[ya:yb, x0:x1] = np.minimum(shadow[ya:yb, x0:x1],
                                              np.where(sh, 1 - 0.86 * soft, 1.0))
        if fresh:
            halo = np.clip(1.0 - (r - 0.8) / 2.2, 0, 1) ** 1.5
            albedo[ya:yb, x0:x1] *= 1.0 + 0.35 * halo
        elif k < 0.5:
            albedo[ya:yb, x0:x1] *= np.where(inside, 0.97, 1.0)
    print(f"  moon: craters drawn {time.time() - t0:.1f}s")

    # boulders in the foreground: small bumps with shadows
    # (drawn as tiny steep craters with inverted profile)
    nb = 160
    for _ in range(nb):
        yc = y0 + gh * (1 - rng.random() ** 2.2 * 0.55)
        dd = FOCAL / max(yc - hz.mean(), 1)
        rx = rng.uniform(1.0, 4.0) ** 1.5 * (FOCAL / dd) / 700.0
        if rx < 1.5:
            continue
        ry = max(rx / dd * 2.0, 1.0)
        xc = rng.random() * W
        x0 = int(max(0, xc - 3 * rx)); x1 = int(min(W, xc + 3 * rx + 1))
        ya = int(max(0, yc - y0 - 2 * ry)); yb = int(min(gh, yc - y0 + 2 * ry + 1))
        if x1 <= x0 or yb <= ya:
            continue
        PX, PY = np.meshgrid((np.arange(x0, x1) - xc) / rx, -(np.arange(ya, yb) + y0 - yc) / ry)
        r = np.sqrt(PX * PX + PY * PY) + 1e-6
        on = r < 1
        slope = np.where(on, -0.9 * r / np.sqrt(np.maximum(1 - r * r, 0.02)), 0.0)
        Gu[ya:yb, x0:x1] += slope * PX / r
        Gv[ya:yb, x0:x1] += slope * PY / r
        # shadow cast away from the sun
        sx = PX + SUN_H[0] * 0.9
        sy = PY + SUN_H[1] * 0.9 / max(ry / rx, 0.2)
        rs = np.sqrt(sx * sx + sy * sy)
        shp = (rs < 1.0) & ~on & (PX * SUN_H[0] + PY * SUN_H[1] < 0)
        shadow[ya:yb, x0:x1] = np.where(shp, np.minimum(shadow[ya:yb, x0:x1], 0.3),
                                        shadow[ya:yb, x0:x1])
        albedo[ya:yb, x0:x1] *= np.where(on, 1.15, 1.0)
    print(f"  moon: boulders {time.time() - t0:.1f}s")

    # shading (Lambert towards a low sun, normalised so flat ground = 1)
    nz = 1.0 / np.sqrt(1 + Gu * Gu + Gv * Gv)
    ndl = (-Gu * SUN[0] - Gv * SUN[1] + SUN[2]) * nz
    lam = np.clip(ndl, 0, None) / SUN[2]
    # Lommel-Seeliger-ish flattening of the response
    lam = lam / (0.55 + 0.45 * lam) * 1.0
    del Gu, Gv, nz, ndl
    # large-scale albedo and fine speckle
    big = fbm(u / 40.0, v / 40.0, seed=seed + 5, octaves=5, footprint=fp / 40.0)
    spk = fbm(u / 0.04, v / 0.04, seed=seed + 6, octaves=3, footprint=fp / 0.04)
    alb = 0.30 * (1 + 0.18 * big + 0.10 * spk) * albedo
    # brighter towards the far distance (opposition-like surge near grazing view)
    alb *= 1.0 + 0.12 * smoothstep(60, 1, dyc)
    val = alb * lam * shadow + 0.004
    del lam, shadow, albedo, big, spk

    # distant hills behind the horizon line
    hill = (yy >= (hz - hl)[None, :]) & ~ground
    hn = fbm(xx / 40.0, yy / 6.0, seed=seed + 9, octaves=5)
    hval = 0.26 * (1 + 0.35 * hn) * (0.75 + 0.5 * smoothstep(0, 1, (hz[None, :] - yy) / (hl[None, :] + 1e-3)))
    val = np.where(ground, val, np.where(hill, hval, 0.0))
    # soft anti-aliased horizon edge
    top = hz - hl
    edge = np.clip(yy - top[None, :] + 0.5, 0, 1)
    grey = np.stack([val * 1.00, val * 0.985, val * 0.955], -1)
    region = img[y0:H]
    img[y0:H] = region * (1 - edge[..., None]) + grey * edge[..., None]
    del grey, val, region
    print(f"  moon: shaded {time.time() - t0:.1f}s")

    # ------------------------------------------------------------ camera
    rngn = np.random.default_rng(seed + 11)
    grain = rngn.standard_normal((H, W), dtype=F32)
    lum = img.mean(axis=2)
    sigma = 0.004 + 0.05 * np.sqrt(np.clip(lum, 0, 1)) * 0.35
    img += (grain * sigma)[..., None]
    img += rngn.standard_normal((H, W, 3), dtype=F32) * 0.0025
    del grain
    yv = (np.arange(H, dtype=F32) - H / 2) / (H / 2)
    xv = (np.arange(W, dtype=F32) - W / 2) / (W / 2)
    vig = 1.0 - 0.10 * (yv[:, None] ** 2 + xv[None, :] ** 2)
    img *= vig[..., None]
    # gamma: values above are roughly linear reflectance
    img = np.clip(img, 0, 1) ** (1 / 1.8)
    print(f"  moon: done {time.time() - t0:.1f}s")
    return to_u8(img)


def render_earth(img, rng):
    cx, cy, R = 0.38 * W, 0.5 * H, 0.1 * W
    x0, x1 = int(cx - R - 40), int(cx + R + 41)
    y0, y1 = int(cy - R - 40), int(cy + R + 41)
    yy, xx = np.mgrid[y0:y1, x0:x1].astype(F32)
    sx = (xx - cx) / R
    sy = -(yy - cy) / R
    r2 = sx * sx + sy * sy
    inside = r2 <= 1.0
    sz = np.sqrt(np.clip(1 - r2, 0, 1))
    # tilt the globe (axis tilt, rotation)
    tilt = np.deg2rad(23.0)
    px = sx * np.cos(tilt) - sy * np.sin(tilt)
    py = sx * np.sin(tilt) + sy * np.cos(tilt)
    pz = sz
    rot = np.deg2rad(200.0)
    qx = px * np.cos(rot) + pz * np.sin(rot)
    qz = -px * np.sin(rot) + pz * np.cos(rot)
    qy = py

    def n3(a, b, c, s, seed, octv):
        return (fbm(a * s, b * s, seed, octv) + fbm(b * s, c * s, seed + 50, octv)
                + fbm(c * s, a * s, seed + 99, octv)) / 1.7

    cont = n3(qx, qy, qz, 1.6, 301, 7)
    land = smoothstep(0.05, 0.09, cont)
    lat = np.abs(qy)
    dry = n3(qx, qy, qz, 4.0, 302, 7) * 1.6
    landcol = np.stack([0.42 + 0.15 * dry, 0.36 + 0.08 * dry, 0.22 + 0.03 * dry], -1)
    green = smoothstep(0.0, 0.3, 0.45 - lat + 0.3 * dry)[..., None]
    landcol = landcol * (1 - 0.5 * green) + np.array([0.18, 0.30, 0.12]) * 0.5 * green
    ocean = np.array([0.03, 0.12, 0.36]) * (0.9 + 0.2 * n3(qx, qy, qz, 5, 303, 3)[..., None])
    surf = ocean * (1 - land[..., None]) + landcol * land[..., None]
    ice = smoothstep(0.80, 0.86, lat + 0.05 * dry)[..., None]
    surf = surf * (1 - ice) + 0.85 * ice
    # clouds: banded swirls
    warp = n3(qx, qy, qz, 2.0, 304, 4)
    cl = n3(qx + 0.5 * warp, qy * 2.2 + 0.8 * warp, qz + 0.5 * warp, 3.0, 305, 7)
    band = 0.55 + 0.45 * np.cos(np.arcsin(np.clip(qy, -1, 1)) * 6.0)
    fine = n3(qx, qy, qz, 14.0, 306, 4)
    clouds = smoothstep(0.0, 0.32, cl * 0.9 + 0.22 * band - 0.12 + 0.12 * fine)
    col = surf * (1 - clouds[..., None]) + np.array([0.95, 0.95, 0.97]) * clouds[..., None]
    # lighting: sun from the left, exactly half lit
    L = np.array([-1.0, 0.0, 0.0])
    ndl = sx * L[0] + sy * L[1] + sz * L[2]
    lit = smoothstep(-0.05, 0.10, ndl) * (0.04 + 0.96 * np.clip(ndl + 0.03, 0, 1) ** 0.85)
    col = col * lit[..., None]
    # atmosphere: blue limb on the lit side
    limb = np.clip(1 - sz, 0, 1) ** 3
    col += np.array([0.25, 0.45, 0.95]) * (limb * 0.5 * smoothstep(-0.05, 0.3, ndl))[..., None]
    # anti-aliased disc with a faint glow just outside on the lit side
    rr = np.sqrt(r2)
    a = np.clip((1.0 - rr) * R + 0.5, 0, 1)
    glow = np.exp(-np.clip(rr - 1, 0, None) * R / 6.0) * (rr > 1) * 0.10 * smoothstep(0.0, 0.5, -sx)
    region = img[y0:y1, x0:x1]
    out = region * (1 - a[..., None]) + col * a[..., None]
    out += np.array([0.2, 0.35, 0.8]) * glow[..., None]
    img[y0:y1, x0:x1] = out


def make(outdir):
    rgb = render()
    im = Image.fromarray(rgb, "RGB")
    q, n = save_jpeg_near(im, f"{outdir}/mond.jpg", int(3.4 * 1024 * 1024), subsampling=0,
                          dpi=300, jfif_minor=2, exif=True, qmin=60, qmax=99)
    print(f"  mond.jpg quality {q}, {n} bytes")
    return im
