"""Event pictures (the album's pictures): an umbrella in the rain, the concert, the empty hall,
a harbour panorama twice as wide as the screen, a lighthouse twice as tall, and the two encores
(a duet under one light, four players bowing)."""
import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

from . import art
from .files import write_png

S = 2


def _paint(w, h, draw):
    img = Image.new("RGBA", (w * S, h * S), (0, 0, 0, 0))
    draw(ImageDraw.Draw(img), S)
    return img.resize((w, h), Image.LANCZOS)


def _over(base, layer):
    rgba = np.asarray(layer, dtype=np.float32)
    a = rgba[..., 3:4] / 255.0
    return base * (1 - a) + rgba[..., :3] * a


def _bokeh(rgb, rng, count, colours, y_range, radius_range, strength):
    h, w, _ = rgb.shape
    layer = Image.new("RGB", (w, h))
    d = ImageDraw.Draw(layer)
    for _ in range(count):
        x, y = rng.uniform(0, w), rng.uniform(*y_range)
        r = rng.uniform(*radius_range)
        colour = colours[int(rng.integers(len(colours)))]
        d.ellipse([x - r, y - r, x + r, y + r], fill=tuple(int(c * rng.uniform(0.3, 1.0)) for c in colour))
    light = art.from_image(layer.filter(ImageFilter.GaussianBlur(radius_range[0] / 3 + 1)))
    return np.minimum(255, rgb + light * strength)


def umbrella_in_rain(rng):
    w, h = 1280, 720
    rgb = art.vertical_gradient(w, h, [(0, (20, 24, 48)), (0.7, (44, 50, 80)), (1, (30, 32, 52))])
    rgb = _bokeh(rgb, rng, 45, [(255, 200, 120), (255, 170, 130), (150, 190, 240)], (200, 600), (12, 40), 0.35)

    def draw(d, s):
        # A transparent umbrella seen from below and behind, held by two figures.
        d.pieslice([300 * s, 120 * s, 980 * s, 640 * s], 180, 360, fill=(200, 220, 240, 90))
        for k in range(9):
            a = math.pi + math.pi * k / 8
            d.line([(640 * s, 380 * s), ((640 + 340 * math.cos(a)) * s, (380 + 260 * math.sin(a)) * s)],
                   fill=(230, 236, 246, 200), width=2 * s)
        d.arc([300 * s, 120 * s, 980 * s, 640 * s], 180, 360, fill=(240, 244, 250, 230), width=4 * s)
        d.line([(640 * s, 380 * s), (640 * s, 600 * s)], fill=(60, 56, 70, 255), width=6 * s)
        for cx, hair, coat in ((560, (154, 74, 54), (239, 228, 210)), (730, (40, 36, 50), (70, 80, 110))):
            d.ellipse([(cx - 46) * s, 440 * s, (cx + 46) * s, 536 * s], fill=hair + (255,))
            d.rounded_rectangle([(cx - 90) * s, 520 * s, (cx + 90) * s, 760 * s], radius=60 * s, fill=coat + (255,))
        d.rounded_rectangle([490 * s, 530 * s, 640 * s, 560 * s], radius=14 * s, fill=(200, 70, 78, 255))
    rgb = _over(rgb, _paint(w, h, draw))
    streaks = Image.new("L", (w, h))
    d = ImageDraw.Draw(streaks)
    for _ in range(1400):
        x, y = rng.uniform(-60, w), rng.uniform(-40, h)
        d.line([(x, y), (x + 8, y + 34)], fill=int(rng.uniform(60, 150)))
    return art.add_light(rgb, (190, 206, 230), np.asarray(streaks, dtype=np.float32) / 255 * 0.6)


