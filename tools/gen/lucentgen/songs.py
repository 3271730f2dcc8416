"""Songs of the music game: demo/songs/TAG/ holds a note list (song.notes) and song.ini.

For each song: the backing track Song/TAG/song.ogg (44,100 Hz stereo, the chart clock counts
88,200 ticks a second), the key sounds (archive Song/TAG/key), and one chart set per entry of
the song's [charts] section: "song" (levels 0 and 1: music mode and MusicGame n), "event"
(level 2: MusicGame 100 + n), "event2" ... Every chart set holds SONG.ID, the chart Song.txt
made from the parts of the note list that the entry names, the direction file Anime_cn.txt and
everything it names (stage pictures, an animated sky, the four players' cell strips, a cell
definition file, the cheer sound), and the title plate curtain_cn.png; the "song" set also holds
the song menus' pictures songtitle_cn.png, songdata_cn.png and songname_cn.png.
"""
import glob
import os

import numpy as np
from PIL import Image, ImageDraw

from . import art, notes, synth, work
from .files import write_ogg, write_png
from .sounds import seed_for
from .sources import SourceError, Theme, load_ini

TICKS_PER_SECOND = 88200
STEP_OF_PITCH_CLASS = {0: 0, 2: 1, 4: 2, 5: 3, 7: 4, 9: 5, 11: 6}  # C D E F G A B
STAGE_W, STAGE_H = 1280, 450
CELL_W, CELL_H = 96, 144
MAX_ENTRIES = 1023  # the chart reader refuses a 1,024th entry


def _lane(midi, top_c):
    """Scale step 0..7 of a note: C D E F G A B by pitch class, and 7 for the highest C."""
    if midi % 12 == 0 and midi >= top_c:
        return 7
    if midi % 12 not in STEP_OF_PITCH_CLASS:
        raise SourceError(f"note {midi} is not in C major: the chart has lanes for C D E F G A B C only")
    return STEP_OF_PITCH_CLASS[midi % 12]


def _part(piece, name):
    part = next((p for p in piece.parts if p.name == name), None)
    if part is None:
        raise SourceError(f"{piece.name}: no part named {name!r} to make a chart from")
    return part


def chart_lines(piece, info, part_names):
    """(tick, text) of every note of the named parts. The first part plays on the home row
    (keys of "lanes"); further parts on the row of "upper_lanes", which the easy and normal
    modes fold onto the home row and the hard mode keeps apart."""
    spb = 60.0 / float(piece.option("bpm", "120"))
    sounds, rows = info["keys"].split(), [info["lanes"].split(), info.get("upper_lanes", info["lanes"]).split()]
    parts = [_part(piece, name) for name in part_names]
    top_c = max(m for p in parts for e in p.events for m in e.pitches if m % 12 == 0)
    entries, taken = [], set()
    for index, part in enumerate(parts):
        lanes = rows[min(index, 1)]
        for event in part.events:
            step = _lane(event.pitches[0], top_c)
            seconds = float(event.start) * spb
            tick = max(1, round(seconds * TICKS_PER_SECOND))
            if (tick, step) in taken:
                continue  # the same key at the same moment once only
            taken.add((tick, step))
            entries.append((tick, f"{seconds:.3f}, {sounds[step]}.OGG, {lanes[step]}"))
    return entries, spb


def lyric_lines(lyrics, spb):
    out = []
    for beat, text in lyrics.items():
        seconds = float(beat) * spb
        out.append((max(1, round(seconds * TICKS_PER_SECOND)), f"{seconds:.3f}, @CN, , {text}"))
    return out


def key_sound(midi):
    t = np.arange(int(0.45 * synth.RATE)) / synth.RATE
    f = notes.frequency(midi)
    tone = sum(a * np.sin(2 * np.pi * f * r * t) * np.exp(-t / d)
               for r, a, d in ((1, 1.0, 0.35), (2, 0.4, 0.2), (3, 0.15, 0.1), (4.07, 0.08, 0.06)))
    tone *= np.clip(t / 0.002, 0, 1)
    return tone / np.max(np.abs(tone)) * 0.8


