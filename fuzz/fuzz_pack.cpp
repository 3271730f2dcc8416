// libFuzzer: any file opened as a pack archive either fails to open or serves entries that are
// complete; nothing is read or written outside the buffers, whatever the directory claims.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/base/LuMemoryStream.h"
#include "engine/pack/LuPack.h"
#include "engine/pack/LuPackEntryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/fuzz_pack_" + std::to_string(getpid()) + ".pak";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    for (int32_t mode : {LuPack::kVerifyNone, LuPack::kVerifyFile, LuPack::kVerifyEntries}) {
        LuPack pack;
        pack.SetVerifyMode(mode);
        if (!pack.OpenArchive(path))
            continue;
        std::fflush(stderr);
        for (int32_t i = 0; i < pack.EntryCount() && i < 64; ++i) {
            std::string name;
            if (!pack.GetEntryName(i, name))
                continue;
            pack.FindEntry(name);
            std::unique_ptr<LuMemoryStream> loaded = pack.LoadEntryAt(i);
            if (loaded && loaded->Size() != static_cast<int32_t>(pack.Entry(i).size))
                std::abort();
            if (std::unique_ptr<LuPackEntryStream> cursor = pack.OpenCursorAt(i)) {
                uint8_t buffer[64];
                pack.SeekEntry(cursor.get(), -32, LuStream::kEnd);
                pack.ReadEntry(buffer, 16, 1, cursor.get());
                cursor->Read(buffer, sizeof buffer);
            }
        }
    }
    return 0;
}
