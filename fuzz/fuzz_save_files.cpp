// libFuzzer: system saves and slot saves from arbitrary bytes. The first byte picks what the rest is:
// a whole file of either kind, or the decoded image of a system save (coded here behind a valid
// header), so that read histories the loader accepts are driven through every history operation.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/pack/LuRangeEncode.h"
#include "save/TSaveCodec.h"

namespace {

void DecodeWholeFiles(const uint8_t* data, size_t size)
{
    auto system = std::make_unique<TSystemData>();
    ResetSystemData(*system);
    TReadHistory history;
    DecodeSystemSave(data, size, *system, history);

    auto live = std::make_unique<TGameState>();
    auto start = std::make_unique<TGameState>();
    ResetGameState(*live);
    ResetGameState(*start);
    DecodeSlotSave(data, size, *live, *start);
}

std::vector<uint8_t> SystemFileOf(const std::vector<uint8_t>& image)
{
    std::vector<uint8_t> file(12 + image.size() * 2 + 64);
    std::memcpy(file.data(), "QLIN\x00\x01\x00\x00", 8);
    const uint32_t declared = static_cast<uint32_t>(image.size());
    std::memcpy(file.data() + 8, &declared, 4);
    LuRangeEncode coder;
    if (!coder.PrepareCoder() ||
        !coder.EncodeBuffer(image.data(), file.data() + 12, static_cast<int32_t>(image.size()),
                            static_cast<int32_t>(file.size() - 12)))
        std::abort();
    file.resize(12 + static_cast<size_t>(coder.ResultLength()));
    return file;
}

void DriveAcceptedHistory(const uint8_t* data, size_t size)
{
    // The fuzzer's bytes become the history that follows reset system data.
    std::vector<uint8_t> image(sizeof(TSystemData));
    auto reset = std::make_unique<TSystemData>();
    ResetSystemData(*reset);
    std::memcpy(image.data(), reset.get(), sizeof(TSystemData));
    image.insert(image.end(), data, data + std::min<size_t>(size, TReadHistory::kMaxUsed));
    const std::vector<uint8_t> file = SystemFileOf(image);

    TReadHistory history;
    if (!DecodeSystemSave(file.data(), file.size(), *reset, history))
        return;
    const int32_t scripts[] = {0, 1, 7, -1, 65535};
    for (int32_t script : scripts) {
        for (int32_t message : {0, 1, 5, 6, 100, 65534, 65535}) {
            history.WasRead(script, message);
            history.MarkRead(script, message);
        }
        history.ScriptLoaded(script, 12345);
        history.MarkRead(script, 3);
        if (history.Used() > TReadHistory::kMaxUsed)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] & 1)
        DriveAcceptedHistory(data + 1, size - 1);
    else
        DecodeWholeFiles(data + 1, size - 1);
    return 0;
}
