/*
 * Runs the sound room. The constructor builds the panel tree by name, Initialize loads the
 * pictures, hooks the click listeners and keyboard focus and attaches the root to the host, and
 * Finish releases the pictures again. Prepare resets the room each time it opens. After that the
 * buttons change only the selection, the repeat mode and playing_. Frame reads the music channel
 * each frame to refresh the displays, keep the sounding track on the selected entry and decide
 * what follows when a piece ends.
 */
#include "menus/TSoundMenu.h"

#include <cstring>
#include <vector>

#include "engine/ui/LuPanelLoad.h"
#include "game/audio/GameAudio.h"
#include "menus/MenuParts.h"

namespace {
// Sound number passed to menu_parts::PlaySound when the end button leaves the room.
constexpr int32_t kSoundExit = 13;
// Tags of the seven control buttons run from 100 to 106 in this order, apart from the entry tags 0
// to 19; ButtonClick switches on them.
enum ButtonTag : int32_t { kBack = 100, kPlay, kStop, kFwd, kRepeat, kLoop, kEnd };
}  // namespace

TSoundMenu::TSoundMenu(TUnitHost& host) : TGameUnit(host, "SoundMenu")
{
    root_ = CreatePanel("SoundPanel");
    names_ = CreatePanel("NamesPanel");
    light_ = CreatePanel("LightPanel");
    // All 20 entry buttons are made, BtnSelBgm0 to BtnSelBgm19, although Select accepts only the
    // first kEntries.
    for (int32_t i = 0; i < kEntryButtons; ++i)
        entries_[i] = CreateButton("BtnSelBgm" + std::to_string(i));
    back_ = CreateButton("BtnIxBack");
    play_ = CreateButton("BtnIxPlay");
    stop_ = CreateButton("BtnStop");
    fwd_ = CreateButton("BtnIxFwd");
    repeat_ = CreateButton("BtnRepeat");
    loop_ = CreateButton("BtnLoop");
    track10_ = CreateNum("NumTrack10");
    track1_ = CreateNum("NumTrack1");
    min_ = CreateNum("NumMin");
    sec_ = CreateNum("NumSec");
    end_ = CreateButton("BtnEnd");
    // LinkParents runs once every panel has been created, and the root stays hidden until the room
    // is shown.
    LinkParents();
    root_->Hide();
}

TSoundMenu::~TSoundMenu()
{
    // Finish releases the pictures only when Initialize has run and Finish has not run since.
    if (started_)
        Finish();
    // The root is taken out of the parent Initialize gave it before the unique_ptr members destroy
    // it.
    if (root_->ParentPanel())
        root_->ParentPanel()->RemoveChildPanel(root_.get());
}

bool TSoundMenu::Initialize()
{
    resFiles_ = host_.GameFiles();
    for (int32_t i = 0; i < kEntryButtons; ++i) {
        // An entry's tag is its index, which EntryClick hands to Select, where index 19 is
        // rejected.
        entries_[i]->SetTag(i);
        entries_[i]->Listen(this, &TSoundMenu::EntryClick);
    }
    // The digit strip is loaded once into the tens digit. Its image, mask and draw mode are then
    // shared by the other three numbers, and Finish undoes this before releasing.
    menu_parts::LoadPicture(*track10_, "SoundTimeNum.png", resFiles_);
    for (LuStdNum* n : {track1_.get(), min_.get(), sec_.get()}) {
        n->SetImage(track10_->Image());
        n->SetMask(track10_->Mask());
        n->SetDrawMode(track10_->DrawMode());
    }
    menu_parts::LoadOwnPicture(*root_, resFiles_);
    menu_parts::LoadOwnPicture(*light_, resFiles_);
    menu_parts::LoadOwnPicture(*names_, resFiles_);
    const std::pair<LuStdButton*, int32_t> buttons[] = {{back_.get(), kBack},     {play_.get(), kPlay},
                                                        {stop_.get(), kStop},     {fwd_.get(), kFwd},
                                                        {repeat_.get(), kRepeat}, {loop_.get(), kLoop},
                                                        {end_.get(), kEnd}};
    for (auto [button, tag] : buttons) {
        menu_parts::LoadOwnPicture(*button, resFiles_);
        button->SetTag(tag);
        button->Listen(this, &TSoundMenu::ButtonClick);
    }
    // Select moves the light over the entry buttons, and the light is kept out of mouse handling.
    light_->SetMouseControl(false);
    // Keyboard focus covers the 19 selectable entries followed by the seven control buttons, 26
    // targets in all; BtnSelBgm19 is left out.
    std::vector<LuDisplayPanel*> targets;
    for (int32_t i = 0; i < kEntries; ++i)
        targets.push_back(entries_[i].get());
    for (auto [button, tag] : buttons)
        targets.push_back(button);
    focus_.SetTargets(std::move(targets));
    // The root is attached only when it has no parent yet, so a second Initialize does not add it
    // twice. It is activated and then hidden until the room is shown.
    if (LuStdPanel* root = host_.RootPanel(); root && !root_->ParentPanel()) {
        root->AddChildPanel(root_.get());
        root_->ActivateTree();
        root_->Hide();
    }
    started_ = true;
    return true;
}

