"""Data of the water and halo transitions, and the snow flakes of the stage.

Water ripple: for a screen pixel, s = wave[(phase + 4 * dist) & 255] and the pixel is displaced by
multi[amplitude][s] - 127 on both axes; the phase grows by 8 each step. The distance falls as the
radius grows, so the crests travel outwards from the centre of the screen.
Halo: pictures added (saturating) onto the darkened old screen; black adds nothing.
"""
import math
import struct

import numpy as np

from . import art
from .files import ensure_dir, write_bmp_rgb

QUARTER_W, QUARTER_H = 640, 360
WAVELENGTH = 96.0        # pixels between two ripple crests
MAX_DISPLACEMENT = 8.0   # pixels, at the strongest amplitude (31)

HALO_SIZES = {  # the moving halos: name -> (size, main colour)
    "HaloBlueB": (256, (120, 170, 255)),
    "HaloYellowB": (128, (255, 214, 120)),
    "HaloYellowS": (96, (255, 232, 160)),
    "HaloBlueS": (192, (140, 200, 255)),
    "HaloGreen": (160, (150, 255, 190)),
}


def water_distance():
    """360 rows x 640 uint16: row 0 and column 0 lie next to the screen's centre lines."""
    rows, cols = np.mgrid[0:QUARTER_H, 0:QUARTER_W].astype(np.float64)
    radius = np.hypot(rows + 0.5, cols + 0.5)
    # One wave period is 64 distance units (4 * 64 = 256 phase steps).
    units = np.round(radius * 64.0 / WAVELENGTH).astype(np.int64)
    return ((4096 - units) & 0xFFFF).astype("<u2")


def water_wave():
    p = np.arange(256)
    return np.clip(np.round(127 + 127 * np.sin(2 * math.pi * p / 256)), 0, 254).astype(np.uint8)


def water_amplitude():
    a = np.arange(32)[:, None]
    s = np.arange(255)[None, :]
    shift = np.round((s - 127) / 127.0 * a * MAX_DISPLACEMENT / 31.0)
    return np.clip(127 + shift, 0, 255).astype(np.uint8)


def _write_raw(path, array):
    ensure_dir(path)
    with open(path, "wb") as out:
        out.write(array.tobytes())


def _halo(size, colour, rng):
    """A lens glow: a hot core, a soft body, a thin ring and a few faint rays, on black."""
    ys, xs = art.grid(size, size)
    c = size / 2.0
    r = np.hypot(xs - c, ys - c) / c
    core = np.exp(-(r / 0.12) ** 2)
    body = np.clip(1 - r, 0, 1) ** 2.2
    ring = np.exp(-((r - 0.78) / 0.035) ** 2) * 0.35
    angle = np.arctan2(ys - c, xs - c)
    rays = np.zeros_like(r)
    for _ in range(6):
        a0 = rng.uniform(-math.pi, math.pi)
        rays += np.exp(-((np.angle(np.exp(1j * (angle - a0)))) / 0.03) ** 2) * np.clip(1 - r, 0, 1) ** 1.5
    edge = np.clip((1.0 - r) / 0.08, 0, 1)  # nothing at the picture's border
    colour = np.array(colour, dtype=np.float64)
    rgb = colour * (body * 0.55 + ring + rays * 0.25)[..., None] + 255.0 * core[..., None]
    return art.to_image(rgb * edge[..., None])


def _halo_back(rng):
    """A diagonal band of light along the halos' path (slope 3/4), with soft out-of-focus dots."""
    w, h = 1280, 720
    ys, xs = art.grid(w, h)
    along_line = np.abs(ys - 0.75 * xs) / 1.25  # distance from the line y = 3x/4
    band = np.exp(-(along_line / 150.0) ** 2) * 0.25
    rgb = np.zeros((h, w, 3))
    rgb += np.array((90, 110, 170)) * band[..., None]
    for _ in range(36):
        x = rng.uniform(0, w)
        y = 0.75 * x + rng.normal(0, 120)
        radius = rng.uniform(14, 60)
        colour = np.array([(255, 220, 150), (150, 190, 255), (200, 170, 255)][rng.integers(3)])
        disc = np.clip((radius - np.hypot(xs - x, ys - y)) / 3.0, 0, 1)
        rgb += colour * disc[..., None] * rng.uniform(0.05, 0.16)
    return art.to_image(rgb)


def _snow():
    """Four round flakes of 14, 12, 10 and 8 pixels side by side on black."""
    w, h = 44, 14
    rgb = np.zeros((h, w, 3))
    for x0, size in ((0, 14), (14, 12), (26, 10), (36, 8)):
        ys, xs = art.grid(size, size)
        c = size / 2.0
        r = np.hypot(xs - c, ys - c) / c
        flake = np.clip((1.0 - r) * 1.6, 0, 1) ** 1.3
        top = (h - size) // 2
        rgb[top:top + size, x0:x0 + size] = 255.0 * flake[..., None] * np.array((0.94, 0.97, 1.0))
    return art.to_image(rgb)


def generate(demo_dir, out_dir, tool=""):
    game = f"{out_dir}/Game"
    _write_raw(f"{game}/WaterDistTbl.bin", water_distance())
    _write_raw(f"{game}/WaterSinTbl.bin", water_wave())
    _write_raw(f"{game}/WaterMultiTbl.bin", water_amplitude())
    rng = np.random.default_rng(4500)
    write_bmp_rgb(f"{game}/HaloBack.bmp", _halo_back(rng))
    for name, (size, colour) in HALO_SIZES.items():
        write_bmp_rgb(f"{game}/{name}.bmp", _halo(size, colour, rng))
    write_bmp_rgb(f"{game}/Snow.bmp", _snow())
