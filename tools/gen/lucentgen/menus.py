"""Pictures of the title's menus: the save and load screens, the album and the sound room.

Everything sits where the forms put it: the save screens draw a light card behind the ten slot
rows (372, 156 + 38 i; the rows' text is black), the album leaves the twenty thumbnail places
(74 + 232 c, 104 + 137 r) dark for the thumbnails, the sound room writes the 19 titles into the
names picture at the rows of the entry buttons. Words come from demo/art/texts.ini.
"""
import numpy as np

from . import art, ui
from .files import write_png
from .sources import Theme

FOUR = ["normal", "focus", "down", "disabled"]          # 4-cell buttons
FIVE = ["normal", "focus", "selected", "down", "disabled"]  # the sound room's controls


# ---- save and load --------------------------------------------------------------------------

def save_screen(theme, words, title):
    rgb = ui.background(theme, title, words["subtitle"], seed=1)
    rgb = ui.glass(rgb, 340, 118, 930, 610, theme, 0.55)
    rgb = ui.paper(rgb, 366, 150, 872, 540)
    ys, xs = art.grid(ui.W, ui.H)
    for i in range(1, 10):  # thin rules between the rows
        y = 156 + 38 * i
        rgb = art.blend(rgb, (200, 184, 160), np.exp(-((ys - y) / 0.6) ** 2) * (xs > 376) * (xs < 862))
    rgb = art.blend(rgb, (200, 184, 160), np.exp(-((xs - 637) / 0.6) ** 2) * (ys > 156) * (ys < 536) * 0.7)
    rgb = ui.text(rgb, words["slot_head"], (380, 134), 16, theme.ink)
    rgb = ui.text(rgb, words["file_head"], (645, 134), 16, theme.ink)
    rgb = ui.text(rgb, words["hint"], (380, 575), 16, (200, 200, 220))
    # The scroll track beside the rows.
    track = art.shape_mask(ui.W, ui.H, lambda d, s: d.rounded_rectangle([878 * s, 187 * s, 902 * s, 498 * s],
                                                                         radius=10 * s, fill=255), scale=2)
    return art.to_image(art.blend(rgb, (20, 20, 44), track * 0.8))


def save_pictures(theme):
    words = theme.texts["save_menu"]
    out = {
        "Game_Cn/SaveSaveScreen.png": save_screen(theme, words, words["save_title"]),
        "Game_Cn/SaveLoadScreen.png": save_screen(theme, words, words["load_title"]),
        "Game/SaveSelect.png": ui.highlight(theme, 493, 53, colour=(236, 150, 120)),
        "Game/SaveScrollUp.png": ui.button_sheet(theme, 28, 28, FOUR, icon=ui.icon_arrow("up"), radius=8),
        "Game/SaveScrollDown.png": ui.button_sheet(theme, 28, 28, FOUR, icon=ui.icon_arrow("down"), radius=8),
        "Game/SaveScrollBar.png": ui.button_sheet(theme, 28, 146, ["normal", "focus"], radius=12),
        "Game_Cn/SaveSaveBtn.png": ui.button_sheet(theme, 104, 36, FOUR, label=words["save"]),
        "Game_Cn/SaveLoadBtn.png": ui.button_sheet(theme, 104, 36, FOUR, label=words["load"]),
        "Game_Cn/SaveCloseBtn.png": ui.button_sheet(theme, 104, 36, FOUR, label=words["close"]),
    }
    return out


# ---- album ----------------------------------------------------------------------------------

