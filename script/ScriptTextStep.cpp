// The message text machinery: the page, the backlog ring and the step that writes the message piece by
// piece at its line and page marks.
#include "save/TReadHistory.h"
#include "script/ScriptCalendar.h"
#include "script/ScriptEngine.h"
#include "script/ScriptHost.h"
#include "script/ScriptText.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// One byte of each line is reserved for the terminating zero.
constexpr size_t kLineText = TGameState::kLineBytes - 1;

// The whole buffer is zeroed first, so a shorter text leaves no old bytes; the text is cut on a
// character boundary.
void StoreLine(char (&line)[TGameState::kLineBytes], const std::string& text)
{
    const std::string kept = Utf8Truncate(text, kLineText);
    std::memset(line, 0, sizeof line);
    std::memcpy(line, kept.data(), kept.size());
}

void AppendLine(char (&line)[TGameState::kLineBytes], const std::string& piece)
{
    // Anything past the line's capacity is dropped, at a character boundary.
    StoreLine(line, std::string(line, strnlen(line, kLineText)) + piece);
}

} // namespace

bool ScriptEngine::PageEmpty() const
{
    for (const auto& line : state_.page) {
        if (line[0] != 0)
            return false;
    }
    return true;
}

void ScriptEngine::NewLogLine()
{
    // The log is a ring: when the write index catches up with the start, the oldest line is
    // dropped. With logStart at 0 and logWrite on the last slot, logWrite wraps to 0 and logStart
    // moves to 1.
    state_.logWrite = (state_.logWrite + 1) % TGameState::kLogLines;
    if (state_.logWrite == state_.logStart)
        state_.logStart = (state_.logStart + 1) % TGameState::kLogLines;
    std::memset(state_.log[state_.logWrite], 0, TGameState::kLineBytes);
}

void ScriptEngine::ClearPage()
{
    // A log line is started only when the page held text, so clearing an empty page again adds no
    // blank log lines.
    if (!PageEmpty())
        NewLogLine();
    std::memset(state_.page, 0, sizeof state_.page);
    state_.line = 0;
}

void ScriptEngine::AppendToPage(const std::string& piece)
{
    // A line index past the last page line means the page is full: the text goes to the log only.
    if (state_.line >= 0 && state_.line < TGameState::kPageLines)
        AppendLine(state_.page[state_.line], piece);
    AppendLine(state_.log[state_.logWrite], piece);
}

void ScriptEngine::CmdText(int32_t ref)
{
    // The expanded text is stored as the message and then taken apart piece by piece by TextStep.
    const std::string text = Utf8Truncate(ExpandText(StringOf(ref), state_), TGameState::kMessageBytes - 1);
    std::memset(state_.message, 0, sizeof state_.message);
    std::memcpy(state_.message, text.data(), text.size());
    state_.messageNumber = ref;
    state_.readBefore = 0;
    // Only references and script numbers in 1 to 0xFFFF are looked up in the history; any other
    // case leaves readBefore at 0.
    if (history_ != nullptr && ref >= 1 && ref <= 0xFFFF && scriptNumber_ >= 1 && scriptNumber_ <= 0xFFFF)
        state_.readBefore = history_->WasRead(scriptNumber_, ref);
    // The first text of a closed window opens it and yields once before any text is written.
    if (!state_.textWindow) {
        state_.textWindow = 1;
        if (Presenting())
            host_->ShowTextWindow(true);
        Yield();
    }
}

void ScriptEngine::TextStep()
{
    const std::string text(state_.message, strnlen(state_.message, sizeof state_.message));
    // Each call handles the front of the message. A leading \n moves to the next line, and a
    // leading \p starts a new page. Otherwise the text up to the first mark is written and then
    // yields.
    const size_t lineMark = text.find("\\n");
    const size_t pageMark = text.find("\\p");
    std::string rest;
    if (lineMark == 0) {
        rest = text.substr(2);
        // The line index stops at kPageLines, which AppendToPage reads as a full page that sends
        // text to the log only.
        if (state_.line < TGameState::kPageLines)
            ++state_.line;
        NewLogLine();
        if (Presenting())
            host_->NewLine(state_.novelMode != 0);
    } else if (pageMark == 0) {
        rest = text.substr(2);
        ClearPage();
        if (Presenting())
            host_->NewPage();
    } else {
        // With no mark both finds are npos, so the whole message is the piece and nothing is left.
        const size_t cut = std::min(lineMark, pageMark);
        const std::string piece = text.substr(0, cut);
        rest = cut == std::string::npos ? std::string() : text.substr(cut);
        AppendToPage(piece);
        // A piece that starts with the bytes 0x81 0x79 is written at speed 0.
        const bool nameLine = piece.size() >= 2 && static_cast<unsigned char>(piece[0]) == 0x81 &&
                              static_cast<unsigned char>(piece[1]) == 0x79;
        int32_t speed = 0;
        if (!nameLine && state_.textSpeed > 0 && state_.textSpeed <= 9999)
            speed = 30000 / state_.textSpeed;
        if (Presenting())
            host_->PutText(piece.c_str(), speed);
        state_.textWindow = 1;
        if (speed > 0)
            AddMilliseconds(state_, static_cast<int64_t>(speed) * static_cast<int64_t>(piece.size() / 3));
        Yield();
    }
    // The rest is written back, so the next call continues from the mark that ended this piece.
    const std::string kept = Utf8Truncate(rest, TGameState::kMessageBytes - 1);
    std::memset(state_.message, 0, sizeof state_.message);
    std::memcpy(state_.message, kept.data(), kept.size());
}

void ScriptEngine::ResetScenePresentation()
{
    // Each of the three slots and its previous value is set to -1.
    for (int i = 0; i < 3; ++i)
        state_.prevSlots[i] = state_.slots[i] = -1;
    state_.changeKind = 0;
    state_.novelMode = 0;
    state_.textWindow = 0;
    state_.dateWindow = 1;
    state_.timeWindow = 1;
    state_.cursor = 1;
    state_.skipDisabled = 0;
    std::memset(state_.message, 0, sizeof state_.message);
    state_.messageNumber = -1;
    state_.readBefore = 0;
    // The message is cleared before this, and ClearPage then logs a line only if the page held
    // text and returns the line index to 0.
    ClearPage();
    state_.textSpeed = 100;
    state_.place = 0;
    std::memset(state_.mapFlags, 0, sizeof state_.mapFlags);
    state_.songCode = -1;
    state_.musicResult = 0;
}
