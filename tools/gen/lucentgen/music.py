"""The music tracks: every `track TrackNN` of demo/music/*.notes becomes BGM/TrackNN.bgm (Ogg)."""
import glob
import os

from . import notes, synth
from .files import write_ogg
from .sounds import seed_for


def generate(demo_dir, out_dir, tool=""):
    for path in sorted(glob.glob(os.path.join(demo_dir, "music", "*.notes"))):
        for piece in notes.parse_file(path):
            samples = synth.render(piece, seed_for(piece.name))
            write_ogg(f"{out_dir}/BGM/{piece.name}.bgm", samples, synth.RATE, quality=4)
