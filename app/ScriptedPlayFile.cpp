// Parsing of scripted-play input files.
#include "app/ScriptedPlayFile.h"

#include "os/OsInput.h"
#include "os/OsJoypad.h"
#include "os/OsWindow.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace {

// The newline is left out because the text is split into lines on it before trimming.
constexpr std::string_view kBlank = " \t\r\f\v";

// Strips blanks from both ends, for example "  ab  " becomes "ab" (first 2, last 3, length 2); an
// all-blank input gives an empty view.
std::string_view Trim(std::string_view s)
{
    const size_t first = s.find_first_not_of(kBlank);
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(kBlank) - first + 1);
}

// Splits off the first word; rest receives what follows it, trimmed.
std::string_view NextWord(std::string_view s, std::string_view& rest)
{
    s = Trim(s);
    const size_t end = s.find_first_of(kBlank);
    // With no blank left, `end` is npos: the whole of `s` is the word and `rest` is empty; for "10
    // key Return" the word is "10" and rest "key Return".
    rest = end == std::string_view::npos ? std::string_view() : Trim(s.substr(end));
    return s.substr(0, end);
}

// Accepts only an optional single '+', an optional '-' and digits filling the whole text, so "5x",
// "++5", "+" and values out of the type's range all give false.
template <class Int>
bool ParseInt(std::string_view text, Int& value)
{
    if (text.empty())
        return false;
    // std::from_chars rejects a leading '+', so one is dropped here.
    if (text.front() == '+')
        text.remove_prefix(1);
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Requiring ptr == end rejects any trailing character, including an inner space, so "3 4" is
    // not a number.
    return ec == std::errc() && ptr == end;
}

// A shot's name becomes a file name: nothing in it may climb out of the capture folder.
constexpr size_t kShotNameMax = 64;

// Allowing only ASCII letters, digits, '-' and '_' keeps out '.', '/' and '\\', so the name cannot
// form a path.
bool IsShotName(std::string_view name)
{
    if (name.empty() || name.size() > kShotNameMax)
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

std::string PadButtonNames()
{
    std::string names;
    for (int32_t c = 0; c < os::kPadControlCount; ++c)
        names += (c == 0 ? "" : c == os::kPadControlCount - 1 ? " or " : ", ") + std::string(os::PadControlName(c));
    return names;
}

bool ParsePad(std::string_view args, TScriptedInput& in, std::string& error)
{
    in.kind = TScriptedInput::Pad;
    if (args.empty()) {
        error = "pad needs a button name (" + PadButtonNames() + ")";
        return false;
    }
    // A negative result means the name is unknown.
    in.control = os::PadControlFromName(args);
    if (in.control < 0) {
        error = "unknown pad button \"" + std::string(args) + "\" (" + PadButtonNames() + ")";
        return false;
    }
    return true;
}

bool ParseStick(std::string_view args, TScriptedInput& in, std::string& error)
{
    in.kind = TScriptedInput::Stick;
    std::string_view more;
    const std::string_view xs = NextWord(args, more);
    std::string_view extra;
    const std::string_view ys = NextWord(more, extra);
    // The third word must be absent, and each value must fit the signed 16-bit range.
    if (!ParseInt(xs, in.x) || !ParseInt(ys, in.y) || !extra.empty() || in.x < -32768 || in.x > 32767 ||
        in.y < -32768 || in.y > 32767) {
        error = "stick needs two whole numbers X Y, each -32768 to 32767";
        return false;
    }
    return true;
}

// Parses one line that is not blank; false with the reason in error.
bool ParseLine(std::string_view line, TScriptedInput& in, std::string& error)
{
    std::string_view rest;
    const std::string_view frame = NextWord(line, rest);
    // The frame word may carry a '-' that ParseInt accepts, so negatives are refused here.
    if (!ParseInt(frame, in.frame) || in.frame < 0 || in.frame > kScriptedFrameMax) {
        error = "\"" + std::string(frame) + "\" is not a frame number (0 to " + std::to_string(kScriptedFrameMax) + ")";
        return false;
    }
    std::string_view args;
    const std::string_view verb = NextWord(rest, args);
    if (verb.empty()) {
        error = "an input must follow the frame number";
        return false;
    }
    if (verb == "key" || verb == "hold" || verb == "release") {
        in.kind = verb == "key" ? TScriptedInput::Key : verb == "hold" ? TScriptedInput::Hold : TScriptedInput::Release;
        if (args.empty()) {
            error = std::string(verb) + " needs a key name";
            return false;
        }
        // The whole rest of the line is the key name, so names with spaces such as "Left Shift"
        // work; a scancode of 0 means no match.
        in.scancode = os::ScancodeFromName(args);
        if (in.scancode == 0) {
            error = "unknown key name \"" + std::string(args) + "\"";
            return false;
        }
        return true;
    }
    if (verb == "shot") {
        in.kind = TScriptedInput::Shot;
        if (!IsShotName(args)) {
            error = "shot needs a name of letters, digits, '-' and '_' (at most " + std::to_string(kShotNameMax) +
                    "), not \"" + std::string(args) + "\"";
            return false;
        }
        in.name = std::string(args);
        return true;
    }
    if (verb == "click" || verb == "rclick" || verb == "move") {
        in.kind = verb == "click" ? TScriptedInput::Click : verb == "rclick" ? TScriptedInput::RightClick : TScriptedInput::Move;
        std::string_view more;
        const std::string_view xs = NextWord(args, more);
        std::string_view extra;
        const std::string_view ys = NextWord(more, extra);
        if (!ParseInt(xs, in.x) || !ParseInt(ys, in.y) || !extra.empty()) {
            error = std::string(verb) + " needs two whole numbers X Y";
            return false;
        }
        // Points must lie inside the picture, x from 0 to kPictureWidth - 1 and y from 0 to
        // kPictureHeight - 1.
        if (in.x < 0 || in.x >= os::kPictureWidth || in.y < 0 || in.y >= os::kPictureHeight) {
            error = "the point " + std::to_string(in.x) + " " + std::to_string(in.y) +
                    " lies outside the 1280 x 720 picture";
            return false;
        }
        return true;
    }
    if (verb == "pad")
        return ParsePad(args, in, error);
    if (verb == "stick")
        return ParseStick(args, in, error);
    if (verb == "wheel") {
        in.kind = TScriptedInput::Wheel;
        // The whole argument text is parsed as one number, so a second word makes it fail.
        if (!ParseInt(args, in.wheel) || in.wheel == 0 || in.wheel < -kScriptedWheelMax || in.wheel > kScriptedWheelMax) {
            error = "wheel needs a number of notches, -" + std::to_string(kScriptedWheelMax) + " to " +
                    std::to_string(kScriptedWheelMax) + " and not 0";
            return false;
        }
        return true;
    }
    error = "unknown input \"" + std::string(verb) + "\" (key, hold, release, click, rclick, move, wheel, shot, pad or stick)";
    return false;
}

}  // namespace

