// lucent-tool pack list, extract and verify.
#include <fcntl.h>
#include <sys/stat.h>

#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/LuMemoryStream.h"
#include "engine/pack/LuPack.h"
#include "engine/pack/LuPackEntryStream.h"
#include "tools/pack/PackTool.h"

namespace fs = std::filesystem;
namespace F = LuPackFormat;

namespace {

// Maps an entry's kind byte to the word shown in the list; any unknown kind shows as "other".
const char* KindName(int8_t kind)
{
    switch (kind) {
    case F::kStored:
        return "stored";
    case F::kMariel:
        return "mariel";
    case F::kCocotte:
        return "cocotte";
    case F::kComplement:
        return "complement";
    default:
        return "other";
    }
}

// Tells a missing file apart from one that exists but does not open as an archive; both print
// their own message and give false.
bool OpenOrReport(LuPack& pack, const std::string& path)
{
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        PackError("'" + path + "': no such file");
        return false;
    }
    if (!pack.OpenArchive(path)) {
        PackError("'" + path + "': not a pack archive, or its header or directory is damaged");
        return false;
    }
    return true;
}

// Renders an entry time as UTC "YYYY-MM-DD HH:MM:SS", 19 characters to fill the list's time
// column, or "-" when the tick count has no POSIX form or cannot be broken into a date.
std::string FormatTime(uint64_t fileTime)
{
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
    if (!PackUnixFromFileTime(fileTime, seconds, nanoseconds))
        return "-";
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (gmtime_r(&t, &tm) == nullptr)
        return "-";
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

// expected counts the words after the subcommand; any other count prints the usage and the caller
// returns exit code 2.
bool NeedArchiveArg(int argc, int expected, const char* usage)
{
    if (argc == expected)
        return true;
    PackError(std::string("usage: lucent-tool pack ") + usage);
    return false;
}

} // namespace

int PackList(int argc, char** argv)
{
    if (!NeedArchiveArg(argc, 1, "list ARCHIVE"))
        return 2;
    LuPack pack;
    if (!OpenOrReport(pack, argv[0]))
        return 1;
    std::printf("version 0x%04X, %d entries\n", pack.Header().version, pack.EntryCount());
    std::printf("%-10s %12s %12s %6s  %-19s  %s\n", "kind", "size", "stored", "ratio", "time (UTC)", "name");
    for (int32_t i = 0; i < pack.EntryCount(); ++i) {
        const F::Entry& e = pack.Entry(i);
        std::string name;
        pack.GetEntryName(i, name);
        // For stored and complement entries the plain size is shown in the stored column as well.
        const uint32_t stored = (e.kind == F::kStored || e.kind == F::kComplement) ? e.size : e.storedSize;
        // E.g. size 2000 stored as 500 gives 25.0%; an empty entry shows 100%.
        const double ratio = e.size > 0 ? 100.0 * stored / e.size : 100.0;
        std::printf("%-10s %12" PRIu32 " %12" PRIu32 " %5.1f%%  %-19s  %s\n", KindName(e.kind), e.size, stored, ratio,
                    FormatTime(e.time).c_str(), PackDisplayName(name).c_str());
    }
    return 0;
}

