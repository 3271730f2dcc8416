// Music game: the best scores of every song in pages of ten, one table per difficulty, reached
// from the title. Only songs whose folder is still valid and that have a score are listed.
// Pictures besides the form's: "RankBase.png" behind each row, the glyph strip "RankAlphabet.png"
// (names, and its digit cells for the scores) and each song's "songname_cn.png".
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/ui/LuEvent.h"
#include "game/host/TGameUnit.h"

class LuAlpha;
class LuImage;

class TSongScoreMenu : public TGameUnit {
public:
    static constexpr int32_t kRows = 10;

    // songRoot: the folder holding the song folders.
    TSongScoreMenu(TUnitHost& host, std::string songRoot);
    ~TSongScoreMenu() override;

    // Prepare: the form's pictures, the glyph strip "RankAlphabet.png" (its digit cells become the
    // score digits) and the page digits.
    bool Initialize() override;
    void Finish() override;
    LuDisplayPanel* UnitPanel() override;
    const char* TraceName() const override { return "songscore"; }

    // Each time the menu opens: the configured difficulty's first page.
    bool Prepare();
    // Difficulty 0 normal, 1 hard, 2 easy; shows its first page.
    bool SetRank(int32_t rank);
    bool ShowPage(int32_t page);
    int32_t PageCount() const;

    int32_t Rank() const { return rank_; }
    int32_t Page() const { return page_; }
    int32_t Pages() const { return pages_; }
    // The tag shown in a row ("" for a hidden row).
    const std::string& RowTag(int32_t row) const { return rowTags_.at(row); }
    LuStdNum* RowScore(int32_t row) const { return scores_.at(row).get(); }
    LuStdPanel* RowName(int32_t row) const { return names_.at(row).get(); }
    LuStdPanel* RowBase(int32_t row) const { return bases_.at(row).get(); }
    LuStdButton* Button(const char* name) const;
    LuStdNum* CurrentPage() const { return curPg_.get(); }
    LuStdNum* MaxPage() const { return maxPg_.get(); }

private:
    bool Qualifies(int32_t slot, int32_t rank) const;
    bool LoadSongName(const std::string& tag, LuStdPanel& panel) const;
    void ButtonClick(LuMouseClickEvent* event, bool* handled);

    std::string songRoot_;
    std::unique_ptr<LuStdPanel> root_;
    std::unique_ptr<LuStdButton> easy_, normal_, hard_, back_, fwd_, exit_;
    std::array<std::unique_ptr<LuStdPanel>, kRows> bases_, songs_, names_;
    std::array<std::unique_ptr<LuStdNum>, kRows> scores_;
    std::unique_ptr<LuStdNum> curPg_, maxPg_;
    std::array<std::string, kRows> rowTags_;
    std::unique_ptr<LuImage> strip_;
    std::unique_ptr<LuAlpha> stripMask_;
    std::unique_ptr<LuImage> digits_;
    std::unique_ptr<LuAlpha> digitsMask_;
    bool started_ = false;
    int32_t rank_ = 0;
    int32_t page_ = 0;
    int32_t pages_ = 0;
};
