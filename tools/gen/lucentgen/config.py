"""The configuration screen: the background with every row's label, the sprite sheet the
buttons, arrows, slider knob and digits are cut from, and the message box sample.

Sheet parts (x, y, cell size, 4 cells downwards unless noted) follow the engine's layout table:
parts 0-5 at y 0 and 6-10 at y 160 are 96 x 40 buttons; 11 digits 14 x 18 (10 cells) at
(480, 160); 12 knob 16 x 24 at (497, 160); 13 and 14 arrows 14 x 16 at (517, 160) and (533, 160).
Button looks: normal, chosen (lit), pressed, not available.
"""
import numpy as np

from . import art
from .files import write_png
from .sources import Theme

SHEET_W, SHEET_H = 576, 340
BUTTON_W, BUTTON_H = 96, 40


def _button_cells(theme, label):
    cells = []
    for look in ("normal", "lit", "down", "disabled"):
        w, h = BUTTON_W, BUTTON_H
        plate = art.rounded_box(w, h, 10, inset=2)
        ring = np.clip(plate - art.rounded_box(w, h, 8, inset=4), 0, 1)
        fill = {"normal": (38, 38, 82), "lit": theme.rose, "down": (130, 64, 90), "disabled": (44, 44, 56)}[look]
        text = {"normal": theme.ink, "lit": (255, 250, 240), "down": theme.glow, "disabled": (110, 110, 120)}[look]
        edge = theme.glow if look in ("lit", "down") else (100, 104, 150)
        words = art.text_mask(w, h, label, art.FONT_CN, 18 if len(label) <= 3 else 15, (w / 2, h / 2 + 1), anchor="mm",
                              spacing=2)
        rgb = np.zeros((h, w, 3), dtype=np.float32) + np.array(fill, dtype=np.float32)
        rgb = art.blend(rgb, edge, ring)
        rgb = art.blend(rgb, text, words)
        cells.append((rgb, plate * (235 if look != "disabled" else 160)))
    return cells


def _icon_cells(w, h, draw, theme, count=4):
    cells = []
    for look in range(count):
        mask = art.shape_mask(w, h, draw)
        colour = [(200, 204, 228), (255, 244, 222), theme.glow, (90, 90, 104)][look]
        rgb = np.zeros((h, w, 3), dtype=np.float32) + np.array(colour, dtype=np.float32)
        cells.append((rgb, mask * 255))
    return cells


def _put(sheet_rgb, sheet_a, x, y, cells):
    for i, (rgb, alpha) in enumerate(cells):
        h, w = alpha.shape
        sheet_rgb[y + i * h:y + (i + 1) * h, x:x + w] = rgb
        sheet_a[y + i * h:y + (i + 1) * h, x:x + w] = alpha


def parts_sheet(theme, labels):
    rgb = np.zeros((SHEET_H, SHEET_W, 3), dtype=np.float32)
    alpha = np.zeros((SHEET_H, SHEET_W), dtype=np.float32)
    for part, label in enumerate(labels):
        x, y = (part % 6) * 96 if part < 6 else (part - 6) * 96, 0 if part < 6 else 160
        _put(rgb, alpha, x, y, _button_cells(theme, label))
    digits = []
    for d in range(10):
        mask = art.text_mask(14, 18, str(d), art.FONT_SANS_BOLD, 15, (7, 9.5), anchor="mm")
        digits.append((np.zeros((18, 14, 3), dtype=np.float32) + np.array((255, 246, 226), dtype=np.float32), mask * 255))
    _put(rgb, alpha, 480, 160, digits)
    _put(rgb, alpha, 497, 160, _icon_cells(16, 24, lambda d, s: d.rounded_rectangle(
        [2 * s, 1 * s, 14 * s, 23 * s], radius=5 * s, fill=255), theme))
    _put(rgb, alpha, 517, 160, _icon_cells(14, 16, lambda d, s: d.polygon(
        [(2 * s, 8 * s), (12 * s, 1 * s), (12 * s, 15 * s)], fill=255), theme))
    _put(rgb, alpha, 533, 160, _icon_cells(14, 16, lambda d, s: d.polygon(
        [(12 * s, 8 * s), (2 * s, 1 * s), (2 * s, 15 * s)], fill=255), theme))
    return art.to_image(rgb, alpha)


def background(theme, rows):
    w, h = 1280, 720
    rgb = art.vertical_gradient(w, h, [(0, (18, 20, 46)), (1, (34, 26, 56))])
    rgb = art.add_light(rgb, theme.rose, art.radial_glow(w, h, 1100, 0, 700, 2.0) * 0.2)
    ys, xs = art.grid(w, h)
    for x0, x1 in ((90, 620), (660, 1190)):  # two panels
        panel = art.smoothstep(x0, x0 + 6, xs) * (1 - art.smoothstep(x1 - 6, x1, xs)) * \
            art.smoothstep(50, 56, ys) * (1 - art.smoothstep(670, 676, ys))
        rgb = art.blend(rgb, (12, 12, 30), panel * 0.55)
    title = art.text_mask(w, h, rows["title"], art.FONT_CN, 30, (w / 2, 28), anchor="mm", spacing=12)
    rgb = art.blend(rgb, theme.glow, title)
    for key, value in rows.items():
        if key == "title":
            continue
        x, y, kind = value.split(",")[:3]
        label = value.split(",", 3)[3].strip()
        x, y = int(x), int(y)
        if kind.strip() == "head":
            mask = art.text_mask(w, h, label, art.FONT_CN, 24, (x, y), anchor="lm", spacing=6)
            rgb = art.blend(rgb, theme.accent, mask)
            rule = np.exp(-((ys - (y + 20)) / 0.8) ** 2) * (xs > x) * (xs < x + 500)
            rgb = art.blend(rgb, theme.glow, rule * 0.6)
        else:
            mask = art.text_mask(w, h, label, art.FONT_CN, 18, (x, y), anchor="rm", spacing=2)
            rgb = art.blend(rgb, theme.ink, mask)
            if kind.strip() == "slider":  # the groove the knob runs in
                groove = np.exp(-((ys - y) / 1.2) ** 2) * (xs > x + 32) * (xs < x + 206)
                rgb = art.blend(rgb, (110, 114, 170), groove)
    return art.to_image(rgb)


def message_sample(theme):
    w, h = 200, 36
    box = art.rounded_box(w, h, 8, inset=1)
    rgb = np.zeros((h, w, 3), dtype=np.float32) + np.array((30, 30, 70), dtype=np.float32)
    words = art.text_mask(w, h, "文字示例", art.FONT_CN, 16, (w / 2, h / 2 + 1), anchor="mm", spacing=4)
    rgb = art.blend(rgb, theme.ink, words)
    return art.to_image(rgb, box * 255)


def generate(demo_dir, out_dir, tool=""):
    theme = Theme(demo_dir)
    labels = [theme.texts["config_parts"][str(i)] for i in range(11)]
    write_png(f"{out_dir}/Game_Cn/CfgParts.png", parts_sheet(theme, labels))
    write_png(f"{out_dir}/Game_Cn/CfgBack.png", background(theme, theme.texts["config_rows"]))
    write_png(f"{out_dir}/Game_Cn/CfgMesBox.png", message_sample(theme))
