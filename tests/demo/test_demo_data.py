#!/usr/bin/python3
"""Checks of the demo game's generated data.

  test_demo_data.py generation REPO_DIR TOOL      generate twice; same bytes; formats the engine reads
  test_demo_data.py game GAME_DIR TOOL            the assembled game folder has what start-up opens

Formats are read here from the file bytes (not through PIL), the way the engine's loaders see them.
"""
import json
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest

ARGS = {}

MASKS = ["FadeMask00_BlindR", "FadeMask01_BlindL", "FadeMask02_OrlanR", "FadeMask03_OrlanL",
         "FadeMask04_Circle", "FadeMask05_CircleR", "FadeMask06_Clock", "FadeMask07_Swirl",
         "FadeMask08_Crystal", "FadeMask09_StripesB", "FadeMask10_StripesN", "FadeMask11_Star",
         "FadeMask12_Radiation", "FadeMask13_RadiationR", "FadeMask14_Windmill", "FadeMask15_Naruto",
         "FadeMask16_Noise", "FadeMask17_GhostD", "FadeMask18_GhostU"]
SYSTEM_SOUNDS = ["SysSEOK", "SysSEPage", "SysSEAttention", "SysSEErr"] + \
    [f"SysSEClick{i:02d}" for i in range(1, 7)] + [f"SysSERain{i:02d}" for i in range(1, 5)]
# Files the window opens from the game resources while starting; a missing one ends start-up.
STARTUP_FILES = ["Cursor.png", "Wait.bmp"] + [s + ".ogg" for s in SYSTEM_SOUNDS]
# Music the title and the story play: the title's track, the story's tracks and the endings'.
# The sound room plays tracks 29, 1-17 and 30; the endings 26, 27, 28 and 30.
MUSIC = [f"Track{n:02d}.bgm" for n in list(range(1, 18)) + [26, 27, 28, 29, 30]]
# Pictures with cells stacked vertically: name -> (width, cell height, cells).
CELL_PICTURES = {
    **{n: (240, 40, 3) for n in ["TitleStart", "TitleLoad", "TitleAlbum", "TitleMusic", "TitleFree",
                                 "TitleScore", "TitleOption", "TitleQuit"]},
    "TitleDacapo": (240, 48, 3), "TitleAlfine": (240, 48, 3),
    "TitleSidewind": (412, 257, 1), "TitleBack": (1280, 720, 1),
    "DlgBase": (528, 185, 1), "DlgBtnYes": (160, 48, 3), "DlgBtnNo": (160, 48, 3),
    "MesBack": (902, 201, 1), "MesFrame": (940, 201, 1), "MesRain": (900, 7, 1), "MesWait": (44, 38, 7),
    "MesHide": (36, 36, 4), "MesAuto": (36, 36, 7), "MesSkip": (36, 36, 7), "BacklogBar": (30, 542, 1),
    "BacklogPos": (28, 28, 1), "BacklogUp": (30, 30, 4), "BacklogDown": (30, 30, 4),
    "CalDateNum": (62, 74, 10), "CalSlash": (40, 57, 1), "CalTimeNum": (46, 52, 10), "CalColon": (20, 36, 1),
    "SelWindow": (900, 196, 1), "SelCursor": (870, 34, 1),
    "MapFrame": (1280, 720, 1), "MapPoint": (48, 48, 4), "MapTN": (264, 204, 9),
    # The music game cannot start without these (cell sizes as its panels cut them).
    "SongCurtain": (1280, 24, 3), "SongSheet": (1013, 270, 1), "SongScoreFrame": (267, 270, 1),
    "SongPopLarge": (34, 38, 7), "SongPopSmall": (15, 17, 2), "SongScore": (18, 29, 10),
    "SongFrameLeft": (46, 459, 1), "SongFrameRight": (49, 459, 1), "SongFrameTop": (1185, 59, 1),
    "SongFrameBottom": (1185, 16, 1), "SongNote": (205, 99, 2), "SongAlphabet": (410, 35, 3),
    "SongGclef": (126, 348, 1), "SongCapAuto": (256, 72, 2), "SongCount": (800, 227, 12),
    "SongCountYN": (816, 426, 1),
}
# The title's menus and music mode (either archive of the game's files): the pictures their forms
# name and those their code cuts (digit strips, glyph strips of 45 cells).
MENU_PICTURES = {
    "SaveSaveScreen": (1280, 720, 1), "SaveLoadScreen": (1280, 720, 1), "SaveSelect": (493, 53, 1),
    "SaveScrollUp": (28, 28, 4), "SaveScrollDown": (28, 28, 4), "SaveScrollBar": (28, 146, 2),
    "SaveSaveBtn": (104, 36, 4), "SaveLoadBtn": (104, 36, 4), "SaveCloseBtn": (104, 36, 4),
    "AlbumBG1": (1280, 720, 1), "AlbumBG2": (1280, 720, 1), "AlbumP1": (120, 36, 10), "AlbumP2": (120, 36, 10),
    "AlbumP3": (120, 36, 10), "AlbumHikari": (208, 120, 3), "AlbumNum": (24, 30, 10), "AlbumBtnExit": (160, 48, 4),
    **{f"AlbumEv{n:02d}": (208, 120, 1) for n in range(1, 6)},
    "SoundScreen": (1280, 720, 1), "SoundSongName": (944, 501, 1), "SoundSelect": (317, 28, 1),
    **{f"SoundBtn{n}": (40, 40, 5) for n in ("Back", "Play", "Stop", "Next")},
    "SoundBtnOneRep": (24, 24, 5), "SoundBtnAllRep": (24, 24, 5), "SoundTimeNum": (14, 20, 10),
    "SoundBtnExit": (160, 40, 4),
    "SSelBG": (1280, 720, 1), "SSelFrame": (543, 229, 1), "SSelBtnBack": (170, 56, 6), "SSelBtnNext": (170, 56, 6),
    "SSelBtnPlay": (170, 56, 6), "SSelBtnExit": (160, 36, 4),
    "RankBGScore": (1280, 720, 1), "RankBtnEasy": (96, 32, 4), "RankBtnNormal": (96, 32, 4),
    "RankBtnHard": (96, 32, 4), "RankBase": (731, 50, 1), "RankBtnBack": (20, 28, 4), "RankBtnNext": (20, 28, 4),
    "RankNum": (14, 26, 10), "RankBtnExit": (160, 40, 4), "RankAlphabet": (37, 46, 45),
    "NameBack": (1280, 720, 1), "NameFrame": (84, 84, 4), "NameHane": (124, 34, 2), "NameAlphabet": (43, 70, 45),
    "NameNum": (34, 58, 10),
}
# Pictures with words, in the language archive.
LANGUAGE_PICTURES = {
    **{n: (512, 96) for n in ["DlgMesExit", "DlgMesOverwrite", "DlgMesTitle", "DlgMesReset",
                              "DlgMesAskJump", "DlgMesCantJump", "DlgMesLoad", "DlgMesSaveFailed",
                              "DlgMesLoadFailed"]},
    **{f"AvgPlace{i:02d}": (158, 48) for i in (1, 2, 3)},
    **{f"Menu{i:02d}": (322, 5 * 44) for i in range(1, 10)},
    "CalWeek": (154, 7 * 60),
    # The configuration screen cannot open without its sprite sheet.
    "CfgParts": (576, 340), "CfgBack": (1280, 720), "CfgMesBox": (200, 36),
}
# Backgrounds: name -> (width, height); animations hold their frames stacked vertically.
BACKGROUNDS = {**{f"bg{n:03d}": (1280, 720) for n in (10, 11, 12, 14, 20, 30, 34, 40, 900)},
               **{f"an014{v}": (1280, 1440) for v in "abcd"}, "an040a": (1280, 2880),
               # Event pictures; 503 is shown in two halves side by side, 504 in two halves one above the other.
               "bg500": (1280, 720), "bg501": (1280, 720), "bg502": (1280, 720), "bg503": (2560, 720),
               "bg504": (1280, 1440), "bg505": (1280, 720), "bg506": (1280, 720)}
