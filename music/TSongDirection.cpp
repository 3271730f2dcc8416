// Song data: the direction file (Anime_cn.txt) with its resources, cell animations and commands.
#include "engine/base/LuTextLines.h"
#include "engine/image/LuImageLoad.h"
#include "music/SongPicture.h"
#include "music/SongText.h"
#include "music/TMusicIO.h"
#include "music/TSongLoad.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

namespace {

constexpr const char* kDirectionFile = "Anime_cn.txt";
// A decoded cell picture: 4 bytes a pixel in the image and 1 in its mask.
constexpr int64_t kCellBytesPerPixel = 5;

// A problem found on one line: the file and line are added by the caller.
struct LineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Field numbers in messages count from 1, so i = 2 is reported as "field 3". A missing field and
// an unparsable one both throw LineError, which the line's caller logs.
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

// Unlike IntField, never throws: both a missing and an unparsable field give def.
int32_t IntFieldDef(const std::vector<std::string_view>& f, size_t i, int32_t def)
{
    return i < f.size() ? LuStrA(f[i]).ToIntDef(def) : def;
}

std::string Field(const std::vector<std::string_view>& f, size_t i)
{
    return i < f.size() ? std::string(f[i]) : std::string();
}

// Changes only ASCII A-Z, leaving every other byte as it is.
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
    // The extension must end the name after UpperTag; a name shorter than the extension gives -1.
    const std::string upper = UpperTag(name);
    auto ends = [&](std::string_view ext) {
        return upper.size() >= ext.size() && upper.compare(upper.size() - ext.size(), ext.size(), ext) == 0;
    };
    return ends(".BMP") ? 0 : ends(".JPG") ? 1 : ends(".PNG") ? 2 : -1;
}

// The character number nn of a keyword such as "CHAR01" (prefix length given); -1 out of range.
int32_t CharacterOf(const std::string& keyword, size_t prefix)
{
    // For "CHAR01" with prefix 4 the number is 1. "CHAR07" gives -1, and so does a suffix ToIntDef
    // cannot read.
    const int32_t nn = LuStrA(std::string_view(keyword).substr(prefix)).ToIntDef(-1);
    return nn >= 0 && nn < kCharacters ? nn : -1;
}

// A cell picture decoded once for every animation that names it; held by those animations.
struct CellPicture {
    // Weak, so the cache never keeps a picture alive: once every animation holding it has been
    // replaced, lock() fails and the next line naming it decodes it again.
    std::weak_ptr<LuImage> image;
    std::weak_ptr<LuAlpha> alpha;
    // Once set it is never cleared, so later lines naming the same file fail without opening it
    // again.
    std::string failure;  // why the file was refused, once it was
};

// An extra sound decoded once per name. Slots get buffers when all [Load] lines are read, so
// lines that later lines replace cost nothing.
struct WaveSound {
    std::string name;   // as the first line wrote it
    int32_t handle = -1;
    bool given = false;  // a slot holds this buffer
};

// Reads one direction file into the song. Run loads the text, ReadLines sends [Load] lines to
// LoadLine and later sections to CommandLine, and GiveWaves hands out extra sounds once every line
// is read. The caches and section_ are not reset, so each loader reads a single file.
class DirectionLoader {
public:
    // Keeps references only, so the song, sound, options and log must outlive the loader.
    DirectionLoader(TSongData& song, TMusicSound& sound, const TSongLoadOptions& options, TSongLog& log)
        : song_(song), sound_(sound), options_(options), log_(log)
    {
    }
    ~DirectionLoader();
    DirectionLoader(const DirectionLoader&) = delete;
    DirectionLoader& operator=(const DirectionLoader&) = delete;

