"""The story screen's windows: message window, wait icon, lamps, backlog, calendar, choices, menu.

Cells are stacked vertically. Button looks follow the order normal, focus, selected, down,
disabled; the counts per picture are listed in CELLS so that forms can name them.
"""
import math

import numpy as np

from . import art
from .files import write_png
from .sources import Theme

# Picture -> (cell width, cell height, cells); the look runs of buttons are in the comments.
CELLS = {
    "MesBack": (902, 201, 1), "MesFrame": (940, 201, 1), "MesRain": (900, 7, 1),
    "MesWait": (44, 38, 7),                       # seven animation frames
    "MesHide": (36, 36, 4),                       # normal, focus, down, disabled
    "MesAuto": (36, 36, 7), "MesSkip": (36, 36, 7),  # normal, focus x3, selected x3
    "BacklogBar": (30, 542, 1), "BacklogPos": (28, 28, 1),
    "BacklogUp": (30, 30, 4), "BacklogDown": (30, 30, 4),  # normal, focus, down, disabled
    "CalDateNum": (62, 74, 10), "CalSlash": (40, 57, 1), "CalWeek": (154, 60, 7),
    "CalTimeNum": (46, 52, 10), "CalColon": (20, 36, 1),
    "SelWindow": (900, 196, 1), "SelCursor": (870, 34, 1),
    "Menu01": (322, 44, 5),                       # normal, focus x3, disabled (Menu01 ... Menu09)
}


def _stack(cells):
    return art.to_image(np.vstack([c[0] for c in cells]), np.vstack([c[1] for c in cells]))


def _panel(w, h, radius, theme, alpha=225, top=(34, 34, 74), bottom=(16, 18, 44)):
    box = art.rounded_box(w, h, radius, inset=1)
    ys, _ = art.grid(w, h)
    rgb = art.gradient(np.clip(ys / h, 0, 1), [(0, top), (1, bottom)])
    return rgb, box * alpha


def message_back(theme):
    w, h = CELLS["MesBack"][:2]
    rgb, alpha = _panel(w, h, 18, theme, alpha=232)
    ys, xs = art.grid(w, h)
    # A faint five-line staff running across the lower right, the game's music motif.
    staff = np.zeros((h, w))
    for k in range(5):
        staff += np.exp(-((ys - (132 + 9 * k)) / 0.6) ** 2)
    staff *= art.smoothstep(420, 760, xs) * (1 - art.smoothstep(860, 900, xs))
    rgb = art.add_light(rgb, theme.accent, staff * 0.07)
    rgb = art.add_light(rgb, theme.rose, art.radial_glow(w, h, 60, 0, 420, 2.0) * 0.18)
    return art.to_image(rgb, alpha)


def message_frame(theme):
    w, h = CELLS["MesFrame"][:2]
    box_w = CELLS["MesBack"][0]
    outer = art.shape_mask(w, h, lambda d, s: d.rounded_rectangle([1 * s, 1 * s, (box_w - 1) * s, (h - 1) * s],
                                                                  radius=18 * s, fill=255))
    inner = art.shape_mask(w, h, lambda d, s: d.rounded_rectangle([3 * s, 3 * s, (box_w - 3) * s, (h - 3) * s],
                                                                  radius=16 * s, fill=255))
    ring = np.clip(outer - inner, 0, 1)
    rgb = np.zeros((h, w, 3))
    rgb[:] = theme.glow
    alpha = ring * 230
    # Small diamonds on the top corners.
    for cx in (28, box_w - 28):
        gem = art.shape_mask(w, h, lambda d, s, cx=cx: d.polygon(
            [(cx * s, -5 * s), ((cx + 7) * s, 2 * s), (cx * s, 9 * s), ((cx - 7) * s, 2 * s)], fill=255))
        alpha = np.maximum(alpha, gem * 255)
    # A soft column behind the three lamps on the right.
    column = art.shape_mask(w, h, lambda d, s: d.rounded_rectangle([(box_w + 2) * s, 6 * s, (w - 1) * s, 128 * s],
                                                                   radius=10 * s, fill=255))
    rgb = art.blend(rgb, (22, 22, 52), column * (ring < 0.5))
    alpha = np.maximum(alpha, column * 170)
    return art.to_image(rgb, alpha)


