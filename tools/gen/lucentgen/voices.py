"""Voices: every `Voice N` in the story speaks the dialogue line that follows it.

The line is read from demo/story/*.lus, spoken by espeak-ng with the speaker's voice from
demo/art/characters.ini and stored as entry "%06u.ogg" (N) of the voice archive N / 1000.
"""
import glob
import os
import re
import subprocess
import tempfile

import numpy as np

from . import work
from .files import write_ogg
from .sources import SourceError, load_ini

VOICE_RE = re.compile(r"^\s*Voice\s+(\d+)\s*(#.*)?$")
LINE_RE = re.compile(r'^\s*([A-Za-z_]\w*)\s+"((?:[^"\\]|\\.)*)"\s*(#.*)?$')
# Values the story fills in at run time, read aloud as the story starts them.
SPOKEN_VALUES = {"hero": "陆远", "ensemble": "雨后和弦", "years_away": "三"}


def voiced_lines(story_dir, speakers=()):
    """[(voice number, speaker, text)] in story order. Every dialogue line of one of `speakers`
    must follow a `Voice N` line: those characters speak all their lines."""
    lines = []
    for path in sorted(glob.glob(os.path.join(story_dir, "**", "*.lus"), recursive=True)):
        with open(path, encoding="utf-8") as handle:
            source = handle.read().splitlines()
        for index, text in enumerate(source):
            spoken = LINE_RE.match(text)
            if spoken and spoken.group(1) in speakers and not (index and VOICE_RE.match(source[index - 1])):
                raise SourceError(f"{path}:{index + 1}: a line of {spoken.group(1)} without a Voice line before it")
            match = VOICE_RE.match(text)
            if not match:
                continue
            spoken = next((LINE_RE.match(t) for t in source[index + 1:index + 3] if LINE_RE.match(t)), None)
            if spoken is None:
                raise SourceError(f"{path}:{index + 1}: Voice {match.group(1)} is not followed by a dialogue line")
            lines.append((int(match.group(1)), spoken.group(1), spoken.group(2)))
    return lines


def readable(text):
    text = re.sub(r"\\[np]", "，", text)
    text = re.sub(r"\{(\w+)\}", lambda m: SPOKEN_VALUES.get(m.group(1), ""), text)
    return text.replace("\\", "")


def speak(text, voice, pitch, speed):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "line.wav")
        subprocess.run(["espeak-ng", "-v", voice, "-p", str(pitch), "-s", str(speed), "-w", wav, text],
                       check=True, capture_output=True)
        with open(wav, "rb") as handle:
            data = handle.read()
    # espeak-ng writes 16-bit mono PCM; its header may claim an unknown length, so find "data".
    rate = int.from_bytes(data[24:28], "little")
    start = data.find(b"data") + 8
    pcm = np.frombuffer(data[start:start + ((len(data) - start) // 2) * 2], dtype="<i2")
    return pcm.astype(np.float64) / 32768.0, rate


def speak_line(job):
    """One voice file: the line spoken, normalised, written as Ogg."""
    number, text, voice_cfg, out_dir = job
    samples, rate = speak(readable(text), voice_cfg["voice"], voice_cfg["pitch"], voice_cfg["speed"])
    peak = float(np.max(np.abs(samples))) or 1.0
    archive = f"Voice_ev{number // 1000:03d}"
    write_ogg(f"{out_dir}/{archive}/{number % 1000000:06d}.ogg", samples * (0.8 / peak), rate, quality=2)


def generate(demo_dir, out_dir, tool=""):
    cast = load_ini(demo_dir, "art/characters.ini")
    voices = {cast[s]["speaker"]: dict(cast[s]) for s in cast.sections() if "speaker" in cast[s]}
    seen, jobs = set(), []
    for number, speaker, text in voiced_lines(os.path.join(demo_dir, "story"), set(voices)):
        if number in seen:
            raise SourceError(f"voice {number} is used twice")
        seen.add(number)
        if speaker not in voices:
            raise SourceError(f"voice {number}: no voice for the speaker {speaker!r} in art/characters.ini")
        jobs.append((number, text, voices[speaker], out_dir))
    work.each(speak_line, jobs)
