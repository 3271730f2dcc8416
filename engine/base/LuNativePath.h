// Engine foundation: turning engine paths (UTF-16, "\" separators, any letter case) into
// native paths, and the test for names that must stay inside a mounted folder.
#pragma once

#include <string>
#include <string_view>

#include "engine/base/LuStr.h"

// UTF-16 path with "\" or "/" separators to a native UTF-8 path. Each existing component is
// matched against the folder's entries ignoring the case of the letters A-Z when the exact
// name does not exist; missing components are kept as written.
std::string LuNativePath(std::u16string_view enginePath);
std::string LuNativePath(const LuStrW& enginePath);

// kFile is a regular file. kOther exists but is neither a regular file nor a folder (a named
// pipe, a device, a socket): it is never opened as a file, since reading a pipe or a device
// can wait for ever.
enum class LuPathKind { kMissing, kFile, kDirectory, kOther };

// Joins a native folder (possibly empty = current folder) and one entry name, finding the
// entry ignoring the case of A-Z when the exact name does not exist; kind, when given, tells
// what the joined path is. Folder listings used for this are cached and read again when the
// folder changes.
std::string LuNativeJoin(const std::string& folder, std::string_view entryName, LuPathKind* kind = nullptr);

// True when name may be looked up inside a mounted folder: not empty, not absolute, no "\",
// "/", ":" or NUL, and not "." or "..".
bool LuIsSafeEntryName(std::string_view name);

LuPathKind LuNativePathKind(const std::string& nativePath);
