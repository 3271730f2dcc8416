/*
 * Builds the album screen from its form panels and runs it as a small state machine. Initialize
 * mounts the event backgrounds, preferring the pack and falling back to the folder, wires the
 * listeners and makes two thumbnail images per slot. Prepare runs on each opening: it rereads the
 * table and the CG flags and shows page 0. ShowPage keeps the old thumbnails in previous_ and
 * starts a staggered fade that Frame steps and ThumbDraw paints. A click opens an album:
 * ShowPicture loads a background, and StartFade captures the screen before and after so
 * PictureDraw can cross-fade. viewState_ runs Browsing, Opening, Viewing, Closing and back to
 * Browsing. Finish frees the images and unmounts the backgrounds.
 */
#include "menus/TAlbumMenu.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/base/LuCsvTable.h"
#include "engine/image/LuImage.h"
#include "engine/image/LuImageLoad.h"
#include "engine/ui/LuPanelLoad.h"
#include "menus/MenuParts.h"
#include "platform/TDInputUnit.h"
#include "save/TSystemData.h"

namespace {
// Size of one thumbnail image; ThumbDraw clips every draw to it.
constexpr int32_t kThumbW = 208;
constexpr int32_t kThumbH = 120;
// Last fadeStep_ of a page change. The last slot (i = 19, row 3, column 4) reaches full level when
// 39 - 3 - 4 = 32, so every thumbnail has finished by step 39.
constexpr int32_t kFadeLast = 39;
constexpr int32_t kSoundExit = 13;
// Background numbers that may appear in an album; CgFlag is indexed from 0, so 500 maps to flag 0
// and 627 to flag 127.
constexpr int32_t kFirstPicture = 500;
constexpr int32_t kLastPicture = 627;
constexpr int32_t kGoodFlags[TAlbumMenu::kGoodEndings] = {52, 54, 56, 58, 59, 60};
constexpr int32_t kBadFlags[TAlbumMenu::kBadEndings] = {53, 55, 57};

// Screen position of thumbnail slot i, five to a row, used to place the light panel; for example,
// i = 7 gives x = 74 + 232 * 2 = 538 and y = 104 + 137 * 1 = 241.
int32_t ThumbX(int32_t i) { return 74 + 232 * (i % 5); }
int32_t ThumbY(int32_t i) { return 104 + 137 * (i / 5); }
}  // namespace

TAlbumMenu::TAlbumMenu(TUnitHost& host, std::string dataFolder)
    : TGameUnit(host, "AlbumMenu"), dataFolder_(std::move(dataFolder))
{
    // Panel names must match the form; LinkParents runs only after every panel exists.
    root_ = CreatePanel("AlbumPanel");
    for (int32_t p = 0; p < kPages; ++p)
        pageButtons_[p] = CreateButton("PageBtn" + std::to_string(p + 1));
    for (int32_t i = 0; i < kPerPage; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "ThumbNail%02d", i + 1);
        thumbs_[i] = CreatePanel(name);
    }
    light_ = CreatePanel("LightPanel");
    goodNum_ = CreateNum("GoodEndNum");
    goodMax_ = CreateNum("GoodEndMax");
    badNum_ = CreateNum("BadEndNum");
    badMax_ = CreateNum("BadEndMax");
    exit_ = CreateButton("ExitBtn");
    picture_ = CreatePanel("PicturePanel");
    LinkParents();
    // The screen stays hidden until its owner shows it.
    root_->Hide();
}

TAlbumMenu::~TAlbumMenu()
{
    // Finish runs only if Initialize got as far as setting started_.
    if (started_)
        Finish();
    // root_ is owned here, so it leaves the host's tree before the unique_ptr frees it.
    if (root_->ParentPanel())
        root_->ParentPanel()->RemoveChildPanel(root_.get());
}

