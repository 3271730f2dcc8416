// Panels, events and forms: panels whose shown cell is driven by an animation table.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/image/LuAnimeTable.h"
#include "engine/ui/LuAnimeStat.h"
#include "engine/ui/LuStdPanel.h"

// A panel with a start sequence (the form's "GroupIndex") and the frame last reached.
template <class Base>
class LuDisplayAnime : public Base {
public:
    virtual bool HasSequence(int32_t sequence) const = 0;
    virtual int32_t FrameCount(int32_t sequence) const = 0;
    virtual int32_t CurrentCell() const = 0;
    virtual void StartAnime() = 0;
    virtual void RestoreFrame() = 0;

    int32_t StartSequence() const { return startSequence_; }
    void SetStartSequence(int32_t sequence) { startSequence_ = sequence; }
    int32_t SavedFrame() const { return savedFrame_; }

protected:
    int32_t startSequence_ = 0;
    int32_t savedFrame_ = 0;
};

// Advances its animation one step per tick while visible and shows the cell the table names.
template <class Base>
class LuDisplayProgram : public LuDisplayAnime<Base> {
public:
    bool TickEvent() override {
        if (this->IsVisible() && stat_.IsLoaded() && !stat_.paused && stat_.Step()) {
            this->savedFrame_ = stat_.frame;
            this->SetBlockIndex(CurrentCell());
        }
        return Base::TickEvent();
    }
    bool HasSequence(int32_t sequence) const override {
        return sequence >= 0 && sequence < LuAnimeStat::kSequences && stat_.IsLoaded() && stat_.FrameCount(sequence) > 0;
    }
    int32_t FrameCount(int32_t sequence) const override {
        if (sequence < 0 || sequence >= LuAnimeStat::kSequences || !stat_.IsLoaded()) return 0;
        return stat_.FrameCount(sequence);
    }
    int32_t CurrentCell() const override { return stat_.cell; }
    void StartAnime() override {
        if (this->startSequence_ >= 0) stat_.Start(this->startSequence_);
        this->savedFrame_ = stat_.frame;
        this->SetBlockIndex(CurrentCell());
    }
    void RestoreFrame() override {
        stat_.SetFrame(this->savedFrame_);
        this->SetBlockIndex(CurrentCell());
    }
    virtual void ResetAnime() {
        if (this->savedFrame_ != 0) {
            this->savedFrame_ = 0;
            RestoreFrame();
        }
        this->InvalidateAll();
    }

    // What the animation loader does with a freshly loaded table: the frames are taken, the cell
    // count follows the table's block count (when it has one), and the animation restarts.
    void LoadAnimation(const LuAnimeFrames& frames) {
        stat_.SetFrames(frames);
        if (frames.blockCount > 0) this->SetNumBlock(frames.blockCount);
        ResetAnime();
        StartAnime();
    }

    // Takes over a loaded table and starts it as LoadAnimation does.
    void AdoptAnimeTable(std::unique_ptr<LuAnimeTable> table) {
        LuAnimeFrames frames = LuAnimeStat::FramesOf(table.get());
        table_ = std::move(table);
        LoadAnimation(frames);
    }

    LuAnimeStat& Stat() { return stat_; }
    const LuAnimeStat& Stat() const { return stat_; }

private:
    LuAnimeStat stat_;
    std::unique_ptr<LuAnimeTable> table_;
};

extern template class LuDisplayAnime<LuStdPanel>;
extern template class LuDisplayProgram<LuStdPanel>;
using LuStdProgram = LuDisplayProgram<LuStdPanel>;
