// Parsing of the command line.
#include "app/LaunchOptions.h"

#include <charconv>

const char* const kLaunchUsage =
    "usage: lucent [-window] [-fps] [--headless] [--fast] [--frames N] [--data DIR] "
    "[--capture DIR [--capture-every N]] [--keys FILE] [--trace FILE] [--scene NAME]";

namespace {

std::string UpperAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The whole text must be a decimal integer of at least least. Trailing characters, a leading sign
// other than "-", overflow and small values all fail. For example "12x" fails, and "0" fails with
// least 1.
bool ParseCount(const std::string& text, int64_t& value, int64_t least)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && value >= least;
}

bool TakesValue(const std::string& a)
{
    // Options whose next argument is their value. All begin with "--" and are matched before the
    // single-character "-" or "/" game switches.
    return a == "--frames" || a == "--data" || a == "--capture" || a == "--capture-every" || a == "--keys" ||
           a == "--trace" || a == "--scene";
}

// Stores the value of an option that takes one; false with the error set when it is unusable.
bool StoreValue(TLaunchOptions& o, const std::string& option, const std::string& value)
{
    // --capture-every 0 writes only the named shots of a scripted play.
    if (option == "--frames" || option == "--capture-every") {
        // --frames must be at least 1 and --capture-every at least 0, so "--frames 0" stops with
        // the error text quoting "0".
        const bool frames = option == "--frames";
        if (!ParseCount(value, frames ? o.frameLimit : o.captureEvery, frames ? 1 : 0)) {
            o.error = option + (frames ? " needs a positive whole number" : " needs a whole number (0: named shots only)") +
                      ", not \"" + value + "\"";
            return false;
        }
        return true;
    }
    // The value options other than the two counts reject an empty value, such as an empty string
    // given as the argument.
    if (value.empty()) {
        o.error = option + " needs a value";
        return false;
    }
    // TakesValue leaves only --scene for the final branch.
    if (option == "--data")
        o.dataDir = value;
    else if (option == "--capture")
        o.captureDir = value;
    else if (option == "--keys")
        o.keysFile = value;
    else if (option == "--trace")
        o.traceFile = value;
    else
        o.startScene = value;
    return true;
}

}  // namespace

TLaunchOptions ParseLaunchOptions(const std::vector<std::string>& args)
{
    TLaunchOptions o;
    // Arguments are read left to right. The first error stops the parse and returns what was set
    // so far, with error filled in.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--headless") {
            o.headless = true;
            continue;
        }
        if (a == "--fast") {
            o.fast = true;
            continue;
        }
        if (TakesValue(a)) {
            // A value option as the last argument is an error, not ignored.
            if (i + 1 >= args.size()) {
                o.error = a + " needs a value";
                return o;
            }
            // ++i consumes the value so it is never read as an option, even when it starts with
            // "-".
            if (!StoreValue(o, a, args[++i]))
                return o;
            continue;
        }
        // Words that are not options, and a lone "-", change nothing.
        if (a.size() < 2 || (a[0] != '-' && a[0] != '/'))
            continue;
        // The game's own switches: a leading "-" or "/" on two or more characters.
        const std::string name = a.substr(1);
        // Only ASCII letters are compared without case, so "/window", "-Window" and "-WINDOW" all
        // set windowed.
        const std::string upper = UpperAscii(name);
        if (upper == "WINDOW") {
            o.windowed = true;
        } else if (upper == "FPS") {
            o.showFps = true;
        } else {
            o.error = "unknown option \"" + a + "\"";
            return o;
        }
        // The name is kept as written, without its leading sign.
        o.switchesSeen.push_back(name);
    }
    return o;
}