bool TAlbumMenu::Initialize()
{
    resFiles_ = host_.GameFiles();
    const std::filesystem::path base(dataFolder_);
    std::error_code ec;
    const std::filesystem::path pack = base / "EvBG.pak";
    // The pack is used only when it is a regular file and it mounts; otherwise the folder is
    // tried. If both fail, Initialize fails. The error_code keeps is_regular_file from throwing.
    if (!(std::filesystem::is_regular_file(pack, ec) && bgFiles_.MountPack(LuStrW::FromUtf8(pack.string()))) &&
        !bgFiles_.MountFolder(LuStrW::FromUtf8((base / "EvBG_Pak").string())))
        return false;
    for (auto& button : pageButtons_) {
        menu_parts::LoadOwnPicture(*button, resFiles_);
        button->Listen(this, &TAlbumMenu::PageBtnClick);
    }
    // The tag is the page index that PageBtnClick passes to ShowPage.
    for (int32_t p = 0; p < kPages; ++p)
        pageButtons_[p]->SetTag(p);
    menu_parts::LoadOwnPicture(*exit_, resFiles_);
    exit_->Listen(this, &TAlbumMenu::ExitBtnClick);
    menu_parts::LoadOwnPicture(*light_, resFiles_);
    light_->SetMouseControl(false);
    menu_parts::LoadOwnPicture(*goodNum_, resFiles_);
    // The three other counters borrow goodNum_'s digit image, mask and draw mode. Finish clears
    // these borrowed pointers before goodNum_'s image is released.
    for (LuStdNum* n : {goodMax_.get(), badNum_.get(), badMax_.get()}) {
        n->SetImage(goodNum_->Image());
        n->SetMask(goodNum_->Mask());
        n->SetDrawMode(goodNum_->DrawMode());
    }
    // Full-screen images: root_ holds the page background and picture_ holds the event picture
    // that ShowPicture loads into.
    if (!CreatePanelImage(*root_, 1280, 720, false) || !CreatePanelImage(*picture_, 1280, 720, false))
        return false;
    for (int32_t i = 0; i < kPerPage; ++i) {
        // Each slot gets a current and a previous image, which the page fade mixes.
        for (auto* images : {&current_, &previous_}) {
            auto image = std::make_unique<LuImage>();
            if (!image->SetBytesPerPixel(LuScreenBytesPerPixel()) || !image->SetSize(kThumbW, kThumbH) ||
                !image->Create())
                return false;
            (*images)[i] = std::move(image);
        }
        // The tag is the slot number that ThumbDraw and the mouse handlers use to find the slot's
        // images and album.
        thumbs_[i]->SetTag(i);
        thumbs_[i]->SetDrawCallback(LuMakeCallback<bool, const LuStdDrawParam*>(
            [this](const LuStdDrawParam* p) { return ThumbDraw(p); }));
        thumbs_[i]->Listen(this, &TAlbumMenu::ThumbNailMouseEnter);
        thumbs_[i]->Listen(this, &TAlbumMenu::ThumbNailMouseDown);
    }
    picture_->Listen(this, &TAlbumMenu::PicturePanelMouseDown);
    picture_->SetDrawCallback(LuMakeCallback<bool, const LuStdDrawParam*>(
        [this](const LuStdDrawParam* p) { return PictureDraw(p); }));
    // The screen is attached to the host root only once; ActivateTree is followed by Hide so the
    // screen stays invisible until opened.
    if (LuStdPanel* root = host_.RootPanel(); root && !root_->ParentPanel()) {
        root->AddChildPanel(root_.get());
        root_->ActivateTree();
        root_->Hide();
    }
    started_ = true;
    return true;
}

void TAlbumMenu::Finish()
{
    for (auto& image : current_)
        image.reset();
    for (auto& image : previous_)
        image.reset();
    hasCurrent_.fill(false);
    hasPrevious_.fill(false);
    // Clear the borrowed digit pointers before goodNum_'s image is released below.
    for (LuStdNum* n : {goodMax_.get(), badNum_.get(), badMax_.get()}) {
        n->SetImage(nullptr);
        n->SetMask(nullptr);
    }
    for (LuStdPanel* panel : {root_.get(), picture_.get(), light_.get(), static_cast<LuStdPanel*>(goodNum_.get()),
                              static_cast<LuStdPanel*>(exit_.get())})
        ReleasePanelImage(*panel);
    for (auto& button : pageButtons_)
        ReleasePanelImage(*button);
    bgFiles_.Unmount();
    fadeFrom_.reset();
    fadeTo_.reset();
    // -1 stops any running picture fade so Frame and PictureDraw ignore it.
    viewFade_ = -1;
    started_ = false;
}

