"""Songs of the music game: demo/songs/TAG/ holds a note list (song.notes) and song.ini.

For each song: the backing track Song/TAG/song.ogg (44,100 Hz stereo, the chart clock counts
88,200 ticks a second), the key sounds (archive Song/TAG/key), and the chart set Song/TAG/song
with SONG.ID, the chart Song.txt made from the part named "melody", the direction file and the
stage picture it names.
"""
import glob
import os

import numpy as np

from . import art, notes, synth
from .files import write_ogg, write_png
from .sounds import seed_for
from .sources import SourceError, Theme, load_ini

TICKS_PER_SECOND = 88200
STEP_OF_PITCH_CLASS = {0: 0, 2: 1, 4: 2, 5: 3, 7: 4, 9: 5, 11: 6}  # C D E F G A B


def _lane(midi, top_c):
    """Scale step 0..7 of a note: C D E F G A B by pitch class, and 7 for the highest C."""
    if midi % 12 == 0 and midi >= top_c:
        return 7
    if midi % 12 not in STEP_OF_PITCH_CLASS:
        raise SourceError(f"note {midi} is not in C major: the chart has lanes for C D E F G A B C only")
    return STEP_OF_PITCH_CLASS[midi % 12]


def chart_lines(piece, info):
    spb = 60.0 / float(piece.option("bpm", "120"))
    melody = next((p for p in piece.parts if p.name == "melody"), None)
    if melody is None:
        raise SourceError(f"{piece.name}: no part named 'melody' to make the chart from")
    keys, lanes = info["keys"].split(), info["lanes"].split()
    top_c = max(m for e in melody.events for m in e.pitches if m % 12 == 0)
    entries = []
    for event in melody.events:
        seconds = float(event.start) * spb
        step = _lane(event.pitches[0], top_c)
        entries.append((round(seconds * TICKS_PER_SECOND), f"{seconds:.3f}, {keys[step]}.OGG, {lanes[step]}"))
    return entries, spb


def lyric_lines(lyrics, spb):
    out = []
    for beat, text in lyrics.items():
        seconds = float(beat) * spb
        out.append((round(seconds * TICKS_PER_SECOND), f"{seconds:.3f}, @CN, , {text}"))
    return out


def key_sound(midi):
    t = np.arange(int(0.45 * synth.RATE)) / synth.RATE
    f = notes.frequency(midi)
    tone = sum(a * np.sin(2 * np.pi * f * r * t) * np.exp(-t / d)
               for r, a, d in ((1, 1.0, 0.35), (2, 0.4, 0.2), (3, 0.15, 0.1), (4.07, 0.08, 0.06)))
    tone *= np.clip(t / 0.002, 0, 1)
    return tone / np.max(np.abs(tone)) * 0.8


def direction_file(bpm):
    return "\r\n".join([
        "// The stage behind the staff: the concert hall, lit a little brighter as the song goes on.",
        "[Load]", f"TEMPO,{bpm}", "BGPIC,0,stage0.png", "BGPIC,1,stage1.png",
        "[Init]", "0,BGPIC,0",
        "[Before]", "0.5,END",
        "[Perform]", "22.0,BGPIC,1,4",
        "[After]", "0.0,END", ""])


def stage_pictures(theme):
    """Two 1280 x 450 views of the hall: waiting, and in full light."""
    from .cgs import concert
    hall = concert(theme, np.random.default_rng(8100))[150:600]
    dim = hall * 0.55 + np.array((10, 8, 20), dtype=np.float32) * 0.45
    return art.to_image(dim), art.to_image(hall)


def generate(demo_dir, out_dir, tool=""):
    theme = Theme(demo_dir)
    for folder in sorted(glob.glob(os.path.join(demo_dir, "songs", "*"))):
        ini = load_ini(demo_dir, os.path.relpath(os.path.join(folder, "song.ini"), demo_dir))
        info = ini["song"]
        tag = info["tag"].upper()
        if len(tag) != 4:
            raise SourceError(f"{folder}: a song tag has four characters, not {tag!r}")
        piece = notes.parse_file(os.path.join(folder, "song.notes"))[0]
        base = f"{out_dir}/Song_{tag}"
        write_ogg(f"{base}/song.ogg", synth.render(piece, seed_for(tag)), synth.RATE, quality=4)
        # Key sounds, one per scale step, an octave from C5.
        for step, name in enumerate(info["keys"].split()):
            midi = 72 + [0, 2, 4, 5, 7, 9, 11, 12][step]
            write_ogg(f"{base}_key/{name}.OGG", key_sound(midi), synth.RATE, quality=3)
        entries, spb = chart_lines(piece, info)
        entries += lyric_lines(ini["lyrics"], spb)
        chart = ["# ticks (1/88200 s), seconds, key sound or @CN, key, lyric"]
        chart += [f"{tick}, {rest}" for tick, rest in sorted(entries, key=lambda e: e[0])]
        sets = f"{base}_song"
        os.makedirs(sets, exist_ok=True)
        with open(f"{sets}/Song.txt", "w", encoding="utf-8", newline="\r\n") as handle:
            handle.write("\n".join(chart) + "\n")
        with open(f"{sets}/SONG.ID", "w", encoding="utf-8", newline="\r\n") as handle:
            handle.write("\n".join(["VER3.00", f"{tag} {info['subtitle']}", "FREEPLAY=ON:COMPATIBLE=ON",
                                    "-", "-", "-", "-", "-"]) + "\n")
        with open(f"{sets}/Anime_cn.txt", "w", encoding="utf-8", newline="") as handle:
            handle.write(direction_file(int(float(piece.option("bpm", "120")))))
        dim, lit = stage_pictures(theme)
        write_png(f"{sets}/stage0.png", dim)
        write_png(f"{sets}/stage1.png", lit)
