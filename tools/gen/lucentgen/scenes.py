"""Background pictures of the story: the station street at four times of day and in the rain,
the park (clear and snowy), a room at night, and the chapter card of the concert hall.

Flat shapes are painted with PIL at twice the size and reduced (clean edges, fast); light,
atmosphere and reflections are added afterwards on arrays. A picture group of ten holds the
times of day: NN0 day, NN1 evening, NN2 night, NN4 the overcast (rainy) day.
"""
import math
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

from . import art
from .files import write_png
from .sources import Theme

W, H = 1280, 720
S = 2  # painting scale

TIMES = {
    # sky stops, light on surfaces, how many windows glow, street lamps on
    "day": ([(0.0, (86, 146, 218)), (0.55, (160, 200, 236)), (1.0, (226, 236, 242))], 1.0, 0.0, False),
    "evening": ([(0.0, (58, 56, 124)), (0.45, (204, 112, 118)), (0.8, (248, 176, 118)), (1.0, (252, 206, 150))],
                0.78, 0.55, True),
    "night": ([(0.0, (6, 9, 28)), (0.6, (22, 28, 66)), (1.0, (46, 48, 92))], 0.36, 0.85, True),
    "overcast": ([(0.0, (84, 94, 112)), (1.0, (150, 158, 170))], 0.66, 0.3, True),
}
FACADES = [(232, 214, 186), (198, 122, 98), (150, 172, 150), (140, 156, 184), (222, 190, 150), (184, 150, 170)]


def _canvas(colour=(0, 0, 0, 0)):
    image = Image.new("RGBA", (W * S, H * S), colour)
    return image, ImageDraw.Draw(image)


def _reduce(image):
    return image.resize((W, H), Image.LANCZOS)


def _over(base, layer):
    """Array base (H, W, 3) with an RGBA picture laid over it."""
    rgba = np.asarray(layer, dtype=np.float32)
    a = rgba[..., 3:4] / 255.0
    return base * (1 - a) + rgba[..., :3] * a


def _shade(colour, light, tint=(255, 255, 255), mix=0.25):
    c = np.array(colour, dtype=np.float32) * light
    c = c * (1 - mix) + np.array(tint, dtype=np.float32) * light * mix * (np.array(colour) / 255.0)
    return tuple(int(v) for v in np.clip(c, 0, 255)) + (255,)


def _sky(time, rng):
    stops, light, _, _ = TIMES[time]
    sky = art.vertical_gradient(W, H, [(p * 0.7, c) for p, c in stops] + [(1.0, stops[-1][1])])
    if time == "night":
        sky = art.add_light(sky, (255, 250, 240), art.stars(W, H, rng, 260, 300) * 0.8)
    if time in ("day", "overcast", "evening"):
        ys, _ = art.grid(W, H)
        clouds = art.value_noise(W, H, rng, cell=180, octaves=3)
        amount = 0.75 if time == "overcast" else 0.4
        cover = np.clip((clouds - 0.5) * 3.0, 0, 1) * (1 - art.smoothstep(250, 420, ys)) * amount
        tone = (236, 240, 246) if time == "day" else ((250, 196, 170) if time == "evening" else (176, 182, 194))
        sky = art.blend(sky, tone, cover)
    return sky


