// The command line: the game's switches and the development switches for headless and scripted runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TLaunchOptions {
    bool windowed = false;     // "-WINDOW" or "/WINDOW", any letter case
    bool showFps = false;      // "-FPS" or "/FPS"
    bool headless = false;     // --headless: dummy video and audio drivers
    bool fast = false;         // --fast: frame steps back to back on simulated time
    int64_t frameLimit = 0;    // --frames N: end normally after N frames of game time (0: no limit)
    std::string dataDir;       // --data DIR: the folder the game's data files are read from
    std::string captureDir;    // --capture DIR: presented frames written there as numbered PNG files
    int64_t captureEvery = 1;  // --capture-every N: only every N-th presented frame
    std::string keysFile;      // --keys FILE: the inputs of a scripted play
    std::string traceFile;     // --trace FILE: what happened, one JSON object a line
    std::string startScene;    // --scene NAME: a new game starts at this scene, past the title
    std::string error;         // not empty: the command line is unusable (the text says why)
    std::vector<std::string> switchesSeen;  // the game switches as compared, for the debug output
};

// The one-line summary of the command line printed with an error.
extern const char* const kLaunchUsage;

// args are the arguments after the program name. Options it does not know make an error; words
// that are not options (and a lone "-") are left alone.
TLaunchOptions ParseLaunchOptions(const std::vector<std::string>& args);
