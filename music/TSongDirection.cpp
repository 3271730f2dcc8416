// Song data: the direction file (Anime_cn.txt) with its resources, cell animations and commands.
#include "engine/base/LuTextLines.h"
#include "engine/image/LuImageLoad.h"
#include "music/SongText.h"
#include "music/TMusicIO.h"
#include "music/TSongLoad.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr const char* kDirectionFile = "Anime_cn.txt";
// Decoded cell pictures of one song together stay below this many bytes.
constexpr int64_t kCellPictureBudget = int64_t{512} << 20;

// A problem found on one line: the file and line are added by the caller.
struct LineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

int32_t IntField(const std::vector<std::string_view>& f, size_t i)
{
    if (i >= f.size())
        throw LineError("a number is missing (field " + std::to_string(i + 1) + ")");
    try {
        return LuStrA(f[i]).ToInt();
    } catch (const std::exception&) {
        throw LineError("\"" + std::string(f[i]) + "\" is not a whole number (field " + std::to_string(i + 1) + ")");
    }
}

int32_t IntFieldDef(const std::vector<std::string_view>& f, size_t i, int32_t def)
{
    return i < f.size() ? LuStrA(f[i]).ToIntDef(def) : def;
}

std::string Field(const std::vector<std::string_view>& f, size_t i)
{
    return i < f.size() ? std::string(f[i]) : std::string();
}

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Picture kind 0 BMP, 1 JPEG, 2 PNG by extension; -1 otherwise.
int32_t PictureKind(const std::string& name)
{
    const std::string upper = UpperTag(name);
    auto ends = [&](std::string_view ext) {
        return upper.size() >= ext.size() && upper.compare(upper.size() - ext.size(), ext.size(), ext) == 0;
    };
    return ends(".BMP") ? 0 : ends(".JPG") ? 1 : ends(".PNG") ? 2 : -1;
}

// The character number nn of a keyword such as "CHAR01" (prefix length given); -1 out of range.
int32_t CharacterOf(const std::string& keyword, size_t prefix)
{
    const int32_t nn = LuStrA(std::string_view(keyword).substr(prefix)).ToIntDef(-1);
    return nn >= 0 && nn < kCharacters ? nn : -1;
}

class DirectionLoader {
public:
    DirectionLoader(TSongData& song, TMusicSound& sound, const TSongLoadOptions& options, TSongLog& log)
        : song_(song), sound_(sound), options_(options), log_(log)
    {
    }

    bool Run();

private:
    void LoadLine(const std::vector<std::string_view>& f);
    void CommandLine(const std::vector<std::string_view>& f);
    TPictureSlot OpenPicture(const std::string& name);
    void LoadStrip(TCellAnimation& cell, const std::vector<std::string_view>& f, size_t fileField);
    void LoadCellDefinition(TCellAnimation& cell, const std::string& name);
    void LoadCellPicture(TCellAnimation& cell, const std::string& name);
    void LoadWave(int32_t slot, const std::string& name);

    TSongData& song_;
    TMusicSound& sound_;
    const TSongLoadOptions& options_;
    TSongLog& log_;
    int32_t section_ = -1;  // 0 Load, 1 Init, 2 Before, 3 Perform, 4 After
    int64_t cellBytes_ = 0;
    bool unknownCommand_ = false;
};

TPictureSlot DirectionLoader::OpenPicture(const std::string& name)
{
    const int32_t kind = PictureKind(name);
    if (kind < 0)
        throw LineError("\"" + name + "\" is not a .bmp, .jpg or .png picture");
    TPictureSlot slot;
    slot.stream = song_.chartFiles->Open(LuStrA(name));
    if (!slot.stream)
        throw LineError("the picture \"" + name + "\" is missing");
    slot.kind = kind;
    return slot;
}

void DirectionLoader::LoadCellPicture(TCellAnimation& cell, const std::string& name)
{
    std::unique_ptr<LuImage> image;
    std::unique_ptr<LuAlpha> alpha;
    if (!song_.chartFiles->Exists(LuStrA(name)) || !CreateImageFromFile(LuStrA(name), *song_.chartFiles, image, alpha))
        throw LineError("the cell picture \"" + name + "\" is missing or cannot be decoded");
    cellBytes_ += int64_t{image->Width()} * image->Height() * 5;
    if (cellBytes_ > kCellPictureBudget)
        throw LineError("the cell pictures of this song are too large together (more than 512 MiB decoded)");
    cell.picture = std::move(image);
    cell.alpha = std::move(alpha);
}

