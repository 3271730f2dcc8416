/*
 * Loads compiled scripts and the scene table through a ScriptSource and prepares the game state to
 * run them. Init must succeed before StartScene does anything: it indexes scenes by name and keeps
 * the largest section sizes, which LoadInto uses to refuse oversized script sections. A script is
 * loaded into a separate Section and adopted only when the whole file checks out. The loaded
 * copy's header stamp is compared with the file's current stamp to pick up recompiled scripts.
 * ResumeGame uses the same comparison to restart a scene whose scripts changed since a save.
 */
#include "script/ScriptEngine.h"

#include "engine/base/LuErrors.h"
#include "save/TReadHistory.h"
#include "save/TSystemData.h"
#include "script/ScriptCalendar.h"
#include "script/ScriptHost.h"
#include "script/ScriptSource.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

using namespace script;

namespace {

// Larger sections than these cannot come from a real story; they are refused before anything is allocated.
constexpr uint32_t kMaxSection = 64u << 20;

// Overflow-free range check: offset + size must not pass total, and an empty range at the very end
// fits.
bool FitsIn(uint64_t offset, uint64_t size, uint64_t total) { return offset <= total && size <= total - offset; }

} // namespace

ScriptEngine::ScriptEngine(ScriptSource& source, TGameState& state, TGameState& sceneStart, TSystemData& system,
                           TReadHistory* history, ScriptHost* host)
    : source_(source), state_(state), sceneStart_(sceneStart), system_(system), history_(history), host_(host)
{
}

// Keeps the message for LastError before throwing, so callers that catch the EGameErr can still
// read why.
void ScriptEngine::Fail(const std::string& message)
{
    lastError_ = message;
    throw EGameErr(message);
}

// ready_ is set only after the scene table loads; other exceptions from the source are turned into
// EGameErr with their message.
void ScriptEngine::Init()
{
    try {
        ReadSceneTable();
    } catch (const EGameErr&) {
        throw;
    } catch (const std::exception& e) {
        Fail(e.what());
    }
    ready_ = true;
}

// Reads the scene table header: magic, record data size, record count and the four section maxima.
// It copies the records and indexes each scene name to its record offset.
void ScriptEngine::ReadSceneTable()
{
    auto file = source_.Load("Scene.tbl");
    if (!file) {
        const std::string why = source_.WhyUnreadable("Scene.tbl");
        Fail("Scene.tbl: Error, Open File." + (why.empty() ? std::string() : " (" + why + ")"));
    }
    const std::vector<uint8_t>& bytes = *file;
    if (bytes.size() < static_cast<size_t>(kSceneHeaderSize) || std::memcmp(bytes.data(), kSceneMagic, 4) != 0)
        Fail("Scene.tbl: Error, Illegal Data");
    const uint32_t dataSize = ReadU32(&bytes[4]);
    const uint32_t count = ReadU32(&bytes[8]);
    const uint32_t words[4] = {ReadU32(&bytes[12]), ReadU32(&bytes[16]), ReadU32(&bytes[20]), ReadU32(&bytes[24])};
    if (dataSize > bytes.size() - kSceneHeaderSize)
        Fail("Scene.tbl: Error, Load Scene");
    // The code, call and string maxima share one cap and the slot count gets half of it, so a
    // damaged header cannot size absurd sections.
    for (int i = 0; i < 3; ++i) {
        if (words[i] > kMaxSection)
            Fail("Scene.tbl: Error, Illegal Data");
    }
    if (words[3] > kMaxSection / 2)
        Fail("Scene.tbl: Error, Illegal Data");
    sceneData_.assign(bytes.begin() + kSceneHeaderSize, bytes.begin() + kSceneHeaderSize + dataSize);
    sceneIndex_.clear();
    uint32_t offset = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!FitsIn(offset, 2, dataSize))
            Fail("Scene.tbl: Error, Illegal Data");
        const uint16_t size = ReadU16(&sceneData_[offset]);
        // Each record must be at least the minimum size and lie within the data, so later
        // fixed-offset reads of a record stay in bounds.
        if (size < kSceneRecordMin || !FitsIn(offset, size, dataSize))
            Fail("Scene.tbl: Error, Illegal Data");
        const char* name = reinterpret_cast<const char*>(&sceneData_[offset + kSceneName]);
        const size_t nameLength = strnlen(name, size - kSceneName);
        // The name must end with a NUL inside its own record; a name filling the record is
        // refused.
        if (nameLength == static_cast<size_t>(size - kSceneName))
            Fail("Scene.tbl: Error, Illegal Data");
        // emplace keeps the first record for a name if the table holds the same name twice.
        sceneIndex_.emplace(std::string(name, nameLength), static_cast<int32_t>(offset));
        offset += size;
    }
    // Floors of 16 keep small but valid scripts loadable when the table reports tiny or zero
    // maxima.
    maxCode_ = std::max<uint32_t>(words[0], 16);
    maxCalls_ = std::max<uint32_t>(words[1], 16);
    maxStrings_ = std::max<uint32_t>(words[2], 16);
    maxSlots_ = std::max<uint32_t>(words[3], 16);
}

