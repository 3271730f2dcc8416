// The application: start-up from the command line, the window's loop, and the end.
#pragma once

#include <string>
#include <vector>

// Runs the game; answers the process exit status (0 also when another instance runs).
int RunGameApp(const std::vector<std::string>& args);
