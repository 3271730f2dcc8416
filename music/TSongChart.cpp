// Song data: the chart, Song.txt.
#include "engine/base/LuTextLines.h"
#include "music/SongText.h"
#include "music/TSongLoad.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Fields 1-4 and the rest of the line (the lyric) after the fourth comma.
struct ChartFields {
    // Each of the first four comma-separated fields, as TrimField leaves it; a line with fewer
    // than four commas leaves the fields after its last one empty.
    std::string_view field[4];
    std::string_view lyric;
    // True only when the line holds four commas, even if nothing follows the fourth.
    bool hasLyric = false;
};

// Each field runs to the next comma; once no comma is left, the rest of the line goes to the
// current field and the split stops. For "100,0,A,s,la la," the fields are "100", "0", "A" and
// "s", and the lyric is "la la", because one trailing comma is dropped from the lyric.
ChartFields SplitChartLine(std::string_view line)
{
    ChartFields out;
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t comma = line.find(',', start);
        out.field[i] = TrimField(line.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos)
            return out;
        start = comma + 1;
    }
    out.hasLyric = true;
    out.lyric = TrimField(line.substr(start));
    if (!out.lyric.empty() && out.lyric.back() == ',')
        out.lyric.remove_suffix(1);
    return out;
}

// LoadChart catches the std::exception that LuStrA::ToInt raises on text that is not a number, and
// reports that line's time as bad.
int32_t ToIntOrThrow(std::string_view text)
{
    return LuStrA(text).ToInt();
}

// Entries out of order are named one by one up to this many, then counted.
constexpr int32_t kNamedOutOfOrder = 10;

// Names the entries whose time comes before that of an entry above them. The play scans the
// notes in time order, so they are sorted afterwards; the author still learns which lines moved.
void WarnOutOfOrder(const TSongData& song, TSongLog& log)
{
    const std::string file = song.ChartFile("Song.txt");
    // The last entry that kept the order. An entry found out of order does not replace it, so for
    // times 10, 30, 20, 25, 40 both 20 and 25 are named against 30, and 40 becomes the next
    // reference.
    const TNoteRecord* latest = nullptr;
    int32_t count = 0;
    for (int32_t i = 0; i < song.noteCount; ++i) {
        const TNoteRecord& note = song.notes[static_cast<size_t>(i)];
        if (latest && note.time < latest->time) {
            if (++count <= kNamedOutOfOrder)
                log.Warn(file, note.line,
                         "the time " + std::to_string(note.time) + " comes before the time " +
                             std::to_string(latest->time) + " of line " + std::to_string(latest->line) +
                             "; the entries are played in time order");
            continue;
        }
        latest = &note;
    }
    // With 13 entries out of order, 10 are named one by one and a single warning for the whole
    // file counts the other 3.
    if (count > kNamedOutOfOrder)
        log.Warn(file, 0, std::to_string(count - kNamedOutOfOrder) + " more entries come before the time of a line above them");
}

void WarnWithoutNotes(const TSongData& song, TSongLog& log)
{
    // An entry can be struck only when its sound was found in key. Lyric and marker entries keep
    // sound -1.
    for (int32_t i = 0; i < song.noteCount; ++i)
        if (song.notes[static_cast<size_t>(i)].sound >= 0)
            return;
    log.Warn(song.ChartFile("Song.txt"), 0,
             song.noteCount == 0 ? "has no entries: the song has nothing to strike"
                                 : "has no note to strike (no entry names both a key sound in key and a key)");
}

// The play ends with the backing track, so a note after its end is neither played nor judged.
// A track that is missing or cannot play is reported when it is opened.
void WarnNotesAfterTrack(const TSongData& song, TSongLog& log)
{
    // Nothing is checked without a song folder, or when the track cannot be read or played.
    if (song.folder.IsEmpty())
        return;
    const TTrackInfo track = ProbeBackingTrack(song.folder);
    std::string why;
    if (!track.readable || !TrackPlayable(track, why))
        return;
    // The track's end in chart ticks, the unit of note.time.
    const int64_t end = track.LengthTicks();
    const TNoteRecord* first = nullptr;
    int32_t late = 0;
    for (int32_t i = 0; i < song.noteCount; ++i) {
        const TNoteRecord& note = song.notes[static_cast<size_t>(i)];
        // Only entries that can be struck count. This runs after the sort, so first is the
        // earliest late note.
        if (note.sound >= 0 && note.time > end) {
            first = first ? first : &note;
            ++late;
        }
    }
    if (late > 0)
        log.Warn(song.ChartFile("Song.txt"), first->line,
                 "the note at " + std::to_string(int64_t{first->time} * 1000 / 88200) + " ms lies after the end of " +
                     track.file + " (" + std::to_string(track.LengthMs()) + " ms)" +
                     (late > 1 ? "; " + std::to_string(late) + " notes are never played" : "; it is never played"));
}

} // namespace

