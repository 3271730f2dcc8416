"""The town map on which the story's evening destination is picked: the map picture and the
destination marker. The ten destinations sit at fixed places (the buttons' top-left corners);
places named in demo/art/texts.ini [map] get a label next to their marker.
"""
import numpy as np
from PIL import Image, ImageDraw

from . import art
from .files import write_png
from .sources import Theme

W, H = 1280, 720
S = 2
MARKER = 48
# Button positions of destinations 0..9 (top-left of a 48 x 48 marker).
SPOTS = [(331, 643), (521, 641), (621, 365), (742, 597), (931, 565), (229, 188), (151, 170), (393, 100),
         (233, 217), (1071, 100)]


def map_picture(theme, labels):
    rng = np.random.default_rng(97)
    paper = art.vertical_gradient(W, H, [(0, (240, 230, 206)), (1, (226, 212, 184))])
    grain = art.value_noise(W, H, rng, cell=8, octaves=2)
    paper = paper * (0.94 + 0.06 * grain[..., None])
    layer = Image.new("RGBA", (W * S, H * S), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    # The sea along the lower right, with the point where the lighthouse stands.
    sea = [(1280 * S, 300 * S), (1160 * S, 380 * S), (1080 * S, 470 * S), (1040 * S, 560 * S), (1110 * S, 600 * S),
           (1060 * S, 650 * S), (900 * S, 690 * S), (760 * S, 720 * S), (1280 * S, 720 * S)]
    d.polygon(sea, fill=(150, 190, 206, 255))
    # The river from the hills to the sea, and the lake of the park.
    river = [(690, 0), (700, 120), (660, 260), (720, 420), (820, 560), (900, 690)]
    d.line([(x * S, y * S) for x, y in river], fill=(150, 190, 206, 255), width=26 * S, joint="curve")
    # Streets.
    street = (250, 246, 236, 255)
    for y in (150, 300, 470, 600):
        d.line([(0, y * S), (W * S, (y - 40) * S)], fill=street, width=10 * S)
    for x in (200, 420, 560, 860, 1000):
        d.line([(x * S, 0), ((x - 60) * S, H * S)], fill=street, width=10 * S)
    # Blocks of houses.
    for _ in range(140):
        x, y = rng.uniform(20, 1240), rng.uniform(20, 700)
        bw, bh = rng.uniform(14, 34), rng.uniform(12, 26)
        colour = [(214, 170, 150), (200, 186, 160), (186, 170, 190)][int(rng.integers(3))]
        d.rectangle([x * S, y * S, (x + bw) * S, (y + bh) * S], fill=colour + (255,))
    d.polygon(sea, fill=(150, 190, 206, 255))  # keep the sea and the park clear of houses
    d.ellipse([200 * S, 560 * S, 520 * S, 740 * S], fill=(170, 200, 140, 255))
    d.ellipse([250 * S, 600 * S, 470 * S, 712 * S], fill=(150, 190, 206, 255))
    # The lighthouse on the point.
    d.polygon([(1062 * S, 620 * S), (1068 * S, 580 * S), (1076 * S, 580 * S), (1082 * S, 620 * S)], fill=(250, 250, 250, 255))
    d.rectangle([1066 * S, 592 * S, 1078 * S, 598 * S], fill=(200, 70, 80, 255))
    small = layer.resize((W, H), Image.LANCZOS)
    rgba = np.asarray(small, dtype=np.float32)
    a = rgba[..., 3:4] / 255.0
    rgb = paper * (1 - a) + rgba[..., :3] * a * (0.94 + 0.06 * grain[..., None])
    # Labels beside the places the story knows.
    for index, text in labels.items():
        x, y = SPOTS[index]
        words = art.text_mask(W, H, text, art.FONT_CN, 22, (x + MARKER + 4, y + MARKER / 2), anchor="lm", spacing=2,
                              stroke=0)
        halo = art.blur_mask(words, 3.0)
        rgb = art.blend(rgb, (250, 244, 230), np.clip(halo * 2.5, 0, 1))
        rgb = art.blend(rgb, (70, 50, 60), words)
    # A frame: dark margin and a thin golden rule, like a framed print.
    ys, xs = art.grid(W, H)
    edge = np.minimum(np.minimum(xs, W - xs), np.minimum(ys, H - ys))
    rgb = art.blend(rgb, theme.night, 1 - art.smoothstep(10, 26, edge))
    rgb = art.blend(rgb, theme.glow, np.exp(-((edge - 28) / 0.9) ** 2) * 0.9)
    title = art.text_mask(W, H, theme.text("map", "title"), art.FONT_CN, 30, (W - 60, 60), anchor="rm", spacing=10)
    rgb = art.blend(rgb, np.array((250, 244, 230)), np.clip(art.blur_mask(title, 3) * 2.5, 0, 1))
    return art.to_image(art.blend(rgb, theme.night, title))


def marker(theme):
    """Four cells: resting, under the pointer, pressed, not available."""
    cells = []
    for look in ("normal", "focus", "down", "disabled"):
        pin = art.shape_mask(MARKER, MARKER, lambda d, s: (
            d.ellipse([14 * s, 6 * s, 34 * s, 26 * s], fill=255),
            d.polygon([(15 * s, 20 * s), (24 * s, 40 * s), (33 * s, 20 * s)], fill=255)))
        hole = art.shape_mask(MARKER, MARKER, lambda d, s: d.ellipse([20 * s, 12 * s, 28 * s, 20 * s], fill=255))
        colour = {"normal": theme.rose, "focus": (236, 96, 110), "down": (200, 70, 90), "disabled": (150, 140, 140)}[look]
        glow = art.blur_mask(pin, 4.0) * (1.2 if look == "focus" else 0.5)
        rgb = np.zeros((MARKER, MARKER, 3), dtype=np.float32) + np.array(theme.glow, dtype=np.float32)
        rgb = art.blend(rgb, colour, pin)
        rgb = art.blend(rgb, (255, 250, 240), hole * pin)
        alpha = np.maximum(pin * 255, np.clip(glow, 0, 1) * (220 if look == "focus" else 120))
        if look == "disabled":
            alpha *= 0.6
        cells.append((rgb, alpha))
    return art.to_image(np.vstack([c[0] for c in cells]), np.vstack([c[1] for c in cells]))


def generate(demo_dir, out_dir, tool=""):
    theme = Theme(demo_dir)
    labels = {int(k): v for k, v in theme.texts["map"].items() if k.isdigit()}
    write_png(f"{out_dir}/Game/MapFrame.png", map_picture(theme, labels))
    write_png(f"{out_dir}/Game/MapPoint.png", marker(theme))