    bool Run();

private:
    bool ReadLines(const LuTextLines& lines);
    void Warn(const std::string& message);
    // False, with a warning that the line does nothing, when value is outside 0 to count - 1.
    bool InRange(int32_t value, int32_t count, const char* what);
    // The character of a keyword such as "CHAR01"; -1, with a warning, when it names none.
    int32_t Character(const std::string& keyword, size_t prefix);
    void LoadLine(const std::vector<std::string_view>& f);
    void CommandLine(const std::vector<std::string_view>& f);
    TPictureSlot OpenPicture(const std::string& name);
    // Gives picture streams back to the chart set, which keeps a record of every stream it opened.
    void Close(TPictureSlot& slot);
    void Close(TBgAnimation& anim);
    std::string StagePictureProblem(LuStream& stream, int32_t kind, const std::string& name);
    void LoadStrip(TCellAnimation& target, const std::vector<std::string_view>& f, size_t fileField);
    void LoadCellDefinition(TCellAnimation& target, const std::string& name);
    void LoadCellPicture(TCellAnimation& cell, const TCellAnimation& replaced, const std::string& name);
    // Empty when decoded, else why the file cannot be used; throws when the song's cell pictures
    // would grow over their budget.
    std::string DecodeCellPicture(TCellAnimation& cell, const TCellAnimation& replaced, const std::string& name);
    // Decoded bytes of the distinct cell pictures the song holds, leaving out those only `replaced` holds.
    int64_t KeptCellBytes(const TCellAnimation& replaced) const;
    void SetWave(int32_t slot, const std::string& name);
    int32_t MakeWave(const std::string& name);
    void GiveWaves();

    // Filled in place: pictures, cells, sounds and commands of lines read before a failure stay in
    // the song.
    TSongData& song_;
    TMusicSound& sound_;
    const TSongLoadOptions& options_;
    TSongLog& log_;
    // -1 until the first header; lines before it are skipped.
    int32_t section_ = -1;  // 0 Load, 1 Init, 2 Before, 3 Perform, 4 After
    int32_t line_ = 0;      // of the line being read, from 1
    // Once set, a full command array no longer stops the reading, and each later command line is
    // reported on its own.
    bool unknownCommand_ = false;
    std::map<std::string, std::string> stagePictures_;  // upper-cased name: "" or why it is refused
    std::unique_ptr<LuImage> scratch_;                  // a stage-sized image the pictures are tried in
    std::map<std::string, CellPicture> cellPictures_;   // by upper-cased name
    std::map<std::string, WaveSound> waves_;            // by upper-cased name
    std::array<std::string, kExtraSounds> waveSlots_;   // the name each slot was last given
};

// Buffers a slot received now belong to song_.extraSounds. Only those never given are released
// here.
DirectionLoader::~DirectionLoader()
{
    for (auto& [key, wave] : waves_)
        if (wave.handle >= 0 && !wave.given)
            sound_.ReleaseBuffer(wave.handle);
}

void DirectionLoader::Warn(const std::string& message)
{
    // Uses line_, so a warning points at the line being read.
    log_.Warn(song_.ChartFile(kDirectionFile), line_, message);
}

bool DirectionLoader::InRange(int32_t value, int32_t count, const char* what)
{
    if (value >= 0 && value < count)
        return true;
    // For value 40 and count 32 the warning reads "... 40 is outside 0-31; the line does nothing".
    Warn(std::string(what) + " " + std::to_string(value) + " is outside 0-" + std::to_string(count - 1) +
         "; the line does nothing");
    return false;
}

int32_t DirectionLoader::Character(const std::string& keyword, size_t prefix)
{
    const int32_t nn = CharacterOf(keyword, prefix);
    if (nn < 0)
        Warn("\"" + keyword + "\" names no character 00-03; the line does nothing");
    return nn;
}

TPictureSlot DirectionLoader::OpenPicture(const std::string& name)
{
    // The extension is checked before the file is opened, so a name like "a.gif" never reaches the
    // chart set.
    const int32_t kind = PictureKind(name);
    if (kind < 0)
        throw LineError("\"" + name + "\" is not a .bmp, .jpg or .png picture");
    TPictureSlot slot;
    slot.stream = song_.chartFiles->Open(LuStrA(name));
    if (!slot.stream)
        throw LineError("the picture \"" + name + "\" is missing");
    slot.kind = kind;
    // The stage decodes the picture only when a command shows it; it is tried here, once per
    // name, so that a damaged or oversized one fails the load instead of leaving the stage black.
    const auto [checked, fresh] = stagePictures_.try_emplace(UpperTag(name));
    // The check runs only the first time a name is met, and its verdict is cached in
    // stagePictures_. Later lines with the same name reuse that verdict without decoding again.
    if (fresh)
        checked->second = StagePictureProblem(*slot.stream, kind, name);
    // Rewound in every case, so the stage reads the stream from its start and the check leaves no
    // trace on it.
    slot.stream->Rewind();
    if (!checked->second.empty()) {
        // On failure the stream goes back to the chart set before the throw, so nothing holds it.
        Close(slot);
        throw LineError(checked->second);
    }
    return slot;
}

