"""Character portraits: three friends drawn flat in winter clothes, with blinking eyes and a
talking mouth as overlays.

Each character is described by a few colours and shapes in demo/art/characters.ini; this module
draws the portrait (chrNNN.png), the eye overlay (eyeNNN.png: half closed, closed) and the mouth
overlay (feaNNN.png: half open, open), and the tables placing the overlays (EyeAnime.csv,
FeaAnime.csv).
"""
import os

import numpy as np
from PIL import Image, ImageDraw

from . import art
from .files import write_png
from .sources import load_ini

W, H = 480, 720  # full screen height: the figure stands on the bottom edge
S = 3  # painting scale
FACE_X, FACE_Y = 240, 250       # centre of the face
EYE_Y = 268                     # eye line
EYE_DX = 44                     # half the distance between the eyes
EYE_BOX = (148, 40)             # overlay frame: covers both eyes
MOUTH_Y = 330
MOUTH_BOX = (40, 22)
SKIN = (252, 226, 208)
SKIN_SHADE = (236, 198, 180)
LINE = (70, 46, 52)


def _rgb(text):
    return art.hex_rgb(text)


def _p(points):
    return [(x * S, y * S) for x, y in points]


def _box(x0, y0, x1, y1):
    return [x0 * S, y0 * S, x1 * S, y1 * S]


def _hair_back(d, style, hair):
    if style == "ponytail":
        d.ellipse(_box(120, 110, 360, 360), fill=hair)
        d.polygon(_p([(330, 170), (400, 230), (410, 420), (370, 470), (350, 300)]), fill=hair)
    elif style == "long":
        d.rounded_rectangle(_box(110, 120, 370, 560), radius=110 * S, fill=hair)
    else:  # bob
        d.ellipse(_box(118, 116, 362, 372), fill=hair)
        d.rectangle(_box(124, 240, 356, 372), fill=hair)


def _hair_front(d, style, hair, shine):
    # The fringe: a cap over the top of the head with a cut edge over the forehead.
    d.chord(_box(136, 128, 344, 330), 180, 360, fill=hair)
    teeth = [(140, 232)]
    for k in range(9):
        x = 150 + k * 22
        teeth += [(x + 6, 222 + (k % 3) * 8), (x + 16, 248 + (k % 2) * 10)]
    teeth += [(340, 232), (340, 200), (140, 200)]
    d.polygon(_p(teeth), fill=hair)
    # Side locks framing the face.
    d.polygon(_p([(138, 220), (160, 222), (156, 340), (136, 380)]), fill=hair)
    d.polygon(_p([(342, 220), (320, 222), (324, 340), (344, 380)]), fill=hair)
    if style == "bob":
        d.polygon(_p([(130, 250), (150, 250), (160, 372), (124, 372)]), fill=hair)
        d.polygon(_p([(350, 250), (330, 250), (320, 372), (356, 372)]), fill=hair)
    d.arc(_box(170, 150, 300, 230), 200, 290, fill=shine, width=5 * S)


def _body(d, coat, scarf, collar):
    d.rectangle(_box(214, 330, 266, 400), fill=SKIN_SHADE)  # neck
    d.rounded_rectangle(_box(70, 420, 410, 760), radius=90 * S, fill=coat)
    d.polygon(_p([(180, 430), (240, 560), (300, 430)]), fill=collar)
    d.polygon(_p([(150, 420), (240, 520), (330, 420), (300, 400), (240, 470), (180, 400)]),
              fill=tuple(int(c * 0.85) for c in coat[:3]) + (255,))
    # A thick winter scarf with one end hanging down.
    d.rounded_rectangle(_box(160, 376, 320, 436), radius=26 * S, fill=scarf)
    d.rounded_rectangle(_box(268, 410, 316, 560), radius=14 * S, fill=scarf)
    dark = tuple(int(c * 0.8) for c in scarf[:3]) + (255,)
    for k in range(3):
        d.line(_p([(276 + 12 * k, 540), (276 + 12 * k, 560)]), fill=dark, width=3 * S)
    for x in (208, 240, 272):
        d.ellipse(_box(x - 3, 500 + (x - 208) * 0, x + 3, 506), fill=tuple(int(c * 0.6) for c in coat[:3]) + (255,))


def _face(d, iris, glasses):
    d.ellipse(_box(FACE_X - 98, FACE_Y - 118, FACE_X + 98, FACE_Y + 106), fill=SKIN)
    d.polygon(_p([(FACE_X - 92, FACE_Y + 10), (FACE_X, FACE_Y + 108), (FACE_X + 92, FACE_Y + 10)]), fill=SKIN)
    for side in (-1, 1):
        ex = FACE_X + side * EYE_DX
        _open_eye(d, ex, EYE_Y, iris)
        d.arc(_box(ex - 22, EYE_Y - 40, ex + 22, EYE_Y - 18), 200, 340, fill=LINE, width=3 * S)
        d.ellipse(_box(ex - 26, EYE_Y + 20, ex + 4 if side < 0 else ex + 26, EYE_Y + 30),
                  fill=(250, 190, 190))
    d.line(_p([(FACE_X - 2, 300), (FACE_X + 2, 306)]), fill=SKIN_SHADE, width=2 * S)
    _mouth(d, FACE_X, MOUTH_Y, 0)
    if glasses:
        for side in (-1, 1):
            ex = FACE_X + side * EYE_DX
            d.rounded_rectangle(_box(ex - 30, EYE_Y - 22, ex + 30, EYE_Y + 20), radius=10 * S,
                                outline=(60, 60, 80, 255), width=3 * S)
        d.line(_p([(FACE_X - 14, EYE_Y - 6), (FACE_X + 14, EYE_Y - 6)]), fill=(60, 60, 80, 255), width=3 * S)


