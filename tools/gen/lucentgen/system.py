"""Pictures the window needs at start-up: the mouse cursor sheet and the loading indicator."""
import math

import numpy as np
from PIL import Image, ImageFilter

from . import art
from .files import write_bmp_rgb, write_png
from .sources import Theme

CELL = 32
CURSOR_CELLS = 8

WAIT_WIDTH = 240
WAIT_TITLE_HEIGHT = 44
WAIT_STRIP_HEIGHT = 28
WAIT_STRIPS = 10  # strip 0 rests; strips 1..9 are the animation run


# ----------------------------------------------------------------------------------------------
# Cursor: eight 32 x 32 cells side by side. Cells 0-3 point with their top-left corner, cells
# 4-7 are centred on (15, 15).

ARROW = [(1, 1), (1, 24), (7, 19), (11.5, 28), (15.5, 26.2), (11.2, 17.5), (19, 17.5)]


def _dilate(mask, size):
    img = Image.fromarray(np.clip(mask * 255, 0, 255).astype(np.uint8), "L")
    return np.asarray(img.filter(ImageFilter.MaxFilter(size)), dtype=np.float64) / 255.0


def _shifted(mask, dx, dy):
    out = np.zeros_like(mask)
    h, w = mask.shape
    out[dy:, dx:] = mask[:h - dy, :w - dx]
    return out


def _outlined(fill_mask, fill_colour, edge_colour, theme, edge=3):
    """A sprite cell: dark edge around a filled shape, with a soft shadow below right."""
    outer = _dilate(fill_mask, edge)
    shadow = art.blur_mask(_shifted(outer, 2, 2), 1.2) * 0.45
    rgb = np.zeros((CELL, CELL, 3))
    rgb[:] = theme.shadow
    rgb = art.blend(rgb, edge_colour, outer)
    rgb = art.blend(rgb, fill_colour, fill_mask)
    alpha = np.maximum(outer, shadow)
    return rgb, alpha


def _arrow_mask(scale_to=1.0, offset=(0, 0)):
    def draw(d, s):
        pts = [((x * scale_to + offset[0]) * s, (y * scale_to + offset[1]) * s) for x, y in ARROW]
        d.polygon(pts, fill=255)
    return art.shape_mask(CELL, CELL, draw)


def _arrow_fill(theme, top, bottom):
    ys, _ = art.grid(CELL, CELL)
    return art.gradient(np.clip(ys / 28.0, 0, 1), [(0.0, top), (1.0, bottom)])


def _note_mask():
    """A small eighth note for the 'music' arrow."""
    def draw(d, s):
        d.ellipse([19 * s, 24 * s, 25 * s, 29 * s], fill=255)
        d.rectangle([23.6 * s, 14 * s, 25 * s, 27 * s], fill=255)
        d.polygon([(25 * s, 14 * s), (30 * s, 18 * s), (30 * s, 20.5 * s), (25 * s, 17 * s)], fill=255)
    return art.shape_mask(CELL, CELL, draw)


def _centred_cell(kind, theme):
    c = 15.5

    def ring(d, s):
        d.ellipse([(c - 9) * s, (c - 9) * s, (c + 9) * s, (c + 9) * s], fill=255)
        d.ellipse([(c - 5.5) * s, (c - 5.5) * s, (c + 5.5) * s, (c + 5.5) * s], fill=0)
        d.ellipse([(c - 1.8) * s, (c - 1.8) * s, (c + 1.8) * s, (c + 1.8) * s], fill=255)

    def cross(d, s):
        for a, b in (((c - 11, c - 1.3), (c - 3, c + 1.3)), ((c + 3, c - 1.3), (c + 11, c + 1.3))):
            d.rectangle([a[0] * s, a[1] * s, b[0] * s, b[1] * s], fill=255)
            d.rectangle([a[1] * s, a[0] * s, b[1] * s, b[0] * s], fill=255)
        d.ellipse([(c - 1.5) * s, (c - 1.5) * s, (c + 1.5) * s, (c + 1.5) * s], fill=255)

    def busy(d, s):
        for i in range(8):
            ang = 2 * math.pi * i / 8
            r = 1.2 + 1.6 * i / 7
            x, y = c + 8.5 * math.sin(ang), c - 8.5 * math.cos(ang)
            d.ellipse([(x - r) * s, (y - r) * s, (x + r) * s, (y + r) * s], fill=255)

    def star(d, s):
        pts = []
        for i in range(10):
            r = 11 if i % 2 == 0 else 4.6
            ang = -math.pi / 2 + math.pi * i / 5
            pts.append(((c + r * math.cos(ang)) * s, (c + 1 + r * math.sin(ang)) * s))
        d.polygon(pts, fill=255)

    shapes = {"ring": ring, "cross": cross, "busy": busy, "star": star}
    mask = art.shape_mask(CELL, CELL, shapes[kind])
    colour = theme.glow if kind in ("star", "busy") else theme.ink
    return _outlined(mask, colour, theme.shadow, theme)