void DirectionLoader::Close(TPictureSlot& slot)
{
    song_.chartFiles->Close(slot.stream);
    // Leaves the slot empty with kind -1.
    slot = TPictureSlot{};
}

void DirectionLoader::Close(TBgAnimation& anim)
{
    // Passes all eight slots, used or not, and then resets the count and durations.
    for (TPictureSlot& picture : anim.pictures)
        Close(picture);
    anim = TBgAnimation{};
}

std::string DirectionLoader::StagePictureProblem(LuStream& stream, int32_t kind, const std::string& name)
{
    // Indexed by the kind from PictureKind, which OpenPicture has already limited to 0-2.
    static constexpr int32_t kImageKinds[] = {kLuImageBmp, kLuImageJpeg, kLuImagePng};
    const std::string picture = "the picture \"" + name + "\"";
    TPictureSize size;
    if (!ReadPictureSize(stream, kind, size))
        return picture + " cannot be decoded (its header is not that of a picture of its kind)";
    // Read from the header, so that a huge picture is refused before it is given memory.
    if (size.width > kStageWidth || size.height > kStageHeight)
        return picture + " is " + std::to_string(size.width) + " x " + std::to_string(size.height) +
               "; the stage shows at most 1280 x 450";
    // One stage-sized image is made at the first picture and reused for every later one. Its
    // contents are only a test target and are never shown.
    if (!scratch_) {
        auto image = std::make_unique<LuImage>();
        if (!image->SetBytesPerPixel(LuScreenBytesPerPixel()) || !image->SetSize(kStageWidth, kStageHeight) ||
            !image->Create())
            return picture + " cannot be tried: there is no memory for a picture of the stage's size";
        scratch_ = std::move(image);
    }
    if (!stream.Rewind() || !LoadImageFromStream(*scratch_, kImageKinds[kind], stream, 0, 0, nullptr))
        return picture + " cannot be decoded";
    return {};
}

int64_t DirectionLoader::KeptCellBytes(const TCellAnimation& replaced) const
{
    std::set<const LuImage*> kept;
    // A set, so a picture shared by several animations is counted once. It is left out only when
    // no animation other than replaced holds it.
    for (const auto& character : song_.cells)
        for (const TCellAnimation& cell : character)
            if (&cell != &replaced && cell.picture)
                kept.insert(cell.picture.get());
    int64_t bytes = 0;
    for (const LuImage* image : kept)
        bytes += int64_t{image->Width()} * image->Height() * kCellBytesPerPixel;
    return bytes;
}

void DirectionLoader::LoadCellPicture(TCellAnimation& cell, const TCellAnimation& replaced, const std::string& name)
{
    // operator[] makes an empty entry for a new name, so each name has one cache entry from its
    // first line on.
    CellPicture& cached = cellPictures_[UpperTag(name)];
    // Already held by another animation: shared, it costs nothing more.
    if (std::shared_ptr<LuImage> image = cached.image.lock()) {
        cell.picture = std::move(image);
        cell.alpha = cached.alpha.lock();
        return;
    }
    // A file that failed before is not read again. The budget error is thrown from
    // DecodeCellPicture without setting failure, so a later line may still fit once other pictures
    // are replaced.
    if (cached.failure.empty())
        cached.failure = DecodeCellPicture(cell, replaced, name);
    if (!cached.failure.empty())
        throw LineError(cached.failure);
    // Remembered only once decoding has succeeded.
    cached.image = cell.picture;
    cached.alpha = cell.alpha;
}

