"""Mars background: hazy butterscotch sky, low dunes, rock-strewn foreground."""
import numpy as np
from PIL import Image

from common import F32, fbm, smoothstep, to_u8, blur, save_jpeg_near

W, H = 1026, 647
HORIZON = 0.38 * H
FOCAL = 1100.0
SUN = np.array([-0.55, 0.45, 0.70])
SUN = SUN / np.linalg.norm(SUN)


def render(seed=1976):
    rng = np.random.default_rng(seed)
    yy, xx = np.mgrid[0:H, 0:W].astype(F32)
    xs = np.arange(W, dtype=F32)

    # ------------------------------------------------------------ sky
    t = np.clip(yy / HORIZON, 0, 1)
    top = np.array([0.68, 0.52, 0.37])
    bot = np.array([0.89, 0.74, 0.56])
    sky = top + (bot - top) * (t ** 1.6)[..., None]
    sun_glow = np.exp(-(((xx - 0.15 * W) / 420) ** 2 + ((yy + 120) / 300) ** 2))
    sky = sky + np.array([0.08, 0.06, 0.04]) * sun_glow[..., None]
    sky = sky + 0.012 * fbm(xx / 180, yy / 60, seed + 1, octaves=4)[..., None]

    # ------------------------------------------------------------ ground geometry
    hz = HORIZON + 2.0 * fbm(xs / 150, np.zeros_like(xs), seed + 2, octaves=3)
    # distant low hills
    hill = np.clip(4 + 10 * fbm(xs / 260, np.full_like(xs, 5.0), seed + 3, octaves=5), 0, None)
    dy = yy - hz[None, :]
    dyc = np.maximum(dy, 0.5)
    d = FOCAL / dyc
    u = (xx - W / 2) * d / FOCAL
    v = d
    fp = np.sqrt((d / FOCAL) * (d * d / FOCAL))

    # height: gentle undulation + dunes in the middle distance + fine grit
    hgt = 0.08 * fbm(u / 3.0, v / 3.0, seed + 4, octaves=7, gain=0.45, footprint=fp / 3.0)
    warp = fbm(u / 6.0, v / 6.0, seed + 5, octaves=3)
    phase = (v * 0.45 + u * 0.12 + 1.2 * warp)
    crest = np.mod(phase, 1.0)
    dune = np.where(crest < 0.7, crest / 0.7, (1 - crest) / 0.3)  # asymmetric profile
    dune = dune ** 1.5
    dune_w = smoothstep(5.0, 9.0, v) * (1 - smoothstep(30.0, 70.0, v))
    hgt += 0.22 * dune * dune_w * (0.6 + 0.4 * fbm(u / 4, v / 4, seed + 6, octaves=3))
    hgt += 0.004 * fbm(u / 0.06, v / 0.06, seed + 7, octaves=5, gain=0.5, footprint=fp / 0.06)
    hx = np.zeros_like(hgt); hy = np.zeros_like(hgt)
    hx[:, 1:-1] = (hgt[:, 2:] - hgt[:, :-2]) * 0.5
    hy[1:-1, :] = (hgt[2:, :] - hgt[:-2, :]) * 0.5
    Gu = hx * (FOCAL / d)
    Gv = -hy * (FOCAL / (d * d))
    nz = 1 / np.sqrt(1 + Gu * Gu + Gv * Gv)
    ndl = np.clip((-Gu * SUN[0] - Gv * SUN[1] + SUN[2]) * nz, 0, None) / SUN[2]
    shade = 0.35 + 0.65 * ndl

    # albedo: ochre / tan / pale orange patches, darker gravel
    a1 = fbm(u / 5.0, v / 5.0, seed + 8, octaves=5, footprint=fp / 5.0)
    a2 = fbm(u / 0.3, v / 0.3, seed + 9, octaves=5, footprint=fp / 0.3)
    ochre = np.array([0.72, 0.45, 0.26])
    tan = np.array([0.78, 0.60, 0.42])
    pale = np.array([0.86, 0.62, 0.42])
    m1 = smoothstep(-0.3, 0.3, a1)[..., None]
    m2 = smoothstep(-0.2, 0.4, a2)[..., None]
    base = ochre * (1 - m1) + tan * m1
    base = base * (1 - 0.35 * m2) + pale * 0.35 * m2
    # sand on dune crests is lighter
    base = base * (1 + 0.12 * (dune * dune_w)[..., None])
    grit = fbm(u / 0.012, v / 0.012, seed + 10, octaves=3, footprint=fp / 0.012)
    ground = base * (shade * (1 + 0.10 * grit))[..., None]

    # ------------------------------------------------------------ rocks and pebbles
    rocks = []
    for _ in range(1700):
        # more rocks near the camera; screen size follows the distance
        yc = hz.mean() + 6 + (H - hz.mean()) * rng.random() ** 0.6
        dd = FOCAL / max(yc - hz.mean(), 1)
        size = min(rng.pareto(2.6) * 0.013 + 0.004, 0.05)  # camera heights
        rx = size * FOCAL / dd
        if rx < 0.9 or rx > 55:
            continue
        rocks.append((yc, rng.random() * W, rx, rng.integers(1 << 30)))
    rocks.sort()
    col = ground.copy()
    rockmask = np.zeros((H, W), bool)
    shadowmap = np.ones((H, W), F32)
    layers = []
    for (yc, xc, rx, rs) in rocks:
        r2 = np.random.default_rng(rs)
        ry = rx * r2.uniform(0.45, 0.75)
        x0 = int(max(0, xc - 2.8 * rx - 2)); x1 = int(min(W, xc + 2.8 * rx + 3))
        ya = int(max(0, yc - 1.2 * ry - 2)); yb = int(min(H, yc + 0.9 * ry + 3))
        if x1 <= x0 or yb <= ya:
            continue
        X, Y = np.meshgrid((np.arange(x0, x1) - xc) / rx, (np.arange(ya, yb) - yc) / ry)
        ang = np.arctan2(Y, X)
        k = r2.integers(3, 7)
        wob = 1 + 0.09 * np.sin(k * ang + r2.uniform(0, 6.3)) + 0.05 * np.sin((k + 3) * ang + r2.uniform(0, 6.3))
        rr = np.sqrt(X * X + Y * Y) / wob
        # flat base: rocks sit on the ground, the lower half is squashed
        body = (rr < 1.0) & (Y < 0.55)
        # cast shadow down-right on the ground
        sx = (X - 0.45) / 1.25; sy = (Y - 0.30) * 2.2
        sh = (np.sqrt(sx * sx + sy * sy) < 1.0) & ~body & (Y > 0.0)
        shadowmap[ya:yb, x0:x1] = np.where(sh, np.minimum(shadowmap[ya:yb, x0:x1], 0.55),
                                           shadowmap[ya:yb, x0:x1])
        nzr = np.sqrt(np.clip(1 - rr * rr, 0, 1))
        nx, ny = X * 0.9, -Y
        lam = np.clip((nx * SUN[0] + ny * 0.8 + nzr * 0.6) / 1.2, 0, 1)
        facet = r2.uniform(-0.08, 0.08) + 0.10 * np.sign(np.sin(3 * ang + r2.uniform(0, 6.3))) * (rr > 0.35)
        tone = r2.uniform(0.45, 0.8)
        rc = np.array([0.62, 0.42, 0.30]) * tone
        if r2.random() < 0.3:
            rc = np.array([0.45, 0.36, 0.32]) * tone * 1.2
        c = rc * (0.30 + 0.9 * lam + facet)[..., None]
        c = c * (0.9 + 0.2 * r2.random((yb - ya, x1 - x0)))[..., None]
        layers.append((ya, yb, x0, x1, body, c))
    col = col * shadowmap[..., None]
    for (ya, yb, x0, x1, body, c) in layers:
        region = col[ya:yb, x0:x1]
        region[body] = c[body]

    # aerial perspective: distant ground fades into the haze
    haze = smoothstep(2.0, 60.0, d) * 0.75 + 0.2 * smoothstep(60, 300, d)
    hazecol = np.array([0.84, 0.66, 0.50])
    col = col * (1 - haze[..., None]) + hazecol * haze[..., None]

    # hills behind the horizon: pale, hazy
    above = dy <= 0
    hillm = above & (yy >= (hz - hill)[None, :])
    hillc = np.array([0.80, 0.62, 0.47]) * (0.97 + 0.03 * fbm(xx / 30, yy / 8, seed + 11, octaves=3))[..., None]
    img = np.where(above[..., None], np.where(hillm[..., None], hillc, sky), col)
    # slight softening of the horizon (haze) and camera noise
    img = img * (1 - 0.0) + 0.0
    img = blur(img, 0.6) * 0.5 + img * 0.5
    img += rng.standard_normal((H, W, 1)).astype(F32) * 0.012
    img += rng.standard_normal((H, W, 3)).astype(F32) * 0.006
    yv = (yy - H / 2) / (H / 2); xv = (xx - W / 2) / (W / 2)
    img *= (1 - 0.10 * (xv * xv + yv * yv))[..., None]
    return to_u8(np.clip(img, 0, 1))


def make(outdir):
    im = Image.fromarray(render(), "RGB")
    q, n = save_jpeg_near(im, f"{outdir}/mars.jpg", 280 * 1024, subsampling=2,
                          dpi=96, jfif_minor=1, exif=False, qmin=50, qmax=100)
    print(f"  mars.jpg quality {q}, {n} bytes")
    return im
