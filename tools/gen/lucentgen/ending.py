"""The ending: a night sky that scrolls and twinkles, a little bird the player can fly, its
shots (notes), eighteen credit pages (grey masks: white text where 255) and the closing logo.

The night picture scrolls sideways and wraps around, so everything in it is drawn to tile.
"""
import math
import os

import numpy as np
from PIL import Image, ImageDraw

from . import art
from .files import write_bmp_grey, write_png
from .sources import SourceError, Theme

W, H = 1280, 720
NIGHT_FRAMES = 8
CELL_W, CELL_H = 64, 48          # one cell of the bird sheet (3 columns x 4 rows)
SHOT = 24                        # each shot picture is 24 x 24
CREDIT_PAGES = 18


def night(rng):
    base = art.vertical_gradient(W, H, [(0, (4, 6, 22)), (0.55, (16, 22, 60)), (0.78, (52, 44, 90)), (1, (10, 12, 30))])
    # Stars: fixed places, each with its own twinkle phase; drawn wrapped so the sky tiles.
    count = 420
    xs, ys = rng.uniform(0, W, count), rng.uniform(0, 520, count) * rng.uniform(0.3, 1.0, count)
    sizes, phases = rng.uniform(0.6, 1.8, count), rng.uniform(0, 2 * math.pi, count)
    skyline = Image.new("L", (W * 2, H * 2), 0)  # drawn at twice the size
    d = ImageDraw.Draw(skyline)
    x = 0
    while x < W:
        bw, bh = int(rng.integers(40, 110)), int(rng.integers(20, 90))
        for shift in (0, -W):  # a house crossing the right edge goes on at the left: the picture tiles
            d.rectangle([(x + shift) * 2, (560 - bh) * 2, (x + shift + bw) * 2, 562 * 2], fill=255)
        x += bw + int(rng.integers(0, 14))
    town = np.asarray(skyline.resize((W, H), Image.LANCZOS), dtype=np.float32) / 255.0
    frames = []
    for f in range(NIGHT_FRAMES):
        twinkle = 0.55 + 0.45 * np.sin(phases + 2 * math.pi * f / NIGHT_FRAMES)
        field = np.zeros((H, W), dtype=np.float32)
        for sx, sy, r, b in zip(xs, ys, sizes, twinkle):
            for wrap in (-W, 0, W):
                cx = sx + wrap
                x0, x1 = int(max(0, cx - 4 * r)), int(min(W, cx + 4 * r + 1))
                y0, y1 = int(max(0, sy - 4 * r)), int(min(H, sy + 4 * r + 1))
                if x0 >= x1 or y0 >= y1:
                    continue
                gy, gx = np.mgrid[y0:y1, x0:x1].astype(np.float32)
                spot = b * np.exp(-((gx + 0.5 - cx) ** 2 + (gy + 0.5 - sy) ** 2) / (r * r))
                field[y0:y1, x0:x1] = np.maximum(field[y0:y1, x0:x1], spot)
        rgb = art.add_light(base, (255, 248, 236), field)
        rgb = art.blend(rgb, (14, 14, 34), town)
        frames.append(rgb)
    return np.vstack(frames)


def bird_sheet():
    """Columns: diving, level, climbing; rows: four wing positions of a flap."""
    sheet = Image.new("RGBA", (CELL_W * 3 * 4, CELL_H * 4 * 4), (0, 0, 0, 0))
    d = ImageDraw.Draw(sheet)
    s = 4
    for column, tilt in enumerate((25, 0, -25)):
        for row, wing in enumerate((-16, -4, 10, -4)):
            ox, oy = column * CELL_W, row * CELL_H
            cx, cy = ox + 30, oy + 26
            a = math.radians(tilt)

            def rot(px, py):
                return ((cx + px * math.cos(a) - py * math.sin(a)) * s, (cy + px * math.sin(a) + py * math.cos(a)) * s)
            d.polygon([rot(-20, 0), rot(6, -5), rot(22, -1), rot(6, 5)], fill=(250, 246, 236, 255))  # body
            d.polygon([rot(22, -1), rot(30, 1), rot(22, 2)], fill=(240, 170, 90, 255))             # beak
            d.polygon([rot(-4, -2), rot(10, -2), rot(2, wing)], fill=(236, 230, 250, 255))           # wing
            d.polygon([rot(-20, 0), rot(-28, -6), rot(-26, 4)], fill=(220, 214, 240, 255))          # tail
            d.ellipse([rot(13, -3)[0] - 1.5 * s, rot(13, -3)[1] - 1.5 * s,
                       rot(13, -3)[0] + 1.5 * s, rot(13, -3)[1] + 1.5 * s], fill=(40, 30, 50, 255))
    bird = sheet.resize((CELL_W * 3, CELL_H * 4), Image.LANCZOS)
    # A soft warm glow around the bird, so it reads against the night.
    rgba = np.asarray(bird, dtype=np.float32)
    alpha = rgba[..., 3] / 255.0
    halo = np.clip(art.blur_mask(alpha, 4.0) * 1.6, 0, 1) * 0.55
    out_alpha = alpha + halo * (1 - alpha)
    colour = (rgba[..., :3] * alpha[..., None] + np.array((255, 226, 170), dtype=np.float32) * (halo * (1 - alpha))[..., None])
    colour /= np.maximum(out_alpha, 1e-6)[..., None]
    return art.to_image(colour, out_alpha * 255)