// On failure `out` keeps the inputs parsed before the bad line.
bool ParseScriptedInputs(std::string_view text, const std::string& name, std::vector<TScriptedInput>& out,
                         std::string& error)
{
    out.clear();
    int32_t lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A final '\n' leaves the text empty, so no extra empty line is counted after it.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Blank and comment lines are counted too, so error line numbers match the file.
        ++lineNumber;
        // Everything from the first '#' on is dropped; a '\r' left by CRLF endings is a blank and
        // is trimmed away.
        line = Trim(line.substr(0, line.find('#')));
        if (line.empty())
            continue;
        TScriptedInput in;
        in.line = lineNumber;
        std::string why;
        if (!ParseLine(line, in, why)) {
            error = name + ":" + std::to_string(lineNumber) + ": " + why;
            return false;
        }
        // Equal frames are allowed and stay in file order; only a frame smaller than the one
        // before is an error.
        if (!out.empty() && in.frame < out.back().frame) {
            error = name + ":" + std::to_string(lineNumber) + ": frame " + std::to_string(in.frame) +
                    " comes after frame " + std::to_string(out.back().frame) + " (inputs must be in frame order)";
            return false;
        }
        out.push_back(in);
    }
    return true;
}

bool LoadScriptedInputs(const std::string& path, std::vector<TScriptedInput>& out, std::string& error)
{
    std::error_code ec;
    // The error_code overload does not throw; if the check fails (for example, no such path),
    // opening the file below reports the error.
    if (std::filesystem::is_directory(path, ec)) {
        error = path + ": is a folder, not an input file";
        return false;
    }
    // Binary mode keeps the bytes as they are; the parser trims any '\r'.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    // Only a hard read error counts here; an empty file parses to no inputs.
    if (file.bad()) {
        error = path + ": cannot be read";
        return false;
    }
    return ParseScriptedInputs(text.str(), path, out, error);
}

// True as soon as any Pad or Stick input is found; false for an empty list.
bool UsesScriptedPad(const std::vector<TScriptedInput>& inputs)
{
    for (const TScriptedInput& in : inputs)
        if (in.kind == TScriptedInput::Pad || in.kind == TScriptedInput::Stick)
            return true;
    return false;
}
