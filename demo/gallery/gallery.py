#!/usr/bin/env python3
"""The screen gallery: plays the demo game headless on simulated time with scripted inputs,
captures every screen in the state a player meets it, and writes the frames, a contact sheet
(`contact-sheet.png`, a labelled grid) and a page listing them (`index.html`) into OUTDIR.

    gallery.py LUCENT GAMEDIR OUTDIR                      the gallery
    gallery.py LUCENT GAMEDIR OUTDIR --check REFDIR       also checks every frame (the test)
    gallery.py LUCENT GAMEDIR OUTDIR --update REFDIR      also rewrites the small reference pictures

The plays and their shots are in plays.py; the checks of each screen in checks.py. Drawing is
deterministic, so the same program and data always give the same frames."""
import argparse
import concurrent.futures
import html
import json
import os
import shutil
import subprocess
import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, str(Path(__file__).resolve().parent))
import checks  # noqa: E402
import plays  # noqa: E402

THUMB = (320, 180)
COLUMNS = 4
LABEL_HEIGHT = 40
FONTS = ["/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
         "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"]


def run_play(program, game, out, play, homes, every):
    """Runs one play in its own per-user folder (or a copy of the folder of the play it follows)."""
    home = out / "homes" / play.name
    if home.exists():
        shutil.rmtree(home)
    if play.after:
        shutil.copytree(homes[play.after], home)
        shutil.rmtree(home / "run", ignore_errors=True)
    settings = home / "data" / "TALVEN" / "QLIntl"
    settings.mkdir(parents=True, exist_ok=True)
    (home / "run").mkdir(exist_ok=True)
    if play.settings is not None:
        (settings / "QL.ini").write_text(play.settings)
    keys = home / "play.keys"
    keys.write_text(play.keys_text())
    capture = home / "capture"
    env = dict(os.environ, XDG_DATA_HOME=str(home / "data"), XDG_RUNTIME_DIR=str(home / "run"))
    env.pop("LUCENT_DEBUG", None)
    args = [program, "--headless", "--fast", "--data", game, "--keys", str(keys), "--trace",
            str(home / "trace.jsonl"), "--frames", str(play.frames), "--capture", str(capture),
            "--capture-every", str(every)]
    if play.scene:
        args += ["--scene", play.scene]
    result = subprocess.run(args, env=env, capture_output=True, text=True, timeout=1800)
    for shot in play.shots:
        taken = capture / (shot.name + ".png")
        if taken.exists():
            taken.replace(out / "frames" / taken.name)
    if result.returncode != 0:
        return "%s: lucent exited with %d: %s" % (play.name, result.returncode, result.stderr[-800:])
    return None


def wanted_plays(only, out):
    """The plays asked for (all when `only` is empty) and every play they follow, except those a
    run asked for with `only` already left in OUT/homes."""
    by_name = {p.name: p for p in plays.PLAYS}
    names = set(only or by_name)
    for name in list(names):
        while name in by_name and by_name[name].after:
            name = by_name[name].after
            if only and name not in only and (out / "homes" / name).is_dir():
                break
            names.add(name)
    return [p for p in plays.PLAYS if p.name in names]


def run_plays(program, game, out, every, only):
    """Runs the plays side by side, each that follows another once that one has ended; returns
    the errors."""
    (out / "frames").mkdir(parents=True, exist_ok=True)
    homes, errors, done = {}, [], set()
    pending = wanted_plays(only, out)
    names = {p.name for p in pending}
    for p in pending:
        if p.after and p.after not in names:
            if (out / "homes" / p.after).is_dir():
                homes[p.after] = out / "homes" / p.after
                done.add(p.after)
            else:
                errors.append("%s: follows %s, which is not a play" % (p.name, p.after))
    pending = [p for p in pending if not p.after or p.after in done or p.after in names]
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, min(4, os.cpu_count() or 1))) as pool:
        running = {}
        while pending or running:
            # The longest plays first, and those others follow before all: the run ends sooner.
            ready = [p for p in pending if not p.after or p.after in done]
            ready.sort(key=lambda p: (not any(q.after == p.name for q in pending), -p.frames))
            for play in ready:
                pending.remove(play)
                running[pool.submit(run_play, program, game, out, play, dict(homes), every)] = play
                homes[play.name] = out / "homes" / play.name
            finished, _ = concurrent.futures.wait(running, return_when=concurrent.futures.FIRST_COMPLETED)
            for f in finished:
                play = running.pop(f)
                error = f.result()
                if error:
                    errors.append(error)
                done.add(play.name)
    return errors


