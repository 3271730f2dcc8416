"""The confirmation dialog (frame, buttons, questions) and the place name plates.

Pictures with words go into the language archive "Game_Cn"; the rest into "Game".
"""
import numpy as np

from . import art
from .files import ANM_HOLD, ANM_NEXT, ANM_RESTART, write_anm, write_png
from .sources import Theme

FRAME_W, FRAME_H = 528, 185
MESSAGE_W, MESSAGE_H = 512, 96
BUTTON_W, BUTTON_H = 160, 48
PLATE_W, PLATE_H = 158, 48


def frame(theme):
    w, h = FRAME_W, FRAME_H
    box = art.rounded_box(w, h, 16, inset=3)
    inner = art.rounded_box(w, h, 13, inset=5)
    edge = np.clip(box - inner, 0, 1)
    ys, xs = art.grid(w, h)
    rgb = art.gradient(np.clip(ys / h, 0, 1), [(0, (38, 36, 78)), (1, (18, 18, 44))])
    rgb = art.add_light(rgb, theme.rose, art.radial_glow(w, h, w * 0.15, 0, 260, 2.0) * 0.25)
    # A thin rule between the question and the buttons.
    rule = np.exp(-((ys - 106) / 0.7) ** 2) * art.smoothstep(40, 140, xs) * (1 - art.smoothstep(w - 140, w - 40, xs))
    rgb = art.blend(rgb, theme.glow, rule * 0.5)
    rgb = art.blend(rgb, theme.glow, edge)
    alpha = np.maximum(inner * 235, edge * 255)
    return art.to_image(rgb, alpha)


def message(theme, text):
    w, h = MESSAGE_W, MESSAGE_H
    words = art.text_mask(w, h, text, art.FONT_CN, 28, (w / 2, h / 2 + 2), anchor="mm", spacing=2)
    shadow = art.blur_mask(words, 2.0)
    rgb = np.zeros((h, w, 3))
    rgb[:] = theme.shadow
    rgb = art.blend(rgb, theme.ink, words)
    alpha = np.maximum(words * 255, shadow * 160)
    return art.to_image(rgb, alpha)


def button(theme, label):
    """Three cells: resting, lit, lit brighter (the lit look pulses between cells 1 and 2)."""
    cells_rgb, cells_a = [], []
    for look in range(3):
        w, h = BUTTON_W, BUTTON_H
        pill = art.rounded_box(w, h, 20, inset=4)
        inner = art.rounded_box(w, h, 18, inset=6)
        ring = np.clip(pill - inner, 0, 1)
        ys, _ = art.grid(w, h)
        if look == 0:
            fill = art.gradient(np.clip(ys / h, 0, 1), [(0, (60, 58, 110)), (1, (34, 34, 74))])
            ring_colour, text_colour, fill_alpha = (150, 150, 190), theme.ink, 200
        else:
            strength = 0.75 if look == 1 else 1.0
            fill = art.gradient(np.clip(ys / h, 0, 1), [(0, theme.rose), (1, (120, 60, 96))]) * strength \
                + np.array((40, 30, 50)) * (1 - strength)
            ring_colour, text_colour, fill_alpha = theme.glow, (255, 248, 236), 235
        words = art.text_mask(w, h, label, art.FONT_CN, 22, (w / 2, h / 2 + 1), anchor="mm", spacing=8)
        rgb = art.blend(fill, ring_colour, ring)
        rgb = art.blend(rgb, text_colour, words)
        alpha = np.maximum(inner * fill_alpha, ring * 255)
        cells_rgb.append(rgb)
        cells_a.append(alpha)
    return art.to_image(np.vstack(cells_rgb), np.vstack(cells_a))


def place_plate(theme, name, reading):
    w, h = PLATE_W, PLATE_H
    ys, xs = art.grid(w, h)
    band = art.smoothstep(0, 10, xs) * (1 - art.smoothstep(w - 40, w, xs))
    rgb = np.zeros((h, w, 3))
    rgb[:] = theme.night
    alpha = band * 190
    bar = (xs < 4) * 1.0
    rgb = art.blend(rgb, theme.glow, bar)
    alpha = np.maximum(alpha, bar * 255)
    size = 20 if len(name) <= 4 else 18
    words = art.text_mask(w, h, name, art.FONT_CN, size, (14, 20), anchor="lm", spacing=2)
    small = art.text_mask(w, h, reading, art.FONT_SANS, 8, (14, 38), anchor="lm", spacing=1)
    rgb = art.blend(rgb, theme.ink, words)
    rgb = art.blend(rgb, theme.accent, small)
    alpha = np.maximum(alpha, np.maximum(words, small) * 255)
    return art.to_image(rgb, alpha)


def generate(demo_dir, out_dir, tool=""):
    theme = Theme(demo_dir)
    texts = theme.texts["dialog"]
    write_png(f"{out_dir}/Game/DlgBase.png", frame(theme))
    # Sequence 0 holds the resting look; sequence 1 pulses while the button is lit.
    sequences = [[(ANM_HOLD, 0, 0)], [(ANM_NEXT, 1, 10), (ANM_NEXT, 2, 10), (ANM_RESTART, 0, 0)]]
    for name, key in (("DlgBtnYes", "yes"), ("DlgBtnNo", "no")):
        write_png(f"{out_dir}/Game/{name}.png", button(theme, texts[key]))
        write_anm(f"{out_dir}/Game/{name}.anm", 3, sequences)
    for name in (key for key in texts if key.startswith("DlgMes")):
        write_png(f"{out_dir}/Game_Cn/{name}.png", message(theme, texts[name]))
    for number, value in theme.texts["places"].items():
        name, reading = (part.strip() for part in value.split("|"))
        write_png(f"{out_dir}/Game_Cn/AvgPlace{int(number):02d}.png", place_plate(theme, name, reading))
