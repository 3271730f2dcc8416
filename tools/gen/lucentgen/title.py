"""The title screen: the background with the game's name, the menu buttons and the side window."""
import math

import numpy as np
from PIL import ImageFilter

from . import art
from .files import write_png
from .sources import Theme

W, H = 1280, 720
HORIZON = 512
MENU_X0, MENU_X1 = 78, 372  # the band behind the buttons (they sit at x 105, 240 wide)


def _sky(theme, rng):
    sky = art.vertical_gradient(W, H, [
        (0.0, (8, 11, 34)), (0.30, theme.night), (0.52, theme.dusk),
        (0.66, theme.rose), (HORIZON / H, (236, 170, 140)), (1.0, (236, 170, 140))])
    # A low moon, right of the name, with a wide soft halo.
    mx, my = 1128, 128
    sky = art.add_light(sky, (120, 110, 150), art.radial_glow(W, H, mx, my, 420, 2.2) * 0.55)
    moon = art.shape_mask(W, H, lambda d, s: d.ellipse([(mx - 30) * s, (my - 30) * s,
                                                        (mx + 30) * s, (my + 30) * s], fill=255), scale=2)
    bite = art.shape_mask(W, H, lambda d, s: d.ellipse([(mx - 19) * s, (my - 36) * s,
                                                        (mx + 41) * s, (my + 24) * s], fill=255), scale=2)
    crescent = np.clip(moon - bite, 0, 1)
    sky = art.add_light(sky, (255, 236, 200), art.blur_mask(crescent, 6) * 0.6)
    sky = art.blend(sky, (255, 246, 226), crescent)
    # Stars fade out towards the warm horizon.
    star_map = art.stars(W, H, rng, 420, HORIZON * 0.8)
    sky = art.add_light(sky, (255, 250, 240), star_map * 0.9)
    # Thin clouds catching the last light, drifting left to right.
    ys, xs = art.grid(W, H)
    noise = art.value_noise(W, H, rng, cell=160, octaves=4)
    band = np.exp(-((ys - 300) / 90.0) ** 2) + 0.6 * np.exp(-((ys - 420) / 40.0) ** 2)
    stretch = art.value_noise(W, H, rng, cell=320, octaves=2)
    cloud = np.clip((noise * 0.6 + stretch * 0.4 - 0.52) * 4.0, 0, 1) * band
    lit = art.gradient(np.clip((ys - 220) / 260.0, 0, 1), [(0, (90, 80, 140)), (1, (250, 176, 150))])
    sky = sky * (1 - cloud[..., None] * 0.75) + lit * cloud[..., None] * 0.75
    return sky


def _town(theme, rng):
    """Roof line mask (1 = building) with lit windows, a domed hall and a lighthouse."""
    windows = np.zeros((H, W))

    def draw(d, s):
        x = -10
        while x < W:
            bw = rng.integers(40, 110)
            bh = rng.integers(24, 96) if not (480 < x < 720) else rng.integers(60, 120)
            top = HORIZON - bh
            d.rectangle([x * s, top * s, (x + bw) * s, (HORIZON + 1) * s], fill=255)
            if rng.random() < 0.45:  # pitched roof
                d.polygon([(x * s, top * s), ((x + bw / 2) * s, (top - bw * 0.35) * s),
                           ((x + bw) * s, top * s)], fill=255)
            for wy in range(top + 8, HORIZON - 8, 14):
                for wx in range(x + 6, x + bw - 8, 13):
                    if rng.random() < 0.22:
                        windows[wy:wy + 6, max(0, wx):max(0, min(W, wx + 5))] = rng.uniform(0.5, 1.0)
            x += bw + rng.integers(-6, 10)
        # The concert hall: a long roof and a dome.
        d.rectangle([560 * s, 420 * s, 760 * s, (HORIZON + 1) * s], fill=255)
        d.ellipse([600 * s, 360 * s, 720 * s, 480 * s], fill=255)
        d.rectangle([656 * s, 340 * s, 664 * s, 362 * s], fill=255)
        # The lighthouse on the point.
        d.polygon([(1150 * s, (HORIZON + 1) * s), (1166 * s, 330 * s), (1190 * s, 330 * s),
                   (1206 * s, (HORIZON + 1) * s)], fill=255)
        d.rectangle([1160 * s, 312 * s, 1196 * s, 332 * s], fill=255)
        d.polygon([(1156 * s, 314 * s), (1178 * s, 294 * s), (1200 * s, 314 * s)], fill=255)
    mask = art.shape_mask(W, H, draw, scale=2)
    return mask, windows