def rain_gauge(theme):
    w, h = CELLS["MesRain"][:2]
    _, xs = art.grid(w, h)
    rgb = art.gradient(np.clip(xs / w, 0, 1), [(0, theme.accent), (1, (235, 248, 255))])
    bar = art.rounded_box(w, h, 3, inset=0.5)
    return art.to_image(rgb, bar * 220)


def _glow_icon(w, h, mask, colour, glow, theme, alpha_scale=1.0):
    halo = art.blur_mask(mask, 2.5) * glow
    rgb = np.zeros((h, w, 3))
    rgb[:] = colour
    shadow = art.blur_mask(mask, 1.5)
    rgb = art.blend(np.zeros((h, w, 3)) + np.array(theme.shadow, dtype=float), colour, np.clip(mask + halo, 0, 1))
    alpha = np.clip(np.maximum(mask * 255, np.maximum(halo * 255, shadow * 150)), 0, 255) * alpha_scale
    return rgb, alpha


def wait_icon(theme):
    """A quaver that bobs and glints over seven frames."""
    w, h, n = CELLS["MesWait"]
    cells = []
    for f in range(n):
        phase = 2 * math.pi * f / n
        dy = -3.0 * math.sin(phase)

        def note(d, s, dy=dy):
            d.ellipse([14 * s, (24 + dy) * s, 23 * s, (31 + dy) * s], fill=255)
            d.rectangle([21 * s, (8 + dy) * s, 23 * s, (28 + dy) * s], fill=255)
            d.polygon([(23 * s, (8 + dy) * s), (31 * s, (14 + dy) * s), (31 * s, (18 + dy) * s), (23 * s, (13 + dy) * s)],
                      fill=255)
        mask = art.shape_mask(w, h, note)
        glow = 0.4 + 0.4 * (1 + math.cos(phase)) / 2
        cells.append(_glow_icon(w, h, mask, theme.glow, glow, theme))
    return _stack(cells)


def _lamp_shape(kind):
    """Icon shapes for the three lamps beside the message window."""
    def hide(d, s):
        d.rounded_rectangle([8 * s, 11 * s, 28 * s, 25 * s], radius=3 * s, outline=255, width=int(2 * s))
        d.line([(7 * s, 29 * s), (29 * s, 7 * s)], fill=255, width=int(2.2 * s))

    def auto(d, s):
        d.polygon([(11 * s, 9 * s), (27 * s, 18 * s), (11 * s, 27 * s)], fill=255)

    def skip(d, s):
        d.polygon([(7 * s, 10 * s), (18 * s, 18 * s), (7 * s, 26 * s)], fill=255)
        d.polygon([(18 * s, 10 * s), (29 * s, 18 * s), (18 * s, 26 * s)], fill=255)
    return {"hide": hide, "auto": auto, "skip": skip}[kind]


def _lamp_cell(theme, kind, look, pulse=0.0):
    """look: 'normal', 'focus', 'selected', 'down', 'disabled'."""
    w, h = 36, 36
    disc = art.shape_mask(w, h, lambda d, s: d.ellipse([2 * s, 2 * s, 34 * s, 34 * s], fill=255))
    icon = art.shape_mask(w, h, _lamp_shape(kind))
    base = {"normal": (40, 42, 86), "focus": (70, 62, 120), "selected": theme.rose, "down": (120, 70, 110),
            "disabled": (40, 40, 52)}[look]
    icon_colour = {"normal": (200, 206, 228), "focus": (255, 244, 222), "selected": (255, 250, 240),
                   "down": theme.glow, "disabled": (90, 90, 104)}[look]
    ring = np.clip(disc - art.shape_mask(w, h, lambda d, s: d.ellipse([4 * s, 4 * s, 32 * s, 32 * s], fill=255)), 0, 1)
    rgb = np.zeros((h, w, 3)) + np.array(base, dtype=float)
    ring_colour = theme.glow if look in ("focus", "selected", "down") else (110, 112, 150)
    rgb = art.blend(rgb, ring_colour, ring)
    rgb = art.add_light(rgb, theme.glow, art.blur_mask(icon, 2.0) * pulse)
    rgb = art.blend(rgb, icon_colour, icon)
    alpha = disc * (255 if look != "disabled" else 150)
    return rgb, alpha