def shots(theme):
    s = 4
    img = Image.new("RGBA", (SHOT * 2 * s, SHOT * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    # Small: a bright spark; big: an eighth note with a halo.
    d.ellipse([6 * s, 6 * s, 18 * s, 18 * s], fill=(255, 236, 190, 90))
    d.ellipse([9 * s, 9 * s, 15 * s, 15 * s], fill=(255, 250, 236, 255))
    d.ellipse([SHOT * s + 1 * s, 1 * s, SHOT * s + 23 * s, 23 * s], fill=theme.accent + (80,))
    d.ellipse([SHOT * s + 6 * s, 14 * s, SHOT * s + 13 * s, 20 * s], fill=(255, 255, 255, 255))
    d.rectangle([SHOT * s + 11.5 * s, 4 * s, SHOT * s + 13 * s, 17 * s], fill=(255, 255, 255, 255))
    d.polygon([(SHOT * s + 13 * s, 4 * s), (SHOT * s + 19 * s, 8 * s), (SHOT * s + 19 * s, 10.5 * s),
               (SHOT * s + 13 * s, 7 * s)], fill=(255, 255, 255, 255))
    return img.resize((SHOT * 2, SHOT), Image.LANCZOS)


def credit_pages(path):
    with open(path, encoding="utf-8") as handle:
        text = "\n".join(line for line in handle.read().splitlines() if not line.startswith("#"))
    pages = [[line.strip() for line in page.strip().splitlines() if line.strip()] for page in text.split("\n---\n")]
    if len(pages) != CREDIT_PAGES:
        raise SourceError(f"{path}: {len(pages)} pages; the end roll has {CREDIT_PAGES}")
    return pages


def credit_mask(lines):
    """White text (255) centred on the page; the first line is a small heading."""
    heading_size, line_size, gap = 26, 40, 22
    height = heading_size + gap + len(lines[1:]) * (line_size + gap) - (gap if len(lines) > 1 else 0)
    y = (H - height) / 2
    mask = art.text_mask(W, H, lines[0], art.FONT_CN, heading_size, (W / 2, y + heading_size / 2), anchor="mm", spacing=6) * 0.8
    y += heading_size + gap
    for line in lines[1:]:
        words = art.text_mask(W, H, line, art.FONT_CN, line_size, (W / 2, y + line_size / 2), anchor="mm", spacing=4)
        mask = np.maximum(mask, words)
        y += line_size + gap
    return np.round(mask * 255).astype(np.uint8)


def logo(theme):
    rgb = art.vertical_gradient(W, H, [(0, (8, 10, 30)), (1, (30, 24, 52))])
    rgb = art.add_light(rgb, theme.rose, art.radial_glow(W, H, W / 2, H / 2, 700, 2.2) * 0.3)
    name = art.text_mask(W, H, theme.text("game", "name"), art.FONT_CN, 110, (W / 2, 320), anchor="mm", spacing=24)
    rgb = art.add_light(rgb, theme.glow, art.blur_mask(name, 16) * 0.5)
    rgb = art.blend(rgb, theme.ink, name)
    thanks = art.text_mask(W, H, "感谢游玩", art.FONT_CN, 28, (W / 2, 450), anchor="mm", spacing=12)
    sub = art.text_mask(W, H, theme.text("game", "subtitle"), art.FONT_SERIF, 20, (W / 2, 400), anchor="mm", spacing=7)
    rgb = art.blend(rgb, theme.accent, sub)
    return art.blend(rgb, theme.glow, thanks)


def generate(demo_dir, out_dir, tool=""):
    theme = Theme(demo_dir)
    game = f"{out_dir}/Game"
    write_png(f"{game}/ED_Night.png", art.to_image(night(np.random.default_rng(7700))))
    write_png(f"{game}/ED_Ilsemo.png", bird_sheet())
    write_png(f"{game}/ED_Shot.png", shots(theme))
    write_png(f"{game}/ED_Logo.png", art.to_image(logo(theme)))
    for number, lines in enumerate(credit_pages(os.path.join(demo_dir, "art", "credits.txt")), start=1):
        write_bmp_grey(f"{game}/ED_Credit{number:02d}.bmp", credit_mask(lines))
