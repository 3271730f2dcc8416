// Where the program's data and the player's files live.
#pragma once

#include <string>

namespace os {

// The folder the game's data files are looked up in: the executable's folder, unless
// SetProgramDir chose another one (the --data switch). Always ends with '/'.
std::string ProgramDir();
void SetProgramDir(const std::string& dir);

// The per-user folder for settings and saves: $XDG_DATA_HOME (or ~/.local/share) followed
// by vendor and product, created with its parents when missing. Always ends with '/';
// empty when no home folder can be found or the folder cannot be made.
std::string UserDataDir(const std::string& vendor, const std::string& product);

// Creates a folder and its parents; true when it exists afterwards.
bool MakeDirs(const std::string& dir);

}  // namespace os