def lamp(theme, kind):
    if kind == "hide":
        looks = [("normal", 0), ("focus", 0.3), ("down", 0.2), ("disabled", 0)]
    else:
        looks = [("normal", 0)] + [("focus", p) for p in (0.1, 0.3, 0.5)] + [("selected", p) for p in (0.2, 0.45, 0.7)]
    return _stack([_lamp_cell(theme, kind, look, pulse) for look, pulse in looks])


def backlog_bar(theme):
    w, h = CELLS["BacklogBar"][:2]
    track = art.shape_mask(w, h, lambda d, s: d.rounded_rectangle([12 * s, 2 * s, 18 * s, (h - 2) * s],
                                                                  radius=3 * s, fill=255))
    rgb = np.zeros((h, w, 3)) + np.array((60, 62, 110), dtype=float)
    return art.to_image(rgb, track * 200)


def backlog_knob(theme):
    w, h = CELLS["BacklogPos"][:2]
    gem = art.shape_mask(w, h, lambda d, s: d.polygon([(14 * s, 2 * s), (26 * s, 14 * s), (14 * s, 26 * s), (2 * s, 14 * s)],
                                                      fill=255))
    rgb, alpha = _glow_icon(w, h, gem, theme.glow, 0.3, theme)
    return art.to_image(rgb, alpha)


def backlog_arrow(theme, up):
    cells = []
    w, h = 30, 30
    for look in ("normal", "focus", "down", "disabled"):
        pts = [(15, 8), (25, 21), (5, 21)] if up else [(15, 22), (25, 9), (5, 9)]
        tri = art.shape_mask(w, h, lambda d, s, pts=pts: d.polygon([(x * s, y * s) for x, y in pts], fill=255))
        colour = {"normal": (190, 196, 224), "focus": (255, 244, 222), "down": theme.glow, "disabled": (80, 80, 96)}[look]
        glow = {"normal": 0.0, "focus": 0.5, "down": 0.3, "disabled": 0.0}[look]
        cells.append(_glow_icon(w, h, tri, colour, glow, theme))
    return _stack(cells)


def _digit_cells(theme, w, h, size, font_path):
    cells = []
    for digit in range(10):
        mask = art.text_mask(w, h, str(digit), font_path, size, (w / 2, h / 2 + 2), anchor="mm")
        ys, _ = art.grid(w, h)
        fill = art.gradient(np.clip(ys / h, 0, 1), [(0.2, (255, 255, 255)), (0.9, (236, 214, 186))])
        shadow = art.blur_mask(mask, 2.0)
        rgb = np.zeros((h, w, 3)) + np.array(theme.shadow, dtype=float)
        rgb = rgb * (1 - mask[..., None]) + fill * mask[..., None]
        cells.append((rgb, np.maximum(mask * 255, shadow * 180)))
    return _stack(cells)


def _symbol(theme, w, h, draw):
    mask = art.shape_mask(w, h, draw)
    shadow = art.blur_mask(mask, 2.0)
    rgb = np.zeros((h, w, 3)) + np.array(theme.shadow, dtype=float)
    rgb = art.blend(rgb, theme.glow, mask)
    return art.to_image(rgb, np.maximum(mask * 255, shadow * 180))


def weekdays(theme):
    w, h, _ = CELLS["CalWeek"]
    cells = []
    for value in range(7):
        cn, en = (p.strip() for p in theme.texts["weekdays"][str(value)].split("|"))
        words = art.text_mask(w, h, cn, art.FONT_CN, 24, (8, h / 2 + 4), anchor="lm", spacing=2)
        small = art.text_mask(w, h, en, art.FONT_SANS_BOLD, 14, (w - 8, h / 2 + 6), anchor="rm", spacing=2)
        colour = theme.rose if value in (0, 6) else theme.accent
        shadow = art.blur_mask(np.maximum(words, small), 2.0)
        rgb = np.zeros((h, w, 3)) + np.array(theme.shadow, dtype=float)
        rgb = art.blend(rgb, theme.ink, words)
        rgb = art.blend(rgb, colour, small)
        cells.append((rgb, np.maximum(np.maximum(words, small) * 255, shadow * 180)))
    return _stack(cells)


def choice_window(theme):
    w, h = CELLS["SelWindow"][:2]
    rgb, alpha = _panel(w, h, 16, theme, alpha=215)
    ring = np.clip(art.rounded_box(w, h, 16, inset=1) - art.rounded_box(w, h, 14, inset=3), 0, 1)
    rgb = art.blend(rgb, theme.glow, ring)
    return art.to_image(rgb, np.maximum(alpha, ring * 255))