LuDisplayPanel* TAlbumMenu::UnitPanel() { return root_.get(); }

// ---- preparing ----

void TAlbumMenu::Prepare()
{
    // A picture left open by an earlier visit is hidden.
    picture_->Hide();
    const EndingCount endings = CountEndings(host_.SystemData());
    goodNum_->SetNumber(endings.good);
    goodMax_->SetNumber(kGoodEndings);
    badNum_->SetNumber(endings.bad);
    badMax_->SetNumber(kBadEndings);
    ReadTable();
    hasCurrent_.fill(false);
    // With no previous thumbnails, page 0 fades in from empty.
    hasPrevious_.fill(false);
    viewState_ = kBrowsing;
    // page_ = -1 makes ShowPage(0) load AlbumBG1.png.
    page_ = -1;
    ShowPage(0);
}

TAlbumMenu::EndingCount TAlbumMenu::CountEndings(const TSystemData& system)
{
    EndingCount count;
    // Each flag that is set adds one, so the counts run from 0 to 6 and from 0 to 3.
    for (int32_t flag : kGoodFlags)
        count.good += system.SysFlag(flag) ? 1 : 0;
    for (int32_t flag : kBadFlags)
        count.bad += system.SysFlag(flag) ? 1 : 0;
    return count;
}

// One row per album entry: the album number, then background numbers 500..627 of event pictures.
// Only pictures already seen count, at most eight an album, in the row's order.
void TAlbumMenu::ReadTable()
{
    for (auto& album : albums_)
        album.clear();
    if (resFiles_ == nullptr)
        return;
    LuCsvTable table;
    if (!table.Load(*resFiles_, "AlbumTbl.csv")) {
        menu_parts::DebugLine("album: AlbumTbl.csv is missing\n");
        return;
    }
    const TSystemData& system = host_.SystemData();
    for (int32_t row = 0; row < table.RowCount(); ++row) {
        // Column 0 is the album number; rows with a number outside 0..44 are skipped.
        const int32_t a = table.Int(0, row);
        if (a < 0 || a >= kAlbums)
            continue;
        // albums_ is cleared only at the start, so a second row for the same album appends to it
        // up to the limit.
        std::vector<int32_t>& album = albums_[a];
        for (int32_t column = 1; column < table.ColumnCount(); ++column) {
            const int32_t n = table.Int(column, row);
            // A zero ends the row, and so does reaching eight kept pictures. Unseen pictures don't
            // count toward eight. For example, the row "3, 500, 501, 0, 502" with only 500 seen
            // gives album 3 = {500}, and 502 is never read.
            if (n == 0 || album.size() >= kMaxPictures)
                break;
            if (n >= kFirstPicture && n <= kLastPicture && system.CgFlag(n - kFirstPicture))
                album.push_back(n);
        }
    }
}

