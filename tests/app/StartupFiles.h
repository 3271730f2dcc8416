// Test helper: the files a game folder needs for the window to start.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace apptest {

// The fourteen system sounds the window opens at start-up.
inline const char* const kSystemSoundNames[] = {
    "SysSEOK",      "SysSEPage",    "SysSEAttention", "SysSEErr",     "SysSEClick01",
    "SysSEClick02", "SysSEClick03", "SysSEClick04",   "SysSEClick05", "SysSEClick06",
    "SysSERain01",  "SysSERain02",  "SysSERain03",    "SysSERain04",
};

// Writes the system sounds into the game resource folder of dataDir, leaving out `skip` (if
// given). Start-up only opens them; their contents are decoded when first played, and a sound
// that does not decode stays silent.
inline void WriteSystemSounds(const std::filesystem::path& dataDir, const std::string& skip = "")
{
    const std::filesystem::path folder = dataDir / "Game_Pak";
    std::filesystem::create_directories(folder);
    for (const char* name : kSystemSoundNames) {
        if (skip == name)
            continue;
        std::ofstream(folder / (std::string(name) + ".ogg"), std::ios::binary) << "not a sound";
    }
}

}  // namespace apptest
