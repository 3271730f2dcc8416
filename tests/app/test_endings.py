#!/usr/bin/env python3
"""Plays the demo game from the title to each of its four endings and back to the title, the
program running headless on simulated time with a list of inputs; and saves in the middle of a
route, starts the program again, loads, and checks the rest of the play is the same.

The inputs are the same loop all along a route: Return to go on, then Down pressed K times (they
only move the highlight while a choice is open, so the next Return takes choice K), then a click
on one place of the town map (inside the message window, where it also just goes on while the
map is not shown). Every route of the demo takes the same choice number at both choices, so one
loop plays it from the title to the ending.

The player's settings put the story in auto mode, which plays the music games by themselves.

usage: test_endings.py LUCENT GAMEDIR CASE   (CASE: ending0..ending3, save-load)"""
import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path

# Map places the story offers in the evening, at the point to click (1280 x 720 picture).
PARK, ROOM, HALL = (343, 655), (633, 377), (943, 577)

# ending: (choice number at both choices, map place, frames enough to reach the title again,
#          the songs played with the least result each needs)
ROUTES = {
    1: (0, PARK, 2600, []),                          # went home, then the park: no concert
    0: (2, HALL, 4800, [("QL01", 40)]),              # followed the music; a bow, no encore
    2: (0, HALL, 6400, [("QL01", 40), ("QL02", 50)]),  # the encore for two
    3: (1, PARK, 6400, [("QL01", 40), ("QL02", 50)]),  # the encore for four
}

SETTINGS = "[Game]\nAvgAutoMode=Auto\nAutoPlayWait=5000\n"

LOOP = 24        # frames from one Return to the next
FIRST = 400      # the story's first line is up by then


def title_new_game():
    # Return at 60 skips the opening movie; the first Down lights "new game".
    return [(60, "key Return"), (300, "key Down"), (310, "key Return")]


def title_load():
    return [(60, "key Return"), (300, "key Down"), (310, "key Down"), (320, "key Return")]


def route_loop(first, last, choice, place):
    keys = []
    for f in range(first, last, LOOP):
        keys.append((f, "key Return"))
        keys += [(f + 8 + 2 * i, "key Down") for i in range(choice)]
        keys.append((f + 16, "click %d %d" % place))
    return keys


# The save and load screen: the third row and the action button (Save or Load).
SAVE_ROW = (500, 252)
SAVE_BUTTON = (697, 575)
MENU_SAVE = (620, 356)   # "save" in the story's right-click menu


class Player:
    """One player's per-user folder, kept across the runs of a case."""

    def __init__(self, program, game, home):
        self.program, self.game, self.home = program, game, Path(home)
        settings = self.home / "data" / "TALVEN" / "QLIntl"
        settings.mkdir(parents=True)
        (settings / "QL.ini").write_text(SETTINGS)
        (self.home / "run").mkdir()
        self.runs = 0

    def play(self, keys, frames):
        self.runs += 1
        keyfile = self.home / ("keys%d.txt" % self.runs)
        keyfile.write_text("".join("%d %s\n" % k for k in sorted(keys, key=lambda k: k[0])))
        trace = self.home / ("trace%d.jsonl" % self.runs)
        env = dict(os.environ, XDG_DATA_HOME=str(self.home / "data"), XDG_RUNTIME_DIR=str(self.home / "run"))
        env.pop("LUCENT_DEBUG", None)
        result = subprocess.run([self.program, "--headless", "--fast", "--data", self.game, "--keys", str(keyfile),
                                 "--trace", str(trace), "--frames", str(frames)],
                                env=env, capture_output=True, text=True, timeout=1200)
        text = trace.read_text() if trace.exists() else ""
        events = [json.loads(line) for line in text.splitlines() if line.strip()]
        return result.returncode, events, result.stderr


def started(events):
    return [e["name"] for e in events if e["event"] == "unit" and e.get("phase") == "start"]


def story(events):
    """What the player went through, without the frames it happened at. Achievements are left out:
    a second run in the same per-user folder has them already."""
    kept = []
    for e in events:
        if e["event"] in ("scene", "text", "choice", "song", "ending"):
            kept.append({k: v for k, v in e.items() if k != "frame"})
        elif e["event"] == "unit" and e["name"] in ("map", "music", "ending", "title") and e.get("phase") == "end":
            kept.append({"unit": e["name"], "action": e.get("action")})
    return kept