std::string DirectionLoader::DecodeCellPicture(TCellAnimation& cell, const TCellAnimation& replaced,
                                               const std::string& name)
{
    const std::string missing = "the cell picture \"" + name + "\" is missing or cannot be decoded";
    const int32_t kind = PictureKind(name);
    std::unique_ptr<LuStream> stream = kind < 0 ? nullptr : song_.chartFiles->Open(LuStrA(name));
    if (!stream)
        return missing;
    TPictureSize size;
    const bool sized = ReadPictureSize(*stream, kind, size);
    // The stream is closed once its header is read; CreateImageFromFile opens the file again for
    // the full decode.
    song_.chartFiles->Close(stream);
    if (!sized)
        return missing;
    // Counted from the header, before the picture is given memory; pictures that later lines
    // replace are no longer counted. Not a fault of the file itself, so not remembered with it.
    const int64_t budget = options_.cellPictureBudget;
    // replaced's own picture is left out of the sum, since this line takes its place.
    if (KeptCellBytes(replaced) + int64_t{size.width} * size.height * kCellBytesPerPixel > budget)
        throw LineError("the cell pictures of this song are too large together (more than " +
                        (budget % (1 << 20) == 0 ? std::to_string(budget >> 20) + " MiB"
                                                 : std::to_string(budget) + " bytes") +
                        " decoded)");
    std::unique_ptr<LuImage> image;
    std::unique_ptr<LuAlpha> alpha;
    if (!CreateImageFromFile(LuStrA(name), *song_.chartFiles, image, alpha))
        return missing;
    cell.picture = std::move(image);
    cell.alpha = std::move(alpha);
    return {};
}

void DirectionLoader::LoadStrip(TCellAnimation& target, const std::vector<std::string_view>& f, size_t fileField)
{
    const std::string name = Field(f, fileField);
    // Built apart and moved into target only at the end, so a line that throws leaves target
    // unchanged.
    TCellAnimation cell;
    LoadCellPicture(cell, target, name);
    cell.cellWidth = 96;
    cell.cellHeight = 144;
    // A strip is one column of 96 x 144 cells: a picture 720 pixels high gives 5 frames, and any
    // height gives at most 24.
    cell.frameCount = std::min(cell.picture->Height() / 144, kCellFrames);
    cell.columns = 1;
    // rows stays at least 1 even when the picture is shorter than one cell, which is then only
    // warned about.
    cell.rows = std::max(cell.frameCount, 1);
    const std::string mode = Lower(Field(f, fileField + 1));
    // Only "off", "turn" and "round" are named; any other word, or none, gives mode 2 (loop).
    cell.mode = mode == "off" ? 0 : mode == "turn" ? 1 : mode == "round" ? 3 : 2;
    // All 24 durations are set whether or not there are that many frames. An empty or missing
    // field gives 8, and a value below 1 becomes 1.
    for (int32_t i = 0; i < kCellFrames; ++i) {
        cell.cells[static_cast<size_t>(i)] = i;
        const size_t at = fileField + 2 + static_cast<size_t>(i);
        const int32_t d = at < f.size() && !f[at].empty() ? IntField(f, at) : 8;
        cell.durations[static_cast<size_t>(i)] = std::max(d, 1);
    }
    if (cell.frameCount < 1)
        Warn("the cell strip \"" + name + "\" is shorter than one cell (144 pixels)");
    target = std::move(cell);
}

