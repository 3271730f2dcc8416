#!/usr/bin/python3
"""Generates one group of the demo game's data into a staging folder.

  gen.py --demo DEMO_DIR --out STAGE_DIR GROUP...

Each group writes STAGE_DIR/GROUP/<archive>/<file>, where <archive> names the archive or folder the
file belongs in ("Game", "Game_Cn", "Script_Cn", "BGM"); assemble.py then packs the groups into
the game folder. A group is rebuilt only when its sources change, so groups are kept small.
"""
import argparse
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import importlib  # noqa: E402

from lucentgen.sources import SourceError  # noqa: E402

# Group name -> module in lucentgen with generate(demo_dir, out_dir, tool).
GROUPS = ["ambience", "cgs", "characters", "config", "dialog", "effects", "ending", "masks", "music", "musicgame", "scenes", "sounds", "songs", "story", "system", "title", "townmap", "voices", "windows"]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--demo", required=True, help="the demo game's source folder")
    parser.add_argument("--out", required=True, help="staging folder")
    parser.add_argument("--tool", default="", help="lucent-tool, for compiling the story")
    parser.add_argument("groups", nargs="+", choices=GROUPS + ["all"])
    args = parser.parse_args()
    groups = GROUPS if "all" in args.groups else args.groups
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
