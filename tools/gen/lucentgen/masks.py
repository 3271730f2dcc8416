"""The nineteen grey transition masks (1280 x 720, 8-bit palette BMP).

A wipe reveals the new screen where mask value + level passes 240, the level rising from 0 to 256,
so bright pixels change first and a pixel of value m changes while the level runs from 240 - m to
255 - m. Each pattern below is written as a reveal order t in 0..1 (0 first, 1 last), stored as
m = 239 * (1 - t); 239 keeps the first pixels on the old screen at level 0.
"""
import math

import numpy as np

from . import art
from .files import write_bmp_grey

WIDTH, HEIGHT = 1280, 720
CX, CY = WIDTH / 2.0, HEIGHT / 2.0
RMAX = math.hypot(CX, CY)


def _coords():
    ys, xs = art.grid(WIDTH, HEIGHT)
    dx, dy = xs - CX, ys - CY
    r = np.hypot(dx, dy)
    # Angle measured clockwise from twelve o'clock, 0..1.
    a = (np.arctan2(dx, -dy) / (2 * math.pi)) % 1.0
    return xs, ys, r, a


def _equalise(t):
    """Reorders values so that every reveal time is equally common (an even, linear wipe)."""
    flat = t.ravel()
    order = np.argsort(flat, kind="stable")
    ranks = np.empty_like(order)
    ranks[order] = np.arange(flat.size)
    return (ranks / (flat.size - 1)).reshape(t.shape)


def _normalise(t):
    lo, hi = float(t.min()), float(t.max())
    return (t - lo) / (hi - lo) if hi > lo else np.zeros_like(t)


def blinds(direction):
    xs, _, _, _ = _coords()
    slat = WIDTH / 16.0
    inside = (xs % slat) / slat
    across = xs / WIDTH
    t = 0.8 * inside + 0.2 * across
    return t if direction > 0 else _mirror(t)


def wedges(direction):
    """A diagonal sweep whose front is cut into sloping teeth."""
    xs, ys, _, _ = _coords()
    tooth = 90.0
    saw = (ys % tooth) / tooth
    t = _normalise(xs + 0.55 * ys + 160.0 * np.abs(saw - 0.5))
    return t if direction > 0 else _mirror(t)


def circle(inward):
    _, _, r, _ = _coords()
    t = r / RMAX
    return 1.0 - t if inward else t


def clock():
    _, _, _, a = _coords()
    return a


def swirl():
    """Six curved arms opening from the centre while turning."""
    _, _, r, a = _coords()
    rn = r / RMAX
    arms = (a * 6.0 + rn * 1.6) % 1.0
    return _normalise(0.55 * arms + 0.45 * rn)


def crystal(rng):
    """Voronoi cells: each cell appears at its own time, spreading out from its seed."""
    xs, ys, _, _ = _coords()
    count = 70
    seeds = np.column_stack([rng.uniform(0, WIDTH, count), rng.uniform(0, HEIGHT, count)])
    delays = rng.permutation(count) / (count - 1)
    best = np.full(xs.shape, np.inf)
    owner = np.zeros(xs.shape, dtype=np.int64)
    for i, (sx, sy) in enumerate(seeds):
        d = np.hypot(xs - sx, ys - sy)
        closer = d < best
        best[closer] = d[closer]
        owner[closer] = i
    spread = np.clip(best / 160.0, 0.0, 1.0)
    return _normalise(0.8 * delays[owner] + 0.2 * spread)


def stripes_both():
    """Horizontal bands; even bands sweep to the right, odd bands to the left."""
    xs, ys, _, _ = _coords()
    band = 36.0
    odd = (np.floor(ys / band) % 2) == 1
    across = xs / WIDTH
    return np.where(odd, 1.0 - across, across)