def cheer_sound(rng):
    """A short burst of applause: many small claps of filtered noise."""
    n = int(1.6 * synth.RATE)
    out = np.zeros(n)
    for _ in range(260):
        start = int(rng.uniform(0, n - 2000) * rng.uniform(0.2, 1.0))
        length = int(rng.uniform(300, 900))
        clap = rng.standard_normal(length) * np.exp(-np.arange(length) / (length / 5))
        out[start:start + length] += clap * rng.uniform(0.2, 1.0)
    out *= np.minimum(1, np.linspace(1.6, 0, n))
    return out / np.max(np.abs(out)) * 0.7


# ---- pictures -------------------------------------------------------------------------------

def _sea_stage(rng):
    """A night sea under stars with the lighthouse on the right: the stage of the free song."""
    rgb = art.vertical_gradient(STAGE_W, STAGE_H, [(0, (10, 14, 40)), (0.62, (48, 44, 96)), (0.62, (18, 24, 56)),
                                                   (1, (8, 10, 28))])
    rgb = art.add_light(rgb, (255, 250, 240), art.stars(STAGE_W, STAGE_H, rng, 260, 260) * 0.9)
    mask = art.shape_mask(STAGE_W, STAGE_H, lambda d, s: (
        d.polygon([(1040 * s, 282 * s), (1054 * s, 150 * s), (1078 * s, 150 * s), (1092 * s, 282 * s)], fill=255),
        d.rectangle([1048 * s, 134 * s, 1084 * s, 152 * s], fill=255),
        d.rectangle([900 * s, 278 * s, 1280 * s, 300 * s], fill=255)), scale=2)
    rgb = art.blend(rgb, (20, 18, 40), mask)
    rgb = art.add_light(rgb, (255, 236, 180), art.radial_glow(STAGE_W, STAGE_H, 1066, 143, 70, 1.4))
    ys, xs = art.grid(STAGE_W, STAGE_H)
    glints = np.clip(art.value_noise(STAGE_W, STAGE_H, rng, cell=6, octaves=1) - 0.6, 0, 1) * 2.5
    rgb = art.add_light(rgb, (255, 226, 170), glints * (ys > 282) * np.exp(-((xs - 1066) / 120) ** 2))
    return rgb


def stage_pictures(kind, theme):
    """Two 1280 x 450 views: waiting (dim) and in full light."""
    if kind == "hall":
        from .cgs import concert
        lit = concert(theme, np.random.default_rng(8100))[150:600]
    elif kind == "duet":
        from .cgs import duet
        lit = duet(np.random.default_rng(8200))[170:620]
    elif kind == "sea":
        lit = _sea_stage(np.random.default_rng(8300))
    else:
        raise SourceError(f"unknown stage {kind!r} (hall, duet or sea)")
    dim = lit * 0.55 + np.array((10, 8, 20), dtype=np.float32) * 0.45
    return dim, lit


def sky_frames(lit):
    """Three frames of coloured light sweeping over the lit stage (the BGANIM pictures)."""
    ys, xs = art.grid(STAGE_W, STAGE_H)
    frames = []
    for k, colour in enumerate(((255, 200, 140), (170, 200, 255), (255, 170, 200))):
        cx = 300 + 340 * k
        sweep = np.exp(-(((xs - cx) / 220) ** 2 + ((ys - 120) / 180) ** 2))
        frames.append(art.add_light(lit, colour, sweep * 0.35))
    return frames