def cursor_sheet(theme):
    sheet_rgb = np.zeros((CELL, CELL * CURSOR_CELLS, 3))
    sheet_a = np.zeros((CELL, CELL * CURSOR_CELLS))
    arrow = _arrow_mask()
    cells = []
    # 0 plain arrow, 1 lit arrow, 2 arrow with a note, 3 pressed arrow.
    cells.append(_outlined(arrow, _arrow_fill(theme, theme.ink, (214, 222, 240)), theme.shadow, theme))
    cells.append(_outlined(arrow, _arrow_fill(theme, (255, 240, 205), theme.glow), theme.shadow, theme))
    rgb, alpha = _outlined(arrow, _arrow_fill(theme, theme.ink, (214, 222, 240)), theme.shadow, theme)
    note = _note_mask()
    nrgb, nalpha = _outlined(note, theme.accent, theme.shadow, theme, edge=3)
    cells.append((art.blend(rgb, nrgb, nalpha), np.maximum(alpha, nalpha)))
    pressed = _arrow_mask(0.9, (1, 1))
    cells.append(_outlined(pressed, _arrow_fill(theme, theme.glow, theme.rose), theme.shadow, theme))
    for kind in ("ring", "cross", "busy", "star"):
        cells.append(_centred_cell(kind, theme))
    for i, (rgb, alpha) in enumerate(cells):
        sheet_rgb[:, i * CELL:(i + 1) * CELL] = rgb
        sheet_a[:, i * CELL:(i + 1) * CELL] = alpha
    return art.to_image(sheet_rgb, sheet_a * 255.0)


# ----------------------------------------------------------------------------------------------
# Loading indicator: a title of 240 x 44 above ten strips of 240 x 28, drawn over black.

def _wait_title(theme):
    w, h = WAIT_WIDTH, WAIT_TITLE_HEIGHT
    rgb = np.zeros((h, w, 3))
    cn = art.text_mask(w, h, theme.text("wait", "title"), art.FONT_CN, 21, (14, 23), anchor="lm",
                       spacing=3)
    en = art.text_mask(w, h, theme.text("wait", "caption"), art.FONT_SANS, 11, (228, 24),
                       anchor="rm", spacing=2)
    rule = art.shape_mask(w, h, lambda d, s: d.rectangle([96 * s, 23 * s, 120 * s, 24.2 * s], fill=255))
    rgb = art.add_light(rgb, theme.glow, art.blur_mask(cn, 3.0) * 0.55)
    rgb = art.blend(rgb, theme.ink, cn)
    rgb = art.blend(rgb, theme.accent, en * 0.9)
    rgb = art.blend(rgb, theme.rose, rule * 0.8)
    return rgb


def _wait_strip(theme, step):
    """Eight small diamonds; in steps 1..9 a bright wave runs across them from left to right."""
    w, h = WAIT_WIDTH, WAIT_STRIP_HEIGHT
    rgb = np.zeros((h, w, 3))
    count, gap = 8, 24
    x0 = w - 16 - gap * (count - 1)
    wave_at = None if step == 0 else -1.0 + (count + 1.0) * (step - 1) / 8.0
    for i in range(count):
        lift = 0.0
        heat = 0.0
        if wave_at is not None:
            heat = math.exp(-((i - wave_at) ** 2) / 1.2)
            lift = 4.0 * heat
        cx, cy = x0 + gap * i, h / 2.0 - lift
        size = 3.2 + 1.6 * heat

        def diamond(d, s, cx=cx, cy=cy, size=size):
            d.polygon([(cx * s, (cy - size) * s), ((cx + size) * s, cy * s),
                       (cx * s, (cy + size) * s), ((cx - size) * s, cy * s)], fill=255)
        mask = art.shape_mask(w, h, diamond)
        colour = np.array(theme.dusk) * (1 - heat) + np.array(theme.glow) * heat
        base = np.array((86, 98, 150)) * (1 - heat) + colour * heat
        rgb = art.add_light(rgb, theme.glow, art.blur_mask(mask, 3.0) * heat * 0.9)
        rgb = art.blend(rgb, base, mask)
    return rgb


def wait_picture(theme):
    rows = [_wait_title(theme)] + [_wait_strip(theme, k) for k in range(WAIT_STRIPS)]
    return art.to_image(np.vstack(rows))


def generate(demo_dir, out_dir, tool=""):
    theme = Theme(demo_dir)
    write_png(f"{out_dir}/Game/Cursor.png", cursor_sheet(theme))
    write_bmp_rgb(f"{out_dir}/Game/Wait.bmp", wait_picture(theme))
