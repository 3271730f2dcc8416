// lucent-tool song: checks a song folder as the game loads it, and plays it headless with the
// game's own music unit, printing every judgement as a JSON line.
//
// song check SONGDIR [--level N]: every problem as "SONGDIR/FILE:LINE: message" (warnings marked),
// then an "ok" summary; exit 0 when the game would load the song, 1 otherwise.
//
// song play SONGDIR ...: timer timing, simulated. Phases other than the play advance one pulse a
// step; play step j (from 1) reads ms = j * 100 / 3 and has one pulse; the track plays for
// frames * 1000 / rate ms. Keys (--keys FILE, lines "MS KEY" with KEY a key of the three letter
// rows, "pad K" or "escape") arrive in the first play step whose ms >= MS, in the first play
// only. Output, one object a line, stable:
//   {"ms":M,"strike":K,"class":C,"note":I}   a strike judged (key 0-29 or pad lane, class 0-3,
//                                             note index in time order, which is Song.txt's
//                                             order when its times are in order, or -1)
//   {"ms":M,"miss":I}  {"ms":M,"auto":I}      a note passed unstruck / played by itself
//   {"gauge":G,"score":S,"streak":T,"action":A}  last; A 0 cleared, 1 failed, 2 broken off
// Exit 0 when the game ran to its end, 1 when the song did not load (reason on stderr).
#include "tools/Tool.h"
#include "tools/song/SongHost.h"

#include "engine/base/LuFileSystem.h"
#include "engine/image/LuPngWrite.h"
#include "engine/pack/LuPack.h"
#include "music/SongFolder.h"
#include "music/TMusicSimIO.h"
#include "music/TMusicUnit.h"
#include "music/TSongLoad.h"
#include "os/OsPaths.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Returns 2, the exit code for any argument error in check and play.
int Usage()
{
    std::fprintf(stderr,
                 "usage: lucent-tool song check SONGDIR [--level N]\n"
                 "       lucent-tool song play SONGDIR [--data GAMEDIR] [--rank normal|hard|easy] [--auto]\n"
                 "                                     [--level N] [--keys FILE] [--continue no|yes]\n"
                 "                                     [--capture DIR [--capture-every N]]\n");
    return 2;
}

// The song's folder as an engine path, and its name (the tag).
std::string FolderName(const std::string& dir)
{
    // A trailing slash leaves no file name, so its parent is used: "songs/abc/" gives "abc", as
    // does "songs/abc".
    std::filesystem::path path(dir);
    if (!path.has_filename())
        path = path.parent_path();
    return path.filename().string();
}

LuStrW EnginePath(const std::string& dir)
{
    return LuStrW::FromUtf8(dir);
}

// One line of the keys file: a positional key code, a pad lane (0-7, -1 when not a pad) or escape.
struct KeyEvent {
    int64_t ms = 0;
    int32_t code = 0;   // positional key code
    int32_t lane = -1;  // joypad lane
    bool escape = false;
};

// Maps one character of the three letter rows to the row's base plus its position: "d" is 0x1E + 2
// = 0x20, "p" is 0x10 + 9 = 0x19; anything else, including longer strings, gives -1.
int32_t CodeOfKey(const std::string& key)
{
    static const char* const kRows[3] = {"asdfghjkl;", "qwertyuiop", "zxcvbnm,./"};
    static const int32_t kBase[3] = {0x1E, 0x10, 0x2C};
    if (key.size() != 1)
        return -1;
    for (int r = 0; r < 3; ++r)
        if (const char* at = std::strchr(kRows[r], key[0]))
            return kBase[r] + static_cast<int32_t>(at - kRows[r]);
    return -1;
}

