"""The opening movie QLOP_Cn.wmv: a few seconds of the game's own pictures, cross-faded, over the
opening of the title music, encoded by the `ffmpeg` command (Windows Media Video 8 and Audio 2 in
an ASF container, 1280 x 720 at 30 frames a second).

It is made from what the other groups generated (so `gen.py` runs it after them, and CMake makes
it depend on them): the street by day and in the rain, the concert, the harbour and the title
screen from the staging folder next to this group's, and BGM/Track14.bgm. The encoders run on one
thread with their bit-exact flags and without metadata, so the same pictures give the same bytes.
"""
import os
import shutil
import subprocess

from .sources import SourceError

# (group/archive/file, seconds shown); consecutive shots cross-fade over FADE seconds.
SHOTS = [("scenes/EvBG/bg010.png", 1.6), ("scenes/EvBG/bg014.png", 1.6), ("cgs/EvBG/bg501.png", 1.6),
         ("cgs/EvBG/bg503.png", 1.6), ("title/Game/TitleBack.png", 2.4)]
MUSIC = "music/BGM/Track14.bgm"
FADE = 0.5
FPS = 30


def _inputs(stage):
    paths = [os.path.join(stage, name) for name, _ in SHOTS] + [os.path.join(stage, MUSIC)]
    missing = [p for p in paths if not os.path.isfile(p)]
    if missing:
        raise SourceError(f"the movie is made from other groups' files; missing {missing[0]}")
    return paths


def filter_graph():
    """Scale every shot to 1280 x 720 (the wide harbour is cropped to its right half), chain them
    with cross-fades, fade in from and out to black; fade the music out with the pictures."""
    parts, last, offset = [], "v0", 0.0
    for i, (name, seconds) in enumerate(SHOTS):
        crop = "crop=1280:720:1280:0," if "bg503" in name else ""
        parts.append(f"[{i}:v]{crop}scale=1280:720,setsar=1,fps={FPS},format=yuv420p[v{i}]")
    for i in range(1, len(SHOTS)):
        offset += SHOTS[i - 1][1] - FADE
        out = f"x{i}"
        parts.append(f"[{last}][v{i}]xfade=transition=fade:duration={FADE}:offset={offset:.2f}[{out}]")
        last = out
    total = total_seconds()
    parts.append(f"[{last}]fade=t=in:st=0:d=0.4,fade=t=out:st={total - 0.6:.2f}:d=0.6[video]")
    parts.append(f"[{len(SHOTS)}:a]atrim=0:{total:.2f},afade=t=out:st={total - 1.0:.2f}:d=1.0[audio]")
    return ";".join(parts)


def total_seconds():
    return sum(s for _, s in SHOTS) - FADE * (len(SHOTS) - 1)


def command(paths, target):
    cmd = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-threads", "1"]
    for (name, seconds), path in zip(SHOTS, paths):
        cmd += ["-loop", "1", "-framerate", str(FPS), "-t", f"{seconds:.2f}", "-i", path]
    cmd += ["-i", paths[-1], "-filter_complex", filter_graph(), "-filter_complex_threads", "1",
            "-map", "[video]", "-map", "[audio]",
            "-c:v", "wmv2", "-b:v", "2500k", "-g", str(FPS), "-threads", "1",
            "-c:a", "wmav2", "-b:a", "128k", "-ar", "44100", "-ac", "2",
            "-map_metadata", "-1", "-fflags", "+bitexact", "-flags:v", "+bitexact", "-flags:a", "+bitexact",
            "-f", "asf", target]
    return cmd


def generate(demo_dir, out_dir, tool=""):
    stage = os.path.dirname(os.path.abspath(out_dir))
    paths = _inputs(stage)
    if shutil.which("ffmpeg") is None:
        raise SourceError("the opening movie needs the ffmpeg command (scripts/install-deps installs it)")
    target = os.path.join(out_dir, "Root", "QLOP_Cn.wmv")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    result = subprocess.run(command(paths, target), capture_output=True, text=True)
    if result.returncode != 0:
        raise SourceError(f"ffmpeg could not make the opening movie: {result.stderr.strip()[:400]}")
