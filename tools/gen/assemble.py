#!/usr/bin/python3
"""Puts the generated groups together into the game folder the engine is started on.

  assemble.py --stage STAGE_DIR --out GAME_DIR [--tool lucent-tool]

Files of every group's <archive> folder go into that archive: "Game", "Game_Cn" and "Script_Cn"
become the pack archives Game.pak, Game_Cn.pak and Script_Cn.pak when `lucent-tool pack create`
works, and otherwise the plain folders Game_Pak, Game_Cn_Pak and Script_Cn_Pak, which the engine
mounts when the archives are missing. "BGM" is always a plain folder; "Root" files go into the
game folder itself. An archive is only rebuilt
when the files that go into it changed.
"""
import argparse
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

# Archive name -> (pack file, fallback folder); None means the files always stay a plain folder.
ARCHIVES = {
    "Game": ("Game.pak", "Game_Pak"),
    "Game_Cn": ("Game_Cn.pak", "Game_Cn_Pak"),
    "Script_Cn": ("Script_Cn.pak", "Script_Cn_Pak"),
    "EvBG": ("EvBG.pak", "EvBG_Pak"),
    "EvCG": ("EvCG.pak", "EvCG_Pak"),
    "EvCG_Cn": ("EvCG_Cn.pak", "EvCG_Cn_Pak"),
    "EvSE": ("EvSE.pak", "EvSE_Pak"),
    "BGM": None,
    "Root": None,  # plain files of the game folder itself (the opening movie)
}
# Voice archives "Voice_evNNN" become Voice/evNNN.pak; the engine has no folder form for them.
VOICE_PREFIX = "Voice_ev"


# A song: "Song_TAG" holds the plain files of Song/TAG (the backing track), "Song_TAG_key" and
# "Song_TAG_song" (or "_event", "_event2", ...) the sources Song/TAG/key.pak or the folder Song/TAG/key.
SONG_PLAIN = re.compile(r"^Song_([A-Za-z0-9]{4})$")
SONG_SOURCE = re.compile(r"^Song_([A-Za-z0-9]{4})_(key|song|event\d*)$")


def forms_of(archive):
    """(pack file, fallback folder or None), or None for a plain folder; unknown names: KeyError."""
    if archive.startswith(VOICE_PREFIX) and archive[len(VOICE_PREFIX):].isdigit():
        return (f"Voice/ev{archive[len(VOICE_PREFIX):]}.pak", None)
    match = SONG_SOURCE.match(archive)
    if match:
        return (f"Song/{match.group(1)}/{match.group(2)}.pak", f"Song/{match.group(1)}/{match.group(2)}")
    if SONG_PLAIN.match(archive):
        return None
    return ARCHIVES[archive]


def plain_folder(archive):
    if archive == "Root":
        return ""
    match = SONG_PLAIN.match(archive)
    return f"Song/{match.group(1)}" if match else archive
ALWAYS_PRESENT = ("Game", "Game_Cn", "Script_Cn", "BGM")
# Archives the engine mounts in pairs: both packs must exist, or it falls back to both folders.
PARTNERS = {"Game": "Game_Cn", "Game_Cn": "Game", "EvCG": "EvCG_Cn", "EvCG_Cn": "EvCG"}
MANIFEST = ".assembled.json"
# Archives record each file's time; every file gets this one (2025-11-01 00:00 UTC, the day the
# story begins), so the same files always make the same archive.
FILE_TIME = 1761955200


def collect(stage):
    """{archive: {file name: path}}; two groups writing the same name is an error."""
    archives = {name: {} for name in ALWAYS_PRESENT}
    for group in sorted(os.listdir(stage)):
        group_dir = os.path.join(stage, group)
        if not os.path.isdir(group_dir):
            continue
        for archive in sorted(os.listdir(group_dir)):
            try:
                forms_of(archive)
            except KeyError:
                sys.exit(f"assemble: {group}/{archive}: unknown archive")
            files = archives.setdefault(archive, {})
            for name in sorted(os.listdir(os.path.join(group_dir, archive))):
                if name in files:
                    sys.exit(f"assemble: {archive}/{name} is made by two groups")
                files[name] = os.path.join(group_dir, archive, name)
    for archive in list(archives):
        if archive in PARTNERS:
            archives.setdefault(PARTNERS[archive], {})
    return archives


def digest(files):
    h = hashlib.sha256()
    for name in sorted(files):
        h.update(name.encode("utf-8") + b"\0")
        with open(files[name], "rb") as handle:
            h.update(hashlib.sha256(handle.read()).digest())
    return h.hexdigest()


def file_digest(path):
    with open(path, "rb") as handle:
        return hashlib.sha256(handle.read()).hexdigest()


def remove(path):
    if os.path.isdir(path):
        shutil.rmtree(path)
    elif os.path.exists(path):
        os.remove(path)


