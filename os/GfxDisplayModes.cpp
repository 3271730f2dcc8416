// The display's full-screen modes, or a list given in the environment.
#include "os/Gfx.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace os {

namespace {

// Duplicates are judged by width and height only. The first refresh rate seen is kept.
void AddOnce(std::vector<GfxDisplayMode>& list, const GfxDisplayMode& m)
{
    const bool known = std::any_of(list.begin(), list.end(), [&](const GfxDisplayMode& k) {
        return k.width == m.width && k.height == m.height;
    });
    if (!known)
        list.push_back(m);
}

// The whole text must be digits forming a value from 1 to 16384. from_chars rejects a leading '+'
// or space.
bool ParseInt(std::string_view text, int& value)
{
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size() && value > 0 && value <= 16384;
}

}  // namespace

// Comma-separated WIDTHxHEIGHT items with a lowercase x. Malformed items are skipped, so
// "1280x720,bad,1280x720,800x600" gives two modes.
std::vector<GfxDisplayMode> ParseGfxDisplayModes(const std::string& text)
{
    std::vector<GfxDisplayMode> list;
    size_t start = 0;
    // The <= test also handles the item after the last comma. An empty text runs one empty item
    // and returns an empty list.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view item(text.data() + start, end - start);
        const size_t x = item.find('x');
        GfxDisplayMode m;
        if (x != std::string_view::npos && ParseInt(item.substr(0, x), m.width) &&
            ParseInt(item.substr(x + 1), m.height))
            AddOnce(list, m);
        start = end + 1;
    }
    return list;
}

std::vector<GfxDisplayMode> ListGfxDisplayModes()
{
    // A set variable always overrides the system's list.
    if (const char* given = std::getenv("LUCENT_DISPLAY_MODES"))
        return ParseGfxDisplayModes(given);
    std::vector<GfxDisplayMode> list;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return list;
    // Only display 0 is read, and only 4-byte-per-pixel modes are kept. The desktop mode is added
    // if it is missing.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) == 0 && SDL_BYTESPERPIXEL(mode.format) == 4)
            AddOnce(list, {mode.w, mode.h, mode.refresh_rate});
    }
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0)
        AddOnce(list, {desktop.w, desktop.h, desktop.refresh_rate});
    return list;
}

}  // namespace os
