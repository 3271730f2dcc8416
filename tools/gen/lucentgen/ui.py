"""Shared look of the menu screens: the night background with its title, glass panels, buttons
in their looks, digit strips and glyph strips.

A button picture holds its cells stacked vertically in the order the form's runs give them
(normal, focus, selected, down, disabled); `button_sheet` takes the list of looks to draw, so a
run of several focus cells becomes a soft pulse.
"""
import math

import numpy as np

from . import art

W, H = 1280, 720
# Glyph strip order shared by the score list and the name entry (cells 0..44).
GLYPHS = [chr(ord("A") + i) for i in range(26)] + list("-#.:/!?") + [str(d) for d in range(10)] + ["*", "+"]


def stack(cells):
    return art.to_image(np.vstack([c[0] for c in cells]), np.vstack([c[1] for c in cells]))


def background(theme, title, subtitle="", seed=0):
    """The menus' night sky: a deep gradient, a rose glow, faint stars and the screen's title."""
    rng = np.random.default_rng(900 + seed)
    rgb = art.vertical_gradient(W, H, [(0, (14, 16, 42)), (0.6, (30, 24, 60)), (1, (42, 28, 58))])
    rgb = art.add_light(rgb, theme.rose, art.radial_glow(W, H, 1120, 40, 760, 2.0) * 0.22)
    rgb = art.add_light(rgb, theme.accent, art.radial_glow(W, H, 120, 720, 620, 2.2) * 0.12)
    rgb = art.add_light(rgb, (255, 250, 240), art.stars(W, H, rng, 160, 420) * 0.45)
    words = art.text_mask(W, H, title, art.FONT_CN, 34, (70, 52), anchor="lm", spacing=10)
    rgb = art.add_light(rgb, theme.glow, art.blur_mask(words, 8) * 0.4)
    rgb = art.blend(rgb, theme.ink, words)
    if subtitle:
        small = art.text_mask(W, H, subtitle, art.FONT_SERIF, 16, (72, 86), anchor="lm", spacing=6)
        rgb = art.blend(rgb, theme.accent, small)
    ys, xs = art.grid(W, H)
    rule = np.exp(-((ys - 104) / 0.8) ** 2) * art.smoothstep(40, 120, xs) * (1 - art.smoothstep(600, 900, xs))
    return art.blend(rgb, theme.glow, rule * 0.6)


def glass(rgb, x0, y0, x1, y1, theme, strength=0.6, edge=True):
    """A dark translucent panel with a thin golden edge drawn into a screen."""
    h, w, _ = rgb.shape
    box = art.shape_mask(w, h, lambda d, s: d.rounded_rectangle([x0 * s, y0 * s, x1 * s, y1 * s],
                                                                 radius=14 * s, fill=255), scale=2)
    rgb = art.blend(rgb, theme.shadow, box * strength)
    if edge:
        ring = art.shape_mask(w, h, lambda d, s: d.rounded_rectangle([x0 * s, y0 * s, x1 * s, y1 * s],
                                                                      radius=14 * s, outline=255, width=2 * s), scale=2)
        rgb = art.blend(rgb, theme.glow, ring * 0.7)
    return rgb


def paper(rgb, x0, y0, x1, y1):
    """A light card (for rows written in black type)."""
    h, w, _ = rgb.shape
    box = art.shape_mask(w, h, lambda d, s: d.rounded_rectangle([x0 * s, y0 * s, x1 * s, y1 * s],
                                                                 radius=10 * s, fill=255), scale=2)
    shadow = art.blur_mask(box, 8)
    rgb = art.blend(rgb, (0, 0, 0), shadow * 0.5)
    ys, _ = art.grid(w, h)
    card = art.gradient(np.clip((ys - y0) / max(1, y1 - y0), 0, 1), [(0, (250, 244, 232)), (1, (236, 226, 210))])
    return art.blend(rgb, card, box)


def text(rgb, words, xy, size, colour, font=art.FONT_CN, anchor="lm", spacing=2, glow=None):
    h, w, _ = rgb.shape
    mask = art.text_mask(w, h, words, font, size, xy, anchor=anchor, spacing=spacing)
    if glow is not None:
        rgb = art.add_light(rgb, glow, art.blur_mask(mask, 4) * 0.4)
    return art.blend(rgb, colour, mask)