def concert(theme, rng):
    w, h = 1280, 720
    rgb = art.vertical_gradient(w, h, [(0, (10, 8, 20)), (0.6, (30, 20, 40)), (1, (14, 10, 20))])
    ys, xs = art.grid(w, h)
    for sx, colour in ((330, (255, 214, 150)), (560, (255, 190, 170)), (760, (190, 210, 255)), (960, (255, 226, 170))):
        cone = np.clip(1 - np.abs(xs - sx - (ys - 560) * 0.1) / (30 + ys * 0.16), 0, 1) * (ys < 570)
        rgb = art.add_light(rgb, colour, cone ** 1.5 * 0.35)
        rgb = art.add_light(rgb, colour, np.exp(-(((xs - sx) / 90) ** 2 + ((ys - 560) / 16) ** 2)) * 0.7)

    def draw(d, s):
        d.rectangle([0, 560 * s, 1280 * s, 600 * s], fill=(70, 44, 40, 255))
        # Four players: violin, cello, piano, percussion.
        d.ellipse([310 * s, 380 * s, 350 * s, 424 * s], fill=(30, 20, 30, 255))
        d.rounded_rectangle([296 * s, 420 * s, 364 * s, 560 * s], radius=20 * s, fill=(30, 20, 30, 255))
        d.line([(350 * s, 420 * s), (400 * s, 380 * s)], fill=(30, 20, 30, 255), width=5 * s)
        d.ellipse([540 * s, 400 * s, 580 * s, 444 * s], fill=(30, 20, 30, 255))
        d.rounded_rectangle([526 * s, 440 * s, 594 * s, 560 * s], radius=20 * s, fill=(30, 20, 30, 255))
        d.ellipse([580 * s, 440 * s, 630 * s, 540 * s], fill=(60, 30, 24, 255))
        d.rectangle([680 * s, 440 * s, 860 * s, 520 * s], fill=(20, 14, 20, 255))
        d.rectangle([690 * s, 520 * s, 700 * s, 560 * s], fill=(20, 14, 20, 255))
        d.ellipse([740 * s, 380 * s, 780 * s, 424 * s], fill=(30, 20, 30, 255))
        d.ellipse([940 * s, 390 * s, 980 * s, 434 * s], fill=(30, 20, 30, 255))
        d.rounded_rectangle([926 * s, 430 * s, 994 * s, 560 * s], radius=20 * s, fill=(30, 20, 30, 255))
        d.ellipse([1000 * s, 470 * s, 1080 * s, 500 * s], fill=(180, 150, 80, 255))
        # The audience: rows of heads against the stage light.
        for row in range(3):
            for k in range(30):
                x = k * 46 + (row % 2) * 23 - 10
                y = 620 + row * 36
                d.ellipse([x * s, y * s, (x + 36) * s, (y + 44) * s], fill=(8, 6, 12, 255))
    rgb = _over(rgb, _paint(w, h, draw))
    return _bokeh(rgb, rng, 30, [(255, 230, 180), (255, 210, 220)], (0, 260), (2, 4), 0.5)


def empty_hall(rng):
    w, h = 1280, 720
    rgb = art.vertical_gradient(w, h, [(0, (8, 8, 12)), (1, (26, 22, 24))])
    ys, xs = art.grid(w, h)
    cone = np.clip(1 - np.abs(xs - 640) / (20 + ys * 0.28), 0, 1) * (ys < 560)
    rgb = art.add_light(rgb, (220, 210, 190), cone ** 2 * 0.3)
    rgb = art.add_light(rgb, (220, 210, 190), np.exp(-(((xs - 640) / 170) ** 2 + ((ys - 560) / 24) ** 2)) * 0.6)

    def draw(d, s):
        d.rectangle([0, 560 * s, 1280 * s, 600 * s], fill=(50, 36, 34, 255))
        d.rectangle([612 * s, 470 * s, 668 * s, 480 * s], fill=(60, 40, 34, 255))
        for x in (616, 660):
            d.rectangle([x * s, 480 * s, (x + 5) * s, 560 * s], fill=(60, 40, 34, 255))
        d.rectangle([614 * s, 420 * s, 620 * s, 480 * s], fill=(60, 40, 34, 255))
        for row in range(4):
            for k in range(16):
                x = k * 84 + (row % 2) * 42
                y = 616 + row * 30
                d.rounded_rectangle([x * s, y * s, (x + 70) * s, (y + 40) * s], radius=8 * s, fill=(46, 16, 24, 255))
    return _over(rgb, _paint(w, h, draw))


