"""Pictures of the music game screen: curtain, staff, score frame, lamps, digits, stage frame,
hit lamp, notes, key labels, clef emblem, the AUTO caption and the continue question.
Cells are stacked vertically unless a grid is stated."""
import numpy as np
from PIL import Image, ImageDraw

from . import art
from .files import write_bmp_rgb, write_png
from .sources import Theme

LANE_COLOURS = [(240, 110, 120), (250, 170, 90), (240, 220, 100), (130, 210, 130), (110, 190, 240),
                (150, 140, 240), (220, 130, 220), (240, 240, 240)]
KEY_LABELS = ["ASDFJKL;GH", "QWERUIOPTY", "ZXCVM,./BN"]


def _stack(cells):
    return art.to_image(np.vstack([c[0] for c in cells]), np.vstack([c[1] for c in cells]))


def _solid(w, h, colour):
    return np.zeros((h, w, 3), dtype=np.float32) + np.array(colour, dtype=np.float32)


def curtain():
    """Strip 0 the closed curtain, strips 1 and 2 its lower edge moving."""
    w, h = 1280, 24
    _, xs = art.grid(w, h)
    folds = 0.75 + 0.25 * np.cos(xs / 22.0) ** 2
    velvet = _solid(w, h, (150, 30, 48)) * folds[..., None]
    cells = [(velvet, np.full((h, w), 255.0))]
    ys, xs = art.grid(w, h)
    for k, depth in enumerate((16, 8)):
        edge = depth + 3 * np.sin(xs / 40.0 + k)
        cover = np.clip(edge - ys, 0, 1)
        fringe = np.exp(-((ys - edge) / 1.2) ** 2)
        rgb = art.blend(velvet, (236, 190, 100), fringe)
        cells.append((rgb, np.maximum(cover, fringe) * 255))
    return _stack(cells)


def staff_sheet(theme):
    w, h = 1013, 270
    ys, xs = art.grid(w, h)
    rgb = art.vertical_gradient(w, h, [(0, (22, 24, 52)), (1, (12, 12, 30))])
    for y in (58, 74, 90, 106, 122, 138, 154, 170):  # the eight lanes under the note heads
        rgb = art.add_light(rgb, (120, 130, 190), np.exp(-((ys - y - 49) / 0.6) ** 2) * 0.35)
    line = np.exp(-((xs - 124) / 1.5) ** 2)
    rgb = art.add_light(rgb, theme.glow, line * 0.9 + np.exp(-((xs - 124) / 14.0) ** 2) * 0.25)
    top = np.exp(-((ys - 1) / 1.0) ** 2)
    return art.to_image(art.blend(rgb, theme.glow, top * 0.8))


def score_frame(theme):
    w, h = 267, 270
    rgb = art.vertical_gradient(w, h, [(0, (30, 28, 64)), (1, (16, 16, 38))])
    label = art.text_mask(w, h, "SCORE", art.FONT_SANS_BOLD, 18, (20, 70), anchor="lm", spacing=4)
    gauge = art.text_mask(w, h, "演奏评价", art.FONT_CN, 16, (20, 146), anchor="lm", spacing=3)
    rgb = art.blend(rgb, theme.accent, label)
    rgb = art.blend(rgb, theme.ink, gauge)
    ys, xs = art.grid(w, h)
    rgb = art.blend(rgb, theme.glow, np.exp(-((ys - 1) / 1.0) ** 2) + np.exp(-((xs - (w - 2)) / 1.0) ** 2))
    return art.to_image(rgb)


def _lamp(w, h, colour, lit):
    disc = art.shape_mask(w, h, lambda d, s: d.ellipse([3 * s, 3 * s, (w - 3) * s, (h - 3) * s], fill=255))
    core = art.shape_mask(w, h, lambda d, s: d.ellipse([w * 0.3 * s, h * 0.25 * s, w * 0.55 * s, h * 0.5 * s], fill=255))
    if lit:
        rgb = art.blend(_solid(w, h, colour), (255, 255, 255), core * 0.8)
        glow = art.blur_mask(disc, 2.0)
        return rgb, np.maximum(disc * 255, glow * 160)
    return _solid(w, h, (52, 52, 80)), disc * 220