// Reads one script file into out and checks it fully. On false, why holds a message naming the
// file. out may then be partly filled, which is why callers load into a spare Section.
bool ScriptEngine::LoadInto(int32_t number, Section& out, std::string& why)
{
    const std::string name = ScriptFileName(number);
    auto file = source_.Load(name);
    if (!file) {
        why = source_.WhyUnreadable(name);
        why = name + ": " + (why.empty() ? std::string("not found") : why);
        return false;
    }
    // Past this point the file was read whole; whatever does not fit is damage.
    why = name + ": Illegal Data";
    if (file->size() < static_cast<size_t>(kHeaderSize))
        return false;
    const std::vector<uint8_t>& bytes = *file;
    const uint8_t* h = bytes.data();
    std::memcpy(out.header, h, kHeaderSize);
    const uint32_t codeOffset = ReadU32(h + kHdrCodeOffset), codeSize = ReadU32(h + kHdrCodeSize);
    const uint32_t callOffset = ReadU32(h + kHdrCallOffset), callSize = ReadU32(h + kHdrCallSize);
    const uint32_t strOffset = ReadU32(h + kHdrStringOffset), strSize = ReadU32(h + kHdrStringSize);
    const uint32_t strCount = ReadU32(h + kHdrStringCount);
    // Every section must lie inside the file and fit the buffers the scene table sized.
    if (codeSize > maxCode_ || !FitsIn(codeOffset, codeSize, bytes.size()))
        return false;
    out.code.assign(h + codeOffset, h + codeOffset + codeSize);
    out.calls.clear();
    // Empty call and string sections are allowed, and their offsets are then not checked.
    if (callSize != 0) {
        if (callSize > maxCalls_ || !FitsIn(callOffset, callSize, bytes.size()))
            return false;
        out.calls.assign(h + callOffset, h + callOffset + callSize);
    }
    out.strings.clear();
    out.slots.clear();
    if (strSize != 0) {
        if (strSize > maxStrings_ || strCount > maxSlots_ || !FitsIn(strOffset, strSize, bytes.size()))
            return false;
        out.strings.assign(h + strOffset, h + strOffset + strSize);
        uint32_t at = 0;
        // Builds the slot list. Entry i is the text offset of string i + 1, found by walking
        // size-prefixed records that each need a NUL inside. For example, records of sizes 5 and 7
        // give slots 2 and 7.
        for (uint32_t i = 0; i < strCount; ++i) {
            if (!FitsIn(at, 2, strSize))
                return false;
            const uint16_t size = ReadU16(&out.strings[at]);
            if (size < 3 || !FitsIn(at, size, strSize) || std::memchr(&out.strings[at + 2], 0, size - 2) == nullptr)
                return false;
            out.slots.push_back(static_cast<int32_t>(at + 2));
            at += size;
        }
    }
    why.clear();
    return true;
}