def duet(rng):
    """The encore for two: piano and violin alone in one warm cone of light."""
    w, h = 1280, 720
    rgb = art.vertical_gradient(w, h, [(0, (6, 6, 14)), (1, (20, 14, 22))])
    ys, xs = art.grid(w, h)
    cone = np.clip(1 - np.abs(xs - 640) / (40 + ys * 0.42), 0, 1) * (ys < 580)
    rgb = art.add_light(rgb, (255, 220, 170), cone ** 1.6 * 0.45)
    rgb = art.add_light(rgb, (255, 214, 160), np.exp(-(((xs - 640) / 260) ** 2 + ((ys - 580) / 30) ** 2)) * 0.7)

    def draw(d, s):
        d.rectangle([0, 580 * s, 1280 * s, 720 * s], fill=(40, 26, 26, 255))
        # The grand piano, lid open, and the pianist.
        d.polygon([(470 * s, 470 * s), (700 * s, 470 * s), (760 * s, 500 * s), (700 * s, 520 * s),
                   (470 * s, 520 * s)], fill=(12, 10, 14, 255))
        d.polygon([(480 * s, 470 * s), (690 * s, 360 * s), (700 * s, 470 * s)], fill=(20, 16, 22, 255))
        for x in (490, 690, 740):
            d.rectangle([x * s, 520 * s, (x + 8) * s, 580 * s], fill=(12, 10, 14, 255))
        d.ellipse([430 * s, 400 * s, 470 * s, 444 * s], fill=(24, 20, 28, 255))
        d.rounded_rectangle([414 * s, 440 * s, 486 * s, 560 * s], radius=22 * s, fill=(24, 20, 28, 255))
        # The violinist, standing, her scarf the only colour on stage.
        d.ellipse([802 * s, 360 * s, 846 * s, 408 * s], fill=(154, 74, 54, 255))
        d.rounded_rectangle([790 * s, 404 * s, 860 * s, 580 * s], radius=24 * s, fill=(239, 228, 210, 255))
        d.rounded_rectangle([796 * s, 404 * s, 856 * s, 424 * s], radius=8 * s, fill=(200, 70, 78, 255))
        d.polygon([(846 * s, 408 * s), (900 * s, 392 * s), (906 * s, 404 * s), (850 * s, 424 * s)], fill=(110, 50, 30, 255))
        d.line([(860 * s, 360 * s), (930 * s, 440 * s)], fill=(230, 220, 200, 255), width=2 * s)
    rgb = _over(rgb, _paint(w, h, draw))
    return _bokeh(rgb, rng, 60, [(255, 226, 170), (255, 200, 200)], (0, 300), (1.5, 3.5), 0.6)


def curtain_call(rng):
    """The encore for four: the players bowing in a row, the hall lit and streamers falling."""
    w, h = 1280, 720
    rgb = art.vertical_gradient(w, h, [(0, (40, 24, 44)), (0.7, (90, 50, 60)), (1, (40, 24, 30))])
    ys, xs = art.grid(w, h)
    rgb = art.add_light(rgb, (255, 226, 180), np.exp(-(((xs - 640) / 520) ** 2 + ((ys - 540) / 90) ** 2)) * 0.7)

    def draw(d, s):
        d.rectangle([0, 560 * s, 1280 * s, 720 * s], fill=(80, 50, 40, 255))
        # The red curtain drawn aside at both edges.
        for x0, x1 in ((0, 160), (1120, 1280)):
            d.rectangle([x0 * s, 0, x1 * s, 580 * s], fill=(150, 30, 44, 255))
            for k in range(x0 + 20, x1, 36):
                d.line([(k * s, 0), (k * s, 580 * s)], fill=(110, 20, 34, 255), width=6 * s)
        # Four figures bowing: heads low, in the colours of the cast.
        for cx, hair, coat in ((370, (192, 138, 82), (240, 160, 72)), (540, (154, 74, 54), (239, 228, 210)),
                               (730, (40, 36, 50), (70, 80, 120)), (900, (42, 38, 54), (52, 64, 106))):
            d.rounded_rectangle([(cx - 40) * s, 430 * s, (cx + 40) * s, 560 * s], radius=26 * s, fill=coat + (255,))
            d.ellipse([(cx - 4) * s, 408 * s, (cx + 44) * s, 454 * s], fill=hair + (255,))
    rgb = _over(rgb, _paint(w, h, draw))
    streamers = Image.new("RGB", (w, h))
    d = ImageDraw.Draw(streamers)
    colours = [(255, 210, 120), (140, 210, 240), (240, 150, 170), (250, 250, 240)]
    for _ in range(160):
        x, y = rng.uniform(0, w), rng.uniform(0, 520)
        c = colours[int(rng.integers(len(colours)))]
        a = rng.uniform(0, math.pi)
        d.line([(x, y), (x + 12 * math.cos(a), y + 12 * math.sin(a))], fill=c, width=3)
    return np.maximum(rgb, art.from_image(streamers) * 0.9)


