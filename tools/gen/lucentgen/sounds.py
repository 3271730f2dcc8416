"""Short sounds: every `sound` of demo/sounds/*.notes becomes <archive>/<name>.ogg, where the
archive is the sound's `archive=` option ("Game" when not given: the system sounds)."""
import glob
import os
import zlib

from . import notes, synth
from .files import write_ogg


def seed_for(name):
    """A fixed seed per sound name, so noise in one sound does not change when another is added."""
    return zlib.crc32(name.encode("utf-8"))


def generate(demo_dir, out_dir, tool=""):
    for path in sorted(glob.glob(os.path.join(demo_dir, "sounds", "*.notes"))):
        for piece in notes.parse_file(path):
            samples = synth.render(piece, seed_for(piece.name))
            archive = piece.option("archive", "Game")
            write_ogg(f"{out_dir}/{archive}/{piece.name}.ogg", samples, synth.RATE, quality=3)