def _name(theme, rgb):
    cx = 820
    name = art.text_mask(W, H, theme.text("game", "name"), art.FONT_CN, 104, (cx, 214), anchor="mm",
                         spacing=22)
    rgb = art.add_light(rgb, theme.glow, art.blur_mask(name, 18) * 0.5)
    rgb = art.add_light(rgb, (255, 220, 190), art.blur_mask(name, 4) * 0.5)
    ys, _ = art.grid(W, H)
    fill = art.gradient(np.clip((ys - 160) / 110.0, 0, 1), [(0, (255, 252, 244)), (1, (250, 214, 170))])
    rgb = rgb * (1 - name[..., None]) + fill * name[..., None]
    sub = art.text_mask(W, H, theme.text("game", "subtitle"), art.FONT_SERIF, 21, (cx, 300),
                        anchor="mm", spacing=7)
    rgb = art.blend(rgb, theme.accent, sub * 0.95)
    rule = art.shape_mask(W, H, lambda d, s: (d.rectangle([(cx - 220) * s, 327 * s, (cx - 40) * s, 328 * s], fill=255),
                                              d.rectangle([(cx + 40) * s, 327 * s, (cx + 220) * s, 328 * s], fill=255),
                                              d.polygon([((cx - 6) * s, 327.5 * s), (cx * s, 321.5 * s),
                                                         ((cx + 6) * s, 327.5 * s), (cx * s, 333.5 * s)], fill=255)))
    rgb = art.blend(rgb, theme.glow, rule * 0.85)
    tag = art.text_mask(W, H, theme.text("game", "tagline"), art.FONT_CN, 22, (cx, 356), anchor="mm", spacing=6)
    rgb = art.blend(rgb, theme.ink, tag * 0.9)
    return rgb


def title_back(theme):
    rng = np.random.default_rng(14)
    rgb = _sky(theme, rng)
    ys, xs = art.grid(W, H)
    # Light of the lighthouse: a soft beam sweeping left over the sea.
    beam_angle = np.arctan2(ys - 304, 1178 - xs)
    beam = np.exp(-((beam_angle - 0.10) / 0.05) ** 2) * (xs < 1178) * np.clip((1178 - xs) / 900.0, 0, 1) ** 0.4
    beam *= np.clip(1 - (1178 - xs) / 1100.0, 0, 1)
    rgb = art.add_light(rgb, (255, 232, 180), beam * 0.22)
    town, windows = _town(theme, rng)
    silhouette = art.gradient(np.clip((ys - 340) / 180.0, 0, 1), [(0, (42, 34, 70)), (1, (20, 18, 42))])
    rgb = rgb * (1 - town[..., None]) + silhouette * town[..., None]
    rgb = art.add_light(rgb, (255, 200, 120), art.blur_mask(windows, 2.5) * 0.9)
    rgb = art.blend(rgb, (255, 214, 150), windows * town * 0.9)
    rgb = art.add_light(rgb, (255, 240, 200), art.radial_glow(W, H, 1178, 304, 60, 1.5))
    # The harbour below the horizon mirrors the upper picture, broken into ripples.
    sea_rows = np.arange(HORIZON, H)
    depth = (sea_rows - HORIZON) / float(H - HORIZON)
    src_rows = np.clip(2 * HORIZON - sea_rows - 1, 0, H - 1)
    ripple = (np.sin(sea_rows * 0.9) * 6 + np.sin(sea_rows * 0.37 + 1.0) * 9) * (0.3 + depth)
    cols = np.arange(W)
    mirrored = np.empty((len(sea_rows), W, 3))
    for i, (row, shift) in enumerate(zip(src_rows, ripple)):
        mirrored[i] = rgb[row, np.clip((cols + int(round(shift))) % W, 0, W - 1)]
    darken = (0.55 - 0.25 * depth)[:, None, None]
    tint = np.array((14, 20, 52), dtype=np.float64)
    rgb[HORIZON:] = mirrored * darken + tint * (1 - darken)
    sea = art.to_image(rgb[HORIZON:]).filter(ImageFilter.GaussianBlur(1.1))
    rgb[HORIZON:] = art.from_image(sea)
    glints = art.value_noise(W, H - HORIZON, rng, cell=8, octaves=1)
    streak = np.exp(-((xs[HORIZON:] - 1178) / 40.0) ** 2) * np.clip(1 - (ys[HORIZON:] - HORIZON) / 220.0, 0, 1)
    rgb[HORIZON:] = art.add_light(rgb[HORIZON:], (255, 226, 170), np.clip(glints - 0.55, 0, 1) * 2.2 * streak)
    rgb[HORIZON:HORIZON + 2] = art.add_light(rgb[HORIZON:HORIZON + 2], (250, 190, 150),
                                             np.full((2, W), 0.18))
    # The band behind the menu: a dark glass panel with a soft edge and a thin golden line.
    band = art.smoothstep(MENU_X0 - 30, MENU_X0 + 10, xs) * (1 - art.smoothstep(MENU_X1 - 10, MENU_X1 + 40, xs))
    rgb = art.blend(rgb, theme.shadow, band * 0.55)
    line = np.exp(-((xs - (MENU_X1 + 2)) / 0.8) ** 2) * art.smoothstep(20, 140, ys) * (1 - art.smoothstep(560, 700, ys))
    rgb = art.add_light(rgb, theme.glow, line * 0.6)
    rgb = _name(theme, rgb)
    version = art.text_mask(W, H, theme.text("game", "version"), art.FONT_CN, 16, (1250, 700), anchor="rs", spacing=3)
    rgb = art.blend(rgb, theme.ink, version * 0.6)
    return art.to_image(rgb)