void DirectionLoader::LoadStrip(TCellAnimation& cell, const std::vector<std::string_view>& f, size_t fileField)
{
    const std::string name = Field(f, fileField);
    LoadCellPicture(cell, name);
    cell.cellWidth = 96;
    cell.cellHeight = 144;
    cell.frameCount = std::min(cell.picture->Height() / 144, kCellFrames);
    cell.columns = 1;
    cell.rows = std::max(cell.frameCount, 1);
    const std::string mode = Lower(Field(f, fileField + 1));
    cell.mode = mode == "off" ? 0 : mode == "turn" ? 1 : mode == "round" ? 3 : 2;
    for (int32_t i = 0; i < kCellFrames; ++i) {
        cell.cells[static_cast<size_t>(i)] = i;
        const size_t at = fileField + 2 + static_cast<size_t>(i);
        const int32_t d = at < f.size() && !f[at].empty() ? IntField(f, at) : 8;
        cell.durations[static_cast<size_t>(i)] = std::max(d, 1);
    }
    if (cell.frameCount < 1)
        log_.Warn(song_.ChartFile(kDirectionFile), 0, "the cell strip \"" + name + "\" is shorter than one cell (144 pixels)");
}

void DirectionLoader::LoadCellDefinition(TCellAnimation& cell, const std::string& name)
{
    bool tooLarge = false;
    std::unique_ptr<LuMemoryStream> stream = LoadLimited(*song_.chartFiles, LuStrA(name), kMaxSongTextBytes, &tooLarge);
    if (!stream)
        throw LineError("the cell definition \"" + name + (tooLarge ? "\" is larger than 16 MiB" : "\" is missing"));
    LuTextLines lines;
    lines.LoadFromStream(*stream);
    song_.chartFiles->CloseLoaded(stream);
    bool header = true;
    cell.frameCount = 0;
    for (int32_t i = 0; i < lines.Count(); ++i) {
        const std::string_view line = StripComment(lines.LineView(i));
        if (line.empty())
            continue;
        const std::vector<std::string_view> f = SplitFields(line);
        if (header) {
            header = false;
            LoadCellPicture(cell, Field(f, 0));
            cell.cellWidth = IntField(f, 1);
            cell.cellHeight = IntField(f, 2);
            if (cell.cellWidth < 1 || cell.cellHeight < 1)
                throw LineError(name + ": the cell size must be at least 1 x 1");
            cell.columns = cell.picture->Width() / cell.cellWidth;
            cell.rows = cell.picture->Height() / cell.cellHeight;
            if (cell.columns < 1 || cell.rows < 1)
                throw LineError(name + ": the picture is smaller than one cell");
            cell.mode = Lower(Field(f, 3)) == "on" ? 2 : 0;
            continue;
        }
        if (cell.frameCount >= kCellFrames)
            break;
        const int32_t number = LuStrA(Field(f, 0)).ToIntDef(-1);
        if (number < 0 || int64_t{number} >= int64_t{cell.columns} * cell.rows)
            break;
        const std::string duration = UpperTag(Field(f, 1));
        int64_t pulses = 1;
        if (!duration.empty() && (duration[0] == 'T' || duration[0] == 'S')) {
            const int64_t n = LuStrA(std::string_view(duration).substr(1)).ToIntDef(0);
            pulses = duration[0] == 'T' ? n * 30 / song_.tempo : n * 30 / 1000;
        }
        pulses = std::clamp<int64_t>(pulses, 1, INT32_MAX);
        cell.cells[static_cast<size_t>(cell.frameCount)] = number;
        cell.durations[static_cast<size_t>(cell.frameCount)] = static_cast<int32_t>(pulses);
        ++cell.frameCount;
    }
    if (header)
        throw LineError("the cell definition \"" + name + "\" is empty");
}

