#include "script/ScriptFileSystemSource.h"

#include "engine/base/LuFileSystem.h"

std::optional<std::vector<uint8_t>> ScriptFileSystemSource::Load(const std::string& name)
{
    std::unique_ptr<LuMemoryStream> stream = files_.Load(LuStrA(name));
    if (!stream)
        return std::nullopt;
    const uint8_t* data = stream->Data();
    std::vector<uint8_t> bytes;
    if (data != nullptr)
        bytes.assign(data, data + stream->GetSize());
    files_.CloseLoaded(stream);
    return bytes;
}

std::string ScriptFileSystemSource::WhyUnreadable(const std::string& name)
{
    if (!files_.Exists(LuStrA(name)))
        return {};
    // An archive entry that is listed but does not load is damaged: its bytes do not decode.
    return files_.HasPacks() ? "damaged: its archive entry cannot be decoded"
                             : "cannot be read";
}