def _windows(draw, x0, y0, x1, y1, rng, lit_share, light, glow_list):
    cols = max(1, int((x1 - x0 - 20) // 46))
    rows = max(1, int((y1 - y0 - 20) // 58))
    gap_x = (x1 - x0) / cols
    for r in range(rows):
        for c in range(cols):
            wx = x0 + c * gap_x + gap_x / 2 - 12
            wy = y0 + 18 + r * 58
            lit = rng.random() < lit_share
            colour = (255, 214, 150, 255) if lit else _shade((70, 84, 110), light)
            draw.rectangle([wx * S, wy * S, (wx + 24) * S, (wy + 34) * S], fill=colour)
            draw.rectangle([(wx - 3) * S, (wy + 34) * S, (wx + 27) * S, (wy + 38) * S],
                           fill=_shade((236, 230, 220), light))
            if lit:
                glow_list.append((wx + 12, wy + 17, 30))


def street(time, wet, rng):
    stops, light, lit_share, lamps_on = TIMES[time]
    rgb = _sky(time, rng)
    glows = []
    layer, d = _canvas()
    # The station and its clock tower in the distance, paler than the street.
    far = _shade((120, 130, 160), light * 0.9)
    d.rectangle([470 * S, 250 * S, 810 * S, 470 * S], fill=far)
    d.rectangle([610 * S, 150 * S, 670 * S, 260 * S], fill=far)
    d.polygon([(600 * S, 152 * S), (640 * S, 112 * S), (680 * S, 152 * S)], fill=far)
    d.ellipse([622 * S, 168 * S, 658 * S, 204 * S], fill=_shade((236, 230, 210), light))
    d.line([(640 * S, 186 * S), (640 * S, 174 * S)], fill=(40, 40, 50, 255), width=2 * S)
    d.line([(640 * S, 186 * S), (650 * S, 186 * S)], fill=(40, 40, 50, 255), width=2 * S)
    d.rectangle([462 * S, 240 * S, 818 * S, 252 * S], fill=_shade((96, 100, 128), light))
    for ax in range(500, 790, 58):  # the arcades of the station front
        door = (250, 214, 160, 255) if lamps_on else _shade((70, 76, 100), light)
        d.rectangle([ax * S, 380 * S, (ax + 34) * S, 470 * S], fill=door)
        d.ellipse([ax * S, 362 * S, (ax + 34) * S, 398 * S], fill=door)
        d.rectangle([ax * S, 280 * S, (ax + 34) * S, 330 * S], fill=_shade((84, 92, 122), light))
    if lamps_on:
        glows.append((640, 186, 40))
    # Two rows of houses left and right, leaving the road to the station open in the middle.
    x = -20
    while x < W:
        width = int(rng.integers(150, 230))
        if 440 < x + width / 2 < 840:
            x += width
            continue
        top = int(rng.integers(170, 290))
        colour = FACADES[int(rng.integers(len(FACADES)))]
        d.rectangle([x * S, top * S, (x + width) * S, 560 * S], fill=_shade(colour, light))
        d.rectangle([(x - 6) * S, (top - 14) * S, (x + width + 6) * S, top * S],
                    fill=_shade((90, 70, 72), light))
        _windows(d, x, top, x + width, 440, rng, lit_share, light, glows)
        # Shop front with a striped awning.
        d.rectangle([(x + 10) * S, 470 * S, (x + width - 10) * S, 560 * S], fill=_shade((60, 64, 80), light))
        if time != "day":
            glows.append((x + width / 2, 515, 60))
            d.rectangle([(x + 18) * S, 478 * S, (x + width - 18) * S, 556 * S], fill=(250, 206, 150, 255))
        awning = FACADES[int(rng.integers(len(FACADES)))]
        for k in range(int(width // 20)):
            stripe = _shade(awning if k % 2 else (244, 240, 232), light)
            d.polygon([((x + 4 + 20 * k) * S, 452 * S), ((x + 24 + 20 * k) * S, 452 * S),
                       ((x + 26 + 20 * k) * S, 476 * S), ((x + 2 + 20 * k) * S, 476 * S)], fill=stripe)
        x += width + int(rng.integers(0, 8))
    # Pavement, kerb and road.
    d.rectangle([0, 560 * S, W * S, 622 * S], fill=_shade((196, 190, 180), light))
    for k in range(0, W, 64):
        d.line([(k * S, 560 * S), ((k - 30) * S, 622 * S)], fill=_shade((170, 164, 156), light), width=S)
    d.rectangle([0, 622 * S, W * S, 630 * S], fill=_shade((150, 146, 140), light))
    d.rectangle([0, 630 * S, W * S, H * S], fill=_shade((72, 74, 84), light))
    d.polygon([(560 * S, 470 * S), (720 * S, 470 * S), (1000 * S, 560 * S), (280 * S, 560 * S)],
              fill=_shade((160, 156, 150), light))
    # Street lamps.
    for lx in (150, 1130):
        d.rectangle([(lx - 4) * S, 330 * S, (lx + 4) * S, 600 * S], fill=_shade((44, 46, 56), light))
        d.rectangle([(lx - 14) * S, 300 * S, (lx + 14) * S, 334 * S], fill=(255, 230, 170, 255) if lamps_on
                    else _shade((210, 214, 220), light))
        d.polygon([(lx - 20) * S, 300 * S, lx * S, 284 * S, (lx + 20) * S, 300 * S], fill=_shade((44, 46, 56), light))
        if lamps_on:
            glows.append((lx, 317, 120))
    rgb = _over(rgb, _reduce(layer))
    for gx, gy, radius in glows:
        strength = 0.55 if radius < 100 else 0.8
        strength *= 1.0 if time == "night" else 0.6
        rgb = _glow(rgb, gx, gy, radius, (255, 200, 130), strength)
    if wet:
        rgb = _wet_road(rgb, 630)
    return rgb


def _glow(rgb, x, y, radius, colour, strength):
    """Additive soft light limited to its own box (fast for many small lights)."""
    x0, x1 = int(max(0, x - radius)), int(min(W, x + radius))
    y0, y1 = int(max(0, y - radius)), int(min(H, y + radius))
    if x0 >= x1 or y0 >= y1:
        return rgb
    ys, xs = np.mgrid[y0:y1, x0:x1].astype(np.float32)
    fall = np.clip(1 - np.hypot(xs - x, ys - y) / radius, 0, 1) ** 2 * strength
    rgb[y0:y1, x0:x1] = np.minimum(255, rgb[y0:y1, x0:x1] + np.array(colour, dtype=np.float32) * fall[..., None])
    return rgb


def _wet_road(rgb, top):
    """Puddle reflections: the picture above the road mirrored, blurred and darkened."""
    rows = H - top
    mirror = rgb[top - rows:top][::-1].copy()
    img = art.to_image(mirror).filter(ImageFilter.GaussianBlur(3))
    reflected = art.from_image(img)
    ys, _ = np.mgrid[0:rows, 0:W].astype(np.float32)
    fade = (0.55 - 0.35 * ys / rows)[..., None]
    rgb[top:] = rgb[top:] * (1 - fade) + reflected * fade * 0.9
    return rgb


def rain_frames(base, level, rng):
    """Two frames of falling rain over a picture; level 0..3 sets how heavy it is."""
    count = [500, 1100, 2000, 3200][level]
    frames = []
    for _ in range(2):
        layer = Image.new("L", (W, H), 0)
        d = ImageDraw.Draw(layer)
        for _ in range(count):
            x, y = rng.uniform(-100, W), rng.uniform(-40, H)
            length = rng.uniform(18, 42) * (1 + 0.3 * level)
            d.line([(x, y), (x + length * 0.25, y + length)], fill=int(rng.uniform(70, 170)), width=1)
        streaks = np.asarray(layer, dtype=np.float32) / 255.0
        frames.append(art.add_light(base * (1 - 0.12 * level / 3), (200, 214, 236), streaks * 0.7))
    return frames


def park(time, snow, rng):
    _, light, _, lamps_on = TIMES[time]
    rgb = _sky(time, rng)
    layer, d = _canvas()
    ground = (236, 240, 246) if snow else (118, 150, 96)
    d.rectangle([0, 430 * S, W * S, H * S], fill=_shade(ground, light))
    # The lake with its far shore.
    d.ellipse([-200 * S, 440 * S, 900 * S, 620 * S], fill=_shade((96, 136, 170), light))
    d.polygon([(820 * S, H * S), (980 * S, 430 * S), (1040 * S, 430 * S), (1120 * S, H * S)],
              fill=_shade((214, 200, 170) if not snow else (250, 250, 252), light))
    for _ in range(26):
        tx = rng.uniform(-40, W + 40)
        ty = rng.uniform(380, 440)
        size = rng.uniform(50, 110)
        trunk = _shade((90, 70, 60), light)
        d.rectangle([(tx - 5) * S, ty * S, (tx + 5) * S, (ty + size * 0.9) * S], fill=trunk)
        leaves = (250, 252, 255) if snow else [(70, 110, 70), (90, 130, 78), (60, 96, 70)][int(rng.integers(3))]
        for k in range(3):
            ox, oy = rng.uniform(-0.4, 0.4) * size, rng.uniform(-0.9, -0.3) * size
            r = size * rng.uniform(0.45, 0.7)
            d.ellipse([(tx + ox - r) * S, (ty + oy - r) * S, (tx + ox + r) * S, (ty + oy + r) * S],
                      fill=_shade(leaves, light * (0.85 + 0.1 * k)))
    # A pavilion on the right and a bench.
    roof = _shade((150, 70, 64) if not snow else (244, 246, 250), light)
    d.polygon([(1050 * S, 300 * S), (1180 * S, 250 * S), (1310 * S, 300 * S)], fill=roof)
    for px in (1070, 1290):
        d.rectangle([(px - 6) * S, 300 * S, (px + 6) * S, 470 * S], fill=_shade((200, 190, 176), light))
    d.rectangle([300 * S, 610 * S, 470 * S, 622 * S], fill=_shade((120, 84, 60), light))
    d.rectangle([300 * S, 580 * S, 470 * S, 590 * S], fill=_shade((120, 84, 60), light))
    for bx in (310, 460):
        d.rectangle([(bx - 3) * S, 590 * S, (bx + 3) * S, 650 * S], fill=_shade((50, 50, 56), light))
    rgb = _over(rgb, _reduce(layer))
    if snow:
        flakes = art.stars(W, H, rng, 700, H, size_range=(0.8, 2.4))
        rgb = art.add_light(rgb, (255, 255, 255), flakes)
    if lamps_on:
        rgb = _glow(rgb, 1180, 300, 160, (255, 210, 140), 0.5)
    return rgb


def room(rng):
    """A small room at night: window on the sea, an upright piano, a warm lamp."""
    rgb = art.vertical_gradient(W, H, [(0, (58, 52, 70)), (0.7, (84, 70, 80)), (0.7, (70, 52, 46)), (1, (50, 38, 36))])
    layer, d = _canvas()
    d.rectangle([140 * S, 90 * S, 520 * S, 430 * S], fill=(20, 26, 60, 255))
    d.rectangle([140 * S, 330 * S, 520 * S, 430 * S], fill=(28, 40, 84, 255))
    d.rectangle([130 * S, 80 * S, 530 * S, 90 * S], fill=(220, 206, 186, 255))
    d.rectangle([130 * S, 430 * S, 530 * S, 446 * S], fill=(220, 206, 186, 255))
    d.rectangle([325 * S, 90 * S, 335 * S, 430 * S], fill=(220, 206, 186, 255))
    d.rectangle([140 * S, 255 * S, 520 * S, 263 * S], fill=(220, 206, 186, 255))
    # The upright piano.
    d.rectangle([660 * S, 250 * S, 1120 * S, 560 * S], fill=(36, 22, 20, 255))
    d.rectangle([640 * S, 236 * S, 1140 * S, 256 * S], fill=(48, 30, 26, 255))
    d.rectangle([660 * S, 420 * S, 1120 * S, 450 * S], fill=(240, 236, 226, 255))
    for k in range(46):
        kx = 662 + k * 10
        d.line([(kx * S, 420 * S), (kx * S, 450 * S)], fill=(120, 110, 100, 255), width=1)
        if k % 7 not in (2, 6):
            d.rectangle([(kx + 6) * S, 420 * S, (kx + 12) * S, 438 * S], fill=(24, 18, 18, 255))
    d.rectangle([680 * S, 560 * S, 700 * S, 640 * S], fill=(30, 20, 18, 255))
    d.rectangle([1080 * S, 560 * S, 1100 * S, 640 * S], fill=(30, 20, 18, 255))
    # Lamp on the piano and sheets of music.
    d.polygon([(1000 * S, 160 * S), (1060 * S, 160 * S), (1080 * S, 210 * S), (980 * S, 210 * S)], fill=(240, 214, 170, 255))
    d.rectangle([1026 * S, 210 * S, 1034 * S, 236 * S], fill=(60, 50, 40, 255))
    d.polygon([(780 * S, 330 * S), (880 * S, 320 * S), (890 * S, 410 * S), (790 * S, 418 * S)], fill=(236, 230, 214, 255))
    rgb = _over(rgb, _reduce(layer))
    _, xs = art.grid(W, H)
    in_window = (xs > 140) & (xs < 520)
    rgb = art.add_light(rgb, (255, 250, 240), art.stars(W, H, rng, 80, 320) * 0.7 * in_window)
    rgb = _glow(rgb, 1030, 200, 420, (255, 190, 120), 0.45)
    rgb = _glow(rgb, 420, 150, 60, (255, 250, 230), 0.5)  # the moon through the window
    return rgb


def backstage(rng):
    """The wings of the stage: ropes, a rack of music stands, and the stage light beyond the
    curtain edge. Answers the still picture and the mask of the gap the stage light comes through."""
    rgb = art.vertical_gradient(W, H, [(0, (16, 14, 22)), (0.75, (30, 24, 30)), (0.75, (44, 34, 32)), (1, (30, 24, 24))])
    layer, d = _canvas()
    # The curtain edge on the right, the gap between it and the wall glowing.
    d.rectangle([880 * S, 0, 1000 * S, 560 * S], fill=(120, 26, 40, 255))
    for k in range(884, 1000, 22):
        d.line([(k * S, 0), (k * S, 560 * S)], fill=(90, 18, 30, 255), width=5 * S)
    # Ropes and counterweights.
    for x in (120, 170, 220):
        d.line([(x * S, 0), (x * S, 460 * S)], fill=(150, 130, 100, 255), width=3 * S)
        d.rectangle([(x - 8) * S, 460 * S, (x + 8) * S, 500 * S], fill=(60, 56, 60, 255))
    # Music stands, an instrument case and a chair.
    for x in (360, 430, 500):
        d.line([(x * S, 400 * S), (x * S, 560 * S)], fill=(20, 18, 22, 255), width=4 * S)
        d.polygon([((x - 34) * S, 360 * S), ((x + 34) * S, 360 * S), ((x + 30) * S, 404 * S), ((x - 30) * S, 404 * S)],
                  fill=(28, 26, 30, 255))
    d.rounded_rectangle([560 * S, 470 * S, 780 * S, 560 * S], radius=30 * S, fill=(50, 40, 52, 255))
    d.rectangle([620 * S, 500 * S, 660 * S, 520 * S], fill=(180, 150, 90, 255))
    rgb = _over(rgb, _reduce(layer))
    ys, xs = art.grid(W, H)
    gap = np.clip(1 - np.abs(xs - 1040) / 40, 0, 1) * (ys < 560)
    return rgb, gap


def backstage_frames(still, gap, rng, frames=4):
    """The stage lights beyond the curtain change colour and brightness: one frame per step."""
    ys, xs = art.grid(W, H)
    spill = np.exp(-(((xs - 1040) / 260) ** 2 + ((ys - 560) / 60) ** 2))
    colours = [(255, 220, 160), (255, 170, 190), (170, 200, 255), (255, 236, 190)]
    out = []
    for k in range(frames):
        level = 0.55 + 0.35 * math.sin(2 * math.pi * k / frames) ** 2
        rgb = art.add_light(still, colours[k % len(colours)], gap * level)
        rgb = art.add_light(rgb, colours[k % len(colours)], spill * level * 0.35)
        out.append(rgb)
    return out


def chapter_card(theme, title, subtitle):
    rgb = art.vertical_gradient(W, H, [(0, (12, 12, 30)), (1, (30, 22, 48))])
    rgb = art.add_light(rgb, theme.rose, art.radial_glow(W, H, W / 2, H / 2, 640, 2.5) * 0.25)
    words = art.text_mask(W, H, title, art.FONT_CN, 72, (W / 2, H / 2 - 10), anchor="mm", spacing=18)
    small = art.text_mask(W, H, subtitle, art.FONT_SERIF, 22, (W / 2, H / 2 + 66), anchor="mm", spacing=8)
    rgb = art.add_light(rgb, theme.glow, art.blur_mask(words, 10) * 0.5)
    rgb = art.blend(rgb, theme.ink, words)
    rgb = art.blend(rgb, theme.accent, small)
    ys, xs = art.grid(W, H)
    rule = np.exp(-((ys - (H / 2 + 36)) / 0.7) ** 2) * (np.abs(xs - W / 2) < 200)
    return art.blend(rgb, theme.glow, rule * 0.8)


THUMB_W, THUMB_H = 264, 204


def thumbnail(picture):
    """The middle of a background, reduced to a map thumbnail with a light border."""
    crop_w = round(H * THUMB_W / THUMB_H)
    x0 = (W - crop_w) // 2
    small = picture.convert("RGB").crop((x0, 0, x0 + crop_w, H)).resize((THUMB_W - 8, THUMB_H - 8), Image.LANCZOS)
    framed = Image.new("RGB", (THUMB_W, THUMB_H), (244, 236, 220))
    framed.paste(small, (4, 4))
    return framed


def generate(demo_dir, out_dir, tool=""):
    theme = Theme(demo_dir)
    bg = f"{out_dir}/EvBG"
    os.makedirs(f"{out_dir}/Game", exist_ok=True)
    for number, time in ((10, "day"), (11, "evening"), (12, "night")):
        write_png(f"{bg}/bg{number:03d}.png", art.to_image(street(time, False, np.random.default_rng(10))))
    rainy = street("overcast", True, np.random.default_rng(10))
    write_png(f"{bg}/bg014.png", art.to_image(rainy))
    rng = np.random.default_rng(14)
    for level, letter in enumerate("abcd"):
        frames = rain_frames(rainy, level, rng)
        write_png(f"{bg}/an014{letter}.png", art.to_image(np.vstack(frames)))
    write_png(f"{bg}/bg020.png", art.to_image(room(np.random.default_rng(20))))
    write_png(f"{bg}/bg030.png", art.to_image(park("day", False, np.random.default_rng(30))))
    write_png(f"{bg}/bg034.png", art.to_image(park("overcast", True, np.random.default_rng(30))))
    # The wings of the stage: a still, and animation variant a (four frames of changing light).
    still, gap = backstage(np.random.default_rng(40))
    frames = backstage_frames(still, gap, np.random.default_rng(41))
    write_png(f"{bg}/bg040.png", art.to_image(frames[0]))
    write_png(f"{bg}/an040a.png", art.to_image(np.vstack(frames)))
    # Rain animations of picture 14, variants a-d: two frames each, changing every few updates.
    with open(f"{out_dir}/Game/BGAnime.csv", "w", encoding="utf-8", newline="\r\n") as table:
        table.write("ROW,#PIC,#VAR,#FRAMES,#WAIT\n")
        for letter, wait in zip("abcd", (8, 6, 4, 3)):
            table.write(f"#,14,{letter},2,{wait}\n")
        table.write("#,40,a,4,12\n")
        table.write("!\n")
    card = theme.texts["chapter_card"]
    chapter = chapter_card(theme, card["title"], card["subtitle"])
    write_png(f"{bg}/bg900.png", art.to_image(chapter))
    # Thumbnails of the map's destinations, one frame each (frame = destination's picture).
    pictures = {"bg010": f"{bg}/bg010.png", "bg011": f"{bg}/bg011.png", "bg012": f"{bg}/bg012.png",
                "bg014": f"{bg}/bg014.png", "bg020": f"{bg}/bg020.png", "bg030": f"{bg}/bg030.png",
                "bg034": f"{bg}/bg034.png", "bg900": f"{bg}/bg900.png"}
    frames = [thumbnail(Image.open(pictures[name])) for name in
              ("bg030", "bg011", "bg020", "bg010", "bg900", "bg034", "bg012", "bg014", "bg010")]
    sheet = Image.new("RGB", (THUMB_W, THUMB_H * len(frames)))
    for i, frame in enumerate(frames):
        sheet.paste(frame, (0, i * THUMB_H))
    write_png(f"{out_dir}/Game/MapTN.png", sheet)