def stripes_normal(rng):
    """Thin horizontal bands sweeping to the right, each setting off at its own moment."""
    xs, ys, _, _ = _coords()
    band = 24
    starts = rng.permutation(HEIGHT // band) / (HEIGHT // band - 1)
    row = starts[(ys // band).astype(np.int64)]
    return _normalise(0.6 * xs / WIDTH + 0.4 * row)


def star():
    """A five-pointed star growing from the centre."""
    _, _, r, a = _coords()
    sector = (a * 5.0) % 1.0
    tip = np.abs(sector - 0.5) * 2.0  # 1 at a point, 0 between points
    inner, outer = 0.45, 1.0
    reach = inner + (outer - inner) * tip ** 1.6
    return _equalise(r / reach)


def radiation(reverse):
    """Sixteen rays widening around their centre lines."""
    _, _, r, a = _coords()
    sector = (a * 16.0) % 1.0
    t = 0.85 * np.abs(sector - 0.5) * 2.0 + 0.15 * r / RMAX
    t = _normalise(t)
    return 1.0 - t if reverse else t


def windmill():
    """Four blades turning clockwise together."""
    _, _, _, a = _coords()
    return (a * 4.0) % 1.0


def whirlpool():
    """Two spiral arms winding in from the edge to the centre."""
    _, _, r, a = _coords()
    rn = r / RMAX
    arms = (2.0 * a + 2.5 * rn) % 1.0
    return _equalise(0.6 * (1.0 - rn) + 0.4 * arms)


def noise(rng):
    n = art.value_noise(WIDTH, HEIGHT, rng, cell=96, octaves=4)
    return _equalise(n)


def ghost(rng, downward):
    """A soft, wavering curtain: the front drifts across the screen like mist."""
    xs, ys, _, _ = _coords()
    wave = 38.0 * np.sin(xs / 97.0) + 22.0 * np.sin(xs / 41.0 + 1.3)
    mist = (art.value_noise(WIDTH, HEIGHT, rng, cell=64, octaves=3) - 0.5) * 140.0
    depth = ys + wave + mist
    t = _normalise(depth)
    return t if downward else 1.0 - t


def _mirror(t):
    return t[:, ::-1]


def patterns():
    """(file name, function making t) in file order; each function gets its own random stream."""
    return [
        ("FadeMask00_BlindR.bmp", lambda rng: blinds(+1)),
        ("FadeMask01_BlindL.bmp", lambda rng: blinds(-1)),
        ("FadeMask02_OrlanR.bmp", lambda rng: wedges(+1)),
        ("FadeMask03_OrlanL.bmp", lambda rng: wedges(-1)),
        ("FadeMask04_Circle.bmp", lambda rng: circle(False)),
        ("FadeMask05_CircleR.bmp", lambda rng: circle(True)),
        ("FadeMask06_Clock.bmp", lambda rng: clock()),
        ("FadeMask07_Swirl.bmp", lambda rng: swirl()),
        ("FadeMask08_Crystal.bmp", crystal),
        ("FadeMask09_StripesB.bmp", lambda rng: stripes_both()),
        ("FadeMask10_StripesN.bmp", stripes_normal),
        ("FadeMask11_Star.bmp", lambda rng: star()),
        ("FadeMask12_Radiation.bmp", lambda rng: radiation(False)),
        ("FadeMask13_RadiationR.bmp", lambda rng: radiation(True)),
        ("FadeMask14_Windmill.bmp", lambda rng: windmill()),
        ("FadeMask15_Naruto.bmp", lambda rng: whirlpool()),
        ("FadeMask16_Noise.bmp", noise),
        ("FadeMask17_GhostD.bmp", lambda rng: ghost(rng, True)),
        ("FadeMask18_GhostU.bmp", lambda rng: ghost(rng, False)),
    ]


def reveal_to_mask(t):
    return np.round(239.0 * (1.0 - np.clip(t, 0.0, 1.0))).astype(np.uint8)


def generate(demo_dir, out_dir, tool=""):
    written = []
    for index, (name, make) in enumerate(patterns()):
        rng = np.random.default_rng(1000 + index)
        grey = reveal_to_mask(make(rng))
        path = f"{out_dir}/Game/{name}"
        write_bmp_grey(path, grey)
        written.append(path)
    return written
