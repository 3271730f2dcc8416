"""Pictures of music mode: the song select, the list of best scores and the name entry.

The song select frames the song's own title picture (at 376, 87, 528 x 216) and leaves room for
its information card (439, 332); the score list has ten rows from y 160 (song name picture, score
in glyph digits, player name); the name entry draws its keyboard into the background: 8 x 6 keys
of 84 x 84 at (430 + 92 c, 89 + 85 r) holding A-Z - # . : / ! ? 0-9 * + SPACE, BS and END.
"""
import numpy as np

from . import art, ui
from .files import write_png
from .sources import Theme

FOUR = ["normal", "focus", "down", "disabled"]


# ---- song select ----------------------------------------------------------------------------

def select_background(theme, words):
    rgb = ui.background(theme, words["select_title"], words["select_subtitle"], seed=7)
    ys, xs = art.grid(ui.W, ui.H)
    # A stage floor and two spotlights meeting on the title.
    for sx in (360, 920):
        cone = np.clip(1 - np.abs(xs - sx - (ys - 300) * (0.5 if sx < 640 else -0.5)) / (40 + ys * 0.25), 0, 1)
        rgb = art.add_light(rgb, (255, 226, 180), cone ** 2 * 0.12)
    rgb = ui.glass(rgb, 430, 324, 848, 634, theme, 0.55)
    staff = sum(np.exp(-((ys - (660 + 8 * k)) / 0.6) ** 2) for k in range(5)) * (xs > 60) * (xs < 1220)
    return art.to_image(art.blend(rgb, theme.glow, staff * 0.35))


def select_frame(theme):
    """The frame around the title picture: transparent inside (8, 7, 528 x 216)."""
    w, h = 543, 229
    outer = art.rounded_box(w, h, 14, inset=1)
    inner = art.shape_mask(w, h, lambda d, s: d.rectangle([8 * s, 7 * s, 536 * s, 223 * s], fill=255))
    ring = np.clip(outer - inner, 0, 1)
    ys, xs = art.grid(w, h)
    rgb = art.gradient(np.clip(ys / h, 0, 1), [(0, (236, 200, 140)), (1, (160, 110, 80))])
    line = np.clip(art.rounded_box(w, h, 12, inset=3) - art.rounded_box(w, h, 10, inset=5), 0, 1)
    rgb = art.blend(rgb, (255, 244, 220), line)
    glow = art.blur_mask(ring, 3) * (1 - inner)
    return art.to_image(rgb, np.maximum(ring * 255, glow * 120))


# ---- score list -----------------------------------------------------------------------------

def score_background(theme, words):
    rgb = ui.background(theme, words["score_title"], words["score_subtitle"], seed=8)
    rgb = ui.glass(rgb, 160, 106, 1120, 670, theme, 0.5)
    # Column heads where the rank and page buttons leave room: song, score, name.
    for label, x, y in ((words["song"], 200, 144), (words["score"], 806, 144), (words["name"], 1110, 178)):
        rgb = ui.text(rgb, label, (x, y), 16, theme.accent)
    rgb = ui.text(rgb, "/", (997, 142), 18, theme.glow, font=art.FONT_SANS_BOLD, anchor="mm")
    return art.to_image(rgb)


def score_row(theme):
    w, h = 731, 50
    box = art.rounded_box(w, h, 10, inset=2)
    ys, xs = art.grid(w, h)
    rgb = art.gradient(np.clip(xs / w, 0, 1), [(0, (60, 52, 104)), (1, (30, 28, 66))])
    ring = np.clip(box - art.rounded_box(w, h, 8, inset=4), 0, 1)
    rgb = art.blend(rgb, (120, 110, 170), ring)
    return art.to_image(rgb, box * 200)


# ---- name entry -----------------------------------------------------------------------------

KEYS = ui.GLYPHS + ["SPACE", "BS", "END"]


def name_background(theme, words):
    rgb = ui.background(theme, words["name_title"], words["name_subtitle"], seed=9)
    rgb = ui.glass(rgb, 410, 72, 1178, 610, theme, 0.5)
    h, w, _ = rgb.shape
    for index, label in enumerate(KEYS):
        c, r = index % 8, index // 8
        x, y = 430 + 92 * c, 89 + 85 * r
        special = index >= 45
        key = art.shape_mask(w, h, lambda d, s: d.rounded_rectangle([(x + 2) * s, (y + 2) * s, (x + 82) * s,
                                                                     (y + 82) * s], radius=12 * s, fill=255), scale=2)
        rgb = art.blend(rgb, (70, 56, 96) if special else (44, 42, 86), key * 0.9)
        size = 18 if len(label) > 1 else 38
        rgb = ui.text(rgb, label, (x + 42, y + 44), size, theme.glow if special else theme.ink,
                      font=art.FONT_SANS_BOLD, anchor="mm")
    rgb = ui.glass(rgb, 250, 612, 600, 696, theme, 0.6)
    rgb = ui.text(rgb, "SCORE", (268, 600), 16, theme.accent, font=art.FONT_SANS_BOLD, spacing=4)
    rgb = ui.glass(rgb, 880, 606, 1100, 690, theme, 0.6)
    for k, line in enumerate(words["name_hint"].split("|")):
        rgb = ui.text(rgb, line.strip(), (70, 140 + 30 * k), 18, theme.ink)
    return art.to_image(rgb)