bool ScriptEngine::LoadScript(int32_t number)
{
    // The same script number is not reloaded; use LoadCurrentCopy to pick up a recompiled file.
    if (number == scriptNumber_ && number >= 0)
        return true;
    if (number < 0)
        return false;
    // Loaded beside the current script, so a file that fails leaves the current one intact. The
    // reason stays in LastError for the message of whoever needed the script.
    Section next;
    std::string why;
    try {
        if (!LoadInto(number, next, why)) {
            lastError_ = why;
            return false;
        }
    } catch (const std::exception& e) {
        lastError_ = ScriptFileName(number) + ": " + e.what();
        return false;
    }
    Adopt(number, std::move(next));
    return true;
}

// The history is told the new stamp only here, after a complete load, so read marks are reset only
// when a whole new copy replaces the old one.
void ScriptEngine::Adopt(int32_t number, Section&& section)
{
    loaded_ = std::move(section);
    scriptNumber_ = number;
    // Only a script that loaded whole may reset its read marks for a new stamp: a damaged file
    // that fails to load leaves them as they are.
    if (history_ != nullptr)
        history_->ScriptLoaded(number, LoadedStamp());
}

bool ScriptEngine::LoadCurrentCopy(int32_t number)
{
    // Same-number reloads happen only when the stamp on disk differs. An unreadable file gives -1,
    // never equal to a stamp, so it takes the reload path, fails there and keeps the copy in
    // memory.
    if (number < 0 || number != scriptNumber_ || StampOf(number) == static_cast<int64_t>(LoadedStamp()))
        return LoadScript(number);
    // The file changed since it was loaded (recompiled): run the new copy. When the new file does
    // not load, the copy in memory goes on.
    Section next;
    std::string why;
    try {
        if (!LoadInto(number, next, why))
            return true;
    } catch (const std::exception&) {
        return true;
    }
    Adopt(number, std::move(next));
    return true;
}

// Reads only the header of the file as it is now. It returns -1 when the file is missing, short,
// names another script number or throws. Stamps are widened to 64 bits so -1 never equals a real
// stamp.
int64_t ScriptEngine::StampOf(int32_t number)
{
    if (number < 0)
        return -1;
    try {
        auto file = source_.Load(ScriptFileName(number));
        if (!file || file->size() < static_cast<size_t>(kHeaderSize))
            return -1;
        if (ReadI32(file->data() + kHdrNumber) != number)
            return -1;
        return ReadU32(file->data() + kHdrStamp);
    } catch (const std::exception&) {
        return -1;
    }
}

uint32_t ScriptEngine::LoadedStamp() const { return ReadU32(loaded_.header + kHdrStamp); }

// Walks the label blocks of the loaded code and returns the offset of the block whose name matches
// exactly, or -1. The walk stops with -1 at the first block whose size is unusable.
int32_t ScriptEngine::FindLabel(const std::string& name) const
{
    if (scriptNumber_ < 0)
        return -1;
    const std::vector<uint8_t>& code = loaded_.code;
    const uint32_t labels = ReadU32(loaded_.header + kHdrLabelCount);
    uint64_t offset = 0;
    for (uint32_t i = 0; i < labels; ++i) {
        if (!FitsIn(offset, kLabelHeader, code.size()))
            return -1;
        const uint32_t size = ReadU32(&code[offset]);
        const uint16_t nameField = ReadU16(&code[offset + 4]);
        if (size < static_cast<uint32_t>(kLabelHeader) || !FitsIn(offset, size, code.size()))
            return -1;
        // The name field must fit in the block and hold a NUL, so a name that fills its field
        // never matches.
        if (kLabelHeader + static_cast<uint32_t>(nameField) <= size) {
            const char* field = reinterpret_cast<const char*>(&code[offset + kLabelHeader]);
            const size_t length = strnlen(field, nameField);
            if (length < nameField && length == name.size() && std::memcmp(field, name.data(), length) == 0)
                return static_cast<int32_t>(offset);
        }
        offset += size;
    }
    return -1;
}

