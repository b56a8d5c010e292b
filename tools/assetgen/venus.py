"""Venus background: Magellan-style rendered perspective view of a shield volcano."""
import time

import numpy as np
from PIL import Image

from common import F32, fbm, smoothstep, to_u8, blur, save_jpeg_near

W, H = 4000, 3000
HORIZON = 0.38 * H
FOCAL = 3000.0
CAM_H = 1.0
VOLC_D = 40.0          # distance of the summit
VOLC_H = 4.2           # exaggerated summit height (camera heights)
VOLC_R = 16.0
SUN = np.array([-0.45, -0.35, 0.82])
SUN = SUN / np.linalg.norm(SUN)
XSUB = 2               # render every 2nd column, then resample
NSTEP = 5200
ROCK_D = 30.0          # rocks are drawn nearer than this
ROCK_S = 0.03          # their size
ROCK_H = 0.006         # their height
ROCK_B = 0.10          # their brightness
NEAR_START = 0.4       # first march distance, as a share of the bottom row's
NEAR_D = 8.0           # closer than this, the march samples every half row


def terrain(u, v, fp, seed):
    du = u - 1.5
    dv = v - VOLC_D
    rho = np.sqrt(du * du + dv * dv)
    theta = np.arctan2(du, -dv)
    # shield: concave flanks, small summit caldera, a second low rise to the left
    shield = VOLC_H * np.exp(-(rho / VOLC_R) ** 1.35)
    cald = 0.18 * np.exp(-((rho - 0.0) / 0.9) ** 2)
    h = shield - cald
    h += 1.0 * np.exp(-(((u + 38) / 16) ** 2 + ((v - 70) / 14) ** 2))
    h += 0.7 * np.exp(-(((u - 45) / 18) ** 2 + ((v - 85) / 16) ** 2))
    rough = fbm(u / 6.0, v / 6.0, seed, octaves=8, gain=0.5, footprint=fp / 6.0)
    h += 0.25 * rough * (0.4 + 0.6 * smoothstep(2.0, 0.0, np.abs(rho - VOLC_R * 0.9) / VOLC_R))
    # radial lava flows: brightness streaks around the summit
    fl = fbm(theta * 22.0, rho / 5.0, seed + 1, octaves=6, gain=0.55,
             footprint=fp / np.maximum(rho, 0.5) * 22.0)
    fl2 = fbm(u / 1.4, v / 3.0, seed + 2, octaves=6, gain=0.55, footprint=fp / 2.5)
    lobes = fl + 0.45 * fl2
    bright = 0.42 + 0.12 * fbm(u / 20.0, v / 20.0, seed + 3, octaves=4)
    bright += 0.38 * smoothstep(0.10, 0.22, lobes)
    bright -= 0.28 * smoothstep(-0.12, -0.26, lobes)
    # flows are slightly raised
    h += 0.03 * smoothstep(0.1, 0.25, lobes)
    # fine speckle (radar)
    bright += 0.07 * fbm(u / 0.15, v / 0.15, seed + 4, octaves=4, footprint=fp / 0.15)
    # broken rock close to the camera: sharp ridges that catch the light;
    # farther away they are finer than a pixel and left out
    near = v[:, 0] < ROCK_D
    if near.any():
        rocks = fbm(u[near] / ROCK_S, v[near] / ROCK_S, seed + 5, octaves=5, gain=0.6,
                    footprint=fp[near] / ROCK_S, ridged=True)
        h[near] += ROCK_H * rocks
        bright[near] += ROCK_B * rocks
    return h.astype(F32), bright.astype(F32)


