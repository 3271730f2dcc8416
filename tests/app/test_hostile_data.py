#!/usr/bin/env python3
"""The real program over damaged or hostile copies of the demo game: a missing or damaged archive,
a named pipe where an archive or a chart belongs, a damaged script and a replacement form that
places a panel at the ends of the integer range. Every run must end by itself; an error that ends
the game names the file and the reason on stderr and gives a status other than 0.

Each case builds its own game folder of links to the demo's files, replacing only what it
damages, and its own per-user folder."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

TIMEOUT = 300  # far more than any of these runs needs; a run that waits for ever is a failure


def game_copy(game, tmp, replaced=()):
    """A folder that links every top-level entry of the demo except the replaced names."""
    data = tmp / "game"
    data.mkdir()
    for entry in game.iterdir():
        if entry.name not in replaced:
            (data / entry.name).symlink_to(entry)
    return data


def run(program, data, tmp, extra=(), frames=300):
    env = dict(os.environ, XDG_DATA_HOME=str(tmp / "user"), XDG_RUNTIME_DIR=str(tmp / "run"))
    env.pop("LUCENT_DEBUG", None)
    (tmp / "user").mkdir(exist_ok=True)
    (tmp / "run").mkdir(exist_ok=True)
    try:
        result = subprocess.run([program, "--headless", "--fast", "--data", str(data), "--frames", str(frames),
                                 *extra], env=env, capture_output=True, text=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return None, "the run did not end within %d s" % TIMEOUT
    return result.returncode, result.stderr


def pack_entries(blob):
    """(record offset, full name) of every directory record of a pack archive (version 0x0300)."""
    _, _, version, data_size, count = struct.unpack_from("<4sHHIi", blob, 0)
    assert version in (0x0300, 0x0301), "unexpected pack version %#x" % version
    entries = []
    for i in range(count):
        at = 16 + data_size + 48 * i
        name = blob[at:at + 21].split(b"\0")[0].decode("latin-1")
        ext = blob[at + 21:at + 24].split(b"\0")[0].decode("latin-1")
        entries.append((at, name + ("." + ext if ext else "")))
    return entries


def main():
    program, tool, game = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), Path(sys.argv[3]).resolve()
    source_dir = Path(__file__).resolve().parents[2]
    failures = []

    def check(name, cond, what, err):
        if not cond:
            failures.append("%s: %s\n  stderr: %s" % (name, what, (err or "")[-1500:]))

    def error_end(name, rc, err, *fragments):
        check(name, rc is not None, "the run ends by itself", err)
        check(name, rc not in (None, 0), "the status is not 0 (it is %s)" % rc, err)
        for fragment in fragments:
            check(name, fragment in (err or ""), "stderr names %r" % fragment, err)

    # The control: the demo as built starts, runs its frames and ends with 0.
    with tempfile.TemporaryDirectory() as t:
        tmp = Path(t)
        rc, err = run(program, game_copy(game, tmp), tmp)
        check("control", rc == 0, "the intact demo ends with 0 (it ended with %s)" % rc, err)

    # Without the game archive (and without its folders) nothing can start.
    with tempfile.TemporaryDirectory() as t:
        tmp = Path(t)
        rc, err = run(program, game_copy(game, tmp, ["Game.pak"]), tmp)
        error_end("Game.pak missing", rc, err, "Game.pak: not found", "SysSEOK.ogg")

    # A damaged archive is named with the reason, not only "Initialization failed."
    with tempfile.TemporaryDirectory() as t:
        tmp = Path(t)
        data = game_copy(game, tmp, ["Game.pak"])
        (data / "Game.pak").write_bytes((game / "Game.pak").read_bytes()[:4096])
        rc, err = run(program, data, tmp)
        error_end("Game.pak damaged", rc, err, "Game.pak: damaged")

    # A named pipe where the archive belongs is never opened: the game does not wait for a writer.
    with tempfile.TemporaryDirectory() as t:
        tmp = Path(t)
        data = game_copy(game, tmp, ["Game.pak"])
        os.mkfifo(data / "Game.pak")
        rc, err = run(program, data, tmp)
        error_end("Game.pak a named pipe", rc, err, "Game.pak: not a regular file")

    # A damaged script archive: the story cannot start, and the message says why.
    with tempfile.TemporaryDirectory() as t:
        tmp = Path(t)
        data = game_copy(game, tmp, ["Script_Cn.pak"])
        (data / "Script_Cn.pak").write_bytes(b"PACK" + bytes(200))
        rc, err = run(program, data, tmp, ["--scene", "a01"])
        error_end("Script_Cn.pak damaged", rc, err, "Script_Cn.pak", "Scene.tbl")

    # The scene table is intact but every compiled script in the archive is damaged: the scene is
    # refused naming its script and the damage, not reported as missing; the title follows.
    with tempfile.TemporaryDirectory() as t:
        tmp = Path(t)
        data = game_copy(game, tmp, ["Script_Cn.pak"])
        blob = bytearray((game / "Script_Cn.pak").read_bytes())
        damaged = 0
        for at, name in pack_entries(blob):
            if name.lower().endswith(".vbc"):
                struct.pack_into("<I", blob, at + 28, 0xFFFFFFF0)  # a decoded size no entry can have
                damaged += 1
        check("script damaged", damaged > 0, "the archive holds compiled scripts", "")
        (data / "Script_Cn.pak").write_bytes(bytes(blob))
        rc, err = run(program, data, tmp, ["--scene", "a01"])
        check("script damaged", rc == 0, "the game goes back to the title and ends normally (%s)" % rc, err)
        check("script damaged", ".vbc: damaged" in (err or ""), "stderr names the damaged script", err)
        check("script damaged", "no scene" not in (err or ""), "the scene is not called missing", err)

    # A replacement form placing a panel at the ends of the integer range: refused, named, and
    # the game runs on.
    with tempfile.TemporaryDirectory() as t:
        tmp = Path(t)
        data = game_copy(game, tmp)
        form = (source_dir / "forms" / "DlgUnit.dfm").read_text(encoding="utf-8")
        head, rest = form.split("object DlgFrame", 1)
        rest = rest.replace("OffsetX = 250", "OffsetX = -2147483648", 1)
        rest = rest.replace("OffsetY = 200", "OffsetY = 2147483000", 1)
        (data / "DlgUnit.dfm").write_text(head + "object DlgFrame" + rest, encoding="utf-8")
        rc, err = run(program, data, tmp)
        check("form out of range", rc == 0, "the game runs on (%s)" % rc, err)
        for fragment in ("DlgUnit.dfm: DlgFrame:OffsetX = -2147483648", "DlgUnit.dfm: DlgFrame:OffsetY = 2147483000"):
            check("form out of range", fragment in (err or ""), "stderr names %r" % fragment, err)

    # The song tool over a song whose files are named pipes: it ends, refusing them.
    with tempfile.TemporaryDirectory() as t:
        tmp = Path(t)
        songs = sorted(p for p in (game / "Song").iterdir() if p.is_dir())
        check("song pipes", bool(songs), "the demo has songs", "")
        if songs:
            song = tmp / songs[0].name
            shutil.copytree(songs[0], song, symlinks=False)
            replaced = 0
            for path in sorted(song.rglob("*")):
                if path.is_file():
                    path.unlink()
                    os.mkfifo(path)
                    replaced += 1
            try:
                result = subprocess.run([tool, "song", "check", str(song)], capture_output=True, text=True,
                                        timeout=TIMEOUT)
                rc, err = result.returncode, result.stderr + result.stdout
            except subprocess.TimeoutExpired:
                rc, err = None, "the check did not end within %d s" % TIMEOUT
            check("song pipes", replaced > 0, "the song has files", err)
            check("song pipes", rc not in (None, 0), "the check ends and refuses the song (%s)" % rc, err)

    if failures:
        print("\n".join(failures))
        return 1
    print("hostile data: all cases passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
