// lucent-tool pack: the subcommands and the helpers they share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

int PackCreate(int argc, char** argv);
int PackList(int argc, char** argv);
int PackExtract(int argc, char** argv);
int PackVerify(int argc, char** argv);

// Prints "lucent-tool pack: " and the message as one line on the standard error stream.
void PackError(const std::string& message);

// A relative path on disk ("a/b.txt", UTF-8) to an entry name in code page 936 with "\"
// between folders; false when a character has no code-page form.
bool PackEntryNameFromPath(std::string_view relativeUtf8, std::string& entryName);
// An entry name to a relative path on disk; false when the name could escape the target
// folder (empty parts, "." or "..", "/" or NUL inside) or is not valid code-page text.
bool PackPathFromEntryName(std::string_view entryName, std::string& relativeUtf8);
// The name as UTF-8 for messages, with bytes that do not convert shown as \xNN.
std::string PackDisplayName(std::string_view entryName);

// Last-write times as stored in archives (100 ns ticks since 1601) and as POSIX seconds.
uint64_t PackFileTimeFromUnix(int64_t seconds, int64_t nanoseconds);
bool PackUnixFromFileTime(uint64_t fileTime, int64_t& seconds, int64_t& nanoseconds);

// A one-line progress display on a terminal; silent when the standard error is not one.
class PackProgress {
public:
    PackProgress();
    ~PackProgress();
    void Show(size_t done, size_t total, std::string_view name);
    void Done();

private:
    bool enabled_;
    bool shown_ = false;
};