// A line whose first word is not a number is skipped, which covers blank and comment lines; a
// numeric line with a negative time, no key, an unknown key or a pad lane outside 0-7 stops
// reading with a message naming the file and line. Events stay in file order.
bool ReadKeys(const std::string& file, std::vector<KeyEvent>& out, std::string& error)
{
    std::ifstream in(file);
    if (!in) {
        error = file + ": cannot be read";
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Strips the carriage return of CRLF files so the key word compares equal.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        KeyEvent event;
        std::string key;
        if (!(words >> event.ms))
            continue;  // blank lines and comments
        if (!(words >> key) || event.ms < 0) {
            error = file + ":" + std::to_string(number) + ": expected \"MS KEY\"";
            return false;
        }
        if (key == "escape") {
            event.escape = true;
        } else if (key == "pad") {
            if (!(words >> event.lane) || event.lane < 0 || event.lane > 7) {
                error = file + ":" + std::to_string(number) + ": a pad lane is 0-7";
                return false;
            }
        } else if ((event.code = CodeOfKey(key)) < 0) {
            error = file + ":" + std::to_string(number) + ": \"" + key + "\" is not a key of the music game";
            return false;
        }
        out.push_back(event);
    }
    return true;
}

// Prints each judgement the unit reports as one JSON object per line on standard output, in the
// order the unit calls it.
class JsonListener : public TMusicPlayListener {
public:
    void OnStrike(uint32_t ms, int32_t key, int32_t judgement, int32_t note) override
    {
        std::printf("{\"ms\":%u,\"strike\":%d,\"class\":%d,\"note\":%d}\n", ms, key, judgement, note);
    }
    void OnMiss(uint32_t ms, int32_t note) override { std::printf("{\"ms\":%u,\"miss\":%d}\n", ms, note); }
    void OnAuto(uint32_t ms, int32_t note) override { std::printf("{\"ms\":%u,\"auto\":%d}\n", ms, note); }
};

// The two packs are mounted when MountPacks succeeds; otherwise the two unpacked folders of the
// same names are mounted instead. A slash is added to a base without one.
void MountGameFiles(LuFileSystem& files, const std::string& dir)
{
    std::string base = dir;
    if (!base.empty() && base.back() != '/')
        base += '/';
    if (!files.MountPacks(LuStrW::FromUtf8(base + "Game.pak"), LuStrW::FromUtf8(base + "Game_Cn.pak")))
        files.MountFolders(LuStrW::FromUtf8(base + "Game_Pak"), LuStrW::FromUtf8(base + "Game_Cn_Pak"));
}

// Writes the unit's screen as DIR/frame-NNNNNN.png.
void Capture(SongHost& host, TMusicUnit& unit, const std::string& dir, int64_t step)
{
    LuImage picture;
    if (!picture.SetBytesPerPixel(4) || !host.DrawPanelPicture(*unit.UnitPanel(), picture))
        return;
    // Every alpha byte is forced to 0xFF so the PNG is fully opaque whatever alpha the panel
    // painting leaves.
    for (int32_t y = 0; y < picture.Height(); ++y)
        for (int32_t x = 0; x < picture.Width(); ++x)
            picture.Row(y)[x * 4 + 3] = 0xFF;
    std::vector<uint8_t> png;
    if (!LuEncodePngBgra(picture.Pixels(), picture.Width(), picture.Height(), picture.Stride(), png))
        return;
    char name[32];
    // The step number padded to six digits, e.g. step 90 writes frame-000090.png; the folder is
    // created on each call if missing.
    std::snprintf(name, sizeof name, "/frame-%06lld.png", static_cast<long long>(step));
    std::filesystem::create_directories(dir);
    std::ofstream(dir + name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                      static_cast<std::streamsize>(png.size()));
}

