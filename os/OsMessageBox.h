// Message boxes: a question or notice shown over the game; answered by itself when headless.
#pragma once

#include <string_view>

namespace os {

enum class MessageButtons { Ok, OkCancel };
enum class MessageAnswer { Ok, Cancel };

// Shows a modal box (texts in UTF-8) and waits for the player. When no box can be shown
// (headless run, no display) the text goes to stderr and the answer is taken from
// LUCENT_MSGBOX ("ok" or "cancel", default ok). Call on the main thread.
MessageAnswer ShowMessageBox(std::string_view text, std::string_view caption, MessageButtons buttons);

// The answer used when no box can be shown: the one set by SetHeadlessAnswer, else LUCENT_MSGBOX
// (read when the program starts its first box, never again).
MessageAnswer HeadlessAnswer();
// Fixes the answer used when no box can be shown (any thread; tests change it while threads run,
// which the environment cannot do safely).
void SetHeadlessAnswer(MessageAnswer answer);

}  // namespace os