def album_background(theme, words, page3):
    rgb = ui.background(theme, words["title"], words["subtitle"], seed=2 + page3)
    rgb = ui.glass(rgb, 52, 90, 1228, 636, theme, 0.45)
    thumbs = 5 if page3 else 20
    for i in range(20):
        x, y = 74 + 232 * (i % 5), 104 + 137 * (i // 5)
        rgb = ui.glass(rgb, x - 3, y - 3, x + 211, y + 123, theme, 0.7 if i < thumbs else 0.25, edge=i < thumbs)
        if i < thumbs:  # an empty place shows a small note mark until its album opens
            rgb = ui.text(rgb, "♪", (x + 104, y + 60), 28, (90, 90, 130), font=art.FONT_CN, anchor="mm")
    rgb = ui.text(rgb, words["good"], (440, 670), 18, theme.ink, anchor="rm")
    rgb = ui.text(rgb, words["bad"], (440, 702), 18, theme.ink, anchor="rm")
    for y in (670, 702):
        rgb = ui.text(rgb, "/", (478, y), 22, theme.glow, font=art.FONT_SANS_BOLD, anchor="mm")
    return art.to_image(rgb)


def album_pictures(theme):
    words = theme.texts["album"]
    page_looks = ["normal"] + ["focus"] * 7 + ["selected", "disabled"]
    out = {
        "Game_Cn/AlbumBG1.png": album_background(theme, words, False),
        "Game_Cn/AlbumBG2.png": album_background(theme, words, True),
        "Game/AlbumHikari.png": ui.highlight(theme, 208, 120, cells=3, colour=(255, 220, 160)),
        "Game/AlbumNum.png": ui.digits(theme, 24, 30),
        "Game_Cn/AlbumBtnExit.png": ui.button_sheet(theme, 160, 48, FOUR, label=words["exit"]),
    }
    for page in (1, 2, 3):
        out[f"Game_Cn/AlbumP{page}.png"] = ui.button_sheet(theme, 120, 36, page_looks, label=words[f"page{page}"])
    return out


# ---- sound room -----------------------------------------------------------------------------

def sound_screen(theme, words):
    rgb = ui.background(theme, words["title"], words["subtitle"], seed=5)
    rgb = ui.glass(rgb, 200, 126, 1188, 656, theme, 0.5)
    ys, xs = art.grid(ui.W, ui.H)
    for i in range(12):  # faint bands behind the entry rows
        for x0, x1 in ((222, 626), (762, 1166)):
            y = 141 + 43 * i
            if x0 == 762 and i > 6:
                continue
            band = (xs > x0) * (xs < x1) * (ys > y) * (ys < y + 28)
            rgb = art.blend(rgb, (255, 255, 255), band * 0.05)
    rgb = ui.glass(rgb, 860, 500, 1140, 600, theme, 0.5)
    rgb = ui.text(rgb, words["track"], (880, 574), 16, theme.ink)
    rgb = ui.text(rgb, words["time"], (1020, 574), 16, theme.ink, anchor="rm")
    rgb = ui.text(rgb, ":", (1067, 573), 20, theme.glow, font=art.FONT_SANS_BOLD, anchor="mm")
    return art.to_image(rgb)


def song_names(theme, words):
    w, h = 944, 501
    rgb = np.zeros((h, w, 3)) + np.array(theme.shadow, dtype=float)
    alpha = np.zeros((h, w))
    for entry in range(19):
        x, y = (0, 43 * entry) if entry < 12 else (540, 43 * (entry - 12))
        label = f"{entry + 1:02d}  {words[str(entry)]}"
        mask = art.text_mask(w, h, label, art.FONT_CN, 18, (x + 14, y + 15), anchor="lm", spacing=2)
        shadow = art.blur_mask(mask, 1.5)
        rgb = art.blend(rgb, theme.ink, mask)
        alpha = np.maximum(alpha, np.maximum(mask * 255, shadow * 150))
    return art.to_image(rgb, alpha)


def sound_pictures(theme):
    words = theme.texts["sound_room"]
    out = {
        "Game_Cn/SoundScreen.png": sound_screen(theme, words),
        "Game_Cn/SoundSongName.png": song_names(theme, words),
        "Game/SoundSelect.png": ui.highlight(theme, 317, 28, colour=(236, 150, 120)),
        "Game/SoundTimeNum.png": ui.digits(theme, 14, 20),
        "Game_Cn/SoundBtnExit.png": ui.button_sheet(theme, 160, 40, FOUR, label=words["exit"]),
    }
    for name, icon in (("Back", ui.icon_back), ("Play", ui.icon_play), ("Stop", ui.icon_stop), ("Next", ui.icon_next)):
        out[f"Game/SoundBtn{name}.png"] = ui.button_sheet(theme, 40, 40, FIVE, icon=icon, radius=10)
    out["Game/SoundBtnOneRep.png"] = ui.button_sheet(theme, 24, 24, FIVE, icon=ui.icon_repeat(True), radius=6)
    out["Game/SoundBtnAllRep.png"] = ui.button_sheet(theme, 24, 24, FIVE, icon=ui.icon_repeat(False), radius=6)
    return out


def generate(demo_dir, out_dir, tool=""):
    theme = Theme(demo_dir)
    for pictures in (save_pictures(theme), album_pictures(theme), sound_pictures(theme)):
        for name, image in pictures.items():
            write_png(f"{out_dir}/{name}", image)
