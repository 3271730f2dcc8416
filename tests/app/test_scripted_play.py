#!/usr/bin/env python3
"""Scripted plays of the demo game: each starts the real program headless on simulated time with a
list of inputs and checks the trace reaches the screens it should. Every run gets its own per-user
folder, so runs never share saves, settings or the one-copy lock."""
import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path


def play(program, game, keys, frames, extra=()):
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        (tmp / "data").mkdir()
        (tmp / "run").mkdir()
        keyfile = tmp / "keys.txt"
        keyfile.write_text("".join("%d %s\n" % k for k in keys))
        trace = tmp / "trace.jsonl"
        env = dict(os.environ, XDG_DATA_HOME=str(tmp / "data"), XDG_RUNTIME_DIR=str(tmp / "run"))
        env.pop("LUCENT_DEBUG", None)
        result = subprocess.run([program, "--headless", "--fast", "--data", game, "--keys", str(keyfile),
                                 "--trace", str(trace), "--frames", str(frames), *extra],
                                env=env, capture_output=True, text=True, timeout=600)
        text = trace.read_text() if trace.exists() else ""
        return result.returncode, text, result.stderr


def events(text):
    return [json.loads(line) for line in text.splitlines() if line.strip()]


def started(trace):
    return [e["name"] for e in trace if e["event"] == "unit" and e.get("phase") == "start"]


def presses(first, last, step, key="Return"):
    return [(f, "key " + key) for f in range(first, last, step)]


def pad_presses(first, last, step, button="a"):
    return [(f, "pad " + button) for f in range(first, last, step)]


# The title's keys: the first Down lights "new game", each further Down the next button that can
# be chosen (the sound room stays hidden in a new per-user folder).
def title_then(downs, then=()):
    keys = [(60, "key Return")]  # skips the opening movie once it may be skipped
    keys += [(300 + 10 * i, "key Down") for i in range(downs)]
    keys.append((300 + 10 * downs, "key Return"))
    return keys + list(then)


def main():
    program, game = sys.argv[1], sys.argv[2]
    failures = []

    def check(name, cond, trace, what):
        if not cond:
            failures.append("%s: %s\n  units: %s" % (name, what, started(trace)))

    # The story from the title: movie, title, a new game, lines of text, the first choice and the
    # next scene; the same inputs give the same trace twice.
    story_keys = title_then(1, presses(400, 1500, 20))
    rc, text, err = play(program, game, story_keys, 1500)
    trace = events(text)
    check("story", rc == 0, trace, "exit %d: %s" % (rc, err[-500:]))
    check("story", started(trace)[:3] == ["movie", "title", "adventure"], trace, "movie, title, adventure")
    check("story", any(e["event"] == "scene" and e["name"] == "a01" for e in trace), trace, "scene a01")
    check("story", sum(e["event"] == "text" for e in trace) >= 10, trace, "ten lines of text")
    check("story", any(e["event"] == "choice" and "options" in e for e in trace), trace, "a choice shown")
    check("story", any(e["event"] == "choice" and "chosen" in e for e in trace), trace, "a choice taken")
    check("story", any(e["event"] == "scene" and e["name"] == "a02" for e in trace), trace, "scene a02")
    _, again, _ = play(program, game, story_keys, 1500)
    check("story", again == text, trace, "a second run with the same inputs gives another trace")

    # The same with the pad alone: A skips the opening movie, the d-pad (or the stick) lights "new
    # game", A chooses it and moves the story's text on. Entered where a real pad's are, the pad's
    # buttons mean what Return and Down mean: the trace is the keyboard's, line for line.
    keys_only = title_then(1, presses(400, 1000, 20))
    _, key_text, _ = play(program, game, keys_only, 1000)
    for name, down in [("pad", [(300, "pad dpdown")]),
                       ("stick", [(300, "stick 0 32767"), (301, "stick 0 0")])]:
        pad_keys = [(60, "pad a")] + down + [(310, "pad a")] + pad_presses(400, 1000, 20)
        rc, text, err = play(program, game, pad_keys, 1000)
        trace = events(text)
        check(name, rc == 0, trace, "exit %d: %s" % (rc, err[-500:]))
        check(name, started(trace)[:3] == ["movie", "title", "adventure"], trace, "movie, title, adventure")
        check(name, sum(e["event"] == "text" for e in trace) >= 10, trace, "ten lines of text")
        check(name, text == key_text, trace, "the same trace as with Return and Down")

    # The map of the second scene.
    rc, text, _ = play(program, game, presses(100, 1500, 25), 1500, ["--scene", "a02"])
    trace = events(text)
    check("map", "map" in started(trace), trace, "the map is shown")

    # The music game the story starts, its result, and the story going on after it.
    rc, text, _ = play(program, game, presses(100, 460, 30), 4600, ["--scene", "a03"])
    trace = events(text)
    check("music", "music" in started(trace), trace, "the music game runs")
    songs = [e for e in trace if e["event"] == "song"]
    check("music", len(songs) == 1 and songs[0]["tag"] == "QL01", trace, "one song QL01 reported")
    check("music", any(e["event"] == "scene" and e["name"] == "a04" for e in trace), trace,
          "the story goes on after the song")

    # An ending, its credits and the way back to the title.
    rc, text, _ = play(program, game, presses(100, 3000, 30), 3000, ["--scene", "a04"])
    trace = events(text)
    check("ending", any(e["event"] == "ending" for e in trace), trace, "an ending is reported")
    check("ending", started(trace)[-2:] == ["ending", "title"], trace, "ending, then the title")

    # Every screen the title leads to.
    for downs, unit in [(2, "save"), (3, "album"), (4, "songselect"), (5, "songscore"), (6, "config"),
                        (7, "dialog")]:
        rc, text, _ = play(program, game, title_then(downs), 600)
        trace = events(text)
        check("title " + unit, unit in started(trace), trace, "the title leads to %s" % unit)
        check("title " + unit, started(trace).count(unit) == 1, trace, "%s reported once" % unit)

    # The configuration page's audio-offset calibration: its button opens it, Escape closes it.
    rc, text, _ = play(program, game, title_then(6, [(450, "click 1093 591"), (600, "key Escape")]), 700)
    trace = events(text)
    check("calibration", "calibration" in started(trace), trace, "the configuration leads to the calibration")
    check("calibration", any(e["event"] == "unit" and e["name"] == "calibration" and e.get("phase") == "end"
                             for e in trace), trace, "Escape closes the calibration")

    # Keys alone: the configuration opened from the title and left with Escape, back to the title.
    rc, text, err = play(program, game, title_then(6, [(500, "key Escape")]), 700)
    trace = events(text)
    check("config keys", rc == 0, trace, "exit %d: %s" % (rc, err[-500:]))
    check("config keys", any(e["event"] == "unit" and e["name"] == "config" and e.get("phase") == "end"
                             for e in trace), trace, "Escape closes the configuration")
    check("config keys", started(trace).count("title") >= 2, trace, "and the title comes back")

    # Keys alone on the map: Return moves the story on, Right (between the Returns) points at a
    # destination once the map is up, and the next Return goes there.
    map_keys = sorted(presses(100, 1500, 25) + presses(112, 1500, 25, "Right"))
    rc, text, err = play(program, game, map_keys, 1500, ["--scene", "a02"])
    trace = events(text)
    check("map keys", rc == 0, trace, "exit %d: %s" % (rc, err[-500:]))
    check("map keys", any(e["event"] == "unit" and e["name"] == "map" and e.get("phase") == "end"
                          and e.get("action", -1) >= 0 for e in trace), trace, "a destination chosen by keys")

    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
