#!/usr/bin/python3
"""Generates one group of the demo game's data into a staging folder.

  gen.py --demo DEMO_DIR --out STAGE_DIR GROUP...

Each group writes STAGE_DIR/GROUP/<archive>/<file>, where <archive> names the archive or folder the
file belongs in ("Game", "Game_Cn", "Script_Cn", "BGM", "Root" for the game folder itself, ...);
assemble.py then packs the groups into the game folder. A group is rebuilt only when its sources change, so groups are kept small.
"""
import argparse
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import importlib  # noqa: E402

from lucentgen.sources import SourceError  # noqa: E402

# Group name -> module in lucentgen with generate(demo_dir, out_dir, tool). Groups that are made
# from other groups' files (the movie) come after them in a run of "all".
LATE = ["movie"]
GROUPS = ["ambience", "cgs", "characters", "config", "dialog", "effects", "ending", "masks", "menus", "movie", "music",
          "musicgame", "scenes", "songmenus", "songs", "sounds", "story", "system", "title", "townmap", "voices",
          "windows"]


# The generators make and drop many large arrays. With the C library's defaults each of them is
# mapped afresh and every page faults in again, which costs more than the arithmetic; keeping freed
# memory in the heap (arrays up to 32 MiB, no trimming) halves the time of the sound groups.
MALLOC_SETTINGS = {"MALLOC_MMAP_THRESHOLD_": "33554432", "MALLOC_TRIM_THRESHOLD_": "2147483647"}


def reexec_with_malloc_settings():
    """Starts this program again with MALLOC_SETTINGS in its environment (read at start only)."""
    if all(os.environ.get(k) == v for k, v in MALLOC_SETTINGS.items()):
        return
    env = dict(os.environ, **MALLOC_SETTINGS)
    os.execve(sys.executable, [sys.executable, os.path.abspath(__file__)] + sys.argv[1:], env)


def main():
    reexec_with_malloc_settings()
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--demo", required=True, help="the demo game's source folder")
    parser.add_argument("--out", required=True, help="staging folder")
    parser.add_argument("--tool", default="", help="lucent-tool, for compiling the story")
    parser.add_argument("groups", nargs="+", choices=GROUPS + ["all"])
    args = parser.parse_args()
    groups = [g for g in GROUPS if g not in LATE] + LATE if "all" in args.groups else args.groups
    for group in groups:
        out = os.path.join(args.out, group)
        # A clean folder per group: files dropped from the sources disappear from the game too.
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out)
        module = importlib.import_module("lucentgen." + group)
        try:
            module.generate(args.demo, out, args.tool)
        except SourceError as error:
            shutil.rmtree(out, ignore_errors=True)
            print(f"demo-data: {group}: {error}", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
