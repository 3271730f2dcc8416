"""The gallery's plays: each a scripted play of the demo (see the README's "Scripted play") and the
shots taken along it, in the order the contact sheet shows them.

A play starts in a new per-user folder, or in a copy of the folder another play left behind
(`after`), so that what a player unlocks (album pictures, the sound room, songs) is there.
Frames are frames of game time (30 a second); the same inputs always give the same frames."""
from dataclasses import dataclass, field


@dataclass
class Shot:
    frame: int
    name: str   # the frame's file name, without ".png"
    label: str  # what the contact sheet says
    play: str = ""


@dataclass
class Play:
    name: str
    frames: int
    inputs: list                  # (frame, "key Return"), (frame, "click X Y"), ...
    shots: list = field(default_factory=list)
    scene: str = ""               # --scene: start a new game at this scene
    settings: str = None          # QL.ini for a new per-user folder
    after: str = ""               # start in a copy of this play's per-user folder

    def keys_text(self):
        lines = [(f, i) for f, i in self.inputs] + [(s.frame, "shot " + s.name) for s in self.shots]
        return "".join("%d %s\n" % line for line in sorted(lines, key=lambda line: line[0]))


def every(first, last, step, what="key Return"):
    return [(f, what) for f in range(first, last, step)]


# The story plays by itself (auto mode) in the plays that only need to get somewhere.
AUTO = "[Game]\nAvgAutoMode=Auto\nAutoPlayWait=5000\n"

# Points of the 1280 x 720 picture.
MAP_PARK, MAP_ROOM, MAP_HALL = (343, 655), (633, 377), (943, 577)
SAVE_ROW3 = (500, 252)
SAVE_BUTTON = (697, 575)
MENU_SAVE = (620, 356)      # "save" in the story's system menu
CALIBRATE = (1093, 591)     # the configuration page's calibration button
ALBUM_CURTAIN_CALL = (1107, 150)  # the album's fifth picture, which the all-four ending opens
SONG_PLAY = (635, 675)      # song select's play button


def title_keys(downs):
    """Return at 60 skips the opening movie; the first Down lights the first button, each further
    Down the next one that can be chosen; Return takes it."""
    return [(60, "key Return")] + [(300 + 10 * i, "key Down") for i in range(downs)] + \
           [(300 + 10 * downs, "key Return")]


def ending_route():
    """Return, then Down 8 frames later, in a loop: the Down takes the encore's second choice (all
    four together); the loop stops before the ending so that its credits are not skipped."""
    keys = []
    for f in range(100, 2290, 24):
        keys += [(f, "key Return"), (f + 8, "key Down")]
    return keys


LANE_KEYS = ["A", "S", "D", "F", "J", "K", "L", ";"]


def mash(first, last, step=3):
    return [(f, "key " + k) for f in range(first, last, step) for k in LANE_KEYS]


def story_returns(first, last, step=24):
    return every(first, last, step)