class Check:
    def __init__(self, name):
        self.name, self.failures = name, []

    def __call__(self, cond, what, events=()):
        if not cond:
            self.failures.append("%s: %s\n  units: %s" % (self.name, what, started(events)))


def check_route(check, events, ending, stderr, rc):
    choice, place, _, songs = ROUTES[ending]
    check(rc == 0, "exit %d: %s" % (rc, stderr[-500:]), events)
    check(stderr.strip() == "", "nothing on stderr, got: %s" % stderr[-500:], events)
    units = started(events)
    check(units[:3] == ["movie", "title", "adventure"], "movie, title, adventure first", events)
    check("map" in units, "the map is shown", events)
    chosen = [e["chosen"] for e in events if e["event"] == "choice" and "chosen" in e]
    check(chosen and all(c == choice for c in chosen), "choice %d taken, got %s" % (choice, chosen), events)
    played = [(e["tag"], e["result"]) for e in events if e["event"] == "song"]
    check([t for t, _ in played] == [t for t, _ in songs], "songs %s, got %s" % (songs, played), events)
    for (tag, least), (_, result) in zip(songs, played):
        check(result >= least, "%s's result %d reaches %d" % (tag, result, least), events)
    endings = [e["number"] for e in events if e["event"] == "ending"]
    check(endings == [ending], "ending %d, got %s" % (ending, endings), events)
    check(units[-2:] == ["ending", "title"] or units[-3:] == ["ending", "adventure", "title"],
          "the ending, then the title", events)


def play_ending(program, game, ending):
    check = Check("ending %d" % ending)
    choice, place, frames, _ = ROUTES[ending]
    with tempfile.TemporaryDirectory() as home:
        rc, events, err = Player(program, game, home).play(
            title_new_game() + route_loop(FIRST, frames, choice, place), frames)
        check_route(check, events, ending, err, rc)
    return check.failures


def save_then_load(program, game):
    """Saves in the second scene, before the map, plays on to ending 2; a second program loads the
    save from the title and must go through the same story from there."""
    check = Check("save and load")
    choice, place, frames, _ = ROUTES[2]
    pause = 1074                 # the loop stops at a short line of the second scene...
    menu = pause + 60            # ...and the line on screen has long been written out
    resume = menu + 160
    with tempfile.TemporaryDirectory() as home:
        player = Player(program, game, home)
        saving = [(menu, "rclick 640 600"), (menu + 40, "click %d %d" % MENU_SAVE),
                  (menu + 100, "click %d %d" % SAVE_ROW), (menu + 120, "click %d %d" % SAVE_BUTTON)]
        keys = title_new_game() + route_loop(FIRST, pause, choice, place) + saving
        keys += route_loop(resume, frames, choice, place)
        rc, first, err = player.play(keys, frames)
        check(rc == 0 and err.strip() == "", "first run exit %d: %s" % (rc, err[-500:]), first)
        saves = [i for i, e in enumerate(first) if e["event"] == "save"]
        check(len(saves) == 1 and first[saves[0]].get("slot") == 3 if saves else False,
              "one save into slot 3", first)
        check(started(first).count("save") == 1, "the save screen reported once", first)
        check([e["number"] for e in first if e["event"] == "ending"] == [2], "ending 2 after saving", first)
        check(any(e["event"] == "scene" and e["name"] == "a02" for e in first[:saves[0]]) if saves else False,
              "the save is made in the second scene", first)

        loading = [(400, "click %d %d" % SAVE_ROW), (420, "click %d %d" % SAVE_BUTTON)]
        rc, second, err = player.play(title_load() + loading + route_loop(560, frames, choice, place), frames)
        check(rc == 0 and err.strip() == "", "second run exit %d: %s" % (rc, err[-500:]), second)
        loads = [i for i, e in enumerate(second) if e["event"] == "load"]
        check(len(loads) == 1, "one load", second)
        if saves and loads:
            after_save = story(first[saves[0] + 1:])
            after_load = story(second[loads[0] + 1:])
            check(after_save == after_load, "the same story after the load:\n  saved:  %s\n  loaded: %s"
                  % (after_save, after_load), second)
    return check.failures


def main():
    program, game, case = sys.argv[1], sys.argv[2], sys.argv[3]
    if case == "save-load":
        failures = save_then_load(program, game)
    else:
        failures = play_ending(program, game, int(case.replace("ending", "")))
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
