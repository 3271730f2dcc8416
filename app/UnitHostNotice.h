// The short on-screen notice of an unlocked achievement, drawn over whatever screen is up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class LuImage;
class LuStdPanel;
class LuStdText;
class TNoticeBox;

class TAchievementNotice {
public:
    // Ticks (frame pulses of the panel tree) a notice stays up.
    static constexpr int32_t kShownTicks = 90;

    explicit TAchievementNotice(LuStdPanel* root);
    ~TAchievementNotice();
    TAchievementNotice(const TAchievementNotice&) = delete;
    TAchievementNotice& operator=(const TAchievementNotice&) = delete;

    // Shows the text on top of every other panel for kShownTicks ticks (again from the start
    // when a notice is already up). Called with sceneLock held.
    void Show(const std::string& text);
    bool Shown() const;

private:
    LuStdPanel* root_;
    std::unique_ptr<LuImage> background_;
    std::unique_ptr<TNoticeBox> box_;
    std::unique_ptr<LuStdText> text_;
};
