"""The music tracks: every `track TrackNN` of demo/music/*.notes becomes BGM/TrackNN.bgm (Ogg)."""
import glob
import os

from . import notes, synth, work
from .files import write_ogg
from .sounds import seed_for


def _track(job):
    piece, target = job
    samples = synth.render(piece, seed_for(piece.name))
    write_ogg(target, samples, synth.RATE, quality=4)


def generate(demo_dir, out_dir, tool=""):
    jobs = []
    for path in sorted(glob.glob(os.path.join(demo_dir, "music", "*.notes"))):
        for piece in notes.parse_file(path):
            jobs.append((piece, f"{out_dir}/BGM/{piece.name}.bgm"))
    # The longest tracks first, so the two workers finish together.
    jobs.sort(key=lambda job: -max(float(p.beats) for p in job[0].parts) / float(job[0].option("bpm", "120")))
    work.each(_track, jobs)
