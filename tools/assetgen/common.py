"""Shared helpers: noise, colour utilities, JPEG writing with exact header fields."""
import io
import struct

import numpy as np
from PIL import Image

F32 = np.float32


# ---------------------------------------------------------------- noise
class ValueNoise:
    """Smooth value noise on a 256x256 periodic lattice (deterministic per seed)."""

    N = 256

    def __init__(self, seed):
        rng = np.random.default_rng(seed)
        self.tab = (rng.random((self.N, self.N), dtype=np.float32) * 2.0 - 1.0)

    def __call__(self, u, v):
        n = self.N - 1
        fu = np.floor(u)
        fv = np.floor(v)
        tu = (u - fu).astype(F32)
        tv = (v - fv).astype(F32)
        iu = fu.astype(np.int64) & n
        iv = fv.astype(np.int64) & n
        iu1 = (iu + 1) & n
        iv1 = (iv + 1) & n
        su = tu * tu * (3.0 - 2.0 * tu)
        sv = tv * tv * (3.0 - 2.0 * tv)
        t = self.tab
        a = t[iv, iu]
        b = t[iv, iu1]
        c = t[iv1, iu]
        d = t[iv1, iu1]
        top = a + (b - a) * su
        bot = c + (d - c) * su
        return top + (bot - top) * sv


def fbm(u, v, seed, octaves=6, lacunarity=2.0, gain=0.5, footprint=None, ridged=False):
    """Fractal sum of rotated value-noise octaves.

    footprint: size of one pixel in (u, v) units (scalar or array); octaves
    finer than a pixel are faded out to avoid aliasing.
    """
    u = np.asarray(u, dtype=F32)
    v = np.asarray(v, dtype=F32)
    out = np.zeros(np.broadcast(u, v).shape, dtype=F32)
    amp = 1.0
    freq = 1.0
    rng = np.random.default_rng(seed)
    norm = 0.0
    for o in range(octaves):
        ang = rng.random() * 2 * np.pi
        ca, sa = np.cos(ang), np.sin(ang)
        ou, ov = rng.random(2) * 256
        noise = ValueNoise(seed * 131 + o)
        uu = (u * ca - v * sa) * freq + ou
        vv = (u * sa + v * ca) * freq + ov
        n = noise(uu, vv)
        if ridged:
            n = 1.0 - 2.0 * np.abs(n)
        if footprint is not None:
            fade = np.clip(1.5 - 2.0 * freq * footprint, 0.0, 1.0).astype(F32)
            if not np.any(fade > 0):
                break
            n = n * fade
        out += F32(amp) * n
        norm += amp
        amp *= gain
        freq *= lacunarity
    return out / F32(norm)


def grid_noise(h, w, cell, seed, octaves=5, gain=0.5):
    """Cheap fractal noise on a pixel grid via bicubic upsampling (PIL)."""
    rng = np.random.default_rng(seed)
    out = np.zeros((h, w), dtype=F32)
    amp = 1.0
    norm = 0.0
    c = float(cell)
    for _ in range(octaves):
        gh = max(2, int(np.ceil(h / c)) + 3)
        gw = max(2, int(np.ceil(w / c)) + 3)
        g = rng.standard_normal((gh, gw)).astype(F32)
        im = Image.fromarray(g, mode="F")
        big = im.resize((int(gw * c), int(gh * c)), Image.BICUBIC)
        ox = int(rng.integers(0, max(1, int(c))))
        oy = int(rng.integers(0, max(1, int(c))))
        arr = np.asarray(big, dtype=F32)[oy:oy + h, ox:ox + w]
        out += F32(amp) * arr
        norm += amp
        amp *= gain
        c /= 2.0
        if c < 1.0:
            break
    return out / F32(norm)


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


def to_u8(rgb):
    return np.clip(rgb * 255.0 + 0.5, 0, 255).astype(np.uint8)


def blur(arr, sigma):
    """Separable Gaussian blur of a float array (2-D or HxWxC), edges clamped."""
    r = max(1, int(np.ceil(3 * sigma)))
    k = np.exp(-0.5 * (np.arange(-r, r + 1) / sigma) ** 2).astype(F32)
    k /= k.sum()
    out = np.asarray(arr, dtype=F32)
    for axis in (0, 1):
        pad = [(0, 0)] * out.ndim
        pad[axis] = (r, r)
        p = np.pad(out, pad, mode="edge")
        acc = np.zeros_like(out)
        n = out.shape[axis]
        for i, kv in enumerate(k):
            sl = [slice(None)] * out.ndim
            sl[axis] = slice(i, i + n)
            acc += kv * p[tuple(sl)]
        out = acc
    return out


# ---------------------------------------------------------------- JPEG
def make_exif(dpi):
    ex = Image.Exif()
    ex[0x0112] = 1          # Orientation: upright
    ex[0x011A] = float(dpi)  # XResolution
    ex[0x011B] = float(dpi)  # YResolution
    ex[0x0128] = 2          # ResolutionUnit: inch
    ex[0x0131] = "Mondlandung assetgen"
    return ex.tobytes()


def encode_jpeg(img, quality, subsampling, dpi, jfif_minor, exif):
    buf = io.BytesIO()
    kw = dict(format="JPEG", quality=quality, subsampling=subsampling,
              progressive=False, optimize=True, dpi=(dpi, dpi))
    if exif:
        kw["exif"] = make_exif(dpi)
    img.save(buf, **kw)
    data = bytearray(buf.getvalue())
    # APP0 JFIF must directly follow SOI; patch its version bytes.
    assert data[0:4] == b"\xff\xd8\xff\xe0" and data[6:11] == b"JFIF\x00", "no JFIF APP0"
    data[11] = 1
    data[12] = jfif_minor
    return bytes(data)


def save_jpeg_near(img, path, target_bytes, subsampling, dpi, jfif_minor, exif,
                   qmin=40, qmax=98):
    """Pick the quality whose file size is closest to target_bytes (binary search)."""
    cache = {}

    def enc(q):
        if q not in cache:
            cache[q] = encode_jpeg(img, q, subsampling, dpi, jfif_minor, exif)
        return cache[q]

    lo, hi = qmin, qmax
    while lo < hi:
        mid = (lo + hi) // 2
        if len(enc(mid)) < target_bytes:
            lo = mid + 1
        else:
            hi = mid
    cands = [q for q in (lo - 1, lo) if qmin <= q <= qmax]
    best = min(cands, key=lambda q: abs(len(enc(q)) - target_bytes))
    data = enc(best)
    with open(path, "wb") as f:
        f.write(data)
    return best, len(data)