def render(seed=1991):
    t0 = time.time()
    nx = W // XSUB
    cols = (np.arange(nx, dtype=F32) * XSUB + XSUB / 2 - W / 2) / FOCAL
    # The march starts well inside the bottom row's distance: ground that
    # rises near the camera would otherwise hide the first sample's row,
    # and every row below it would repeat that one sample as a streak.
    d0 = FOCAL * CAM_H / (H - HORIZON) * NEAR_START
    ds = np.geomspace(d0, 4000.0, NSTEP)
    # Near the camera one step of the geometric march spans several rows,
    # and each ground sample would be drawn as a vertical streak: there the
    # march also takes the distance of every half row on flat ground.
    half_rows = np.arange(HORIZON + 1.0, H + 1.0, 0.5)
    near = FOCAL * CAM_H / (half_rows - HORIZON)
    ds = np.unique(np.concatenate([ds, near[near < NEAR_D]]).astype(F32))
    # Samples closer than this share would make the slopes noise.
    ds = ds[np.concatenate([[True], np.diff(ds) > 1e-4 * ds[1:]])]
    nstep = len(ds)
    rows = np.arange(H, dtype=F32) + 0.5
    out_b = np.zeros((H, nx), F32)
    out_s = np.zeros((H, nx), F32)
    out_d = np.full((H, nx), np.inf, F32)
    chunk = 250
    for c0 in range(0, nx, chunk):
        c1 = min(nx, c0 + chunk)
        a = cols[max(0, c0 - 1):min(nx, c1 + 1)]
        U = ds[:, None] * a[None, :]
        V = np.broadcast_to(ds[:, None], U.shape)
        fp = (ds * XSUB / FOCAL)[:, None] * np.ones_like(a)[None, :]
        h, b = terrain(U, V, fp, seed)
        # slopes in ground units
        dh_dv = np.gradient(h, ds, axis=0)
        dh_du = np.gradient(h, axis=1) / (ds[:, None] * (XSUB / FOCAL))
        n_z = 1 / np.sqrt(1 + dh_du ** 2 + dh_dv ** 2)
        lam = np.clip((-dh_du * SUN[0] - dh_dv * SUN[1] + SUN[2]) * n_z, 0, 1)
        Y = HORIZON + FOCAL * (CAM_H - h) / ds[:, None]
        M = np.minimum.accumulate(Y, axis=0)
        lo = 1 if c0 > 0 else 0
        for j in range(c1 - c0):
            jj = j + lo
            idx = np.searchsorted(-M[:, jj], -rows, side="left")
            sky = idx >= nstep
            idx = np.minimum(idx, nstep - 1)
            out_b[:, c0 + j] = np.where(sky, -1.0, b[idx, jj])
            out_s[:, c0 + j] = lam[idx, jj]
            out_d[:, c0 + j] = np.where(sky, np.inf, ds[idx])
        print(f"  venus: columns {c1}/{nx} {time.time() - t0:.1f}s", end="\r")
    print()
    # back to full width (linear)
    def widen(a):
        im = Image.fromarray(a, mode="F")
        return np.asarray(im.resize((W, H), Image.BILINEAR), dtype=F32)
    sky = widen((out_b < -0.5).astype(F32)) > 0.5
    bval = widen(np.where(out_b < -0.5, 0.0, out_b))
    sval = widen(out_s)
    dval = widen(np.where(np.isinf(out_d), 5000.0, out_d))
    val = 0.66 * bval + 0.45 * (sval - 0.6) + 0.03
    # distance: fade to a darker, flatter tone
    fade = smoothstep(30.0, 1500.0, dval)
    val = val * (1 - 0.45 * fade) + 0.12 * fade
    val = blur(val, 1.0)
    ramp_t = np.array([0.0, 0.18, 0.36, 0.55, 0.75, 0.95, 1.2])
    ramp_c = np.array([(0.05, 0.015, 0.0), (0.28, 0.10, 0.01), (0.55, 0.25, 0.03),
                       (0.82, 0.48, 0.10), (0.97, 0.72, 0.28), (1.0, 0.90, 0.55),
                       (1.0, 0.98, 0.85)])
    rgb = np.stack([np.interp(val, ramp_t, ramp_c[:, i]) for i in range(3)], -1).astype(F32)
    rgb[sky] = 0.0
    # soft edge between sky and ground
    edge = blur(sky.astype(F32), 0.7)
    rgb *= (1 - edge)[..., None]
    print(f"  venus: done {time.time() - t0:.1f}s")
    return to_u8(np.clip(rgb, 0, 1))


def make(outdir):
    im = Image.fromarray(render(), "RGB")
    q, n = save_jpeg_near(im, f"{outdir}/venus.jpg", int(1.1 * 1024 * 1024), subsampling=0,
                          dpi=400, jfif_minor=2, exif=True, qmin=30, qmax=98)
    print(f"  venus.jpg quality {q}, {n} bytes")
    return im