void DirectionLoader::LoadWave(int32_t slot, const std::string& name)
{
    int32_t& handle = song_.extraSounds[static_cast<size_t>(slot)];
    if (handle >= 0)
        sound_.ReleaseBuffer(handle);
    handle = -1;
    const int32_t kind = SoundKindOfName(name);
    if (kind == kSoundAdp) {
        log_.Warn(song_.ChartFile(kDirectionFile), 0, "the sound \"" + name + "\" is ADP and stays silent");
        return;
    }
    std::unique_ptr<LuStream> stream = song_.chartFiles->Open(LuStrA(name));
    if (!stream) {
        log_.Warn(song_.ChartFile(kDirectionFile), 0, "the sound \"" + name + "\" is missing and stays silent");
        return;
    }
    handle = sound_.MakeBuffer(*stream, kind, options_.keyboardVolume);
    song_.chartFiles->Close(stream);
    if (handle < 0)
        log_.Warn(song_.ChartFile(kDirectionFile), 0, "the sound \"" + name + "\" cannot be decoded and stays silent");
}

void DirectionLoader::LoadLine(const std::vector<std::string_view>& f)
{
    const std::string keyword = UpperTag(f[0]);
    if (keyword == "TEMPO") {
        const int32_t tempo = IntField(f, 1);
        if (tempo > 0)
            song_.tempo = tempo;
    } else if (keyword == "BGPIC") {
        const int32_t slot = IntField(f, 1);
        TPictureSlot picture = OpenPicture(Field(f, 2));
        if (slot >= 0 && slot < kPictureSlots)
            song_.pictures[static_cast<size_t>(slot)] = std::move(picture);
    } else if (keyword == "BGANIM") {
        const int32_t slot = IntField(f, 1);
        const std::vector<std::string> names = ExpandPattern(Field(f, 2), kBgAnimationFrames);
        TBgAnimation anim;
        for (size_t i = 0; i < names.size(); ++i) {
            anim.pictures[i] = OpenPicture(names[i]);
            const size_t at = 3 + i;
            const int32_t d = at < f.size() && !f[at].empty() ? IntField(f, at) : 10;
            anim.durations[i] = std::max(d, 1);
        }
        anim.count = static_cast<int32_t>(names.size());
        if (slot >= 0 && slot < kBgAnimations)
            song_.bgAnimations[static_cast<size_t>(slot)] = std::move(anim);
    } else if (keyword.size() == 6 && keyword.compare(0, 4, "CHAR") == 0) {
        const int32_t nn = CharacterOf(keyword, 4);
        const int32_t set = IntField(f, 1);
        if (nn >= 0 && set >= 0 && set < kCharacterSets)
            LoadStrip(song_.cells[static_cast<size_t>(nn)][static_cast<size_t>(set)], f, 2);
    } else if (keyword.size() == 6 && keyword.compare(0, 4, "CERR") == 0) {
        const int32_t nn = CharacterOf(keyword, 4);
        if (nn >= 0)
            LoadStrip(song_.cells[static_cast<size_t>(nn)][kCharacterSets], f, 1);
    } else if (keyword.size() == 7 && keyword.compare(0, 5, "ECHAR") == 0) {
        const int32_t nn = CharacterOf(keyword, 5);
        const int32_t set = IntField(f, 1);
        if (nn >= 0 && set >= 0 && set < kCharacterSets)
            LoadCellDefinition(song_.cells[static_cast<size_t>(nn)][static_cast<size_t>(set)], Field(f, 2));
    } else if (keyword.size() == 7 && keyword.compare(0, 5, "ECERR") == 0) {
        const int32_t nn = CharacterOf(keyword, 5);
        if (nn >= 0)
            LoadCellDefinition(song_.cells[static_cast<size_t>(nn)][kCharacterSets], Field(f, 1));
    } else if (keyword == "WAVE") {
        const int32_t slot = IntField(f, 1);
        if (slot >= 0 && slot < kExtraSounds)
            LoadWave(slot, Field(f, 2));
    }
}