def write_folder(files, folder):
    tmp = folder + ".tmp"
    remove(tmp)
    os.makedirs(tmp)
    for name, path in files.items():
        shutil.copyfile(path, os.path.join(tmp, name))
    remove(folder)
    os.rename(tmp, folder)


def write_plain(files, folder, old_names):
    """Copies the files into a folder that may hold other things (a song's archives): only the
    files this archive wrote before are removed."""
    os.makedirs(folder, exist_ok=True)
    for name in old_names:
        if name not in files:
            remove(os.path.join(folder, name))
    for name, path in files.items():
        shutil.copyfile(path, os.path.join(folder, name))


def write_pack(tool, files, pack):
    """Packs the files with lucent-tool; answers False (and says why) when that is not possible."""
    if not tool or not os.path.exists(tool):
        return False, "lucent-tool was not given"
    with tempfile.TemporaryDirectory() as tmp:
        for name, path in files.items():
            copy = os.path.join(tmp, name)
            shutil.copyfile(path, copy)
            os.utime(copy, (FILE_TIME, FILE_TIME))
        result = subprocess.run([tool, "pack", "create", pack + ".tmp", tmp],
                                capture_output=True, text=True)
    if result.returncode != 0:
        remove(pack + ".tmp")
        return False, (result.stderr or result.stdout).strip()
    os.replace(pack + ".tmp", pack)
    return True, ""


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--stage", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--tool", default="")
    parser.add_argument("--folders", action="store_true", help="write plain folders, never archives")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    manifest_path = os.path.join(args.out, MANIFEST)
    try:
        with open(manifest_path, encoding="utf-8") as handle:
            manifest = json.load(handle)
    except (OSError, ValueError):
        manifest = {}
    archives = collect(args.stage)
    packing = not args.folders
    tool_id = file_digest(args.tool) if os.path.isfile(args.tool) else ""
    for archive, files in sorted(archives.items()):
        forms = forms_of(archive)
        key = digest(files)
        if forms is None:
            target = os.path.join(args.out, plain_folder(archive))
            if manifest.get(archive) != [key, "folder"] or not all(
                    os.path.isfile(os.path.join(target, n)) for n in files):
                write_plain(files, target, manifest.get(archive + ":files", []))
            manifest[archive] = [key, "folder"]
            manifest[archive + ":files"] = sorted(files)
            continue
        pack = os.path.join(args.out, forms[0])
        folder = os.path.join(args.out, forms[1]) if forms[1] else None
        if folder is None:
            # Archives without a folder form are written whenever packing works at all.
            if manifest.get(archive) == [key + ":" + tool_id, "pack"] and os.path.isfile(pack):
                continue
            os.makedirs(os.path.dirname(pack), exist_ok=True)
            done, why = write_pack(args.tool, files, pack) if not args.folders else (False, "--folders")
            if done:
                manifest[archive] = [key + ":" + tool_id, "pack"]
            else:
                remove(pack)
                manifest.pop(archive, None)
                print(f"demo-data: {forms[0]} not written ({why}); the game has no voices", file=sys.stderr)
            continue
        os.makedirs(os.path.dirname(pack), exist_ok=True)
        if packing:
            # A new lucent-tool may write archives differently: its identity is part of the key.
            pack_key = key + ":" + tool_id
            if manifest.get(archive) == [pack_key, "pack"] and os.path.isfile(pack):
                continue
            done, why = write_pack(args.tool, files, pack)
            if done:
                remove(folder)
                manifest[archive] = [pack_key, "pack"]
                continue
            print(f"demo-data: cannot write archives ({why}); writing plain folders instead",
                  file=sys.stderr)
            packing = False
        if manifest.get(archive) != [key, "folder"] or not os.path.isdir(folder):
            write_folder(files, folder)
        remove(pack)
        manifest[archive] = [key, "folder"]
    if not packing:
        # Packs are mounted in pairs: never leave one archive next to a fallback folder.
        for archive in archives:
            forms = forms_of(archive)
            if forms and forms[1] and manifest.get(archive, [None, None])[1] == "pack":
                write_folder(archives[archive], os.path.join(args.out, forms[1]))
                remove(os.path.join(args.out, forms[0]))
                manifest[archive] = [digest(archives[archive]), "folder"]
    for archive in list(manifest):
        if archive.endswith(":files") or archive in archives:
            continue
        forms = forms_of(archive)
        if forms is None:
            for name in manifest.get(archive + ":files", []):
                remove(os.path.join(args.out, plain_folder(archive), name))
            manifest.pop(archive + ":files", None)
        else:
            for name in forms:
                if name:
                    remove(os.path.join(args.out, name))
        del manifest[archive]
    with open(manifest_path, "w", encoding="utf-8") as handle:
        json.dump(manifest, handle, indent=1, sort_keys=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