void TAlbumMenu::ShowPage(int32_t page)
{
    // Out-of-range pages are ignored; the same page is not rejected here.
    if (page < 0 || page >= kPages)
        return;
    for (int32_t p = 0; p < kPages; ++p)
        pageButtons_[p]->SetSelected(p == page);
    // The background changes only when entering or leaving page 2, or on the first show (page_ <
    // 0). page_ is updated only after this comparison.
    if (page == 2 && page_ != 2)
        menu_parts::LoadPicture(*root_, "AlbumBG2.png", resFiles_);
    else if (page != 2 && (page_ == 2 || page_ < 0))
        menu_parts::LoadPicture(*root_, "AlbumBG1.png", resFiles_);
    page_ = page;
    light_->Hide();
    pointed_ = -1;
    for (int32_t i = 0; i < kPerPage; ++i) {
        // The old thumbnail is kept only if the last fade finished. A change in mid-fade leaves
        // hasPrevious_ false, so those slots simply fade in.
        if (hasCurrent_[i] && fadeStep_ < 0) {
            previous_[i]->Blit(0, 0, *current_[i], 0, 0, kThumbW, kThumbH);
            hasPrevious_[i] = true;
        } else {
            hasPrevious_[i] = false;
        }
        // The album for this slot; page 2 slots 5..19 give 45..59, which are at or beyond kAlbums
        // and stay empty.
        const int32_t a = kPerPage * page + i;
        hasCurrent_[i] = false;
        if (a < kAlbums && !albums_[a].empty() && resFiles_ != nullptr) {
            current_[i]->Clear();
            // Thumbnails are numbered from 1, so album 21 loads AlbumEv22.png. Only albums holding
            // seen pictures get one.
            hasCurrent_[i] = LoadImageFile(*current_[i], LuStrA::Formatted("AlbumEv%02d.png", a + 1), 0, 0,
                                           *resFiles_, nullptr);
        }
    }
    // Starts the page fade that Frame advances one step per call.
    fadeStep_ = 0;
    for (auto& thumb : thumbs_)
        thumb->InvalidateAll();
    FocusTargets();
}

// ---- thumbnails ----

bool TAlbumMenu::ThumbDraw(const LuStdDrawParam* p)
{
    if (p == nullptr || p->dest == nullptr || p->panel == nullptr)
        return true;
    // The tag is clamped so a bad tag can't index past the arrays.
    const int32_t i = std::clamp(p->panel->Tag(), 0, kPerPage - 1);
    if (!current_[i] || !previous_[i])
        return true;
    LuImage& n = *current_[i];
    LuImage& prev = *previous_[i];
    // Clips the requested area to the thumbnail, since the panel may be larger.
    const int32_t w = std::min(p->width, kThumbW - p->x), h = std::min(p->height, kThumbH - p->y);
    if (w <= 0 || h <= 0)
        return true;
    if (fadeStep_ < 0) {
        if (hasCurrent_[i])
            p->dest->Blit(p->destX, p->destY, n, p->x, p->y, w, h);
        return true;
    }
    // Staggered level from 0 to 128: each row and column delays a slot by one step. For example,
    // slot 7 (row 1, column 2) at step 10 gets clamp(10 - 1 - 2) * 4 = 28.
    const int32_t level = std::clamp(fadeStep_ - i / 5 - i % 5, 0, 32) * 4;
    // Old to new cross-fades. A new-only slot fades in as the level rises, and an old-only slot
    // fades out.
    if (hasCurrent_[i] && hasPrevious_[i])
        p->dest->CrossFade(p->destX, p->destY, prev, p->x, p->y, n, p->x, p->y, w, h, level);
    else if (hasCurrent_[i])
        p->dest->BlendInto(p->destX, p->destY, n, p->x, p->y, w, h, level);
    else if (hasPrevious_[i])
        p->dest->BlendInto(p->destX, p->destY, prev, p->x, p->y, w, h, 128 - level);
    return true;
}

void TAlbumMenu::Frame(int32_t pulses)
{
    // A running picture fade takes precedence, and the return keeps the page fade from stepping in
    // the same frame.
    if (pulses > 0 && viewFade_ >= 0) {
        viewFade_ += pulses;
        picture_->InvalidateAll();
        // After kFadeFrames (32) the fade ends: an opening settles into viewing, and a closing
        // finishes with EndView.
        if (viewFade_ >= kFadeFrames) {
            viewFade_ = -1;
            if (viewState_ == kOpening)
                viewState_ = kViewing;
            else if (viewState_ == kClosing)
                EndView();
        }
        return;
    }
    // The page fade advances only while browsing.
    if (pulses <= 0 || viewState_ > kBrowsing || fadeStep_ < 0)
        return;
    // One step per call, however many pulses arrived.
    fadeStep_ = fadeStep_ >= kFadeLast ? -1 : fadeStep_ + 1;
    for (auto& thumb : thumbs_)
        thumb->InvalidateAll();
}