def lamps_large():
    w, h = 34, 38
    looks = [(None, False), ((240, 110, 120), True), ((250, 210, 90), True), ((250, 210, 90), True),
             ((120, 220, 150), True), ((120, 220, 150), True), ((120, 220, 150), True)]
    return _stack([_lamp(w, h, c or (0, 0, 0), lit) for c, lit in looks])


def lamps_small():
    return _stack([_lamp(15, 17, (0, 0, 0), False), _lamp(15, 17, (120, 220, 150), True)])


def digits(theme, w, h, size):
    cells = []
    for d in range(10):
        mask = art.text_mask(w, h, str(d), art.FONT_SANS_BOLD, size, (w / 2, h / 2 + 1), anchor="mm")
        rgb = art.blend(_solid(w, h, theme.shadow), (255, 246, 226), mask)
        cells.append((rgb, np.maximum(mask * 255, art.blur_mask(mask, 1.2) * 200)))
    return _stack(cells)


def stage_frame(theme, w, h, edges):
    """Dark wood with a golden inner rule on the sides that face the stage."""
    ys, xs = art.grid(w, h)
    rgb = art.vertical_gradient(w, h, [(0, (46, 30, 34)), (1, (30, 20, 24))])
    for side in edges:
        d = {"left": xs, "right": w - xs, "top": ys, "bottom": h - ys}[side]
        rgb = art.blend(rgb, theme.glow, np.exp(-((d - 5) / 1.0) ** 2))
    return art.to_image(rgb)


def hit_lamp():
    w, h = 39, 45
    flash = art.radial_glow(w, h, w / 2, h / 2, 22, 1.4)
    return art.to_image(_solid(w, h, (255, 236, 180)) * flash[..., None])


def note_sprites():
    """5 x 2 grid of 41 x 99: lane colours; sprites 4 and 9 are the automatic notes."""
    w, h = 41, 99
    sheet_rgb = np.zeros((2 * h, 5 * w, 3), dtype=np.float32)
    sheet_a = np.zeros((2 * h, 5 * w), dtype=np.float32)
    for i in range(10):
        colour = (200, 200, 210) if i in (4, 9) else LANE_COLOURS[[0, 1, 2, 3, -1, 4, 5, 6, 7, -1][i]]
        body = art.shape_mask(w, h, lambda d, s: d.rounded_rectangle([8 * s, 6 * s, 33 * s, 93 * s], radius=12 * s, fill=255))
        head = art.shape_mask(w, h, lambda d, s: d.ellipse([4 * s, 70 * s, 37 * s, 96 * s], fill=255))
        ys, _ = art.grid(w, h)
        rgb = art.gradient(np.clip(ys / h, 0, 1), [(0, tuple(c * 0.5 for c in colour)), (1, colour)])
        rgb = art.blend(rgb, (255, 255, 255), head * 0.35)
        alpha = np.maximum(body * 150, head * 255)
        r, c = divmod(i, 5)
        sheet_rgb[r * h:(r + 1) * h, c * w:(c + 1) * w] = rgb
        sheet_a[r * h:(r + 1) * h, c * w:(c + 1) * w] = alpha
    return art.to_image(sheet_rgb, sheet_a)


def key_labels(theme):
    w, h = 41, 35
    sheet_rgb = np.zeros((3 * h, 10 * w, 3), dtype=np.float32)
    sheet_a = np.zeros((3 * h, 10 * w), dtype=np.float32)
    for r, row in enumerate(KEY_LABELS):
        for c, key in enumerate(row):
            cap = art.rounded_box(w, h, 6, inset=3)
            mask = art.text_mask(w, h, key, art.FONT_SANS_BOLD, 18, (w / 2, h / 2 + 1), anchor="mm")
            rgb = art.blend(_solid(w, h, (40, 40, 80)), (255, 250, 240), mask)
            sheet_rgb[r * h:(r + 1) * h, c * w:(c + 1) * w] = rgb
            sheet_a[r * h:(r + 1) * h, c * w:(c + 1) * w] = cap * 220
    return art.to_image(sheet_rgb, sheet_a)