def _figure(d, s, look, bob, arm, instrument):
    """One 96 x 144 cell: a small player seen from the front, instrument in hand."""
    hair, coat, scarf = look["hair"], look["coat"], look["scarf"]
    y = 10 + bob
    d.rounded_rectangle([26 * s, (y + 62) * s, 70 * s, (y + 128) * s], radius=16 * s, fill=coat + (255,))
    d.rectangle([34 * s, (y + 124) * s, 44 * s, 140 * s], fill=(40, 34, 44, 255))
    d.rectangle([52 * s, (y + 124) * s, 62 * s, 140 * s], fill=(40, 34, 44, 255))
    d.ellipse([24 * s, (y + 6) * s, 72 * s, (y + 58) * s], fill=hair + (255,))
    d.ellipse([30 * s, (y + 16) * s, 66 * s, (y + 58) * s], fill=(250, 226, 206, 255))
    d.rectangle([30 * s, (y + 14) * s, 66 * s, (y + 26) * s], fill=hair + (255,))
    for ex in (41, 55):
        d.ellipse([(ex - 3) * s, (y + 36) * s, (ex + 3) * s, (y + 43) * s], fill=(50, 40, 50, 255))
    d.rounded_rectangle([30 * s, (y + 58) * s, 66 * s, (y + 68) * s], radius=4 * s, fill=scarf + (255,))
    hand = (250, 226, 206, 255)
    if instrument == "violin":
        d.polygon([(58 * s, (y + 60) * s), (80 * s, (y + 50) * s), (84 * s, (y + 58) * s), (62 * s, (y + 70) * s)],
                  fill=(140, 70, 40, 255))
        d.line([(50 * s, (y + 46 + arm) * s), (90 * s, (y + 80 - arm) * s)], fill=(236, 226, 206, 255), width=2 * s)
    elif instrument == "cello":
        d.ellipse([8 * s, (y + 84) * s, 40 * s, (y + 134) * s], fill=(120, 60, 34, 255))
        d.line([(24 * s, (y + 40) * s), (24 * s, (y + 90) * s)], fill=(60, 30, 20, 255), width=3 * s)
        d.line([(4 * s, (y + 100 + arm) * s), (50 * s, (y + 104 - arm) * s)], fill=(236, 226, 206, 255), width=2 * s)
    elif instrument == "drum":
        d.ellipse([22 * s, (y + 96) * s, 74 * s, (y + 116) * s], fill=(220, 200, 150, 255))
        d.rectangle([22 * s, (y + 106) * s, 74 * s, (y + 130) * s], fill=(90, 130, 190, 255))
        for x0 in (26, 62):
            d.line([(x0 * s, (y + 80 - arm * 2) * s), ((x0 + 8) * s, (y + 100) * s)], fill=(150, 110, 70, 255),
                   width=3 * s)
    else:  # keys
        d.rectangle([14 * s, (y + 90) * s, 82 * s, (y + 104) * s], fill=(240, 236, 226, 255))
        for k in range(9):
            d.line([((18 + 7 * k) * s, (y + 90) * s), ((18 + 7 * k) * s, (y + 104) * s)], fill=(90, 90, 100, 255))
        d.ellipse([(24 + arm) * s, (y + 84) * s, (34 + arm) * s, (y + 94) * s], fill=hand)
        d.ellipse([(62 - arm) * s, (y + 84) * s, (72 - arm) * s, (y + 94) * s], fill=hand)


def figure_cells(look, instrument, poses):
    """A strip of 96 x 144 cells with alpha, one per (bob, arm) pose, stacked vertically."""
    scale = 2
    sheet = Image.new("RGBA", (CELL_W * scale, CELL_H * scale * len(poses)), (0, 0, 0, 0))
    for i, (bob, arm) in enumerate(poses):
        cell = Image.new("RGBA", (CELL_W * scale, CELL_H * scale), (0, 0, 0, 0))
        _figure(ImageDraw.Draw(cell), scale, look, bob, arm, instrument)
        sheet.paste(cell, (0, i * CELL_H * scale))
    return sheet.resize((CELL_W, CELL_H * len(poses)), Image.LANCZOS)