void DirectionLoader::LoadCellDefinition(TCellAnimation& target, const std::string& name)
{
    bool tooLarge = false;
    // Read through LoadFromStream, unlike Song.txt, which is read as UTF-8.
    std::unique_ptr<LuMemoryStream> stream = LoadLimited(*song_.chartFiles, LuStrA(name), kMaxSongTextBytes, &tooLarge);
    if (!stream)
        throw LineError("the cell definition \"" + name + (tooLarge ? "\" is larger than 16 MiB" : "\" is missing"));
    LuTextLines lines;
    lines.LoadFromStream(*stream);
    song_.chartFiles->CloseLoaded(stream);
    // The first non-empty line is the header: picture file, cell width, cell height and an
    // optional "on". The lines after it list frames.
    bool header = true;
    TCellAnimation cell;
    for (int32_t i = 0; i < lines.Count(); ++i) {
        const std::string_view line = StripComment(lines.LineView(i));
        if (line.empty())
            continue;
        const std::vector<std::string_view> f = SplitFields(line);
        if (header) {
            header = false;
            LoadCellPicture(cell, target, Field(f, 0));
            cell.cellWidth = IntField(f, 1);
            cell.cellHeight = IntField(f, 2);
            if (cell.cellWidth < 1 || cell.cellHeight < 1)
                throw LineError(name + ": the cell size must be at least 1 x 1");
            // Whole cells only: a 250 x 300 picture with 96 x 144 cells has 2 columns and 2 rows.
            cell.columns = cell.picture->Width() / cell.cellWidth;
            cell.rows = cell.picture->Height() / cell.cellHeight;
            if (cell.columns < 1 || cell.rows < 1)
                throw LineError(name + ": the picture is smaller than one cell");
            // Only "on" gives mode 2 (loop); anything else plays once.
            cell.mode = Lower(Field(f, 3)) == "on" ? 2 : 0;
            continue;
        }
        // Frames stop at the 24th, or at the first line whose cell number is not a number or lies
        // past the last cell. Lines after that are ignored.
        if (cell.frameCount >= kCellFrames)
            break;
        const int32_t number = LuStrA(Field(f, 0)).ToIntDef(-1);
        if (number < 0 || int64_t{number} >= int64_t{cell.columns} * cell.rows)
            break;
        const std::string duration = UpperTag(Field(f, 1));
        int64_t pulses = 1;
        if (!duration.empty() && (duration[0] == 'T' || duration[0] == 'S')) {
            const int64_t n = LuStrA(std::string_view(duration).substr(1)).ToIntDef(0);
            // "T" counts in song_.tempo, so a TEMPO line matters only if it comes first. At tempo
            // 120 "T60" gives 60 * 30 / 120 = 15, and "S500" gives 500 * 30 / 1000 = 15. Any other
            // duration gives 1.
            pulses = duration[0] == 'T' ? n * 30 / song_.tempo : n * 30 / 1000;
        }
        pulses = std::clamp<int64_t>(pulses, 1, INT32_MAX);
        cell.cells[static_cast<size_t>(cell.frameCount)] = number;
        cell.durations[static_cast<size_t>(cell.frameCount)] = static_cast<int32_t>(pulses);
        ++cell.frameCount;
    }
    // A file of blank or comment-only lines has no header and leaves target unchanged.
    if (header)
        throw LineError("the cell definition \"" + name + "\" is empty");
    target = std::move(cell);
}

int32_t DirectionLoader::MakeWave(const std::string& name)
{
    // -1 when the file cannot be opened. A negative handle from MakeBuffer is likewise taken as a
    // failure by the callers.
    std::unique_ptr<LuStream> stream = song_.chartFiles->Open(LuStrA(name));
    if (!stream)
        return -1;
    const int32_t handle = sound_.MakeBuffer(*stream, SoundKindOfName(name), options_.keyboardVolume);
    song_.chartFiles->Close(stream);
    return handle;
}

void DirectionLoader::SetWave(int32_t slot, const std::string& name)
{
    const std::string key = UpperTag(name);
    // The slot keeps the last name given to it. Earlier lines for that slot only decide which
    // sounds were decoded.
    waveSlots_[static_cast<size_t>(slot)] = key;
    const auto [wave, fresh] = waves_.try_emplace(key);
    // A name is decoded, or warned about, only at its first line; later lines naming it again add
    // nothing.
    if (!fresh)
        return;  // decoded (or found silent, and said so) at its first line
    wave->second.name = name;
    if (SoundKindOfName(name) == kSoundAdp) {
        Warn("the sound \"" + name + "\" is ADP and stays silent");
        return;
    }
    if (!song_.chartFiles->Exists(LuStrA(name))) {
        Warn("the sound \"" + name + "\" is missing and stays silent");
        return;
    }
    wave->second.handle = MakeWave(name);
    if (wave->second.handle < 0)
        Warn("the sound \"" + name + "\" cannot be decoded and stays silent");
}