def name_frame(theme):
    """Three pulsing looks of the key frame, then the pressed look."""
    cells = []
    for k, level in enumerate((1.0, 0.7, 0.45, 1.0)):
        w = h = 84
        ring = np.clip(art.rounded_box(w, h, 14, inset=1) - art.rounded_box(w, h, 12, inset=5), 0, 1)
        colour = theme.glow if k < 3 else theme.rose
        rgb = np.zeros((h, w, 3)) + np.array(colour, dtype=float)
        fill = art.rounded_box(w, h, 12, inset=5) * (0.25 if k == 3 else 0.08)
        cells.append((rgb, (ring * level + fill) * 255))
    return ui.stack(cells)


def name_wing(theme):
    """Two cells of a small winged note that flaps beside the name."""
    cells = []
    for k in range(2):
        w, h = 124, 34
        lift = 6 if k else 0

        def draw(d, s):
            d.ellipse([54 * s, 14 * s, 70 * s, 28 * s], fill=255)
            d.rectangle([67 * s, 2 * s, 70 * s, 22 * s], fill=255)
            d.polygon([(52 * s, 18 * s), (12 * s, (8 - lift) * s), (26 * s, 20 * s), (8 * s, (20 - lift) * s),
                       (50 * s, 24 * s)], fill=255)
            d.polygon([(72 * s, 18 * s), (112 * s, (8 - lift) * s), (98 * s, 20 * s), (116 * s, (20 - lift) * s),
                       (74 * s, 24 * s)], fill=255)
        mask = art.shape_mask(w, h, draw)
        rgb = np.zeros((h, w, 3)) + np.array(theme.glow, dtype=float)
        cells.append((rgb, mask * 230))
    return ui.stack(cells)


def generate(demo_dir, out_dir, tool=""):
    theme = Theme(demo_dir)
    words = theme.texts["song_menus"]
    pulse = ["normal", "focus", "focus", "focus", "focus", "down"]
    rank_looks = ["normal", "focus", "selected", "down"]
    pictures = {
        "Game_Cn/SSelBG.png": select_background(theme, words),
        "Game/SSelFrame.png": select_frame(theme),
        "Game_Cn/SSelBtnBack.png": ui.button_sheet(theme, 170, 56, pulse, label="◀ " + words["back"]),
        "Game_Cn/SSelBtnNext.png": ui.button_sheet(theme, 170, 56, pulse, label=words["next"] + " ▶"),
        "Game_Cn/SSelBtnPlay.png": ui.button_sheet(theme, 170, 56, pulse, label=words["play"], size=24),
        "Game_Cn/SSelBtnExit.png": ui.button_sheet(theme, 160, 36, FOUR, label=words["exit"]),
        "Game_Cn/RankBGScore.png": score_background(theme, words),
        "Game_Cn/RankBtnEasy.png": ui.button_sheet(theme, 96, 32, rank_looks, label=words["easy"]),
        "Game_Cn/RankBtnNormal.png": ui.button_sheet(theme, 96, 32, rank_looks, label=words["normal"]),
        "Game_Cn/RankBtnHard.png": ui.button_sheet(theme, 96, 32, rank_looks, label=words["hard"]),
        "Game/RankBase.png": score_row(theme),
        "Game/RankBtnBack.png": ui.button_sheet(theme, 20, 28, FOUR, icon=ui.icon_arrow("left"), radius=6),
        "Game/RankBtnNext.png": ui.button_sheet(theme, 20, 28, FOUR, icon=ui.icon_arrow("right"), radius=6),
        "Game/RankNum.png": ui.digits(theme, 14, 26),
        "Game_Cn/RankBtnExit.png": ui.button_sheet(theme, 160, 40, FOUR, label=words["exit"]),
        "Game/RankAlphabet.png": ui.glyph_strip(theme, 37, 46),
        "Game_Cn/NameBack.png": name_background(theme, words),
        "Game/NameFrame.png": name_frame(theme),
        "Game/NameHane.png": name_wing(theme),
        "Game/NameAlphabet.png": ui.glyph_strip(theme, 43, 70),
        "Game/NameNum.png": ui.digits(theme, 34, 58),
    }
    for name, image in pictures.items():
        write_png(f"{out_dir}/{name}", image)