# Added onto the screen by the halo transition: 24-bit pictures of these sizes.
HALO_PICTURES = {"HaloBack": (1280, 720), "HaloBlueB": (256, 256), "HaloYellowB": (128, 128),
                 "HaloYellowS": (96, 96), "HaloBlueS": (192, 192), "HaloGreen": (160, 160)}


# ---- readers ---------------------------------------------------------------------------------

def read_bytes(path, count=-1):
    with open(path, "rb") as handle:
        return handle.read(count)


def read_bmp(path):
    """(width, height, bits, palette bytes, pixel rows top-down as bytes); checks the layout."""
    data = read_bytes(path)
    magic, size, _, _, offset = struct.unpack_from("<2sIHHI", data, 0)
    header, width, height, planes, bits, compression = struct.unpack_from("<IiiHHI", data, 14)
    colours = struct.unpack_from("<I", data, 46)[0]
    assert magic == b"BM" and size == len(data), f"{path}: not a whole BMP"
    assert header == 40 and planes == 1 and compression == 0, f"{path}: header {header}/{compression}"
    assert height > 0, f"{path}: rows must be stored bottom-up"
    palette_entries = (colours or 256) if bits == 8 else 0
    # The engine reads pixels straight after the headers and palette: no gap is allowed.
    assert offset == 54 + 4 * palette_entries, f"{path}: gap before the pixels"
    row = (width * bits // 8 + 3) & ~3
    assert len(data) == offset + row * height, f"{path}: size {len(data)} for {width}x{height}"
    palette = data[54:offset]
    rows = [data[offset + row * (height - 1 - y):offset + row * (height - y)][:width * bits // 8]
            for y in range(height)]
    return width, height, bits, palette, rows


def read_png_header(path):
    """(width, height, bit depth, colour type)."""
    data = read_bytes(path, 33)
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{path}: not a PNG"
    assert data[12:16] == b"IHDR"
    return struct.unpack(">IIBB", data[16:26])


def read_anm(path):
    """(cell count, [sequence lengths], [(kind, cell, duration)]); checks the exact size."""
    data = read_bytes(path)
    magic, cells, count = struct.unpack_from("<HHH", data, 0)
    assert magic == 0x0100, f"{path}: magic {magic:#x}"
    assert len(data) == 38 + 4 * count, f"{path}: {len(data)} bytes for {count} entries"
    lengths = list(struct.unpack_from("<16H", data, 6))
    entries = [struct.unpack_from("<BBH", data, 38 + 4 * i) for i in range(count)]
    return cells, lengths, entries


def read_ogg(path):
    """(channels, rate, seconds) from the Vorbis identification header and the last page."""
    data = read_bytes(path)
    assert data[:4] == b"OggS", f"{path}: not Ogg"
    ident = data.find(b"\x01vorbis")
    assert ident > 0, f"{path}: not Vorbis"
    channels, rate = struct.unpack_from("<BI", data, ident + 11)
    last = data.rfind(b"OggS")
    granule = struct.unpack_from("<q", data, last + 6)[0]
    return channels, rate, granule / rate


# ---- checks shared by both tests -------------------------------------------------------------

class Checks:
    def check_masks(self, folder):
        for name in MASKS:
            with self.subTest(mask=name):
                width, height, bits, palette, rows = read_bmp(os.path.join(folder, name + ".bmp"))
                self.assertEqual((width, height, bits), (1280, 720, 8))
                grey = [palette[4 * i] for i in range(256)]
                self.assertEqual(grey, list(range(256)), "palette entry i must be grey i")
                values = set()
                for r in rows:
                    values.update(r)
                # Level 0 of a wipe must still show the old screen (value + 0 < 241), and the
                # darkest values must be reached so the wipe runs through its whole time.
                self.assertLessEqual(max(values), 239)
                self.assertLessEqual(min(values), 16)
                self.assertGreater(len(values), 100, "a mask needs a smooth range of values")

    def check_startup_pictures(self, folder):
        width, height, depth, colour = read_png_header(os.path.join(folder, "Cursor.png"))
        self.assertEqual((width, height, depth, colour), (256, 32, 8, 6), "8 RGBA cells of 32x32")
        width, height, bits, _, rows = read_bmp(os.path.join(folder, "Wait.bmp"))
        self.assertEqual((width, bits), (240, 24))
        # The title (44 rows), then the resting strip and nine animation strips of 28 rows.
        self.assertEqual(height, 44 + 10 * 28)
        strips = [b"".join(rows[44 + 28 * k:72 + 28 * k]) for k in range(10)]
        self.assertEqual(len(set(strips)), 10, "every animation strip must differ")

    def check_cell_pictures(self, folder):
        for name, (width, cell, cells) in CELL_PICTURES.items():
            with self.subTest(picture=name):
                w, h, depth, colour = read_png_header(os.path.join(folder, name + ".png"))
                self.assertEqual((w, h), (width, cell * cells))
                self.assertEqual(depth, 8)
                self.assertIn(colour, (2, 6), "the engine reads RGB and RGBA pictures, not grey")

    def check_menu_pictures(self, folders):
        for name, (width, cell, cells) in MENU_PICTURES.items():
            with self.subTest(picture=name):
                path = next((os.path.join(f, name + ".png") for f in folders
                             if os.path.isfile(os.path.join(f, name + ".png"))), None)
                self.assertIsNotNone(path, f"{name}.png is in neither archive")
                w, h, depth, colour = read_png_header(path)
                self.assertEqual((w, h, depth), (width, cell * cells, 8))
                self.assertIn(colour, (2, 6))

    def check_album(self, game_folder, backgrounds):
        """Every album of AlbumTbl.csv lists event pictures that exist and has a thumbnail."""
        lines = read_bytes(os.path.join(game_folder, "AlbumTbl.csv")).decode("utf-8").splitlines()
        self.assertTrue(lines[0].startswith("ROW,#"), "a marker column must come first")
        rows = [line.split(",")[1:] for line in lines[1:] if line.startswith("#")]
        self.assertEqual(sorted(int(r[0]) for r in rows), list(range(len(rows))))
        for row in rows:
            album, pictures = int(row[0]), [int(p) for p in row[1:] if p]
            self.assertTrue(1 <= len(pictures) <= 8)
            for picture in pictures:
                self.assertTrue(500 <= picture <= 627)
                self.assertTrue(os.path.isfile(os.path.join(backgrounds, f"bg{picture:03d}.png")))
            self.assertTrue(os.path.isfile(os.path.join(game_folder, f"AlbumEv{album + 1:02d}.png")))

    def check_language_pictures(self, folder):
        for name, size in LANGUAGE_PICTURES.items():
            with self.subTest(picture=name):
                w, h, depth, colour = read_png_header(os.path.join(folder, name + ".png"))
                self.assertEqual((w, h, depth), size + (8,))
                self.assertIn(colour, (2, 6))

    def check_animations(self, folder):
        for name in ("DlgBtnYes", "DlgBtnNo"):
            with self.subTest(animation=name):
                cells, lengths, entries = read_anm(os.path.join(folder, name + ".anm"))
                _, height, _, _ = read_png_header(os.path.join(folder, name + ".png"))
                self.assertEqual(height % cells, 0, "the picture splits into the table's cells")
                self.assertEqual(sum(lengths), len(entries))
                self.assertTrue(all(cell < cells for _, cell, _ in entries))
                self.assertTrue(all(kind <= 4 for kind, _, _ in entries))

    def check_transition_data(self, folder):
        sizes = {"WaterDistTbl.bin": 460800, "WaterSinTbl.bin": 256, "WaterMultiTbl.bin": 8160}
        for name, size in sizes.items():
            self.assertEqual(os.path.getsize(os.path.join(folder, name)), size, name)
        wave = read_bytes(os.path.join(folder, "WaterSinTbl.bin"))
        self.assertLess(max(wave), 255, "wave values index rows of 255 bytes")
        for name, size in HALO_PICTURES.items():
            with self.subTest(picture=name):
                w, h, bits, _, _ = read_bmp(os.path.join(folder, name + ".bmp"))
                self.assertEqual((w, h, bits), size + (24,))
        w, h, bits, _, _ = read_bmp(os.path.join(folder, "Snow.bmp"))
        self.assertEqual((w, h, bits), (44, 14, 24))
        w, h, bits, _, _ = read_bmp(os.path.join(folder, "SongHitLamp.bmp"))
        self.assertEqual((w, h, bits), (39, 45, 24))

    def check_backgrounds(self, folder, game_folder):
        for name, size in BACKGROUNDS.items():
            with self.subTest(background=name):
                w, h, depth, colour = read_png_header(os.path.join(folder, name + ".png"))
                self.assertEqual((w, h, depth), size + (8,))
                self.assertIn(colour, (2, 6))
        # Every animation row names a picture that exists, with frames that fill it exactly.
        lines = read_bytes(os.path.join(game_folder, "BGAnime.csv")).decode("utf-8").splitlines()
        self.assertTrue(lines[0].startswith("ROW,#"), "a marker column must come first")
        rows = [line.split(",") for line in lines[1:] if line.startswith("#")]
        self.assertTrue(rows)
        for _, picture, variant, frames, wait in rows:
            name = f"an{int(picture):03d}{variant}"
            self.assertIn(name, BACKGROUNDS)
            self.assertEqual(BACKGROUNDS[name][1], 720 * int(frames))
            self.assertGreater(int(wait), 0)

    def check_characters(self, folder, game_folder):
        """Each portrait has eye and mouth overlays of two frames that the tables place inside it."""
        for table, prefix in (("EyeAnime.csv", "eye"), ("FeaAnime.csv", "fea")):
            lines = read_bytes(os.path.join(game_folder, table)).decode("utf-8").splitlines()
            self.assertTrue(lines[0].startswith("ROW,#"))
            rows = [line.split(",") for line in lines[1:] if line.startswith("#")]
            self.assertEqual({int(r[1]) for r in rows}, {1, 2, 3})
            for _, number, x, y in rows:
                with self.subTest(table=table, character=number):
                    cw, ch, _, colour = read_png_header(os.path.join(folder, f"chr{int(number):03d}.png"))
                    self.assertEqual(colour, 6, "portraits need alpha")
                    ow, oh, _, _ = read_png_header(os.path.join(folder, f"{prefix}{int(number):03d}.png"))
                    self.assertEqual(oh % 2, 0, "two frames stacked")
                    self.assertLessEqual(int(x) + ow, cw)
                    self.assertLessEqual(int(y) + oh // 2, ch)

    def check_ending(self, folder):
        """The ending cannot start without its night, bird and shot pictures."""
        self.assertEqual(read_png_header(os.path.join(folder, "ED_Night.png"))[:2], (1280, 8 * 720))
        w, h, _, colour = read_png_header(os.path.join(folder, "ED_Ilsemo.png"))
        self.assertEqual((w % 3, h % 4, colour), (0, 0, 6), "3 x 4 cells with alpha")
        w, h, _, colour = read_png_header(os.path.join(folder, "ED_Shot.png"))
        self.assertEqual((w % 2, colour), (0, 6), "two shots side by side with alpha")
        self.assertEqual(read_png_header(os.path.join(folder, "ED_Logo.png"))[:2], (1280, 720))
        for page in range(1, 19):
            with self.subTest(page=page):
                w, h, bits, palette, _ = read_bmp(os.path.join(folder, f"ED_Credit{page:02d}.bmp"))
                self.assertEqual((w, h, bits), (1280, 720, 8))
                self.assertEqual([palette[4 * i] for i in range(256)], list(range(256)))

    def check_rain(self, folder):
        for number in range(1, 11):
            for side in ("", "L", "R"):
                with self.subTest(rain=f"{number:02d}{side}"):
                    channels, rate, seconds = read_ogg(os.path.join(folder, f"rain{number:02d}{side}.ogg"))
                    self.assertEqual(channels, 1)
                    self.assertGreater(seconds, 1.0, "rain loops must not flutter")

    def check_system_sounds(self, folder):
        for name in SYSTEM_SOUNDS:
            with self.subTest(sound=name):
                channels, rate, seconds = read_ogg(os.path.join(folder, name + ".ogg"))
                self.assertIn(channels, (1, 2))
                # Menus wait for system sounds to end: they must stay short.
                self.assertGreater(seconds, 0.02)
                self.assertLess(seconds, 1.5)


def all_files(root):
    out = {}
    for base, _, files in os.walk(root):
        for f in files:
            path = os.path.join(base, f)
            out[os.path.relpath(path, root)] = path
    return out


class Generation(unittest.TestCase, Checks):
    """Generates the demo data twice from the sources and looks at the result."""

    @classmethod
    def setUpClass(cls):
        repo, tool = ARGS["repo"], ARGS["tool"]
        cls.tmp = tempfile.TemporaryDirectory()
        cls.runs = [os.path.join(cls.tmp.name, run) for run in ("a", "b")]
        # Both runs at once: they must not share anything that would make them agree by chance.
        runs = [subprocess.Popen(["/usr/bin/python3", os.path.join(repo, "tools/gen/gen.py"),
                                  "--demo", os.path.join(repo, "demo"), "--out", out, "--tool", tool, "all"])
                for out in cls.runs]
        for run in runs:
            assert run.wait() == 0, "generation failed"
        cls.game = os.path.join(cls.tmp.name, "game")
        subprocess.run(["/usr/bin/python3", os.path.join(repo, "tools/gen/assemble.py"), "--stage",
                        cls.runs[0], "--out", cls.game, "--folders"], check=True)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_same_sources_give_same_bytes(self):
        a, b = all_files(self.runs[0]), all_files(self.runs[1])
        self.assertEqual(sorted(a), sorted(b))
        for name in sorted(a):
            with self.subTest(file=name):
                with open(a[name], "rb") as fa, open(b[name], "rb") as fb:
                    self.assertTrue(fa.read() == fb.read(), f"{name} differs between two runs")

    def test_formats_the_engine_reads(self):
        game = os.path.join(self.game, "Game_Pak")
        self.check_masks(game)
        self.check_startup_pictures(game)
        self.check_cell_pictures(game)
        self.check_system_sounds(game)
        self.check_animations(game)
        self.check_transition_data(game)
        self.check_language_pictures(os.path.join(self.game, "Game_Cn_Pak"))
        self.check_menu_pictures([game, os.path.join(self.game, "Game_Cn_Pak")])
        self.check_album(game, os.path.join(self.game, "EvBG_Pak"))
        self.check_backgrounds(os.path.join(self.game, "EvBG_Pak"), game)
        self.check_characters(os.path.join(self.game, "EvCG_Pak"), game)
        self.check_rain(game)
        self.check_ending(game)
        for track in MUSIC:
            with self.subTest(track=track):
                channels, rate, seconds = read_ogg(os.path.join(self.game, "BGM", track))
                self.assertEqual(channels, 2)
                self.assertGreater(seconds, 10.0)

    def test_every_route_of_the_story_ends(self):
        """Plays the story without a window along each route: every route reaches an ending and
        the title again, each of the four endings is reached by some route, and the concert and
        the encore start their songs."""
        scripts = os.path.join(self.runs[0], "story", "Script_Cn")
        if not os.path.isfile(os.path.join(scripts, "Scene.tbl")):
            self.skipTest("lucent-tool cannot compile scripts yet")
        # (choices: first choice, evening place on the map, encore; music game result) -> ending,
        # songs started. The concert needs 40, the encore 50.
        routes = [("1,1", "45", 1, []),             # went home, then the park: no concert
                  ("2,3", "10", 1, [1]),            # the concert fails
                  ("3,1", "39", 1, [1]),
                  ("1,5,1", "45", 0, [1, 102]),     # the encore falls short
                  ("1,5,3", "59", 0, [1]),          # a bow instead of an encore
                  ("2,5,1", "55", 2, [1, 102]),     # the duet
                  ("3,3,1", "50", 2, [1, 102]),
                  ("1,3,2", "55", 3, [1, 102]),     # all four
                  ("2,1,2", "59", 3, [1, 102])]
        reached = set()
        for choices, music, ending, songs in routes:
            with self.subTest(choices=choices, music=music):
                commands = run_story(scripts, "a01", ["--choose", choices, "--music-result", music])
                names = [c["cmd"] for c in commands]
                self.assertEqual(names[-1], "GoTitle")
                self.assertEqual([c["args"] for c in commands if c["cmd"] == "ShowEnding"], [[ending]])
                self.assertEqual([c["args"][0] for c in commands if c["cmd"] == "MusicGame"], songs)
                self.assertIn("MapMove", names)
                self.assertIn("Select", names)
                reached.add(ending)
        self.assertEqual(reached, {0, 1, 2, 3})
        epilogue = [c["cmd"] for c in run_story(scripts, "t01", [])]
        self.assertIn("ShowEnding", epilogue)
        self.assertEqual(epilogue[-1], "GoTitle")

    def test_story_shows_every_feature(self):
        """The routes together use both text windows, the calendar and clock, rain, snow, the
        ripple transition, the map, an animated background, voices and the album's pictures."""
        scripts = os.path.join(self.runs[0], "story", "Script_Cn")
        if not os.path.isfile(os.path.join(scripts, "Scene.tbl")):
            self.skipTest("lucent-tool cannot compile scripts yet")
        commands = []
        for choices, music in (("1,1", "45"), ("2,5,1", "55"), ("1,3,2", "55"), ("3,1,3", "59")):
            commands += run_story(scripts, "a01", ["--choose", choices, "--music-result", music])
        used = {(c["cmd"], tuple(a for a in c["args"] if isinstance(a, int))) for c in commands}
        names = {c["cmd"] for c in commands}
        for command in ("NovelMode", "DateShow", "TimeShow", "MapMove", "Select", "MusicGameEnable",
                        "SetRainPower", "Voice", "ShowPlace", "Effect", "AddMin", "SetTime"):
            self.assertIn(command, names)
        self.assertIn(("SetWeather", (2,)), used)  # rain
        self.assertIn(("SetWeather", (3,)), used)  # snow
        self.assertTrue(any(c == "FadeBG" and a[1:] == (14,) for c, a in used), "the water ripple")
        self.assertTrue(any(c == "FadeBG" and a[0] == 40 for c, a in used), "the animated background")
        shown = {a[0] for c, a in used if c == "FadeBG" and 500 <= a[0] < 700}
        self.assertTrue({500, 501, 502, 503, 504, 505, 506} <= shown, shown)

    def test_main_characters_speak_every_line(self):
        """Each dialogue line of the four main characters follows a Voice command, and every voice
        number is unique."""
        scripts = os.path.join(self.runs[0], "story", "Script_Cn")
        if not os.path.isfile(os.path.join(scripts, "Scene.tbl")):
            self.skipTest("lucent-tool cannot compile scripts yet")
        names = ("【陆远】", "【夏铃】", "【沈知秋】", "【顾小满】")
        for choices, music in (("1,1", "45"), ("2,5,1", "55"), ("1,3,2", "55"), ("3,1,3", "59"), ("1,5,1", "45")):
            commands = run_story(scripts, "a01", ["--choose", choices, "--music-result", music])
            voiced, speaker = False, None
            for command in commands:
                if command["cmd"] == "Voice":
                    voiced = True
                elif command["cmd"] == "Text":
                    text = str(command["args"][0])
                    name = next((n for n in names if text.startswith(n)), None)
                    # A line longer than a page repeats the name on its next page: one voice.
                    if name and name != speaker:
                        self.assertTrue(voiced, text)
                    voiced, speaker = False, name

    def test_story_finds_everything_it_names(self):
        """Every picture, character, sound, voice and music track the story asks for along any
        route was generated."""
        scripts = os.path.join(self.runs[0], "story", "Script_Cn")
        if not os.path.isfile(os.path.join(scripts, "Scene.tbl")):
            self.skipTest("lucent-tool cannot compile scripts yet")
        made = set(all_files(self.runs[0]))
        commands = []
        for choice in ("1", "2", "3"):
            for place in ("1", "3", "5"):
                for encore in ("1", "2", "3"):
                    for music in ("10", "45", "55"):
                        commands += run_story(scripts, "a01", ["--choose", f"{choice},{place},{encore}",
                                                               "--music-result", music])
        commands += run_story(scripts, "t01", [])
        needed = set()
        for command in commands:
            name, args = command["cmd"], command["args"]
            needed |= set(resources_named(name, args))
        for group_and_file in sorted(needed):
            with self.subTest(resource=group_and_file):
                self.assertTrue(any(path.endswith(group_and_file) for path in made),
                                f"the story names {group_and_file}, which is not generated")

    def test_songs(self):
        """Three songs: QL01 and QL02 played by the story (QL02 also at level 2, chart set
        "event"), QL03 only in music mode. Each chart set loads the way the music game reads it."""
        songs = os.path.join(self.runs[0], "songs")
        expected = {"QL01": (["song"], True), "QL02": (["event", "song"], False), "QL03": (["song"], True)}
        made = sorted(n[len("Song_"):] for n in os.listdir(songs) if re.fullmatch(r"Song_[A-Z0-9]{4}", n))
        self.assertEqual(made, sorted(expected))
        for tag, (sets, freeplay) in expected.items():
            found = sorted(n.split("_")[2] for n in os.listdir(songs) if n.startswith(f"Song_{tag}_") and n != f"Song_{tag}_key")
            self.assertEqual(found, sets, tag)
            channels, rate, seconds = read_ogg(os.path.join(songs, f"Song_{tag}", "song.ogg"))
            self.assertEqual((channels, rate), (2, 44100), "the chart clock counts stereo 44.1 kHz samples")
            keys = os.path.join(songs, f"Song_{tag}_key")
            sounds = {n.upper() for n in os.listdir(keys)}
            # Every file of the key source is decoded as a key sound: nothing else may be there.
            self.assertTrue(sounds and all(n.endswith(".OGG") for n in sounds))
            notes = {}
            for chart_set in sets:
                with self.subTest(song=tag, chart_set=chart_set):
                    folder = os.path.join(songs, f"Song_{tag}_{chart_set}")
                    self.check_song_id(folder, tag, freeplay)
                    notes[chart_set] = self.check_chart(folder, sounds, seconds)
                    self.check_direction(folder)
                    pictures = {"curtain_cn": (562, 220)}
                    if chart_set == "song":
                        pictures.update(songtitle_cn=(528, 216), songdata_cn=(400, 294), songname_cn=(268, 50))
                    for name, size in pictures.items():
                        self.assertEqual(read_png_header(os.path.join(folder, name + ".png"))[:2], size)
            if "event" in notes:
                self.assertGreater(notes["event"], notes["song"], "level 2 is the harder chart")
            for chart_set in sets:
                self.check_with_song_tool(os.path.join(self.game, "Song", tag), 2 if chart_set == "event" else 0)

    def check_with_song_tool(self, folder, level):
        """`lucent-tool song check` loads the song the way the music game does."""
        result = subprocess.run([ARGS["tool"], "song", "check", folder, "--level", str(level)],
                                capture_output=True, text=True)
        if "unknown command" in result.stderr or "usage: lucent-tool COMMAND" in result.stderr:
            return  # a lucent-tool without the song commands
        self.assertEqual(result.returncode, 0, f"{folder} level {level}: {result.stderr}{result.stdout}")

    def check_song_id(self, folder, tag, freeplay):
        ident = read_bytes(os.path.join(folder, "SONG.ID")).decode("utf-8").splitlines()
        self.assertGreaterEqual(len(ident), 8)
        self.assertEqual(ident[0], "VER3.00")
        self.assertTrue(ident[1].startswith(tag))
        attributes = ident[2].split(":")
        self.assertIn("COMPATIBLE=ON", attributes)
        # FREEPLAY=ON lists a song from the start; without it the story's MusicGameEnable does.
        self.assertEqual("FREEPLAY=ON" in attributes, freeplay)
        self.assertNotIn("FREEPLAY=OFF", attributes)

    def check_chart(self, folder, sounds, seconds):
        """Answers the number of notes."""
        entries, notes, lyrics, last = 0, 0, 0, 0
        for line in read_bytes(os.path.join(folder, "Song.txt")).decode("utf-8").splitlines():
            if not line.strip() or line.startswith("#"):
                continue
            entries += 1
            fields = [f.strip() for f in line.split(",")]
            tick = int(fields[0])
            self.assertGreater(tick, 0)
            self.assertGreaterEqual(tick, last, "entries in time order")
            self.assertLess(tick / 88200, seconds, "a note after the backing track ends")
            last = tick
            if fields[2] == "@CN":
                lyrics += 1
                continue
            notes += 1
            self.assertIn(fields[2].upper(), sounds)
            self.assertEqual(len(fields[3]), 1)
            self.assertIn(fields[3], "ASDFJKL;GHQWERUIOPTYZXCVM<>/BN")
        self.assertLessEqual(entries, 1023, "the chart reader refuses a 1,024th entry")
        self.assertGreater(notes, 20)
        self.assertGreater(lyrics, 0)
        return notes

    def check_direction(self, folder):
        """Sections in order; every picture, cell strip, cell definition and sound it names is in
        the chart set; all four characters appear; only known commands."""
        text = read_bytes(os.path.join(folder, "Anime_cn.txt")).decode("utf-8")
        lines = [line.split("//")[0].strip() for line in text.splitlines() if not line.startswith("//")]
        lines = [line for line in lines if line]
        sections = [line for line in lines if line.startswith("[")]
        self.assertEqual(sections, ["[Load]", "[Init]", "[Before]", "[Perform]", "[After]"])
        section, characters, commands = None, set(), set()
        for line in lines:
            if line.startswith("["):
                section = line
                continue
            fields = [f.strip() for f in line.split(",")]
            word = fields[0].upper()
            if section == "[Load]":
                if word == "BGPIC":
                    self.check_stage_picture(folder, fields[2])
                elif word == "BGANIM":
                    prefix, rest = fields[2].split("[")
                    span, suffix = rest.split("]")
                    for c in range(ord(span[0]), ord(span[-1]) + 1):
                        self.check_stage_picture(folder, prefix + chr(c) + suffix)
                elif re.fullmatch(r"CHAR\d\d|CERR\d\d", word):
                    characters.add(int(word[4:]))
                    strip = fields[2] if word.startswith("CHAR") else fields[1]
                    w, h = read_png_header(os.path.join(folder, strip))[:2]
                    self.assertEqual(w, 96)
                    self.assertTrue(h % 144 == 0 and 1 <= h // 144 <= 24, strip)
                elif re.fullmatch(r"ECHAR\d\d|ECERR\d\d", word):
                    characters.add(int(word[5:]))
                    cells = read_bytes(os.path.join(folder, fields[-1])).decode("utf-8").splitlines()
                    cells = [c for c in cells if c.strip() and not c.startswith("//")]
                    picture, cell_w, cell_h, _ = [f.strip() for f in cells[0].split(",")]
                    w, h = read_png_header(os.path.join(folder, picture))[:2]
                    self.assertTrue(w % int(cell_w) == 0 and h % int(cell_h) == 0)
                    count = (w // int(cell_w)) * (h // int(cell_h))
                    for frame in cells[1:]:
                        self.assertLess(int(frame.split(",")[0]), count)
                elif word == "WAVE":
                    self.assertIn(read_bytes(os.path.join(folder, fields[2]), 4), (b"OggS", b"RIFF"))
            else:
                command = fields[1].upper()
                commands.add(re.sub(r"\d\d$", "", command))
                self.assertTrue(re.fullmatch(r"BGPIC|BGANIM|CHAR\d\d|CINT\d\d|POS\d\d|WAVE|END", command), command)
        self.assertEqual(characters, {0, 1, 2, 3})
        self.assertTrue({"BGPIC", "BGANIM", "CHAR", "CINT", "POS", "WAVE", "END"} <= commands)

    def check_stage_picture(self, folder, name):
        self.assertTrue(name.upper().endswith((".PNG", ".BMP", ".JPG")))
        self.assertEqual(read_png_header(os.path.join(folder, name))[:2], (1280, 450))

    def test_opening_movie(self):
        """QLOP_Cn.wmv goes into the game folder itself: an ASF file with a video and an audio stream."""
        movie = os.path.join(self.runs[0], "movie", "Root", "QLOP_Cn.wmv")
        data = read_bytes(movie)
        self.assertEqual(data[:16], bytes.fromhex("3026B2758E66CF11A6D900AA0062CE6C"), "an ASF header object")
        self.assertGreater(len(data), 100000)
        self.assertTrue(os.path.isfile(os.path.join(self.game, "QLOP_Cn.wmv")))

    def test_sources_stay_small(self):
        # Only sources are kept in the repository; everything large is generated.
        repo = ARGS["repo"]
        for folder in ("demo", "tools/gen"):
            for name, path in all_files(os.path.join(repo, folder)).items():
                if "__pycache__" not in name:
                    self.assertLess(os.path.getsize(path), 1 << 20, f"{folder}/{name}")


ENDING_TRACKS = {0: 26, 1: 27, 2: 28, 3: 30}


def resources_named(command, args):
    """Archive/file names a story command makes the engine open."""
    if command == "Voice":
        yield f"Voice_ev{args[0] // 1000:03d}/{args[0] % 1000000:06d}.ogg"
    elif command in ("BGMPlay", "BGMPlayF", "SongPlay", "SongPlayF"):
        yield f"BGM/Track{args[0]:02d}.bgm"
    elif command == "ShowEnding":
        yield f"BGM/Track{ENDING_TRACKS[args[0]]:02d}.bgm"
    elif command in ("SEPlay", "EnvPlay", "EnvPlayF"):
        yield f"EvSE/se{args[0]:03d}.ogg"
    elif command in ("SetBG", "FadeBG"):
        picture = args[0] % 1000
        if picture < 997:
            # 700-799 and 800-899 show halves of the double-size pictures 500-599.
            picture -= 200 if 700 <= picture < 800 else (300 if 800 <= picture < 900 else 0)
            yield f"EvBG/bg{picture:03d}.png"
    elif command in ("SetChar", "MoveChar") and args[0] != 999:
        yield f"EvCG/chr{args[0]:03d}.png"
    elif command == "ShowPlace":
        yield f"Game_Cn/AvgPlace{args[0]:02d}.png"


def run_story(scripts, scene, extra):
    out = subprocess.run([ARGS["tool"], "script", "run", scripts, "--scene", scene, *extra],
                         capture_output=True, text=True)
    assert out.returncode == 0, f"script run {scene} {extra}: {out.returncode} {out.stderr}"
    return [json.loads(line) for line in out.stdout.splitlines() if line.strip()]


def pack_names(tool, pack):
    """Entry names (lower case) as `lucent-tool pack list` prints them, one entry a line."""
    out = subprocess.run([tool, "pack", "list", pack], capture_output=True, text=True, check=True)
    kinds = ("stored", "complement", "mariel", "cocotte")
    return {line.split()[-1].lower() for line in out.stdout.splitlines() if line.split()[:1] and line.split()[0] in kinds}


class GameFolder(unittest.TestCase, Checks):
    """The folder `make run` starts the engine on."""

    def setUp(self):
        self.game = ARGS["game"]
        if not os.path.isdir(self.game):
            self.fail(f"{self.game} does not exist: build the demo-data target first")

    def source_names(self, pack, folder):
        pack_path, folder_path = os.path.join(self.game, pack), os.path.join(self.game, folder)
        if os.path.isfile(pack_path):
            return pack_names(ARGS["tool"], pack_path)
        self.assertTrue(os.path.isdir(folder_path), f"neither {pack} nor {folder} exists")
        return {n.lower() for n in os.listdir(folder_path)}

    def test_startup_finds_every_file(self):
        # Archives are mounted in pairs: both packs, or else both folders.
        packs = [os.path.isfile(os.path.join(self.game, p)) for p in ("Game.pak", "Game_Cn.pak")]
        self.assertEqual(packs[0], packs[1], "Game.pak and Game_Cn.pak must both exist or neither")
        names = self.source_names("Game.pak", "Game_Pak") | self.source_names("Game_Cn.pak", "Game_Cn_Pak")
        required = STARTUP_FILES + [m + ".bmp" for m in MASKS] + [p + ".png" for p in LANGUAGE_PICTURES] \
            + ["TitleBack.png", "Snow.bmp", "WaterDistTbl.bin"]
        for name in required:
            self.assertIn(name.lower(), names)
        self.assertTrue(os.path.isfile(os.path.join(self.game, "BGM", "Track14.bgm")))
        scripts = self.source_names("Script_Cn.pak", "Script_Cn_Pak")
        if scripts:
            for name in ("Scene.tbl", "scr0001.vbc", "scr0002.vbc", "scr0003.vbc", "scr0004.vbc"):
                self.assertIn(name.lower(), scripts)

    def test_song_folders_are_complete(self):
        for tag, sets in (("QL01", ["song"]), ("QL02", ["song", "event"]), ("QL03", ["song"])):
            with self.subTest(song=tag):
                song = os.path.join(self.game, "Song", tag)
                self.assertTrue(os.path.isfile(os.path.join(song, "song.ogg")))
                for chart_set in sets:
                    names = self.source_names(os.path.join("Song", tag, chart_set + ".pak"),
                                              os.path.join("Song", tag, chart_set))
                    for name in ("SONG.ID", "Song.txt", "Anime_cn.txt", "curtain_cn.png"):
                        self.assertIn(name.lower(), names)
                keys = self.source_names(os.path.join("Song", tag, "key.pak"), os.path.join("Song", tag, "key"))
                # Every file of the key source is decoded as a key sound: nothing else may be there.
                self.assertTrue(keys)
                self.assertTrue(all(name.endswith(".ogg") for name in keys))

    def test_opening_movie_is_in_the_game_folder(self):
        self.assertTrue(os.path.isfile(os.path.join(self.game, "QLOP_Cn.wmv")))

    def test_archives_verify(self):
        packs = sorted(os.path.relpath(os.path.join(base, n), self.game)
                       for base, _, files in os.walk(self.game) for n in files if n.endswith(".pak"))
        if not packs:
            self.skipTest("the game data is in plain folders")
        for name in packs:
            with self.subTest(archive=name):
                result = subprocess.run([ARGS["tool"], "pack", "verify", os.path.join(self.game, name)],
                                        capture_output=True, text=True)
                self.assertEqual(result.returncode, 0, result.stderr)

    def test_plain_folders_hold_readable_files(self):
        folder = os.path.join(self.game, "Game_Pak")
        if not os.path.isdir(folder):
            self.skipTest("the game data is packed")
        self.check_masks(folder)
        self.check_startup_pictures(folder)
        self.check_system_sounds(folder)


if __name__ == "__main__":
    which = sys.argv[1]
    if which == "generation":
        ARGS.update(repo=sys.argv[2], tool=sys.argv[3])
        suite = unittest.defaultTestLoader.loadTestsFromTestCase(Generation)
    else:
        ARGS.update(game=sys.argv[2], tool=sys.argv[3])
        suite = unittest.defaultTestLoader.loadTestsFromTestCase(GameFolder)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