void DirectionLoader::GiveWaves()
{
    for (size_t slot = 0; slot < waveSlots_.size(); ++slot) {
        if (waveSlots_[slot].empty())
            continue;
        // Only slots some line named are touched. Any buffer the song's slot already held is
        // released first.
        int32_t& handle = song_.extraSounds[slot];
        if (handle >= 0)
            sound_.ReleaseBuffer(handle);
        handle = -1;
        WaveSound& wave = waves_[waveSlots_[slot]];
        if (wave.handle < 0)
            continue;
        // Two slots of one sound get a buffer each, so that both can sound at once.
        handle = wave.given ? MakeWave(wave.name) : wave.handle;
        // Marks the decoded buffer as given, so the destructor leaves it alone.
        wave.given = true;
    }
}

void DirectionLoader::LoadLine(const std::vector<std::string_view>& f)
{
    const std::string keyword = UpperTag(f[0]);
    if (keyword == "TEMPO") {
        const int32_t tempo = IntField(f, 1);
        if (tempo > 0)
            song_.tempo = tempo;
        else
            Warn("TEMPO " + std::to_string(tempo) + " is not above 0; the tempo stays " + std::to_string(song_.tempo));
    } else if (keyword == "BGPIC") {
        const int32_t slot = IntField(f, 1);
        // The picture is opened and checked before the slot is, so a file problem is reported even
        // on a line whose slot is out of range. That picture is then handed back.
        TPictureSlot picture = OpenPicture(Field(f, 2));
        if (!InRange(slot, kPictureSlots, "the picture slot"))
            return Close(picture);
        // The slot's previous stream goes back to the chart set before the new one takes its
        // place.
        Close(song_.pictures[static_cast<size_t>(slot)]);
        song_.pictures[static_cast<size_t>(slot)] = std::move(picture);
    } else if (keyword == "BGANIM") {
        const int32_t slot = IntField(f, 1);
        // At most kBgAnimationFrames names. Each frame's duration comes from field 4 on,
        // defaulting to 10 and never below 1.
        const std::vector<std::string> names = ExpandPattern(Field(f, 2), kBgAnimationFrames);
        TBgAnimation anim;
        try {
            for (size_t i = 0; i < names.size(); ++i) {
                anim.pictures[i] = OpenPicture(names[i]);
                const size_t at = 3 + i;
                const int32_t d = at < f.size() && !f[at].empty() ? IntField(f, at) : 10;
                anim.durations[i] = std::max(d, 1);
            }
        } catch (const std::exception&) {
            // Pictures already opened for this line go back to the chart set before the error
            // travels on.
            Close(anim);
            throw;
        }
        anim.count = static_cast<int32_t>(names.size());
        if (!InRange(slot, kBgAnimations, "the animation slot"))
            return Close(anim);
        Close(song_.bgAnimations[static_cast<size_t>(slot)]);
        song_.bgAnimations[static_cast<size_t>(slot)] = std::move(anim);
    } else if (keyword.size() == 6 && keyword.compare(0, 4, "CHAR") == 0) {
        const int32_t nn = Character(keyword, 4);
        const int32_t set = IntField(f, 1);
        if (nn >= 0 && InRange(set, kCharacterSets, "the cell animation"))
            LoadStrip(song_.cells[static_cast<size_t>(nn)][static_cast<size_t>(set)], f, 2);
    } else if (keyword.size() == 6 && keyword.compare(0, 4, "CERR") == 0) {
        const int32_t nn = Character(keyword, 4);
        if (nn >= 0)
            LoadStrip(song_.cells[static_cast<size_t>(nn)][kCharacterSets], f, 1);
    } else if (keyword.size() == 7 && keyword.compare(0, 5, "ECHAR") == 0) {
        const int32_t nn = Character(keyword, 5);
        const int32_t set = IntField(f, 1);
        if (nn >= 0 && InRange(set, kCharacterSets, "the cell animation"))
            LoadCellDefinition(song_.cells[static_cast<size_t>(nn)][static_cast<size_t>(set)], Field(f, 2));
    } else if (keyword.size() == 7 && keyword.compare(0, 5, "ECERR") == 0) {
        const int32_t nn = Character(keyword, 5);
        if (nn >= 0)
            LoadCellDefinition(song_.cells[static_cast<size_t>(nn)][kCharacterSets], Field(f, 1));
    } else if (keyword == "WAVE") {
        const int32_t slot = IntField(f, 1);
        if (InRange(slot, kExtraSounds, "the sound slot"))
            SetWave(slot, Field(f, 2));
    } else {
        Warn("unknown keyword \"" + std::string(f[0]) +
             "\" in [Load] (TEMPO, BGPIC, BGANIM, CHARnn, CERRnn, ECHARnn, ECERRnn or WAVE); the line does nothing");
    }
}