def harbour(rng, w=2560, h=720):
    """A night harbour panorama: the town on the left, the sea and the lighthouse on the right."""
    rgb = art.vertical_gradient(w, h, [(0, (8, 12, 34)), (0.55, (30, 34, 76)), (0.68, (120, 84, 120)), (1, (20, 24, 50))])
    rgb = art.add_light(rgb, (255, 250, 240), art.stars(w, h, rng, 500, 380) * 0.8)
    lights = []

    def draw(d, s):
        d.rectangle([0, 500 * s, w * s, h * s], fill=(14, 20, 46, 255))
        x = 0
        while x < 1500:
            bw, bh = int(rng.integers(50, 120)), int(rng.integers(40, 150))
            d.rectangle([x * s, (500 - bh) * s, (x + bw) * s, 502 * s], fill=(28, 26, 54, 255))
            for _ in range(int(bw * bh / 900)):
                lx, ly = rng.uniform(x + 6, x + bw - 10), rng.uniform(500 - bh + 8, 490)
                lights.append((lx, ly))
            x += bw + int(rng.integers(0, 10))
        d.polygon([(1500 * s, 502 * s), (1900 * s, 502 * s), (2300 * s, 470 * s), (2560 * s, 470 * s),
                   (2560 * s, 520 * s), (1500 * s, 520 * s)], fill=(24, 22, 44, 255))
        d.polygon([(2330 * s, 472 * s), (2346 * s, 300 * s), (2374 * s, 300 * s), (2390 * s, 472 * s)], fill=(210, 206, 220, 255))
        for k in range(4):
            d.rectangle([2340 * s, (330 + 40 * k) * s, 2380 * s, (344 + 40 * k) * s], fill=(170, 60, 70, 255))
        d.rectangle([2338 * s, 282 * s, 2382 * s, 302 * s], fill=(255, 236, 190, 255))
        d.polygon([(2334 * s, 284 * s), (2360 * s, 262 * s), (2386 * s, 284 * s)], fill=(40, 36, 56, 255))
        for k in range(8):  # boats at the quay
            bx = 200 + k * 160
            d.polygon([(bx * s, 520 * s), ((bx + 90) * s, 520 * s), ((bx + 76) * s, 540 * s), ((bx + 12) * s, 540 * s)],
                      fill=(20, 18, 36, 255))
            d.line([((bx + 45) * s, 520 * s), ((bx + 45) * s, 450 * s)], fill=(30, 28, 50, 255), width=2 * s)
    layer = Image.new("RGBA", (w * S, h * S))
    draw(ImageDraw.Draw(layer), S)
    rgb = _over(rgb, layer.resize((w, h), Image.LANCZOS))
    glow = Image.new("RGB", (w, h))
    d = ImageDraw.Draw(glow)
    for lx, ly in lights:
        if rng.random() < 0.6:
            d.rectangle([lx, ly, lx + 4, ly + 5], fill=(255, 210, 140))
    light = art.from_image(glow.filter(ImageFilter.GaussianBlur(1.5)))
    beam = Image.new("RGB", (w, h))
    # The beam of the lighthouse reaching left over the sea, fading with distance.
    ImageDraw.Draw(beam).polygon([(2360, 292), (1300, 210), (1300, 340)], fill=(70, 62, 48))
    beam_light = art.from_image(beam.filter(ImageFilter.GaussianBlur(14)))
    _, xs = art.grid(w, h)
    beam_light *= np.clip((xs - 1300) / 1060.0, 0, 1)[..., None] ** 0.7
    rgb = np.minimum(255, rgb + light + beam_light)
    # Reflections of the lights in the water.
    sea = rgb[500:].copy()
    mirror = rgb[500 - (h - 500):500][::-1]
    rgb[500:] = sea * 0.6 + mirror * 0.35
    return rgb