// --level is the only option and needs a value; atoi makes a non-number 0.
int Check(int argc, char** argv)
{
    if (argc < 1)
        return Usage();
    const std::string dir = argv[0];
    TSongLoadOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--level") == 0 && i + 1 < argc)
            options.level = std::atoi(argv[++i]);
        else
            return Usage();
    }
    TSimMusicClock clock;
    TSimMusicSound sound(clock);
    TSongData song;
    TSongLog log;
    const std::string tag = FolderName(dir);
    // CheckSong loads with a simulated clock and sound, collecting problems and warnings in log;
    // ok is true when the song loads.
    const bool ok = CheckSong(EnginePath(dir), LuStrA(tag), options, sound, song, log);
    // Each line is DIR, then "/FILE" when the problem names a file and ":LINE" when its line is
    // above 0, then the kind and message, e.g. "songs/abc/Song.txt:12: message".
    auto print = [&](const TSongProblem& p, const char* kind) {
        std::printf("%s%s%s%s: %s%s\n", dir.c_str(), p.file.empty() ? "" : "/", p.file.c_str(),
                    p.line > 0 ? (":" + std::to_string(p.line)).c_str() : "", kind, p.message.c_str());
    };
    for (const TSongProblem& p : log.Problems())
        print(p, "");
    for (const TSongProblem& p : log.Warnings())
        print(p, "warning: ");
    if (ok) {
        int notes = 0, lyrics = 0;
        // Only notes with a sound count as notes and only those with a lyric count as lyric lines,
        // so the two totals can differ from noteCount.
        for (int32_t i = 0; i < song.noteCount; ++i) {
            notes += song.notes[static_cast<size_t>(i)].sound >= 0;
            lyrics += song.notes[static_cast<size_t>(i)].lyric >= 0;
        }
        std::printf("%s: ok: song %s, %d notes, %d lyric lines, %zu key sounds, %u ms\n", dir.c_str(), tag.c_str(), notes,
                    lyrics, song.keyNames.size(), sound.TrackLengthMs());
    }
    // The song is released whether or not it loaded.
    ReleaseSong(song, sound);
    return ok ? 0 : 1;
}