def _button_sheet(theme, label, width, cell_h, size):
    """Three looks stacked: normal, under the pointer, pressed."""
    rows = []
    for look in range(3):
        rgb = np.zeros((cell_h, width, 3))
        alpha = np.zeros((cell_h, width))
        ys, xs = art.grid(width, cell_h)
        dy = 1 if look == 2 else 0
        if look > 0:
            bar = art.smoothstep(0, 40, xs) * (1 - art.smoothstep(width - 90, width, xs))
            bar *= art.smoothstep(2, 8, ys) * (1 - art.smoothstep(cell_h - 8, cell_h - 2, ys))
            strength = 0.55 if look == 1 else 0.75
            rgb = art.blend(rgb, theme.rose, bar)
            alpha = np.maximum(alpha, bar * 255 * strength)
        text = art.text_mask(width, cell_h, label, art.FONT_CN, size, (42, cell_h / 2 + dy), anchor="lm",
                             spacing=5)
        shadow = art.blur_mask(text, 1.6)
        colour = theme.ink if look == 0 else ((255, 244, 222) if look == 1 else theme.glow)
        rgb = art.blend(rgb, theme.shadow, shadow * (alpha == 0))
        alpha = np.maximum(alpha, shadow * 200)
        rgb = art.blend(rgb, colour, text)
        alpha = np.maximum(alpha, text * 255)
        cx, cy, r = 22, cell_h / 2 + dy, (5 if look == 0 else 7)
        gem = art.shape_mask(width, cell_h, lambda d, s: d.polygon(
            [(cx * s, (cy - r) * s), ((cx + r) * s, cy * s), (cx * s, (cy + r) * s), ((cx - r) * s, cy * s)], fill=255))
        rgb = art.blend(rgb, theme.glow if look else theme.accent, gem)
        alpha = np.maximum(alpha, gem * 255)
        rows.append((rgb, alpha))
    return art.to_image(np.vstack([r for r, _ in rows]), np.vstack([a for _, a in rows]))


def side_window(theme):
    w, h = 412, 257
    box = art.rounded_box(w, h, 18, inset=4)
    edge = np.clip(box - art.rounded_box(w, h, 15, inset=6), 0, 1)
    shadow = art.blur_mask(art.rounded_box(w, h, 18, inset=2), 3)
    ys, _ = art.grid(w, h)
    rgb = art.gradient(np.clip(ys / h, 0, 1), [(0, (34, 32, 72)), (1, (16, 16, 40))])
    rgb = art.blend(rgb, theme.glow, edge)
    alpha = np.maximum(box * 225, shadow * 140)
    alpha = np.maximum(alpha, edge * 255)
    head = art.text_mask(w, h, "— 选择篇章 —", art.FONT_CN, 18, (w / 2, 30), anchor="mm", spacing=4)
    rgb = art.blend(rgb, theme.accent, head)
    return art.to_image(rgb, alpha)


def generate(demo_dir, out_dir, tool=""):
    theme = Theme(demo_dir)
    write_png(f"{out_dir}/Game/TitleBack.png", title_back(theme))
    for name, label in theme.texts["title_buttons"].items():
        tall = name in ("TitleDacapo", "TitleAlfine")
        sheet = _button_sheet(theme, label, 240, 48 if tall else 40, 24 if tall else 22)
        write_png(f"{out_dir}/Game/{name}.png", sheet)
    write_png(f"{out_dir}/Game/TitleSidewind.png", side_window(theme))