int PackExtract(int argc, char** argv)
{
    if (!NeedArchiveArg(argc, 2, "extract ARCHIVE DIR"))
        return 2;
    LuPack pack;
    if (!OpenOrReport(pack, argv[0]))
        return 1;
    const fs::path target = argv[1];
    std::error_code ec;
    fs::create_directories(target, ec);
    if (!fs::is_directory(target, ec)) {
        PackError("cannot create folder '" + target.string() + "'");
        return 1;
    }
    int failures = 0;
    // A whole-archive checksum mismatch is reported and counted, but extraction goes on, since
    // each entry is checked again below.
    if (F::HasFileCrc(pack.Header().version) && !pack.CheckFileCrc(nullptr, nullptr)) {
        PackError("archive checksum does not match the contents; only entries that pass their own check are written");
        ++failures;
    }
    PackProgress progress;
    for (int32_t i = 0; i < pack.EntryCount(); ++i) {
        std::string name;
        pack.GetEntryName(i, name);
        const std::string shown = PackDisplayName(name);
        // Progress counts entries started, so the line shows i of the total before entry i is
        // written.
        progress.Show(static_cast<size_t>(i), static_cast<size_t>(pack.EntryCount()), shown);
        std::string relative;
        if (!PackPathFromEntryName(name, relative)) {
            // Done clears the progress line before each message so the error is not printed over
            // it.
            progress.Done();
            PackError("'" + shown + "': skipped, the name is not a safe relative path");
            ++failures;
            continue;
        }
        // FindEntry gives the first index with this name, so only the first of several same-named
        // entries is written and later ones are skipped.
        if (pack.FindEntry(name) != i) {
            progress.Done();
            PackError("'" + shown + "': skipped, an earlier entry has the same name");
            ++failures;
            continue;
        }
        std::unique_ptr<LuMemoryStream> content = pack.LoadEntryAt(i);
        // The checksum is tested only after decoding succeeds; the message tells which of the two
        // failed.
        if (!content || !pack.CheckEntryCrc(i)) {
            progress.Done();
            PackError("'" + shown + "': skipped, the entry is damaged (" +
                      (content ? "checksum does not match" : "cannot be decoded") + ")");
            ++failures;
            continue;
        }
        const fs::path out = target / fs::path(relative);
        fs::create_directories(out.parent_path(), ec);
        std::ofstream file(out, std::ios::binary | std::ios::trunc);
        // An empty entry still creates or truncates its file; closing first and then testing the
        // stream catches a failed open as well as a failed write.
        if (file && content->Size() > 0)
            file.write(reinterpret_cast<const char*>(content->Data()), content->Size());
        file.close();
        if (!file) {
            progress.Done();
            PackError("cannot write '" + out.string() + "'");
            ++failures;
            continue;
        }
        int64_t seconds = 0;
        int64_t nanoseconds = 0;
        // Both access and modification time are set to the entry time; when the time has no POSIX
        // form the file keeps the time it was written.
        if (PackUnixFromFileTime(pack.Entry(i).time, seconds, nanoseconds)) {
            const struct timespec times[2] = {{static_cast<time_t>(seconds), static_cast<long>(nanoseconds)},
                                              {static_cast<time_t>(seconds), static_cast<long>(nanoseconds)}};
            utimensat(AT_FDCWD, out.c_str(), times, 0);
        }
    }
    progress.Done();
    // Exit code 1 when any entry or the archive checksum failed; 2 is left to argument errors.
    return failures == 0 ? 0 : 1;
}

int PackVerify(int argc, char** argv)
{
    if (!NeedArchiveArg(argc, 1, "verify ARCHIVE"))
        return 2;
    LuPack pack;
    if (!OpenOrReport(pack, argv[0]))
        return 1;
    int problems = 0;
    // The whole-file checksum is compared only when HasFileCrc holds for the archive version; the
    // message shows the stored and computed values in hex.
    if (F::HasFileCrc(pack.Header().version)) {
        uint16_t stored = 0;
        uint16_t computed = 0;
        if (!pack.CheckFileCrc(&stored, &computed)) {
            char text[96];
            std::snprintf(text, sizeof text, "archive checksum 0x%04X does not match the contents (0x%04X)", stored,
                          computed);
            PackError(text);
            ++problems;
        }
    }
    PackProgress progress;
    for (int32_t i = 0; i < pack.EntryCount(); ++i) {
        std::string name;
        pack.GetEntryName(i, name);
        const std::string shown = PackDisplayName(name);
        progress.Show(static_cast<size_t>(i), static_cast<size_t>(pack.EntryCount()), shown);
        const char* fault = nullptr;
        // Each entry is first located and decoded through OpenCursorAt, and its checksum is tested
        // only when that succeeds, so each entry yields at most one fault.
        if (!pack.OpenCursorAt(i))
            fault = "lies outside the archive or cannot be decoded";
        else if (!pack.CheckEntryCrc(i))
            fault = "checksum does not match";
        if (fault) {
            progress.Done();
            PackError("'" + shown + "': " + fault);
            ++problems;
        }
    }
    progress.Done();
    // Every problem is reported before the count; the success line goes to standard output only
    // when none was found.
    if (problems > 0) {
        PackError(std::to_string(problems) + " problem(s) found");
        return 1;
    }
    std::printf("%s: %d entries, all intact\n", argv[0], pack.EntryCount());
    return 0;
}
