"""Drawing helpers shared by the picture generators: gradients, glows, smooth shapes and type.

Pictures are composed as float arrays (height, width, 3) in 0..255 and as PIL images; shapes are
drawn at a larger scale and reduced, which gives clean anti-aliased edges.
"""
import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONT_CN = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
FONT_SANS = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"
FONT_SANS_BOLD = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"
FONT_SERIF = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"
FONT_SERIF_ITALIC = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf"

_font_cache = {}


def font(path, size):
    key = (path, size)
    if key not in _font_cache:
        _font_cache[key] = ImageFont.truetype(path, size)
    return _font_cache[key]


def hex_rgb(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def grid(width, height):
    """Pixel-centre coordinates as float arrays (y, x)."""
    ys, xs = np.mgrid[0:height, 0:width].astype(np.float32)
    return ys + np.float32(0.5), xs + np.float32(0.5)


def gradient(t, stops):
    """Maps t (any shape, 0..1) through colour stops [(position, (r, g, b)), ...] to (..., 3)."""
    positions = np.array([p for p, _ in stops])
    colours = np.array([c for _, c in stops], dtype=np.float32)
    out = np.empty(t.shape + (3,), dtype=np.float32)
    for ch in range(3):
        out[..., ch] = np.interp(t, positions, colours[:, ch])
    return out


def vertical_gradient(width, height, stops):
    ys, _ = grid(width, height)
    return gradient(ys / height, stops)


def smoothstep(edge0, edge1, x):
    t = np.clip((x - edge0) / (edge1 - edge0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


def to_image(rgb, alpha=None):
    rgb8 = np.clip(np.round(rgb), 0, 255).astype(np.uint8)
    if alpha is None:
        return Image.fromarray(rgb8, "RGB")
    a8 = np.clip(np.round(alpha), 0, 255).astype(np.uint8)
    return Image.fromarray(np.dstack([rgb8, a8]), "RGBA")


def from_image(image):
    return np.asarray(image.convert("RGB"), dtype=np.float32)


def blend(base, colour, weight):
    """base (h, w, 3) mixed towards colour (3,) or (h, w, 3) by weight (h, w) in 0..1."""
    w = np.asarray(weight, dtype=np.float32)[..., None]
    return base + (np.asarray(colour, dtype=np.float32) - base) * w


def add_light(base, colour, weight):
    """Additive light, clipped at white."""
    light = np.asarray(colour, dtype=np.float32) * np.asarray(weight, dtype=np.float32)[..., None]
    return np.minimum(np.float32(255.0), base + light)


def radial_glow(width, height, cx, cy, radius, power=2.0):
    ys, xs = grid(width, height)
    d = np.hypot(xs - cx, ys - cy) / radius
    return np.clip(1.0 - d, 0.0, 1.0) ** power


def shape_mask(width, height, draw, scale=4, blur=0.0):
    """An anti-aliased coverage mask (h, w) in 0..1: draw(ImageDraw, scale) paints white on black."""
    big = Image.new("L", (width * scale, height * scale), 0)
    draw(ImageDraw.Draw(big), scale)
    small = big.resize((width, height), Image.LANCZOS)
    if blur > 0:
        small = small.filter(ImageFilter.GaussianBlur(blur))
    return np.asarray(small, dtype=np.float32) / np.float32(255.0)


def text_mask(width, height, text, font_path, size, xy, anchor="la", spacing=0, blur=0.0,
              stroke=0):
    """Coverage mask of a line of type; spacing adds pixels between characters."""
    img = Image.new("L", (width, height), 0)
    draw = ImageDraw.Draw(img)
    face = font(font_path, size)
    if spacing == 0:
        draw.text(xy, text, fill=255, font=face, anchor=anchor, stroke_width=stroke,
                  stroke_fill=255)
    else:
        total = sum(draw.textlength(ch, font=face) for ch in text) + spacing * (len(text) - 1)
        x, y = xy
        if anchor[0] == "m":
            x -= total / 2
        elif anchor[0] == "r":
            x -= total
        for ch in text:
            draw.text((x, y), ch, fill=255, font=face, anchor="l" + anchor[1],
                      stroke_width=stroke, stroke_fill=255)
            x += draw.textlength(ch, font=face) + spacing
    if blur > 0:
        img = img.filter(ImageFilter.GaussianBlur(blur))
    return np.asarray(img, dtype=np.float32) / np.float32(255.0)


def blur_mask(mask, radius):
    img = Image.fromarray(np.clip(mask * 255.0, 0, 255).astype(np.uint8), "L")
    return np.asarray(img.filter(ImageFilter.GaussianBlur(radius)), dtype=np.float32) / np.float32(255.0)


def stars(width, height, rng, count, max_y, size_range=(0.6, 1.8)):
    """Soft round stars as an intensity map (h, w); brighter near the top."""
    field = np.zeros((height, width))
    for _ in range(count):
        x = rng.uniform(0, width)
        y = rng.uniform(0, max_y) * rng.uniform(0.3, 1.0)
        r = rng.uniform(*size_range)
        b = rng.uniform(0.35, 1.0) * (1.0 - 0.6 * y / max_y)
        x0, x1 = int(max(0, x - 4 * r)), int(min(width, x + 4 * r + 1))
        y0, y1 = int(max(0, y - 4 * r)), int(min(height, y + 4 * r + 1))
        ys, xs = np.mgrid[y0:y1, x0:x1].astype(np.float64)
        d2 = ((xs + 0.5 - x) ** 2 + (ys + 0.5 - y) ** 2) / (r * r)
        field[y0:y1, x0:x1] = np.maximum(field[y0:y1, x0:x1], b * np.exp(-d2))
    return field


def value_noise(width, height, rng, cell, octaves=3):
    """Smooth fractal noise in 0..1, made by enlarging random grids with bicubic filtering."""
    total = np.zeros((height, width))
    amp, weight = 1.0, 0.0
    for _ in range(octaves):
        gw, gh = max(2, width // cell + 2), max(2, height // cell + 2)
        small = Image.fromarray((rng.random((gh, gw)) * 255).astype(np.uint8), "L")
        big = small.resize((gw * cell, gh * cell), Image.BICUBIC)
        total += amp * np.asarray(big, dtype=np.float64)[:height, :width] / 255.0
        weight += amp
        amp *= 0.5
        cell = max(2, cell // 2)
    return total / weight


def rounded_box(width, height, radius, inset=0.0):
    def draw(d, s):
        d.rounded_rectangle([inset * s, inset * s, (width - inset) * s - 1, (height - inset) * s - 1],
                            radius=radius * s, fill=255)
    return shape_mask(width, height, draw)


def polygon_points(cx, cy, radius, sides, rotation=-math.pi / 2):
    return [(cx + radius * math.cos(rotation + 2 * math.pi * i / sides),
             cy + radius * math.sin(rotation + 2 * math.pi * i / sides)) for i in range(sides)]