// ---- keys ----

// The page's albums with pictures take the focus, between the page buttons and the exit; a focus
// on a page button stays there when the page changes.
void TAlbumMenu::FocusTargets()
{
    // The focus is read before SetTargets replaces the list, so a focus on a page button can be
    // kept.
    LuDisplayPanel* kept = focus_.Focused();
    std::vector<LuDisplayPanel*> targets;
    for (auto& button : pageButtons_)
        targets.push_back(button.get());
    for (int32_t i = 0; i < kPerPage; ++i) {
        const int32_t a = kPerPage * page_ + i;
        if (a < kAlbums && !albums_[a].empty())
            targets.push_back(thumbs_[i].get());
    }
    targets.push_back(exit_.get());
    focus_.SetTargets(std::move(targets));
    if (kept != nullptr)
        focus_.Focus(kept);
}

void TAlbumMenu::Keys(int32_t /*pulses*/, TDInputUnit* input)
{
    if (input == nullptr)
        return;
    if (viewState_ == kBrowsing) {
        // While browsing, exit_ is the close button, so cancel clicks it as a mouse would.
        menu_parts::FocusKeys(focus_, input, exit_.get());
        return;
    }
    // Keys are ignored while a picture fades in or out.
    if (viewState_ != kViewing)
        return;
    if (input->IsPressed(1))
        CloseView();
    else if (input->IsPressed(0))
        NextPicture();
}

// ---- viewing ----

bool TAlbumMenu::OpenAlbum(int32_t album)
{
    if (viewState_ != kBrowsing || album < 0 || album >= kAlbums || albums_[album].empty())
        return false;
    // Paired with SetCursorMode(0) in EndView.
    host_.SetCursorMode(-1);
    viewAlbum_ = album;
    viewIndex_ = 0;
    ShowPicture();
    return true;
}

// The first of bgNNN.png, .bmp, .jpg that exists; a picture that fails to load shows black, and
// when none exists the previous picture stays. The screen cross-fades to it.
void TAlbumMenu::ShowPicture()
{
    // Callers keep viewIndex_ valid: OpenAlbum checks that the album is not empty, and NextPicture
    // checks the size first.
    const int32_t n = albums_[viewAlbum_][viewIndex_];
    for (const char* ext : {".png", ".bmp", ".jpg"}) {
        const LuStrA name = LuStrA::Formatted("bg%03d%s", n, ext);
        if (!bgFiles_.Exists(name))
            continue;
        // The full-screen image made in Initialize; it is cleared first so a failed load shows
        // black.
        if (LuBaseImage* image = picture_->Image()) {
            image->Clear();
            if (!LoadImageFile(*image, name, 0, 0, bgFiles_, nullptr))
                image->Clear();
        }
        // shownPicture_ follows any file that exists, even one that failed to load.
        shownPicture_ = n;
        break;
    }
    // StartFade captures the screen as it is now, before the picture is shown.
    const bool fading = StartFade(true);
    picture_->Show();
    picture_->InvalidateAll();
    viewState_ = fading ? kOpening : kViewing;
}

void TAlbumMenu::NextPicture()
{
    if (viewState_ != kViewing)
        return;
    // Moving past the last picture closes the view.
    if (++viewIndex_ < static_cast<int32_t>(albums_[viewAlbum_].size())) {
        ShowPicture();
        return;
    }
    CloseView();
}

void TAlbumMenu::CloseView()
{
    light_->Hide();
    pointed_ = -1;
    // Fades back to the page without the picture; when the fade can't be set up, the view ends at
    // once.
    if (StartFade(false)) {
        viewState_ = kClosing;
        return;
    }
    EndView();
}

void TAlbumMenu::EndView()
{
    picture_->Hide();
    shownPicture_ = -1;
    host_.SetCursorMode(0);
    viewState_ = kBrowsing;
}