void DirectionLoader::CommandLine(const std::vector<std::string_view>& f)
{
    if (static_cast<int32_t>(song_.commands.size()) > kCommandWords - 7)
        throw LineError("too many commands (the command array holds 16,384 words)");
    const int32_t time = section_ == 1 ? 0 : ParseSeconds(Field(f, 0));
    const std::string command = UpperTag(Field(f, 1));
    std::vector<int32_t> args;
    int32_t op = kOpNone;
    if (command == "BGPIC" || command == "BGANIM") {
        op = command == "BGPIC" ? kOpBgPic : kOpBgAnim;
        args = {IntField(f, 2), IntFieldDef(f, 3, 0)};
    } else if (command.size() == 6 && (command.compare(0, 4, "CHAR") == 0 || command.compare(0, 4, "CINT") == 0)) {
        op = command[1] == 'H' ? kOpChar : kOpCharInt;
        args = {LuStrA(std::string_view(command).substr(4)).ToIntDef(-1), IntField(f, 2)};
    } else if (command.size() == 5 && command.compare(0, 3, "POS") == 0) {
        op = kOpPos;
        args = {LuStrA(std::string_view(command).substr(3)).ToIntDef(-1), IntField(f, 2), IntField(f, 3),
                IntFieldDef(f, 4, 0)};
    } else if (command == "WAVE") {
        op = kOpWave;
        args = {IntField(f, 2)};
    } else if (command == "END") {
        op = kOpEnd;
    } else {
        unknownCommand_ = true;
        throw LineError("unknown command \"" + Field(f, 1) + "\"");
    }
    song_.commands.push_back(static_cast<int32_t>(3 + args.size()));
    song_.commands.push_back(time);
    song_.commands.push_back(op);
    song_.commands.insert(song_.commands.end(), args.begin(), args.end());
}

bool DirectionLoader::Run()
{
    bool tooLarge = false;
    std::unique_ptr<LuMemoryStream> stream = LoadLimited(*song_.chartFiles, kDirectionFile, kMaxSongTextBytes, &tooLarge);
    if (!stream) {
        log_.Add(song_.ChartFile(kDirectionFile), 0, tooLarge ? "larger than 16 MiB" : "missing");
        return false;
    }
    LuTextLines lines;
    lines.LoadFromStream(*stream);
    song_.chartFiles->CloseLoaded(stream);
    static const char* const kSections[] = {"[Load]", "[Init]", "[Before]", "[Perform]", "[After]"};
    song_.commands.clear();
    song_.commands.reserve(kCommandWords);
    song_.tempo = 120;
    bool ok = true;
    for (int32_t i = 0; i < lines.Count(); ++i) {
        const std::string_view line = StripComment(lines.LineView(i));
        if (line.empty())
            continue;
        if (line.front() == '[') {
            const int32_t expected = section_ + 1;
            if (expected > 4 || line != kSections[expected]) {
                log_.Add(song_.ChartFile(kDirectionFile), i + 1,
                         "the section header \"" + std::string(line) + "\" is out of order (expected " +
                             (expected > 4 ? std::string("no more sections") : std::string(kSections[expected])) +
                             ")");
                return false;
            }
            section_ = expected;
            const auto at = static_cast<int32_t>(song_.commands.size());
            if (section_ == 2)
                song_.beforeStart = at;
            else if (section_ == 3)
                song_.performStart = at;
            else if (section_ == 4)
                song_.afterStart = at;
            continue;
        }
        if (section_ < 0)
            continue;
        try {
            const std::vector<std::string_view> f = SplitFields(line);
            if (section_ == 0)
                LoadLine(f);
            else
                CommandLine(f);
        } catch (const std::exception& error) {
            log_.Add(song_.ChartFile(kDirectionFile), i + 1, error.what());
            ok = false;
            if (static_cast<int32_t>(song_.commands.size()) > kCommandWords - 7 && !unknownCommand_)
                return false;
        }
    }
    song_.commandEnd = static_cast<int32_t>(song_.commands.size());
    if (section_ < 4) {
        log_.Add(song_.ChartFile(kDirectionFile), 0,
                 "the section " + std::string(kSections[section_ + 1]) +
                     " is missing (the file needs [Load], [Init], [Before], [Perform] and [After] in this order)");
        return false;
    }
    return ok;
}

} // namespace

bool LoadDirection(TSongData& song, TMusicSound& sound, const TSongLoadOptions& options, TSongLog& log)
{
    return DirectionLoader(song, sound, options, log).Run();
}