def figure_grid(look, instrument, poses, columns):
    """The same cells laid out in a grid (row by row), for a cell definition file."""
    strip = figure_cells(look, instrument, poses)
    rows = (len(poses) + columns - 1) // columns
    grid = Image.new("RGBA", (CELL_W * columns, CELL_H * rows), (0, 0, 0, 0))
    for i in range(len(poses)):
        grid.paste(strip.crop((0, i * CELL_H, CELL_W, (i + 1) * CELL_H)), ((i % columns) * CELL_W, (i // columns) * CELL_H))
    return grid


def _plate(theme, w, h, lines, frame=True):
    """A dark plate with a golden edge and lines of type [(text, font, size, y, colour)]."""
    box = art.rounded_box(w, h, 14, inset=2) if frame else np.ones((h, w), dtype=np.float32)
    ys, _ = art.grid(w, h)
    rgb = art.gradient(np.clip(ys / h, 0, 1), [(0, (36, 32, 76)), (1, (14, 14, 36))])
    if frame:
        edge = np.clip(box - art.rounded_box(w, h, 12, inset=4), 0, 1)
        rgb = art.blend(rgb, theme.glow, edge)
    for text, face, size, y, colour in lines:
        mask = art.text_mask(w, h, text, face, size, (w / 2, y), anchor="mm", spacing=max(1, size // 8))
        rgb = art.add_light(rgb, colour, art.blur_mask(mask, 3) * 0.3)
        rgb = art.blend(rgb, colour, mask)
    return art.to_image(rgb, box * 255)


def menu_pictures(theme, info, stage):
    """curtain_cn (the title plate over the stage), songtitle_cn, songdata_cn, songname_cn."""
    title, subtitle = info["title"], info["subtitle"]
    curtain = _plate(theme, 562, 220, [(title, art.FONT_CN, 64, 92, theme.ink),
                                       (subtitle, art.FONT_SERIF, 20, 160, theme.accent)])
    small = Image.fromarray(np.clip(stage, 0, 255).astype(np.uint8), "RGB").resize((528, 186), Image.LANCZOS)
    shade = art.vertical_gradient(528, 216, [(0, (0, 0, 0)), (1, (0, 0, 0))])
    rgb = shade.copy()
    rgb[:186] = art.from_image(small)
    rgb[100:] = rgb[100:] * np.linspace(1, 0.2, 116)[:, None, None]
    words = art.text_mask(528, 216, title, art.FONT_CN, 48, (264, 150), anchor="mm", spacing=8)
    rgb = art.add_light(rgb, theme.glow, art.blur_mask(words, 6) * 0.6)
    rgb = art.blend(rgb, theme.ink, words)
    tag = art.text_mask(528, 216, f"{info['tag'].upper()}  ·  {subtitle}", art.FONT_SERIF, 17, (264, 196),
                        anchor="mm", spacing=3)
    songtitle = art.to_image(art.blend(rgb, theme.accent, tag))
    lines = [(title, art.FONT_CN, 30, 36, theme.ink)]
    for i, line in enumerate(info["about"].split("|")):
        lines.append((line.strip(), art.FONT_CN, 19, 92 + 34 * i, (226, 222, 240)))
    lines.append((f"BPM {info['bpm_text']}  ·  {info['levels_text']}", art.FONT_SANS, 17, 270, theme.glow))
    songdata = _plate(theme, 400, 294, lines)
    songname = _plate(theme, 268, 50, [(title, art.FONT_CN, 24, 26, theme.ink)], frame=False)
    return curtain, songtitle, songdata, songname


# ---- the direction file ---------------------------------------------------------------------

def direction_file(bpm, length, names):
    """Background, sky animation and the four players; `length` is the song's length in
    seconds. Player 0 (the pianist) has a miss animation; player 3 comes from a cell definition."""
    t = lambda share: f"{length * share:.1f}"  # noqa: E731
    return "\r\n".join([
        "// The stage behind the staff: the dim stage, then the lights and the sky sweeping over it;",
        "// four players, who step forward during the song and take a bow at the end.",
        "[Load]", f"TEMPO,{bpm}",
        "BGPIC,0,stage0.png", "BGPIC,1,stage1.png",
        "BGANIM,0,sky[1-3].png,12,12,24",
        f"CHAR00,0,{names[0]}.png,loop,8,8,8,8",
        f"CERR00,{names[0]}_miss.png,off,4,4",
        f"CHAR01,0,{names[1]}.png,round,6,6,6",
        f"CHAR01,1,{names[1]}_bow.png,turn,5,5,5",
        f"CHAR02,0,{names[2]}.png,loop,10,10",
        f"ECHAR03,0,{names[3]}.txt",
        "WAVE,0,cheer.ogg",
        "[Init]", "0,BGPIC,0",
        "0,POS00,150,296", "0,CHAR00,0",
        "0,POS01,420,300", "0,CHAR01,0",
        "0,POS02,760,290", "0,CHAR02,0",
        "0,POS03,1040,300", "0,CHAR03,0",
        "[Before]", "0.5,END",
        "[Perform]",
        f"{t(0.02)},BGPIC,1,4",
        f"{t(0.25)},BGANIM,0,3",
        f"{t(0.40)},POS01,520,280,45",
        f"{t(0.50)},CINT01,1",
        f"{t(0.60)},POS01,420,300,45",
        f"{t(0.75)},BGPIC,1,2",
        f"{t(0.97)},WAVE,0",
        "[After]", "0.0,CINT01,1", "0.5,END", ""])


def cell_definition(name, columns, frames):
    """The cell definition text: picture, cell size, loop; then one frame a line."""
    lines = [f"// {name}: drumming, cut from a grid of {columns} columns", f"{name}.png, {CELL_W}, {CELL_H}, on"]
    lines += [f"{cell}, {duration}" for cell, duration in frames]
    return "\r\n".join(lines) + "\r\n"


# ---- a song ---------------------------------------------------------------------------------

PLAYERS = [("hero", "keys"), ("1", "violin"), ("2", "cello"), ("3", "drum")]


def _looks(cast):
    looks = []
    for section, _ in PLAYERS:
        look = cast[section]
        looks.append({k: art.hex_rgb(look[k]) for k in ("hair", "coat", "scarf")})
    return looks


def write_chart_set(folder, tag, info, piece, part_names, lyrics, pictures, players):
    entries, spb = chart_lines(piece, info, part_names)
    entries += lyric_lines(lyrics, spb)
    if len(entries) > MAX_ENTRIES:
        raise SourceError(f"{tag}: {len(entries)} chart entries, at most {MAX_ENTRIES}")
    chart = ["# ticks (1/88200 s), seconds, key sound or @CN, key, lyric"]
    chart += [f"{tick}, {rest}" for tick, rest in sorted(entries, key=lambda e: e[0])]
    os.makedirs(folder, exist_ok=True)
    with open(f"{folder}/Song.txt", "w", encoding="utf-8", newline="\r\n") as handle:
        handle.write("\n".join(chart) + "\n")
    attributes = "FREEPLAY=ON:COMPATIBLE=ON" if info.get("freeplay", "off") == "on" else "COMPATIBLE=ON"
    with open(f"{folder}/SONG.ID", "w", encoding="utf-8", newline="\r\n") as handle:
        handle.write("\n".join(["VER3.00", f"{tag} {info['subtitle']}", attributes, "-", "-", "-", "-", "-"]) + "\n")
    length = max(tick for tick, _ in entries) / TICKS_PER_SECOND + 1.0
    names = [n for n, _ in players["strips"]]
    with open(f"{folder}/Anime_cn.txt", "w", encoding="utf-8", newline="") as handle:
        handle.write(direction_file(int(float(piece.option("bpm", "120"))), length, names))
    with open(f"{folder}/{names[3]}.txt", "w", encoding="utf-8", newline="") as handle:
        handle.write(cell_definition(names[3], players["grid_columns"], players["grid_frames"]))
    for name, image in pictures.items():
        write_png(f"{folder}/{name}", image)
    write_ogg(f"{folder}/cheer.ogg", players["cheer"], synth.RATE, quality=2)


def player_pictures(looks):
    """The four players' pictures: name -> image, and the names in player order."""
    names = ["yuan", "ling", "qiu", "man"]
    bob = [(0, 0), (1, 2), (2, 4), (1, 2)]
    pictures = {
        "yuan.png": figure_cells(looks[0], "keys", [(0, 0), (1, 3), (0, 6), (1, 3)]),
        "yuan_miss.png": figure_cells(looks[0], "keys", [(6, 0), (3, 0)]),
        "ling.png": figure_cells(looks[1], "violin", bob[:3]),
        "ling_bow.png": figure_cells(looks[1], "violin", [(4, 0), (10, 0), (16, 0)]),
        "qiu.png": figure_cells(looks[2], "cello", [(0, -4), (0, 4)]),
        "man.png": figure_grid(looks[3], "drum", [(0, 0), (1, 3), (2, 6), (1, 3), (0, -2), (3, 8)], 3),
    }
    frames = [(0, "T60"), (1, "T60"), (2, "T60"), (3, "T60"), (4, "S250"), (5, "S250")]
    return pictures, {"strips": [(n, None) for n in names], "grid_columns": 3, "grid_frames": frames}


def make_song(job):
    """One song folder: backing track, key sounds and its chart sets."""
    demo_dir, out_dir, folder, player_art, players = job
    theme = Theme(demo_dir)
    ini = load_ini(demo_dir, os.path.relpath(os.path.join(folder, "song.ini"), demo_dir))
    info = dict(ini["song"])
    tag = info["tag"].upper()
    if len(tag) != 4:
        raise SourceError(f"{folder}: a song tag has four characters, not {tag!r}")
    piece = notes.parse_file(os.path.join(folder, "song.notes"))[0]
    charts = dict(ini["charts"]) if ini.has_section("charts") else {"song": "melody"}
    if "song" not in charts:
        raise SourceError(f"{folder}: the [charts] section needs a \"song\" chart set")
    for set_name in charts:
        if set_name != "song" and set_name not in ["event"] + [f"event{n}" for n in range(2, 10)]:
            raise SourceError(f"{folder}: chart set {set_name!r} is not song, event or event2..event9")
    base = f"{out_dir}/Song_{tag}"
    write_ogg(f"{base}/song.ogg", synth.render(piece, seed_for(tag)), synth.RATE, quality=4)
    # Key sounds, one per scale step, an octave from C5.
    for step, name in enumerate(info["keys"].split()):
        midi = 72 + [0, 2, 4, 5, 7, 9, 11, 12][step]
        write_ogg(f"{base}_key/{name}.OGG", key_sound(midi), synth.RATE, quality=3)
    dim, lit = stage_pictures(info.get("stage", "hall"), theme)
    pictures = {"stage0.png": art.to_image(dim), "stage1.png": art.to_image(lit)}
    for k, frame in enumerate(sky_frames(lit)):
        pictures[f"sky{k + 1}.png"] = art.to_image(frame)
    pictures.update(player_art)
    info["bpm_text"] = piece.option("bpm", "120")
    info["levels_text"] = "  ".join(("LEVEL 1", "LEVEL 2", "LEVEL 3")[:len(charts)])
    curtain, songtitle, songdata, songname = menu_pictures(theme, info, lit)
    pictures["curtain_cn.png"] = curtain
    lyrics = ini["lyrics"] if ini.has_section("lyrics") else {}
    for set_name, parts in sorted(charts.items()):
        extra = {}
        if set_name == "song":
            extra = {"songtitle_cn.png": songtitle, "songdata_cn.png": songdata, "songname_cn.png": songname}
        write_chart_set(f"{base}_{set_name}", tag, info, piece, [p.strip() for p in parts.split(",")],
                        lyrics, {**pictures, **extra}, players)


def generate(demo_dir, out_dir, tool=""):
    cast = load_ini(demo_dir, "art/characters.ini")
    player_art, players = player_pictures(_looks(cast))
    players["cheer"] = cheer_sound(np.random.default_rng(77))
    folders = sorted(glob.glob(os.path.join(demo_dir, "songs", "*")))
    work.each(make_song, [(demo_dir, out_dir, folder, player_art, players) for folder in folders])