// Entry point of a label block: its offset plus the label header plus the 16-bit name field. It
// gives -1 when the block header or the result lies outside the code.
int32_t ScriptEngine::EntryAddress(int32_t labelOffset) const
{
    const std::vector<uint8_t>& code = loaded_.code;
    if (labelOffset < 0 || !FitsIn(static_cast<uint32_t>(labelOffset), kLabelHeader, code.size()))
        return -1;
    const uint64_t entry = static_cast<uint64_t>(labelOffset) + kLabelHeader + ReadU16(&code[labelOffset + 4]);
    return entry <= code.size() ? static_cast<int32_t>(entry) : -1;
}

// Text of a call record at offset, which follows its size and kind. The terminator is searched up
// to the end of the whole call table.
const char* ScriptEngine::CallText(int32_t offset) const
{
    const std::vector<uint8_t>& calls = loaded_.calls;
    if (offset < 0 || !FitsIn(static_cast<uint32_t>(offset), 4, calls.size()))
        return nullptr;
    const size_t start = static_cast<size_t>(offset) + 4;
    if (std::memchr(calls.data() + start, 0, calls.size() - start) == nullptr)
        return nullptr;
    return reinterpret_cast<const char*>(calls.data() + start);
}

// Reference 0 is the empty string. With kStringVarBit set, the low bits index the state's string
// variables, and an unknown index also yields empty. Otherwise the reference is a 1-based slot of
// the loaded script, and an out-of-range slot throws.
std::string ScriptEngine::StringOf(int32_t reference) const
{
    if (reference == 0)
        return {};
    const uint32_t ref = static_cast<uint32_t>(reference);
    if (ref & kStringVarBit) {
        const uint32_t index = ref & ~kStringVarBit;
        if (index >= static_cast<uint32_t>(TGameState::kStrVars))
            return {};
        const char* text = state_.strVars[index];
        return std::string(text, strnlen(text, TGameState::kStrLen));
    }
    if (scriptNumber_ < 0 || ref > loaded_.slots.size())
        throw EGameErr();
    const char* text = reinterpret_cast<const char*>(&loaded_.strings[loaded_.slots[ref - 1]]);
    return std::string(text);
}

// Reads the packed calendar fields of a scene record. A zero date leaves the calendar as it was; a
// date with zero limit date clears the limit.
void ScriptEngine::SetSceneCalendar(const uint8_t* record)
{
    const uint16_t date = ReadU16(record + 14), time = ReadU16(record + 16);
    const uint16_t limitDate = ReadU16(record + 18), limitTime = ReadU16(record + 20);
    if (date == 0)
        return;
    SetDateValue(state_, date);
    SetTimeValue(state_, time);
    if (limitDate == 0) {
        state_.limitMonth = state_.limitDay = state_.limitHour = state_.limitMinute = 0;
        return;
    }
    SetLimit(state_, limitDate, limitTime);
}

bool ScriptEngine::StartScene(const std::string& name)
{
    if (!ready_)
        return false;
    lastError_.clear();
    // The snapshot is taken before anything can fail, so ResumeGame can later restart this scene
    // from the state it had on entry.
    std::memcpy(&sceneStart_, &state_, sizeof state_);
    auto found = sceneIndex_.find(name);
    if (found == sceneIndex_.end()) {
        lastError_ = "Scene.tbl has no scene \"" + name + "\"";
        return false;
    }
    const uint8_t* record = &sceneData_[found->second];
    const uint32_t script = ReadU32(record + 2);
    // Script numbers are signed in the engine, so a stored value above the signed range is refused
    // before the cast.
    if (script > 0x7FFFFFFFu) {
        lastError_ = "Scene.tbl: scene \"" + name + "\" names no valid script";
        return false;
    }
    if (!LoadCurrentCopy(static_cast<int32_t>(script)))
        return false;
    ResetScenePresentation();
    // The name needs room for its terminator in sceneName; a name that does not fit throws rather
    // than being cut.
    if (name.size() >= static_cast<size_t>(TGameState::kSceneName))
        throw EGameErr();
    std::memset(state_.sceneName, 0, sizeof state_.sceneName);
    std::memcpy(state_.sceneName, name.data(), name.size());
    state_.scriptNumber = scriptNumber_;
    state_.stamp = LoadedStamp();
    const int32_t label = ReadI32(record + 10);
    // A label offset of -1 leaves pc at -1 instead of looking up an entry.
    state_.pc = label == -1 ? -1 : EntryAddress(label);
    state_.halted = 0;
    state_.waiting = 0;
    SetSceneCalendar(record);
    // Stack, call frames, results and wait state are cleared so nothing from a previous scene
    // leaks into this one.
    std::memset(state_.stack, 0, sizeof state_.stack);
    state_.stackBase = state_.stackPointer = 0;
    std::memset(state_.frames, 0, sizeof state_.frames);
    state_.callDepth = 0;
    state_.result = state_.second = 0;
    state_.waitKind = 0;
    return true;
}