void TSoundMenu::Finish()
{
    // The three numbers that borrowed the tens digit's image and mask drop them first, so none of
    // them keeps the picture that track10_ releases.
    for (LuStdNum* n : {track1_.get(), min_.get(), sec_.get()}) {
        n->SetImage(nullptr);
        n->SetMask(nullptr);
    }
    for (LuStdPanel* panel : {root_.get(), light_.get(), names_.get(), static_cast<LuStdPanel*>(track10_.get()),
                              static_cast<LuStdPanel*>(back_.get()), static_cast<LuStdPanel*>(play_.get()),
                              static_cast<LuStdPanel*>(stop_.get()), static_cast<LuStdPanel*>(fwd_.get()),
                              static_cast<LuStdPanel*>(repeat_.get()), static_cast<LuStdPanel*>(loop_.get()),
                              static_cast<LuStdPanel*>(end_.get())})
        ReleasePanelImage(*panel);
    started_ = false;
}

LuDisplayPanel* TSoundMenu::UnitPanel() { return root_.get(); }

// Looks a panel up by name and returns it only when it is a button, otherwise null.
LuStdButton* TSoundMenu::Button(const char* name) const { return dynamic_cast<LuStdButton*>(Panel(name)); }

int32_t TSoundMenu::TrackOf(int32_t entry)
{
    // Example: entry 0 gives track 29, entry 5 gives track 5 and entry 18 gives track 30; anything
    // outside 0..18 gives 0.
    if (entry == 0)
        return 29;
    if (entry == 18)
        return 30;
    return entry >= 1 && entry <= 17 ? entry : 0;
}

void TSoundMenu::Prepare()
{
    // Selecting entry 0 also moves the light onto it. StopBgm gets true here, while Stop and
    // PlayTrack pass false.
    focus_.Clear();
    Select(0);
    repeatMode_ = kOnce;
    if (GameAudio* audio = host_.Audio())
        audio->StopBgm(true);
    playing_ = false;
    ShowTime(0);
}

// ---- controls ----

void TSoundMenu::Select(int32_t entry)
{
    // An entry out of range, such as -1 or the unused button 19, leaves the selection and the
    // light as they were.
    if (entry < 0 || entry >= kEntries)
        return;
    selected_ = entry;
    LuStdButton& button = *entries_[entry];
    light_->SetPosition(button.X(), button.Y());
    light_->Show();
}

void TSoundMenu::PlayTrack(int32_t entry)
{
    GameAudio* audio = host_.Audio();
    // A negative entry plays nothing. The running music is stopped before the new track starts.
    if (audio == nullptr || entry < 0)
        return;
    audio->StopBgm(false);
    audio->PlayBgm(TrackOf(entry), false, false);
}

void TSoundMenu::Play()
{
    // playing_ is set even when there is no audio or the track fails. The next Frame then sees no
    // music and handles it as an ended piece.
    PlayTrack(selected_);
    playing_ = true;
}

void TSoundMenu::Stop()
{
    if (GameAudio* audio = host_.Audio())
        audio->StopBgm(false);
    playing_ = false;
}