// Returns false at once when Song.txt is missing or too large, holds too many entries or overflows
// the lyric buffer. A bad time only makes the result false: that line is skipped and the others
// are still read, so every bad time is reported.
bool LoadChart(TSongData& song, const TSongLoadOptions& options, TSongLog& log)
{
    bool tooLarge = false;
    std::unique_ptr<LuMemoryStream> stream = LoadLimited(*song.chartFiles, "Song.txt", kMaxSongTextBytes, &tooLarge);
    if (!stream) {
        log.Add(song.ChartFile("Song.txt"), 0, tooLarge ? "larger than 16 MiB" : "missing");
        return false;
    }
    LuTextLines lines;
    lines.LoadFromStreamUtf8(*stream);
    // The lines are copied out, so the stream goes back to the chart set before parsing.
    song.chartFiles->CloseLoaded(stream);

    // Every record is reset, not just the used ones, so records left over from an earlier load
    // show the defaults.
    for (TNoteRecord& note : song.notes)
        note = TNoteRecord{};
    song.noteCount = 0;
    song.lyrics.clear();
    bool ok = true;
    for (int32_t i = 0; i < lines.Count(); ++i) {
        const std::string_view raw = lines.LineView(i);
        const std::string_view line = TrimField(raw);
        // Only a '#' in the first column of the untrimmed line marks a comment. The empty check
        // comes first, so raw always has a first character here.
        if (line.empty() || raw.front() == '#')
            continue;
        // At most 1,023 entries are stored, so the last of the kMaxNotes records always keeps its
        // defaults.
        if (song.noteCount >= kMaxNotes - 1) {
            log.Add(song.ChartFile("Song.txt"), i + 1, "more than 1,023 entries");
            return false;
        }
        const ChartFields fields = SplitChartLine(raw);
        TNoteRecord note;
        note.line = i + 1;
        try {
            note.time = ToIntOrThrow(fields.field[0]);
        } catch (const std::exception&) {
            log.Add(song.ChartFile("Song.txt"), i + 1, "the time \"" + std::string(fields.field[0]) + "\" is not a whole number of ticks");
            ok = false;
            continue;
        }
        // A time or second time of 0 is stored as 1.
        if (note.time == 0)
            note.time = 1;
        note.secondTime = ParseSeconds(fields.field[1]);
        if (note.secondTime == 0)
            note.secondTime = 1;
        const std::string_view soundField = fields.field[2];
        // Lines whose sound field begins with '@' are markers. Only "@" and "@CN" store a lyric,
        // but every marker line still becomes an entry with sound -1.
        if (!soundField.empty() && soundField.front() == '@') {
            const std::string marker = UpperTag(soundField);
            if (marker == "@" || marker == "@CN") {
                const LuStrW text = LuStrW::FromUtf8(fields.lyric);
                // Each lyric takes its length plus a terminating zero. note.lyric is the offset of
                // its first unit, which TSongData::Lyric turns back into a string.
                if (song.lyrics.size() + static_cast<size_t>(text.Length()) + 1 > static_cast<size_t>(kLyricUnits)) {
                    log.Add(song.ChartFile("Song.txt"), i + 1, "the lyrics overflow their buffer of 32,767 characters");
                    return false;
                }
                note.lyric = static_cast<int32_t>(song.lyrics.size());
                song.lyrics.append(text.View());
                song.lyrics.push_back(u'\0');
            }
        } else {
            // An unknown sound and an unusable key are each only warned about (the sound first).
            // The entry is still kept, with sound and key at -1, unless both are valid.
            const int32_t id = song.keyHash.Find(UpperTag(soundField));
            const int32_t sound = id >= 0 ? song.keyHash.Value(id) : -1;
            const int32_t key = fields.field[3].empty() ? -1 : KeyIndexOfChar(fields.field[3].front());
            if (sound < 0)
                log.Warn(song.ChartFile("Song.txt"), i + 1, "the key sound \"" + std::string(soundField) + "\" is not in key");
            else if (key < 0)
                log.Warn(song.ChartFile("Song.txt"), i + 1, "\"" + std::string(fields.field[3]) + "\" is not a key");
            if (sound >= 0 && key >= 0) {
                note.sound = sound;
                note.key = FoldKey(key, options.rankMode);
                // With rankMode 2, folded keys below 2 or above 5 play themselves. hiddenStyle
                // marks exactly those when the whole song is not on auto.
                note.autoPlayed = options.autoMode || (options.rankMode == 2 && (note.key < 2 || note.key > 5));
                note.hiddenStyle = !options.autoMode && note.autoPlayed;
            }
        }
        // Entries are stored in file order; the time sort comes after the out-of-order warnings,
        // which need that order.
        song.notes[static_cast<size_t>(song.noteCount++)] = note;
    }
    WarnOutOfOrder(song, log);
    // Stable: entries of one time keep their file order.
    std::stable_sort(song.notes.begin(), song.notes.begin() + song.noteCount,
                     [](const TNoteRecord& a, const TNoteRecord& b) { return a.time < b.time; });
    WarnWithoutNotes(song, log);
    // Runs after the sort, so the first late note it names is the earliest one.
    WarnNotesAfterTrack(song, log);
    return ok;
}