def label_font(size):
    for path in FONTS:
        if os.path.exists(path):
            return ImageFont.truetype(path, size)
    return ImageFont.load_default()


def contact_sheet(out, shots):
    rows = (len(shots) + COLUMNS - 1) // COLUMNS
    cell_w, cell_h = THUMB[0] + 16, THUMB[1] + LABEL_HEIGHT + 8
    sheet = Image.new("RGB", (COLUMNS * cell_w + 16, rows * cell_h + 16), (40, 40, 46))
    draw = ImageDraw.Draw(sheet)
    font = label_font(15)
    for i, shot in enumerate(shots):
        x, y = 16 + (i % COLUMNS) * cell_w, 16 + (i // COLUMNS) * cell_h
        path = out / "frames" / (shot.name + ".png")
        if path.exists():
            sheet.paste(Image.open(path).convert("RGB").resize(THUMB, Image.LANCZOS), (x, y))
        else:
            draw.rectangle([x, y, x + THUMB[0] - 1, y + THUMB[1] - 1], outline=(220, 60, 60))
            draw.text((x + 8, y + 8), "missing", fill=(220, 60, 60), font=font)
        draw.text((x, y + THUMB[1] + 4), "%d. %s" % (i + 1, shot.label), fill=(235, 235, 235), font=font)
        draw.text((x, y + THUMB[1] + 22), shot.name, fill=(150, 150, 160), font=label_font(12))
    sheet.save(out / "contact-sheet.png")


def html_page(out, shots, problems):
    items = []
    for i, shot in enumerate(shots):
        src = "frames/%s.png" % shot.name
        items.append('<figure id="%s"><a href="%s"><img src="%s" width="320" height="180" loading="lazy"></a>'
                     '<figcaption>%d. %s<br><small>%s (play %s, frame %d)</small></figcaption></figure>'
                     % (html.escape(shot.name), src, src, i + 1, html.escape(shot.label), html.escape(shot.name),
                        html.escape(shot.play), shot.frame))
    notes = "".join("<li>%s</li>" % html.escape(p) for p in problems)
    page = ("<!doctype html><meta charset=utf-8><title>lucent: screen gallery</title>"
            "<style>body{font-family:sans-serif;background:#28282e;color:#eee}figure{display:inline-block;"
            "margin:8px;width:320px;vertical-align:top}img{border:1px solid #555}small{color:#aaa}"
            "a{color:#9cf}</style><h1>Screen gallery</h1><p>%d screens; <a href=contact-sheet.png>contact "
            "sheet</a>.</p>%s%s" % (len(shots), "<ul>%s</ul>" % notes if notes else "", "".join(items)))
    (out / "index.html").write_text(page)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("game")
    parser.add_argument("out")
    parser.add_argument("--check", metavar="REFDIR")
    parser.add_argument("--update", metavar="REFDIR")
    # For whoever writes a play: also keep every Nth frame of each play in OUT/homes/PLAY/capture.
    parser.add_argument("--every", type=int, default=0, help=argparse.SUPPRESS)
    parser.add_argument("--only", nargs="*", help=argparse.SUPPRESS)
    args = parser.parse_args()
    out = Path(args.out).resolve()  # the per-user folders and the lock folder must be absolute
    if (out / "frames").exists():
        shutil.rmtree(out / "frames")
    problems = run_plays(os.path.abspath(args.program), os.path.abspath(args.game), out, args.every, args.only)
    shots = plays.all_shots()
    frames = out / "frames"
    if args.update:
        problems += checks.update_references(frames, shots, Path(args.update))
    if args.check:
        problems += checks.check_frames(frames, shots, Path(args.check))
    contact_sheet(out, shots)
    html_page(out, shots, problems)
    (out / "shots.json").write_text(json.dumps([s.__dict__ for s in shots], ensure_ascii=False, indent=1))
    for p in problems:
        print("FAIL", p)
    print("gallery: %d screens in %s (open %s)" % (len(shots), out, out / "index.html"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