void DirectionLoader::CommandLine(const std::vector<std::string_view>& f)
{
    // No record is longer than 7 words (POS: length, time, opcode and 4 arguments). Refusing once
    // more than 16,377 words are used keeps the array within kCommandWords.
    if (static_cast<int32_t>(song_.commands.size()) > kCommandWords - 7)
        throw LineError("too many commands (the command array holds 16,384 words)");
    // [Init] commands all take time 0, and their time field is not parsed.
    const int32_t time = section_ == 1 ? 0 : ParseSeconds(Field(f, 0));
    const std::string command = UpperTag(Field(f, 1));
    std::vector<int32_t> args;
    int32_t op = kOpNone;
    if (command == "BGPIC" || command == "BGANIM") {
        op = command == "BGPIC" ? kOpBgPic : kOpBgAnim;
        args = {IntField(f, 2), IntFieldDef(f, 3, 0)};
    } else if (command.size() == 6 && (command.compare(0, 4, "CHAR") == 0 || command.compare(0, 4, "CINT") == 0)) {
        // command[1] tells "CHARnn" from "CINTnn". The character number comes from the keyword's
        // suffix, -1 if it is not a number, and is not range-checked here.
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
    // Each record is its length in words, the time, the opcode, then the arguments. BGPIC with
    // slot 3 becomes {5, time, 1, 3, 0} when its fourth field is absent.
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
    // GiveWaves runs even when reading failed, so slots named before the failure still get their
    // buffers.
    const bool ok = ReadLines(lines);
    GiveWaves();
    return ok;
}

bool DirectionLoader::ReadLines(const LuTextLines& lines)
{
    static const char* const kSections[] = {"[Load]", "[Init]", "[Before]", "[Perform]", "[After]"};
    // The command array and tempo start afresh on each read. Sounds, pictures and cells are only
    // replaced by the lines that name them.
    song_.commands.clear();
    song_.commands.reserve(kCommandWords);
    song_.tempo = 120;
    bool ok = true;
    for (int32_t i = 0; i < lines.Count(); ++i) {
        line_ = i + 1;
        const std::string_view line = StripComment(lines.LineView(i));
        if (line.empty())
            continue;
        if (line.front() == '[') {
            const int32_t expected = section_ + 1;
            // The five headers must appear once each, in order and spelled exactly. A second
            // [After], or any header out of turn, ends the load.
            if (expected > 4 || line != kSections[expected]) {
                log_.Add(song_.ChartFile(kDirectionFile), line_,
                         "the section header \"" + std::string(line) + "\" is out of order (expected " +
                             (expected > 4 ? std::string("no more sections") : std::string(kSections[expected])) +
                             ")");
                return false;
            }
            section_ = expected;
            // Each section starts at the command word reached when its header is met; [Init]
            // starts at word 0.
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
            log_.Add(song_.ChartFile(kDirectionFile), line_, error.what());
            ok = false;
            // After a line error the reading goes on, unless the command array is full and no
            // unknown command has been met.
            if (static_cast<int32_t>(song_.commands.size()) > kCommandWords - 7 && !unknownCommand_)
                return false;
        }
    }
    line_ = 0;
    song_.commandEnd = static_cast<int32_t>(song_.commands.size());
    // With section_ still -1 this names "[Load]" as missing.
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
    // A fresh loader for each call, so its caches and decoded sounds serve one file only.
    return DirectionLoader(song, sound, options, log).Run();
}