bool TAlbumMenu::StartFade(bool pictureShown)
{
    // Reset first so any failure below leaves no fade running.
    viewFade_ = -1;
    // The two screen-sized images are made on first use and kept until Finish.
    for (auto* image : {&fadeFrom_, &fadeTo_}) {
        if (*image)
            continue;
        auto made = std::make_unique<LuImage>();
        if (!made->SetBytesPerPixel(LuScreenBytesPerPixel()) || !made->SetSize(1280, 720) || !made->Create())
            return false;
        *image = std::move(made);
    }
    // fadeFrom_ holds the screen as it is now.
    if (!host_.CapturePicture(*fadeFrom_))
        return false;
    // The picture's visibility is set to the target state only while the page is rendered into
    // fadeTo_, then restored.
    const bool wasShown = picture_->IsVisible();
    if (pictureShown)
        picture_->Show();
    else
        picture_->Hide();
    const bool drawn = host_.DrawPanelPicture(*root_, *fadeTo_);
    if (wasShown)
        picture_->Show();
    else
        picture_->Hide();
    if (!drawn)
        return false;
    viewFade_ = 0;
    // The picture panel covers the screen during the fade so that PictureDraw paints the mix. When
    // closing, EndView hides it afterwards.
    picture_->Show();
    picture_->InvalidateAll();
    return true;
}

// While a cross-fade runs the picture panel, which covers the screen, shows the mix of the two
// screens; otherwise it shows its picture.
bool TAlbumMenu::PictureDraw(const LuStdDrawParam* p)
{
    // Returning false when no fade runs leaves the panel's normal drawing in place.
    if (viewFade_ < 0 || p == nullptr || p->dest == nullptr || !fadeFrom_ || !fadeTo_)
        return false;
    // For example, viewFade_ 16 gives 16 * 128 / 32 = 64; the value is capped at 128 for frames
    // past the end.
    const int32_t mix = std::min(viewFade_ * 128 / kFadeFrames, 128);
    p->dest->CrossFade(p->destX, p->destY, *fadeFrom_, p->x, p->y, *fadeTo_, p->x, p->y, p->width, p->height, mix);
    return true;
}

// ---- listeners ----

void TAlbumMenu::ThumbNailMouseEnter(LuMouseEnterEvent* event, bool* /*handled*/)
{
    auto* thumb = dynamic_cast<LuDisplayPanel*>(event->currentTarget);
    if (thumb == nullptr || viewState_ != kBrowsing)
        return;
    const int32_t i = thumb->Tag();
    // Slots past the last album map to -1, which hides the light.
    const int32_t next = kPerPage * page_ + i >= kAlbums ? -1 : i;
    // Entering the same slot again changes nothing.
    if (next == pointed_)
        return;
    pointed_ = next;
    if (next < 0) {
        light_->Hide();
        return;
    }
    light_->SetPosition(ThumbX(next), ThumbY(next));
    light_->Show();
}

void TAlbumMenu::ThumbNailMouseDown(LuMouseDownEvent* event, bool* /*handled*/)
{
    auto* thumb = dynamic_cast<LuDisplayPanel*>(event->currentTarget);
    // Only button 0 opens an album; OpenAlbum itself rejects empty albums and any state but
    // browsing.
    if (thumb != nullptr && event->button == 0)
        OpenAlbum(kPerPage * page_ + thumb->Tag());
}

// NextPicture ignores clicks outside viewing, so clicks during a fade do nothing.
void TAlbumMenu::PicturePanelMouseDown(LuMouseDownEvent* /*event*/, bool* /*handled*/) { NextPicture(); }

void TAlbumMenu::PageBtnClick(LuMouseClickEvent* event, bool* /*handled*/)
{
    auto* button = dynamic_cast<LuDisplayPanel*>(event->currentTarget);
    // A click on the current page, or one while a picture is open, is ignored.
    if (button != nullptr && button->Tag() != page_ && viewState_ == kBrowsing)
        ShowPage(button->Tag());
}

void TAlbumMenu::ExitBtnClick(LuMouseClickEvent* /*event*/, bool* /*handled*/)
{
    // The sound is played before EndUnit hands control back to the host.
    menu_parts::PlaySound(host_, kSoundExit);
    host_.EndUnit(0);
}