def clef(theme):
    w, h = 126, 348
    # Two joined notes standing over a short staff: the performer's emblem beside the sheet.
    mask = art.text_mask(w, h, "\u266b", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 110, (w / 2, 110), anchor="mm")
    ys, xs = art.grid(w, h)
    for k in range(5):
        mask = np.maximum(mask, np.exp(-((ys - (200 + 14 * k)) / 0.9) ** 2) * (np.abs(xs - w / 2) < 50))
    glow = art.blur_mask(mask, 6)
    rgb = art.blend(_solid(w, h, theme.glow), (255, 250, 236), mask)
    return art.to_image(rgb, np.maximum(mask * 255, glow * 180))


def caption_auto(theme):
    w, h = 256, 72
    cells = []
    for lit in (True, False):
        plate = art.rounded_box(w, h, 16, inset=4)
        words = art.text_mask(w, h, "AUTO", art.FONT_SANS_BOLD, 40, (w / 2, h / 2 + 2), anchor="mm", spacing=10)
        colour = theme.glow if lit else (150, 140, 120)
        rgb = art.blend(_solid(w, h, (30, 28, 60)), colour, words)
        cells.append((rgb, np.maximum(plate * (200 if lit else 120), words * 255)))
    return _stack(cells)


def countdown(theme):
    """Cell 0 the question, then 10 ... 0."""
    w, h = 800, 227
    cells = []
    for i in range(12):
        if i == 0:
            mask = art.text_mask(w, h, "继续演奏吗？", art.FONT_CN, 72, (w / 2, h / 2), anchor="mm", spacing=10)
        else:
            mask = art.text_mask(w, h, str(11 - i), art.FONT_SANS_BOLD, 180, (w / 2, h / 2), anchor="mm")
        glow = art.blur_mask(mask, 8)
        rgb = art.blend(_solid(w, h, theme.rose), (255, 248, 236), mask)
        cells.append((rgb, np.maximum(mask * 255, glow * 200)))
    return _stack(cells)


def continue_question(theme):
    w, h = 816, 426
    box = art.rounded_box(w, h, 24, inset=4)
    rgb = art.vertical_gradient(w, h, [(0, (40, 36, 80)), (1, (18, 18, 44))])
    ring = np.clip(box - art.rounded_box(w, h, 21, inset=7), 0, 1)
    rgb = art.blend(rgb, theme.glow, ring)
    for text, y, size, colour in (("Y  继续演奏", 300, 40, theme.ink), ("N  结束", 370, 40, theme.accent)):
        mask = art.text_mask(w, h, text, art.FONT_CN, size, (w / 2, y), anchor="mm", spacing=6)
        rgb = art.blend(rgb, colour, mask)
    return art.to_image(rgb, box * 235)


def generate(demo_dir, out_dir, tool=""):
    theme = Theme(demo_dir)
    g = f"{out_dir}/Game"
    write_png(f"{g}/SongCurtain.png", curtain())
    write_png(f"{g}/SongSheet.png", staff_sheet(theme))
    write_png(f"{g}/SongScoreFrame.png", score_frame(theme))
    write_png(f"{g}/SongPopLarge.png", lamps_large())
    write_png(f"{g}/SongPopSmall.png", lamps_small())
    write_png(f"{g}/SongScore.png", digits(theme, 18, 29, 26))
    write_png(f"{g}/SongFrameLeft.png", stage_frame(theme, 46, 459, ["right"]))
    write_png(f"{g}/SongFrameRight.png", stage_frame(theme, 49, 459, ["left"]))
    write_png(f"{g}/SongFrameTop.png", stage_frame(theme, 1185, 59, ["bottom"]))
    write_png(f"{g}/SongFrameBottom.png", stage_frame(theme, 1185, 16, ["top"]))
    write_bmp_rgb(f"{g}/SongHitLamp.bmp", hit_lamp())
    write_png(f"{g}/SongNote.png", note_sprites())
    write_png(f"{g}/SongAlphabet.png", key_labels(theme))
    write_png(f"{g}/SongGclef.png", clef(theme))
    write_png(f"{g}/SongCapAuto.png", caption_auto(theme))
    write_png(f"{g}/SongCount.png", countdown(theme))
    write_png(f"{g}/SongCountYN.png", continue_question(theme))
