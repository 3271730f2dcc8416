// Message boxes through SDL, with a fixed answer when none can be shown.
#include "os/OsMessageBox.h"

#include "os/OsSdlDetail.h"
#include "os/OsWindow.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace os {

namespace {

// -1: not decided yet; else a MessageAnswer.
std::atomic<int> g_headlessAnswer{-1};

}  // namespace

// Stores the answer for every later box that cannot be shown. It overrides LUCENT_MSGBOX, because
// HeadlessAnswer reads the environment only while the stored value is still -1.
void SetHeadlessAnswer(MessageAnswer answer)
{
    g_headlessAnswer.store(static_cast<int>(answer));
}

MessageAnswer HeadlessAnswer()
{
    int answer = g_headlessAnswer.load();
    if (answer < 0) {
        // Any value other than exactly "cancel", or no variable at all, gives Ok.
        const char* v = std::getenv("LUCENT_MSGBOX");
        const int fromEnvironment = static_cast<int>(v && std::string(v) == "cancel" ? MessageAnswer::Cancel : MessageAnswer::Ok);
        // Only the first reader stores the environment's choice. If another thread stored a value
        // first, such as SetHeadlessAnswer, the reload returns that value instead.
        g_headlessAnswer.compare_exchange_strong(answer, fromEnvironment);
        answer = g_headlessAnswer.load();
    }
    return static_cast<MessageAnswer>(answer);
}

MessageAnswer ShowMessageBox(std::string_view text, std::string_view caption, MessageButtons buttons)
{
    const std::string textZ(text);
    const std::string captionZ(caption);
    // When SDL_ShowMessageBox fails, control falls through to the stderr path below, just as it
    // does when headless.
    if (!IsHeadless() && SDL_WasInit(SDL_INIT_VIDEO)) {
        const SDL_MessageBoxButtonData okOnly[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"},
        };
        const SDL_MessageBoxButtonData okCancel[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"},
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
        };
        const bool ask = buttons == MessageButtons::OkCancel;
        SDL_MessageBoxData data{};
        // An OkCancel box is shown as information and an OK-only box as an error.
        data.flags = ask ? SDL_MESSAGEBOX_INFORMATION : SDL_MESSAGEBOX_ERROR;
        data.window = detail::MainSdlWindow();
        data.title = captionZ.c_str();
        data.message = textZ.c_str();
        data.numbuttons = ask ? 2 : 1;
        data.buttons = ask ? okCancel : okOnly;
        // Button id 1 is OK, so any other id, including the Cancel button's 0, counts as Cancel.
        int pressed = -1;
        if (SDL_ShowMessageBox(&data, &pressed) == 0)
            return pressed == 1 ? MessageAnswer::Ok : MessageAnswer::Cancel;
    }
    MessageAnswer answer = HeadlessAnswer();
    // Prints "[caption] text". The chosen answer is appended only for OkCancel boxes, since an
    // OK-only box has no choice to report.
    std::fprintf(stderr, "[%s] %s%s\n", captionZ.c_str(), textZ.c_str(),
                 buttons == MessageButtons::OkCancel
                     ? (answer == MessageAnswer::Ok ? " -> OK" : " -> Cancel") : "");
    return answer;
}

}  // namespace os