// Adding kEntries before the modulo keeps the result positive. From entry 0, Back gives (0 + 18) %
// 19 = 18, and from 18, Forward gives 37 % 19 = 0.
void TSoundMenu::Back() { Select((selected_ + kEntries - 1) % kEntries); }

void TSoundMenu::Forward() { Select((selected_ + kEntries + 1) % kEntries); }

// Reads the loop button's selected state. Selected returns to play once, and unselected chooses
// play-all, replacing play-one if it was set.
void TSoundMenu::ToggleLoop() { repeatMode_ = loop_->Selected() ? kOnce : kAll; }

// Same rule for the repeat button: selected returns to play once, and unselected chooses play-one,
// replacing play-all.
void TSoundMenu::ToggleRepeat() { repeatMode_ = repeat_->Selected() ? kOnce : kOne; }

void TSoundMenu::ShowTime(uint32_t ms)
{
    // Example: 125000 ms shows 2 minutes and 5 seconds. Minutes are not capped.
    min_->SetNumber(static_cast<int32_t>(ms / 60000));
    sec_->SetNumber(static_cast<int32_t>(ms / 1000 % 60));
}

// ---- every frame ----

void TSoundMenu::Frame(int32_t pulses)
{
    // A frame with no pulses changes nothing.
    if (pulses <= 0)
        return;
    if (selected_ < 0) {
        track10_->Hide();
        track1_->Hide();
    } else {
        track10_->Show();
        track1_->Show();
        // The display counts from 1, so entry 18 shows tens 1 and units 9.
        track10_->SetNumber((selected_ + 1) / 10);
        track1_->SetNumber((selected_ + 1) % 10);
    }
    // Frame lights the loop and repeat buttons from repeatMode_, so the toggles only need to
    // change the mode.
    loop_->SetSelected(repeatMode_ == kAll);
    repeat_->SetSelected(repeatMode_ == kOne);

    GameAudio* audio = host_.Audio();
    bool bgmPlaying = false;
    uint32_t position = 0;
    int32_t track = 0;
    if (audio != nullptr) {
        // All three readings are taken while the guard from Hold() is alive.
        GameAudioGuard hold = audio->Hold();
        bgmPlaying = audio->IsBgmPlaying();
        position = audio->BgmPositionMs();
        track = audio->BgmTrack();
    }
    if (bgmPlaying) {
        ShowTime(position);
        // While music sounds, a track that differs from the selected entry's track, for example
        // after Back or Forward, is replaced by the selected one. This happens whatever playing_
        // is.
        if (selected_ >= 0 && track != TrackOf(selected_))
            PlayTrack(selected_);
    } else if (playing_) {
        // The piece has ended (or could not be started).
        ShowTime(0);
        // Play once stops. Play-all moves to the next entry (18 wraps to 0) and plays it. Play-one
        // replays the same entry.
        if (repeatMode_ == kOnce) {
            Stop();
        } else {
            if (repeatMode_ == kAll)
                Forward();
            PlayTrack(selected_);
        }
    }
    play_->SetSelected(playing_);
    stop_->SetSelected(!playing_);
}

// ---- listeners ----

void TSoundMenu::EntryClick(LuMouseClickEvent* event, bool* /*handled*/)
{
    if (auto* button = dynamic_cast<LuDisplayPanel*>(event->currentTarget))
        Select(button->Tag());
}

void TSoundMenu::Keys(int32_t /*pulses*/, TDInputUnit* input)
{
    menu_parts::FocusKeys(focus_, input, end_.get());
}

void TSoundMenu::ButtonClick(LuMouseClickEvent* event, bool* /*handled*/)
{
    auto* button = dynamic_cast<LuDisplayPanel*>(event->currentTarget);
    if (button == nullptr)
        return;
    switch (button->Tag()) {
    case kBack: Back(); break;
    case kPlay: Play(); break;
    case kStop: Stop(); break;
    case kFwd: Forward(); break;
    case kRepeat: ToggleRepeat(); break;
    case kLoop: ToggleLoop(); break;
    // The music is stopped before the exit sound plays, and then the run ends with code 0.
    case kEnd:
        Stop();
        menu_parts::PlaySound(host_, kSoundExit);
        host_.EndUnit(0);
        break;
    default: break;
    }
}