LOOKS = {
    # look: (fill top, fill bottom, ring, text colour, alpha)
    "normal": ((60, 58, 110), (34, 34, 74), (150, 150, 190), None, 215),
    "focus": (None, None, None, (255, 248, 236), 235),
    "selected": ((200, 150, 90), (130, 80, 60), (255, 230, 170), (255, 252, 240), 240),
    "down": ((120, 60, 96), (80, 40, 70), (240, 200, 140), (255, 236, 200), 240),
    "disabled": ((44, 44, 56), (30, 30, 40), (80, 80, 96), (110, 110, 120), 150),
}


def _look_colours(theme, look, pulse):
    top, bottom, ring, colour, alpha = LOOKS[look]
    if look == "focus":
        k = 0.75 + 0.25 * pulse
        top = tuple(c * k + 30 * (1 - k) for c in theme.rose)
        bottom = tuple(c * k for c in (120, 60, 96))
        ring = theme.glow
    return top, bottom, ring, colour or theme.ink, alpha


def button_cell(theme, w, h, look, label=None, icon=None, pulse=1.0, radius=None, size=None):
    """One cell: a rounded plate in the look's colours with a label or an icon drawn on it.
    icon(draw, s, w, h) paints white on black at scale s."""
    radius = min(h / 2 - 2, 12) if radius is None else radius
    plate = art.rounded_box(w, h, radius, inset=1)
    ring = np.clip(plate - art.rounded_box(w, h, max(1, radius - 2), inset=3), 0, 1)
    top, bottom, ring_colour, colour, alpha = _look_colours(theme, look, pulse)
    ys, _ = art.grid(w, h)
    rgb = art.gradient(np.clip(ys / h, 0, 1), [(0, top), (1, bottom)])
    rgb = art.blend(rgb, ring_colour, ring)
    dy = 1 if look == "down" else 0
    if label:
        size = size or max(10, min(int(h * 0.5), 22))
        mask = art.text_mask(w, h, label, art.FONT_CN, size, (w / 2, h / 2 + 1 + dy), anchor="mm",
                             spacing=max(1, size // 6))
        rgb = art.blend(rgb, colour, mask)
    if icon:
        mask = art.shape_mask(w, h, lambda d, s: icon(d, s, w, h + 2 * dy))
        rgb = art.blend(rgb, colour, mask)
    return rgb, plate * alpha


def button_sheet(theme, w, h, looks, label=None, icon=None, **options):
    """Cells for a list of looks; repeated focus looks pulse in brightness."""
    focus_count = looks.count("focus")
    cells, k = [], 0
    for look in looks:
        pulse = 1.0
        if look == "focus" and focus_count > 1:
            pulse = 0.5 + 0.5 * math.cos(2 * math.pi * k / focus_count)
            k += 1
        cells.append(button_cell(theme, w, h, look, label, icon, pulse, **options))
    return stack(cells)


def digits(theme, w, h, size=None, colour=None, font=art.FONT_SANS_BOLD):
    """Ten cells, digits 0..9 from top to bottom, light type with a dark soft shadow."""
    size = size or int(h * 0.86)
    cells = []
    for digit in range(10):
        mask = art.text_mask(w, h, str(digit), font, size, (w / 2, h / 2 + 1), anchor="mm")
        ys, _ = art.grid(w, h)
        fill = art.gradient(np.clip(ys / h, 0, 1), [(0.2, colour or (255, 255, 255)), (0.9, theme.glow)])
        shadow = art.blur_mask(mask, 1.5)
        rgb = np.zeros((h, w, 3)) + np.array(theme.shadow, dtype=float)
        rgb = rgb * (1 - mask[..., None]) + fill * mask[..., None]
        cells.append((rgb, np.maximum(mask * 255, shadow * 170)))
    return stack(cells)


def glyph_strip(theme, w, h, colour=None):
    """The 45 glyph cells (A-Z - # . : / ! ? 0-9 * +) stacked vertically."""
    cells = []
    for glyph in GLYPHS:
        mask = art.text_mask(w, h, glyph, art.FONT_SANS_BOLD, int(h * 0.7), (w / 2, h / 2 + 1), anchor="mm")
        ys, _ = art.grid(w, h)
        fill = art.gradient(np.clip(ys / h, 0, 1), [(0.2, colour or (255, 255, 255)), (0.9, theme.glow)])
        shadow = art.blur_mask(mask, 1.5)
        rgb = np.zeros((h, w, 3)) + np.array(theme.shadow, dtype=float)
        rgb = rgb * (1 - mask[..., None]) + fill * mask[..., None]
        cells.append((rgb, np.maximum(mask * 255, shadow * 170)))
    return stack(cells)


def highlight(theme, w, h, cells=1, colour=None):
    """A soft glowing bar (a selection light), pulsing over several cells."""
    out = []
    ys, xs = art.grid(w, h)
    for k in range(cells):
        level = 0.75 + 0.25 * math.cos(2 * math.pi * k / max(1, cells))
        body = art.rounded_box(w, h, min(10, h / 2 - 1), inset=1)
        ring = np.clip(body - art.rounded_box(w, h, max(1, min(10, h / 2 - 1) - 2), inset=3), 0, 1)
        rgb = np.zeros((h, w, 3)) + np.array(colour or theme.rose, dtype=float)
        rgb = art.blend(rgb, theme.glow, ring)
        out.append((rgb, (body * 90 + ring * 165) * level))
    return stack(out)


# Icons for play controls, painted white at scale s inside a w x h cell.
def icon_play(d, s, w, h):
    d.polygon([(w * 0.38 * s, h * 0.28 * s), (w * 0.70 * s, h * 0.5 * s), (w * 0.38 * s, h * 0.72 * s)], fill=255)


def icon_stop(d, s, w, h):
    d.rectangle([w * 0.34 * s, h * 0.34 * s, w * 0.66 * s, h * 0.66 * s], fill=255)


def icon_back(d, s, w, h):
    d.rectangle([w * 0.26 * s, h * 0.3 * s, w * 0.32 * s, h * 0.7 * s], fill=255)
    d.polygon([(w * 0.72 * s, h * 0.3 * s), (w * 0.36 * s, h * 0.5 * s), (w * 0.72 * s, h * 0.7 * s)], fill=255)


def icon_next(d, s, w, h):
    d.rectangle([w * 0.68 * s, h * 0.3 * s, w * 0.74 * s, h * 0.7 * s], fill=255)
    d.polygon([(w * 0.28 * s, h * 0.3 * s), (w * 0.64 * s, h * 0.5 * s), (w * 0.28 * s, h * 0.7 * s)], fill=255)


def icon_arrow(direction):
    def draw(d, s, w, h):
        cx, cy, r = w / 2, h / 2, min(w, h) * 0.26
        points = {"up": [(cx, cy - r), (cx + r, cy + r * 0.6), (cx - r, cy + r * 0.6)],
                  "down": [(cx, cy + r), (cx + r, cy - r * 0.6), (cx - r, cy - r * 0.6)],
                  "left": [(cx - r, cy), (cx + r * 0.6, cy - r), (cx + r * 0.6, cy + r)],
                  "right": [(cx + r, cy), (cx - r * 0.6, cy - r), (cx - r * 0.6, cy + r)]}[direction]
        d.polygon([(x * s, y * s) for x, y in points], fill=255)
    return draw


def icon_repeat(one):
    def draw(d, s, w, h):
        d.arc([w * 0.18 * s, h * 0.2 * s, w * 0.82 * s, h * 0.8 * s], 200, 520, fill=255, width=max(1, int(2 * s)))
        d.polygon([(w * 0.18 * s, h * 0.38 * s), (w * 0.04 * s, h * 0.62 * s), (w * 0.34 * s, h * 0.6 * s)], fill=255)
        if one:
            d.rectangle([w * 0.46 * s, h * 0.36 * s, w * 0.56 * s, h * 0.64 * s], fill=255)
    return draw