def _open_eye(d, ex, ey, iris):
    d.ellipse(_box(ex - 20, ey - 17, ex + 20, ey + 17), fill=(255, 255, 255))
    d.ellipse(_box(ex - 13, ey - 15, ex + 13, ey + 16), fill=iris)
    d.ellipse(_box(ex - 6, ey - 7, ex + 6, ey + 8), fill=tuple(int(c * 0.4) for c in iris[:3]) + (255,))
    d.ellipse(_box(ex - 9, ey - 11, ex - 2, ey - 4), fill=(255, 255, 255))
    d.arc(_box(ex - 22, ey - 19, ex + 22, ey + 15), 190, 350, fill=LINE, width=4 * S)


def _mouth(d, mx, my, openness):
    if openness == 0:
        d.arc(_box(mx - 12, my - 8, mx + 12, my + 4), 20, 160, fill=LINE, width=3 * S)
    else:
        h = 6 if openness == 1 else 12
        d.ellipse(_box(mx - 10, my - h / 2, mx + 10, my + h / 2 + 2), fill=(170, 70, 80))
        d.ellipse(_box(mx - 6, my + h / 4, mx + 6, my + h / 2 + 2), fill=(230, 120, 120))


def _paint(size, draw):
    img = Image.new("RGBA", (size[0] * S, size[1] * S), (0, 0, 0, 0))
    draw(ImageDraw.Draw(img))
    return img.resize(size, Image.LANCZOS)


def portrait(look):
    hair, iris = _rgb(look["hair"]) + (255,), _rgb(look["eyes"]) + (255,)
    coat, scarf = _rgb(look["coat"]) + (255,), _rgb(look["scarf"]) + (255,)
    collar = _rgb(look.get("collar", "#f4f0e8")) + (255,)
    shine = tuple(min(255, int(c * 1.35) + 30) for c in hair[:3]) + (255,)
    style, glasses = look["style"], look.get("glasses", "no") == "yes"

    def draw(d):
        _hair_back(d, style, hair)
        _body(d, coat, scarf, collar)
        _face(d, iris, glasses)
        _hair_front(d, style, hair, shine)
    img = _paint((W, H), draw)
    # Soft rim light from the left, so the figure sits in any background.
    rgba = np.asarray(img, dtype=np.float32)
    alpha = rgba[..., 3] / 255.0
    edge = np.clip(alpha - art.blur_mask(alpha, 6), 0, 1)
    _, xs = art.grid(W, H)
    rim = edge * (xs < FACE_X) * 0.6
    rgba[..., :3] = np.minimum(255, rgba[..., :3] + np.array((255, 236, 214), dtype=np.float32) * rim[..., None])
    return Image.fromarray(np.clip(rgba, 0, 255).astype(np.uint8), "RGBA")


def eye_overlay(look):
    """Frame 1 half closed, frame 2 closed; each covers both open eyes with skin."""
    bw, bh = EYE_BOX
    ox, oy = FACE_X - bw / 2, EYE_Y - bh / 2
    frames = []
    for closed in (False, True):
        def draw(d, closed=closed):
            for side in (-1, 1):
                ex, ey = FACE_X + side * EYE_DX - ox, EYE_Y - oy
                d.ellipse(_box(ex - 25, ey - 20, ex + 25, ey + 19), fill=SKIN)
                if closed:
                    d.arc(_box(ex - 20, ey - 12, ex + 20, ey + 8), 20, 160, fill=LINE, width=4 * S)
                else:
                    d.chord(_box(ex - 20, ey - 4, ex + 20, ey + 17), 0, 180, fill=(255, 255, 255))
                    d.chord(_box(ex - 12, ey - 4, ex + 12, ey + 16), 0, 180, fill=_rgb(look["eyes"]))
                    d.line(_p([(ex - 22, ey + 2), (ex + 22, ey + 2)]), fill=LINE, width=4 * S)
        frames.append(_paint((bw, bh), draw))
    return _stack(frames), (int(ox), int(oy))


def mouth_overlay():
    bw, bh = MOUTH_BOX
    ox, oy = FACE_X - bw / 2, MOUTH_Y - bh / 2
    frames = []
    for openness in (1, 2):
        def draw(d, openness=openness):
            d.rectangle(_box(0, 0, bw, bh), fill=SKIN)
            _mouth(d, bw / 2, bh / 2 - 2, openness)
        frames.append(_paint((bw, bh), draw))
    return _stack(frames), (int(ox), int(oy))


def _stack(frames):
    out = Image.new("RGBA", (frames[0].width, sum(f.height for f in frames)))
    y = 0
    for f in frames:
        out.paste(f, (0, y))
        y += f.height
    return out


def _write_table(path, rows):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\r\n") as table:
        table.write("ROW,#CHR,#X,#Y\n")
        for number, (x, y) in rows:
            table.write(f"#,{number},{x},{y}\n")
        table.write("!\n")


def generate(demo_dir, out_dir, tool=""):
    cast = load_ini(demo_dir, "art/characters.ini")
    eyes, mouths = [], []
    for section in cast.sections():
        if not section.isdigit():
            continue  # a speaking part without a picture on stage
        number = int(section)
        look = cast[section]
        write_png(f"{out_dir}/EvCG/chr{number:03d}.png", portrait(look))
        sheet, at = eye_overlay(look)
        write_png(f"{out_dir}/EvCG/eye{number:03d}.png", sheet)
        eyes.append((number, at))
        sheet, at = mouth_overlay()
        write_png(f"{out_dir}/EvCG/fea{number:03d}.png", sheet)
        mouths.append((number, at))
    _write_table(f"{out_dir}/Game/EyeAnime.csv", eyes)
    _write_table(f"{out_dir}/Game/FeaAnime.csv", mouths)