bool ScriptEngine::ResumeGame()
{
    lastError_.clear();
    // Every script on the call stack, not only the current one, must still carry the stamp
    // recorded at save time; the frame walk is bounded by kFrames.
    bool stampsMatch = StampOf(state_.scriptNumber) == static_cast<int64_t>(state_.stamp);
    for (int i = 0; stampsMatch && i < state_.callDepth && i < TGameState::kFrames; ++i)
        stampsMatch = StampOf(state_.frames[i].script) == static_cast<int64_t>(state_.frames[i].stamp);
    if (stampsMatch) {
        // A matching, still-running game reloads its current script if needed; a halted one needs
        // no script.
        if (ready_ && !state_.halted)
            return LoadCurrentCopy(state_.scriptNumber);
        return true;
    }
    // A script changed since the save: the scene restarts from the state it had when it began.
    const std::string name(state_.sceneName, strnlen(state_.sceneName, sizeof state_.sceneName));
    // The scene name is taken before state_ is overwritten by the snapshot, which StartScene then
    // saves again as the new scene start.
    std::memcpy(&state_, &sceneStart_, sizeof state_);
    return StartScene(name);
}

// Ignored unless the script waits. The value is pushed for the script to read, and waiting is
// cleared so Run can continue.
void ScriptEngine::Answer(int32_t value)
{
    if (!state_.waiting)
        return;
    Push(value);
    state_.waiting = 0;
}

void ScriptEngine::MarkMessageRead()
{
    // Marks only a message not read before, with a number in 1..0xFFFF from a script numbered
    // 0..0xFFFF. messageNumber is reset to -1 either way so the same message is never marked
    // twice.
    const int32_t n = state_.messageNumber;
    if (!state_.readBefore && n > 0 && n <= 0xFFFF && scriptNumber_ >= 0 && scriptNumber_ <= 0xFFFF &&
        history_ != nullptr)
        history_->MarkRead(scriptNumber_, n);
    state_.messageNumber = -1;
}

bool ScriptEngine::Run()
{
    // A waiting script does nothing until Answer clears the wait.
    if (state_.waiting)
        return false;
    state_.waitKind = 0;
    yielded_ = false;
    try {
        // The budget counts only Step calls, not text steps; a budget of 0 or less means no limit.
        int64_t budget = runBudget_;
        while (!state_.halted && !state_.waiting && !yielded_) {
            // Pending message text is played out before more instructions run, and the message is
            // marked read once its text is finished.
            if (state_.message[0] != 0) {
                TextStep();
                if (state_.message[0] == 0)
                    MarkMessageRead();
            } else {
                Step();
                if (state_.halted)
                    MarkMessageRead();
                // A script that never yields still gives the frame loop a turn now and then.
                if (runBudget_ > 0 && --budget <= 0)
                    break;
            }
        }
    } catch (const EGameErr&) {
        throw;
    } catch (const std::exception&) {
        throw EGameErr();
    }
    return state_.halted != 0;
}