PLAYS = [
    # From the start: the opening movie, the title, the configuration page and its calibration.
    Play("opening", 700, title_keys(6) + [(470, "click %d %d" % CALIBRATE), (620, "key Escape")], [
        Shot(40, "opening-movie", "Opening movie"),
        Shot(200, "title", "Title"),
        Shot(440, "config", "Configuration"),
        Shot(560, "calibration", "Calibration"),
    ]),
    # The first scene read line by line: text being revealed, a full page, rain, a choice.
    Play("story", 1150, story_returns(100, 1140), [
        Shot(130, "story-reveal", "Story: a line being revealed"),
        Shot(160, "story-page", "Story: the line written out"),
        Shot(1100, "rain", "Rain"),
        Shot(1145, "choice", "A choice"),
    ], scene="a01"),
    # The same scene's windows: backlog, hidden windows, the system menu, a confirmation dialog, and
    # a save into the third row (the load page shows it with its thumbnail).
    Play("story-windows", 900, story_returns(100, 400) + [
        (420, "wheel 1"), (470, "key Escape"),
        (500, "key A"), (530, "key Escape"),
        (560, "rclick 640 600"), (610, "key Escape"),
        (640, "key F7"), (690, "key Escape"),
        (720, "rclick 640 600"), (760, "click %d %d" % MENU_SAVE),
        (840, "click %d %d" % SAVE_ROW3), (870, "click %d %d" % SAVE_BUTTON),
    ], [
        Shot(450, "backlog", "Backlog"),
        Shot(515, "hidden-windows", "Windows hidden"),
        Shot(590, "system-menu", "System menu"),
        Shot(670, "dialog-jump", "Dialog: jump to the next choice"),
        Shot(860, "save-page", "Save: a row chosen"),
    ], scene="a01"),
    # The title's load page after that save: the saved row and its thumbnail.
    Play("load", 520, title_keys(2) + [(430, "click %d %d" % SAVE_ROW3)], [
        Shot(470, "save-thumbnails", "Load: a saved row with its thumbnail"),
    ], after="story-windows"),
    # The second scene: the novel page, a transition half-way, the town map with a place's
    # thumbnail, the park in the snow, and the next day's memory in the old-film effect.
    Play("evening", 1310, story_returns(100, 950) + [
        (1000, "move %d %d" % MAP_HALL), (1040, "click %d %d" % MAP_PARK),
    ] + story_returns(1100, 1310), [
        Shot(400, "novel-page", "Novel page"),
        Shot(700, "transition", "A transition half-way"),
        Shot(1030, "map", "Map: a place and its thumbnail"),
        Shot(1150, "snow", "Snow"),
        Shot(1300, "old-film", "Old-film effect"),
    ], scene="a02"),
    # The concert's song played by hand with no key pressed: the curtain, notes on the staff and a
    # lyric, misses, the continue question at the end and the end of the song.
    Play("music-miss", 2300, every(100, 460, 30) + [(2240, "key N")], [
        Shot(480, "music-start", "Music game: the stage before the first note"),
        Shot(1140, "music-play", "Music game: notes on the staff and a lyric"),
        Shot(1146, "music-play-next", "Music game: the notes moved on"),
        Shot(1500, "music-missed", "Music game: notes missed, the gauge low"),
        Shot(2200, "music-continue", "Music game: the continue question"),
        Shot(2270, "music-end", "Music game: the end"),
    ], scene="a03"),
    # The same song with every lane key struck every few frames: the notes in reach are hit and the
    # score goes up.
    Play("music-hit", 1150, every(100, 460, 30) + mash(560, 1140), [
        Shot(1146, "music-hit", "Music game: notes struck, the score going up"),
    ], scene="a03"),
    # The encore route played by itself to the ending for all four: the ending's scene, the credits
    # and the logo. It leaves a per-user folder with the ending seen, for the plays after it.
    Play("ending", 11000, ending_route(), [
        Shot(2400, "ending-scene", "Ending: the scene"),
        Shot(6000, "ending-credits", "Ending: the credits"),
        Shot(10760, "ending-logo", "Ending: the logo"),
    ], scene="a05", settings=AUTO),
    # After the ending the title offers the second starting scene, the sound room and the songs.
    Play("title-second", 700, title_keys(1) + [(400, "key Escape")] +
         [(430 + 10 * i, "key Down") for i in range(8)] + [(520, "key Return")], [
        Shot(380, "title-second-page", "Title: the second page"),
        Shot(560, "dialog-quit", "Dialog: quit the game"),
    ], after="ending"),
    Play("album", 560, title_keys(3) + [(450, "click %d %d" % ALBUM_CURTAIN_CALL)], [
        Shot(420, "album", "Album"),
        Shot(520, "album-picture", "Album: a picture"),
    ], after="ending"),
    Play("sound-room", 500, title_keys(4), [
        Shot(420, "sound-room", "Sound room"),
    ], after="ending"),
    Play("song-scores", 500, title_keys(6), [
        Shot(420, "song-scores", "Song scores"),
    ], after="ending"),
    # Music mode: song select and the curtain of the song's first level.
    Play("music-mode", 530, title_keys(5) + [(450, "click %d %d" % SONG_PLAY)], [
        Shot(420, "song-select", "Song select"),
        Shot(520, "music-curtain", "Music game: the curtain and the song's title"),
    ], after="ending"),
]


def all_shots():
    shots = []
    for play in PLAYS:
        for shot in play.shots:
            shot.play = play.name
            shots.append(shot)
    return shots
