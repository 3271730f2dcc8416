// Parsing of the command line.
#include "app/LaunchOptions.h"

#include <charconv>

namespace {

std::string UpperAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool ParseCount(const std::string& text, int64_t& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && value > 0;
}

}  // namespace

TLaunchOptions ParseLaunchOptions(const std::vector<std::string>& args)
{
    TLaunchOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--headless") {
            o.headless = true;
            continue;
        }
        if (a == "--frames" || a == "--data" || a == "--capture" || a == "--capture-every") {
            if (i + 1 >= args.size()) {
                o.error = a + " needs a value";
                return o;
            }
            const std::string& value = args[++i];
            if (a == "--data") {
                o.dataDir = value;
            } else if (a == "--capture") {
                o.captureDir = value;
            } else if (!ParseCount(value, a == "--frames" ? o.frameLimit : o.captureEvery)) {
                o.error = a + " needs a positive whole number, not \"" + value + "\"";
                return o;
            }
            continue;
        }
        // The game's own switches: a leading "-" or "/" on two or more characters.
        if (a.size() < 2 || (a[0] != '-' && a[0] != '/'))
            continue;
        const std::string name = a.substr(1);
        o.switchesSeen.push_back(name);
        const std::string upper = UpperAscii(name);
        if (upper == "WINDOW")
            o.windowed = true;
        else if (upper == "FPS")
            o.showFps = true;
    }
    return o;
}