def lighthouse_tall(rng):
    """1280 x 1440: the lighthouse against the sky above, the concert hall at its foot below."""
    w, h = 1280, 1440
    rgb = art.vertical_gradient(w, h, [(0, (6, 8, 26)), (0.5, (26, 30, 70)), (0.75, (60, 50, 90)), (1, (20, 16, 30))])
    rgb = art.add_light(rgb, (255, 250, 240), art.stars(w, h, rng, 500, 900) * 0.8)
    ys, xs = art.grid(w, h)
    beam = np.exp(-((np.arctan2(ys - 300, xs - 640) - 0.25) / 0.06) ** 2) * (xs > 640)
    beam += np.exp(-((np.arctan2(ys - 300, 640 - xs) - 0.25) / 0.06) ** 2) * (xs < 640)
    rgb = art.add_light(rgb, (255, 236, 190), beam * 0.25)

    def draw(d, s):
        d.polygon([(580 * s, 1100 * s), (610 * s, 330 * s), (670 * s, 330 * s), (700 * s, 1100 * s)], fill=(220, 216, 226, 255))
        for k in range(6):
            y = 400 + 120 * k
            d.polygon([(604 * s, y * s), (676 * s, y * s), (680 * s, (y + 40) * s), (600 * s, (y + 40) * s)], fill=(170, 60, 70, 255))
        d.rectangle([596 * s, 270 * s, 684 * s, 332 * s], fill=(255, 238, 196, 255))
        d.polygon([(586 * s, 272 * s), (640 * s, 220 * s), (694 * s, 272 * s)], fill=(40, 36, 56, 255))
        d.rectangle([300 * s, 1000 * s, 980 * s, 1300 * s], fill=(40, 34, 60, 255))
        d.ellipse([520 * s, 900 * s, 760 * s, 1100 * s], fill=(40, 34, 60, 255))
        for k in range(5):
            x = 400 + k * 110
            d.rectangle([x * s, 1120 * s, (x + 60) * s, 1300 * s], fill=(255, 214, 150, 255))
            d.ellipse([x * s, 1090 * s, (x + 60) * s, 1150 * s], fill=(255, 214, 150, 255))
        d.rectangle([0, 1300 * s, w * s, h * s], fill=(26, 22, 30, 255))
    rgb = _over(rgb, _paint(w, h, draw))
    rgb = art.add_light(rgb, (255, 240, 200), art.radial_glow(w, h, 640, 300, 180, 1.6))
    return art.add_light(rgb, (255, 200, 130), art.radial_glow(w, h, 640, 1200, 500, 2.2) * 0.5)


THUMB_W, THUMB_H = 208, 120


def album_thumbnail(picture, theme, title):
    """The album's thumbnail: the first screen of its first picture with its title beneath."""
    screen = picture.convert("RGB").crop((0, 0, 1280, 720))
    small = screen.resize((213, 120), Image.LANCZOS).crop((2, 0, 2 + THUMB_W, THUMB_H))
    rgb = art.from_image(small)
    ys, _ = art.grid(THUMB_W, THUMB_H)
    rgb = art.blend(rgb, theme.shadow, art.smoothstep(80, 120, ys) * 0.75)
    words = art.text_mask(THUMB_W, THUMB_H, title, art.FONT_CN, 15, (THUMB_W / 2, 106), anchor="mm", spacing=2)
    return art.to_image(art.blend(rgb, theme.ink, words))


def album_table(albums):
    """AlbumTbl.csv: album number, then its picture numbers (a marker column comes first, since
    a data row's first field starts with "#")."""
    lines = ["ROW,#ALBUM,#P1,#P2,#P3,#P4,#P5,#P6,#P7,#P8"]
    lines += ["#," + ",".join(str(n) for n in [album] + pictures) for album, _, pictures in albums]
    return "\r\n".join(lines + ["!"]) + "\r\n"


def albums_of(theme):
    """[(album, title, [picture numbers])] from texts.ini [album] (number = title | pictures)."""
    out = []
    for key, value in theme.texts["album"].items():
        if key.isdigit():
            title, pictures = value.split("|")
            out.append((int(key), title.strip(), [int(p) for p in pictures.split(",")]))
    return sorted(out)


def generate(demo_dir, out_dir, tool=""):
    from .sources import Theme
    theme = Theme(demo_dir)
    bg = f"{out_dir}/EvBG"
    write_png(f"{bg}/bg500.png", art.to_image(umbrella_in_rain(np.random.default_rng(500))))
    write_png(f"{bg}/bg501.png", art.to_image(concert(theme, np.random.default_rng(501))))
    write_png(f"{bg}/bg502.png", art.to_image(empty_hall(np.random.default_rng(502))))
    write_png(f"{bg}/bg503.png", art.to_image(harbour(np.random.default_rng(503))))
    write_png(f"{bg}/bg504.png", art.to_image(lighthouse_tall(np.random.default_rng(504))))
    write_png(f"{bg}/bg505.png", art.to_image(duet(np.random.default_rng(505))))
    write_png(f"{bg}/bg506.png", art.to_image(curtain_call(np.random.default_rng(506))))
    # The album: one thumbnail per album (AlbumEvNN.png, NN = album + 1) and the table.
    albums = albums_of(theme)
    for album, title, pictures in albums:
        first = Image.open(f"{bg}/bg{pictures[0]:03d}.png")
        write_png(f"{out_dir}/Game/AlbumEv{album + 1:02d}.png", album_thumbnail(first, theme, title))
    with open(f"{out_dir}/Game/AlbumTbl.csv", "w", encoding="utf-8", newline="") as table:
        table.write(album_table(albums))
