// Private to os/: the SDL objects shared between the window and the message boxes.
#pragma once

struct SDL_Window;

namespace os::detail {

SDL_Window* MainSdlWindow();

}  // namespace os::detail