def choice_cursor(theme):
    w, h = CELLS["SelCursor"][:2]
    ys, xs = art.grid(w, h)
    bar = art.smoothstep(0, 60, xs) * (1 - art.smoothstep(w - 200, w, xs))
    bar *= art.rounded_box(w, h, 8, inset=1)
    rgb = np.zeros((h, w, 3)) + np.array(theme.rose, dtype=float)
    line = np.exp(-((ys - (h - 2)) / 0.8) ** 2) * bar
    rgb = art.blend(rgb, theme.glow, line)
    return art.to_image(rgb, np.maximum(bar * 140, line * 255))


def menu_button(theme, label):
    w, h, _ = CELLS["Menu01"]
    cells = []
    for look, pulse in (("normal", 0), ("focus", 0.55), ("focus", 0.8), ("focus", 1.0), ("disabled", 0)):
        plate = art.rounded_box(w, h, 10, inset=2)
        ring = np.clip(plate - art.rounded_box(w, h, 8, inset=4), 0, 1)
        ys, xs = art.grid(w, h)
        if look == "focus":
            fill = art.gradient(np.clip(xs / w, 0, 1), [(0, theme.rose), (1, (70, 40, 90))])
            fill = fill * pulse + np.array((30, 30, 64)) * (1 - pulse)
            ring_colour, text_colour = theme.glow, (255, 248, 236)
        else:
            fill = art.gradient(np.clip(ys / h, 0, 1), [(0, (44, 44, 92)), (1, (26, 26, 60))])
            ring_colour = (110, 112, 160) if look == "normal" else (70, 70, 90)
            text_colour = theme.ink if look == "normal" else (110, 110, 124)
        words = art.text_mask(w, h, label, art.FONT_CN, 21, (w / 2, h / 2 + 1), anchor="mm", spacing=6)
        rgb = art.blend(fill, ring_colour, ring)
        rgb = art.blend(rgb, text_colour, words)
        cells.append((rgb, plate * (235 if look != "disabled" else 170)))
    return _stack(cells)


def generate(demo_dir, out_dir, tool=""):
    theme = Theme(demo_dir)
    game, language = f"{out_dir}/Game", f"{out_dir}/Game_Cn"
    write_png(f"{game}/MesBack.png", message_back(theme))
    write_png(f"{game}/MesFrame.png", message_frame(theme))
    write_png(f"{game}/MesRain.png", rain_gauge(theme))
    write_png(f"{game}/MesWait.png", wait_icon(theme))
    write_png(f"{game}/MesHide.png", lamp(theme, "hide"))
    write_png(f"{game}/MesAuto.png", lamp(theme, "auto"))
    write_png(f"{game}/MesSkip.png", lamp(theme, "skip"))
    write_png(f"{game}/BacklogBar.png", backlog_bar(theme))
    write_png(f"{game}/BacklogPos.png", backlog_knob(theme))
    write_png(f"{game}/BacklogUp.png", backlog_arrow(theme, True))
    write_png(f"{game}/BacklogDown.png", backlog_arrow(theme, False))
    write_png(f"{game}/CalDateNum.png", _digit_cells(theme, 62, 74, 68, art.FONT_SERIF))
    write_png(f"{game}/CalTimeNum.png", _digit_cells(theme, 46, 52, 48, art.FONT_SERIF))
    write_png(f"{game}/CalSlash.png", _symbol(theme, 40, 57, lambda d, s: d.line(
        [(30 * s, 6 * s), (10 * s, 51 * s)], fill=255, width=int(3 * s))))
    write_png(f"{game}/CalColon.png", _symbol(theme, 20, 36, lambda d, s: (
        d.ellipse([6.5 * s, 8 * s, 13.5 * s, 15 * s], fill=255), d.ellipse([6.5 * s, 22 * s, 13.5 * s, 29 * s], fill=255))))
    write_png(f"{game}/SelWindow.png", choice_window(theme))
    write_png(f"{game}/SelCursor.png", choice_cursor(theme))
    write_png(f"{language}/CalWeek.png", weekdays(theme))
    for name, label in theme.texts["system_menu"].items():
        write_png(f"{language}/{name}.png", menu_button(theme, label))
