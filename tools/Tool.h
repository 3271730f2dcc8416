// The subcommands of lucent-tool. Each takes the arguments after its own name and returns the
// process exit code (0 success, 1 error, 2 usage or a limit reached).
#pragma once

int ToolPack(int argc, char** argv);
int ToolScript(int argc, char** argv);
int ToolImage(int argc, char** argv);
int ToolSong(int argc, char** argv);
int ToolSound(int argc, char** argv);
