// Menus: the picture album reached from the title. 45 albums of event pictures on three pages of
// twenty thumbnails; an album opens once the player has seen one of its pictures, and a click
// shows its pictures full screen one after another. Counters show the endings reached.
// Files besides the form's pictures: "AlbumTbl.csv", the backgrounds "AlbumBG1.png" and
// "AlbumBG2.png", the thumbnails "AlbumEv01.png" ... "AlbumEv45.png", and the event pictures
// "bg500" ... "bg627" (.png, .bmp or .jpg) of "EvBG.pak".
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/LuFileSystem.h"
#include "engine/ui/LuEvent.h"
#include "game/host/FocusNav.h"
#include "game/host/TGameUnit.h"

class LuImage;
struct LuStdDrawParam;
struct TSystemData;

class TAlbumMenu : public TGameUnit {
public:
    static constexpr int32_t kAlbums = 45;
    static constexpr int32_t kPerPage = 20;
    static constexpr int32_t kPages = 3;
    static constexpr int32_t kMaxPictures = 8;
    enum View : int32_t { kBrowsing = 0, kOpening = 1, kViewing = 2, kClosing = 3 };
    // Frames of the cross-fade between the thumbnails and a picture (and between pictures).
    static constexpr int32_t kFadeFrames = 32;
    // The endings reached, from the system flags the story sets when it shows one: good endings are
    // flags 52, 54, 56, 58, 59 and 60 (60, the last, also opens the title's sound room), bad ones
    // 53, 55 and 57. A story uses these flags for its endings and nothing else.
    static constexpr int32_t kGoodEndings = 6;
    static constexpr int32_t kBadEndings = 3;
    struct EndingCount {
        int32_t good = 0;
        int32_t bad = 0;
    };
    static EndingCount CountEndings(const TSystemData& system);

    // dataFolder holds the event backgrounds ("EvBG.pak", or the folder "EvBG_Pak").
    TAlbumMenu(TUnitHost& host, std::string dataFolder);
    ~TAlbumMenu() override;

    // Start: false when the backgrounds cannot be mounted or an image cannot be made.
    bool Initialize() override;
    void Finish() override;
    LuDisplayPanel* UnitPanel() override;
    // Steps the page-change fade.
    void Frame(int32_t pulses) override;
    const char* TraceName() const override { return "album"; }
    // Keys: over the thumbnails the focus moves between the page buttons, the albums that hold
    // pictures and the exit button, confirm presses and cancel leaves as the exit button does; on
    // a picture, confirm shows the next one and cancel goes back to the thumbnails.
    void Keys(int32_t pulses, TDInputUnit* input) override;

    // Each time the album opens: the ending counters, the albums from "AlbumTbl.csv" and the CG
    // flags, page 0.
    void Prepare();
    void ShowPage(int32_t page);
    // Opens album a (page * 20 + thumbnail) when it holds pictures; false otherwise.
    bool OpenAlbum(int32_t album);
    // The next picture of the open album, or back to the thumbnails after the last.
    void NextPicture();

    int32_t Page() const { return page_; }
    int32_t ViewState() const { return viewState_; }
    int32_t ViewIndex() const { return viewIndex_; }
    const std::vector<int32_t>& Album(int32_t album) const { return albums_.at(album); }
    bool ThumbnailShown(int32_t thumbnail) const { return hasCurrent_.at(thumbnail); }
    LuStdPanel* Thumbnail(int32_t i) const { return thumbs_.at(i).get(); }
    LuStdPanel* PicturePanel() const { return picture_.get(); }
    LuStdButton* PageButton(int32_t p) const { return pageButtons_.at(p).get(); }
    LuStdButton* ExitButton() const { return exit_.get(); }
    LuStdNum* GoodEnds() const { return goodNum_.get(); }
    LuStdNum* BadEnds() const { return badNum_.get(); }
    int32_t Pointed() const { return pointed_; }
    // The background number of the picture shown full screen (-1 none).
    int32_t ShownPicture() const { return shownPicture_; }

private:
    void ReadTable();
    void FocusTargets();
    void ShowPicture();
    void CloseView();
    void EndView();
    // Starts the cross-fade from the picture on screen now to the album as it will look; false
    // when the pictures cannot be had (the switch is then immediate).
    bool StartFade(bool pictureShown);
    bool PictureDraw(const LuStdDrawParam* param);
    bool ThumbDraw(const LuStdDrawParam* param);
    void ThumbNailMouseEnter(LuMouseEnterEvent* event, bool* handled);
    void ThumbNailMouseDown(LuMouseDownEvent* event, bool* handled);
    void PicturePanelMouseDown(LuMouseDownEvent* event, bool* handled);
    void PageBtnClick(LuMouseClickEvent* event, bool* handled);
    void ExitBtnClick(LuMouseClickEvent* event, bool* handled);

    std::string dataFolder_;
    std::unique_ptr<LuStdPanel> root_;
    std::array<std::unique_ptr<LuStdButton>, kPages> pageButtons_;
    std::array<std::unique_ptr<LuStdPanel>, kPerPage> thumbs_;
    std::unique_ptr<LuStdPanel> light_;
    std::unique_ptr<LuStdNum> goodNum_, goodMax_, badNum_, badMax_;
    std::unique_ptr<LuStdButton> exit_;
    std::unique_ptr<LuStdPanel> picture_;
    std::array<std::unique_ptr<LuImage>, kPerPage> current_;
    std::array<std::unique_ptr<LuImage>, kPerPage> previous_;
    std::array<bool, kPerPage> hasCurrent_{};
    std::array<bool, kPerPage> hasPrevious_{};
    std::array<std::vector<int32_t>, kAlbums> albums_;
    LuFileSystem* resFiles_ = nullptr;
    LuFileSystem bgFiles_;
    bool started_ = false;
    int32_t page_ = -1;
    int32_t pointed_ = -1;
    int32_t fadeStep_ = -1;
    int32_t viewState_ = kBrowsing;
    int32_t viewAlbum_ = -1;
    int32_t viewIndex_ = 0;
    int32_t shownPicture_ = -1;
    std::unique_ptr<LuImage> fadeFrom_;
    std::unique_ptr<LuImage> fadeTo_;
    int32_t viewFade_ = -1;   // frames into the cross-fade, -1 none
    TFocusNav focus_{host_};
};