int Play(int argc, char** argv)
{
    if (argc < 1)
        return Usage();
    const std::string dir = argv[0];
    // Game files default to the program's own folder; captures go every 30 steps unless
    // --capture-every says otherwise, never fewer than 1.
    std::string gameDir = os::ProgramDir(), keysFile, captureDir;
    int captureEvery = 30;
    int32_t rank = 0, level = 0;
    bool autoMode = false, continueYes = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool more = i + 1 < argc;
        if (arg == "--data" && more) {
            gameDir = argv[++i];
        } else if (arg == "--rank" && more) {
            const std::string v = argv[++i];
            // normal, hard and easy map to rank modes 0, 1 and 2; any other word is a usage error.
            rank = v == "normal" ? 0 : v == "hard" ? 1 : v == "easy" ? 2 : -1;
            if (rank < 0)
                return Usage();
        } else if (arg == "--auto") {
            autoMode = true;
        } else if (arg == "--level" && more) {
            // atoi makes a non-number level 0.
            level = std::atoi(argv[++i]);
        } else if (arg == "--capture" && more) {
            captureDir = argv[++i];
        } else if (arg == "--capture-every" && more) {
            captureEvery = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--keys" && more) {
            keysFile = argv[++i];
        } else if (arg == "--continue" && more) {
            const std::string v = argv[++i];
            if (v != "yes" && v != "no")
                return Usage();
            continueYes = v == "yes";
        } else {
            return Usage();
        }
    }
    std::vector<KeyEvent> keys;
    std::string error;
    // A keys file that cannot be read or parsed ends the run with exit code 2 before anything is
    // loaded.
    if (!keysFile.empty() && !ReadKeys(keysFile, keys, error)) {
        std::fprintf(stderr, "song play: %s\n", error.c_str());
        return 2;
    }

    LuFileSystem gameFiles;
    MountGameFiles(gameFiles, gameDir);
    SongHost host(&gameFiles);
    TSimMusicClock clock;
    TSimMusicSound sound(clock);
    TSimMusicInput input;
    JsonListener listener;
    int rc = 0;
    {
        TMusicUnit unit(host, TMusicDevices{&sound, &clock, &input});
        TMusicSettings& s = unit.Settings();
        s.waveTiming = false;
        s.rankMode = rank;
        s.autoMode = autoMode;
        s.level = level;
        unit.SetSongFolder(EnginePath(dir));
        unit.SetListener(&listener);
        const std::string tag = FolderName(dir);
        // When the song does not load, the first logged problem goes to standard error and the
        // exit code is 1; warnings of a loaded song are printed and the run goes on.
        if (!unit.Init(LuStrA(tag))) {
            std::fprintf(stderr, "song play: %s: %s\n", dir.c_str(), unit.LoadLog().First().c_str());
            return 1;
        }
        for (const TSongProblem& w : unit.LoadLog().Warnings())
            std::fprintf(stderr, "song play: warning: %s%s: %s\n", w.file.c_str(),
                         w.line > 0 ? (":" + std::to_string(w.line)).c_str() : "", w.message.c_str());
        unit.UnitPanel()->ActivateTree();
        unit.UnitPanel()->Show();
        unit.Start();
        int plays = 0, questions = 0;
        int32_t previous = unit.Phase();
        size_t nextKey = 0;
        bool escape = false;
        // Step cap: a 60000 ms track gives 6000 * 12 + 100000 = 172000 steps, after which the run
        // stops even if the unit has not ended.
        const int64_t limit = int64_t{sound.TrackLengthMs()} / 10 * 3 * 4 + 100000;
        for (int64_t step = 0; step < limit && !host.Done(); ++step) {
            // Each step advances the simulated clock and the host frame counter first, then reads
            // the phase, feeds that step's input and calls Keys once.
            clock.Advance();
            host.StepFrame();
            const int32_t phase = unit.Phase();
            // plays and questions count entries into phase 3 and phase 6, seen as a change from
            // the previous step's phase.
            if (phase == 3 && previous != 3)
                ++plays;
            if (phase == 6 && previous != 6)
                ++questions;
            previous = phase;
            std::vector<int32_t> codes;
            std::array<bool, 8> pads{};
            // Keys are fed only while in phase 3 during its first entry; each step takes every
            // pending event whose ms is at or below the timer, in file order, so an event listed
            // after a later one waits for it.
            if (phase == 3 && plays == 1) {
                const int64_t ms = clock.TimerMs();
                for (; nextKey < keys.size() && keys[nextKey].ms <= ms; ++nextKey) {
                    const KeyEvent& k = keys[nextKey];
                    // Once an escape event is met, escape stays set for every later step, since
                    // nothing resets it.
                    if (k.escape)
                        escape = true;
                    else if (k.lane >= 0)
                        pads[static_cast<size_t>(k.lane)] = true;
                    else
                        codes.push_back(k.code);
                }
            } else if (phase == 6 && unit.SubPhase() == 0) {
                // In phase 6 at sub-phase 0 a key is sent every step: 0x15, which CodeOfKey gives
                // for "y", on the first question when --continue yes, else 0x31, its code for "n".
                codes.push_back(questions == 1 && continueYes ? 0x15 : 0x31);
            }
            input.SetEscape(escape);
            // codes and pads are passed for this step only; each step starts with none.
            input.SetStep(std::move(codes), pads);
            unit.Keys(1, nullptr);
            // Capture runs on steps 0, N, 2N and so on, after the step's input has been handled.
            if (!captureDir.empty() && step % captureEvery == 0)
                Capture(host, unit, captureDir, step);
        }
        // Exit code 2 when the cap was reached before EndUnit; the summary line is printed either
        // way.
        if (!host.Done()) {
            std::fprintf(stderr, "song play: %s: the game did not end\n", dir.c_str());
            rc = 2;
        }
        // gauge is unit.Result(); action is the value the unit passed to EndUnit, 0 if it never
        // did.
        std::printf("{\"gauge\":%d,\"score\":%d,\"streak\":%d,\"action\":%d}\n", unit.Result(), unit.Score(),
                    unit.Streak(), host.NextAction());
        unit.Finish();
    }
    return rc;
}

} // namespace

int ToolSong(int argc, char** argv)
{
    LuPackRegister();
    if (argc < 1)
        return Usage();
    if (std::strcmp(argv[0], "check") == 0)
        return Check(argc - 1, argv + 1);
    if (std::strcmp(argv[0], "play") == 0)
        return Play(argc - 1, argv + 1);
    return Usage();
}
