/*
 * Sets up and tears down the music game unit. It chooses devices, building and owning host-backed
 * ones where none are supplied, builds the panel tree, loads the unit's pictures and the song, and
 * resets play state. Init reads settings_, so ApplyConfig must come first. Init calls Finish,
 * attaches the stage and lyric, loads pictures, creates the stage image, loads the song, and then
 * shows or hides the curtain and frames by level. Finish frees cached key-sound buffers, song
 * resources and pictures, and runs from both Init and the destructor.
 */
#include "music/TMusicUnit.h"

#include "engine/base/LuCBFunc.h"
#include "engine/image/LuImageLoad.h"
#include "engine/ui/LuPanelLoad.h"
#include "game/host/Settings.h"
#include "music/SongFolder.h"
#include "music/TMusicHostIO.h"

#include <cstdio>

namespace {

std::string Numbered(const char* base, int32_t i)
{
    char name[32];
    // For example, ("Curtain", 3) gives "Curtain03". The name is truncated to fit 32 bytes.
    std::snprintf(name, sizeof name, "%s%02d", base, i);
    return name;
}

} // namespace

TMusicUnit::TMusicUnit(TUnitHost& host, TMusicDevices devices) : TGameUnit(host, "MusicUnit")
{
    // Each device is optional. A missing sound device is built on the clock chosen here, so sound
    // timing and unit timing read the same clock.
    clock_ = devices.clock;
    if (!clock_) {
        ownClock_ = std::make_unique<THostMusicClock>(host);
        clock_ = ownClock_.get();
    }
    sound_ = devices.sound;
    if (!sound_) {
        ownSound_ = std::make_unique<THostMusicSound>(host, *clock_);
        sound_ = ownSound_.get();
    }
    input_ = devices.input;
    if (!input_) {
        auto input = std::make_unique<THostMusicInput>(host);
        // hostInput_ is set only when the unit builds its own input. Keys forwards engine input
        // only in that case.
        hostInput_ = input.get();
        ownInput_ = std::move(input);
        input_ = ownInput_.get();
    }
    // A value of -1 marks an empty key-sound cache slot, and cacheOrder_ starts as 0, 1, 2, and so
    // on. Finish restores this same state.
    cacheSound_.fill(-1);
    cacheBuffer_.fill(-1);
    for (int32_t i = 0; i < kKeySoundCache; ++i)
        cacheOrder_[static_cast<size_t>(i)] = i;
    BuildPanels();
}

TMusicUnit::~TMusicUnit()
{
    Finish();
}

void TMusicUnit::ApplyConfig(const TGameConfig& config, bool memorySaving, bool autoMode, int32_t level)
{
    settings_.waveTiming = config.musicTimingMode;
    settings_.mainVolume = config.volumeMainPlay;
    settings_.keyboardVolume = config.volumeKeyboard;
    settings_.rankMode = config.musicRankMode;
    settings_.wordMode = config.musicWordMode;
    // One config field drives both character and background animation.
    settings_.characterAnimation = config.musicAnime;
    settings_.backgroundAnimation = config.musicAnime;
    settings_.autoMode = autoMode;
    settings_.memorySaving = memorySaving;
    settings_.level = level;
    settings_.timestampedJudging = config.musicKeyTimestamps;
    settings_.audioOffsetMs = config.musicAudioOffset;
}

void TMusicUnit::BuildPanels()
{
    auto make = [&](const std::string& name) { return CreatePanel(name); };
    musicPanel_ = make("MusicPanel");
    bgPanel_ = make("BGPanel");
    for (int32_t i = 0; i < 19; ++i)
        curtain_[static_cast<size_t>(i)] = make(Numbered("Curtain", i));
    titlePanel_ = make("TitleP");
    sheetPanel_ = make("SheetP");
    scoreFramePanel_ = make("ScoreFrameP");
    for (int32_t i = 0; i < 5; ++i)
        popBig_[static_cast<size_t>(i)] = make(Numbered("PopBig", i));
    for (int32_t i = 0; i < 10; ++i)
        popSmall_[static_cast<size_t>(i)] = make(Numbered("PopSmall", i));
    for (int32_t i = 0; i < 9; ++i)
        scoreDigits_[static_cast<size_t>(i)] = make(Numbered("Score", i));
    frames_[0] = make("FrameBottom");
    frames_[1] = make("FrameLeft");
    frames_[2] = make("FrameRight");
    frames_[3] = make("FrameTop");
    hitLamp_ = make("HitLamp");
    gClef_ = make("GClef");
    wordPanel_ = make("WordP");
    continueCount_ = make("ContinueCount");
    continueInfo_ = make("ContinueInfo");
    caption_ = make("CaptionPanel");
    LinkParents();
    // Panels draw only once active. The flow paints the unit's panel for the transition into it
    // before the unit is put on the root panel, so the tree is active from the start and only
    // hidden until the flow shows it.
    musicPanel_->ActivateTree();
    musicPanel_->Hide();
    // Curtain strips are 24 pixels apart, from y = 0 for strip 0 to y = 432 for strip 18.
    for (int32_t i = 0; i < 19; ++i)
        curtain_[static_cast<size_t>(i)]->SetPosition(0, 24 * i);
    wordPanel_->SetPosition(wordPanel_->X(), 387);

    // The draw callbacks capture this. The stage, staff and lyric are drawn by the unit's own
    // objects whenever these panels repaint.
    bgPanel_->SetDrawCallback(LuMakeCallback<bool, const LuStdDrawParam*>(
        [this](const LuStdDrawParam* p) { return stage_.DrawStage(p); }));
    sheetPanel_->SetDrawCallback(
        LuMakeCallback<bool, const LuStdDrawParam*>([this](const LuStdDrawParam* p) { return DrawStaff(p); }));
    wordPanel_->SetDrawCallback(LuMakeCallback<bool, const LuStdDrawParam*>(
        [this](const LuStdDrawParam* p) { return lyric_.DrawLyric(p); }));
}

bool TMusicUnit::LoadUnitPictures()
{
    LuFileSystem* files = host_.GameFiles();
    // Without a game folder no picture can be read, so loading fails at once with a logged reason.
    if (!files) {
        log_.Add("", 0, "the game's pictures (SongSheet.png ...) cannot be read: no game folder");
        return false;
    }
    bool ok = true;
    auto load = [&](LuStdPanel& panel) {
        if (!SetPanelImageFile(panel, panel.Text(), *files)) {
            log_.Add(panel.Text().Str(), 0, "the game picture is missing or cannot be decoded");
            ok = false;
        }
    };
    // Copied panels take the first panel's image, mask and draw mode, so each shared picture is
    // decoded once.
    auto share = [](LuStdPanel& from, LuStdPanel& to) {
        to.SetImage(from.Image());
        to.SetMask(from.Mask());
        to.SetDrawMode(from.DrawMode());
    };
    load(*curtain_[0]);
    for (int32_t i = 1; i < 19; ++i)
        share(*curtain_[0], *curtain_[static_cast<size_t>(i)]);
    load(*sheetPanel_);
    load(*scoreFramePanel_);
    load(*popBig_[0]);
    for (int32_t i = 1; i < 5; ++i)
        share(*popBig_[0], *popBig_[static_cast<size_t>(i)]);
    load(*popSmall_[0]);
    for (int32_t i = 1; i < 10; ++i)
        share(*popSmall_[0], *popSmall_[static_cast<size_t>(i)]);
    load(*scoreDigits_[0]);
    for (int32_t i = 1; i < 9; ++i)
        share(*scoreDigits_[0], *scoreDigits_[static_cast<size_t>(i)]);
    for (auto& frame : frames_)
        load(*frame);
    load(*hitLamp_);
    // The caption picture is loaded only in auto mode, matching Init, which shows the caption only
    // then.
    if (settings_.autoMode)
        load(*caption_);
    auto picture = [&](const char* name, std::unique_ptr<LuImage>& image, std::unique_ptr<LuAlpha>& alpha) {
        if (!CreateImageFromFile(name, *files, image, alpha)) {
            log_.Add(name, 0, "the game picture is missing or cannot be decoded");
            ok = false;
        }
    };
    picture("SongNote.png", notePicture_, noteAlpha_);
    picture("SongAlphabet.png", labelPicture_, labelAlpha_);
    picture("SongGclef.png", clefPicture_, clefAlpha_);
    // The clef panel gets a blank image with a mask, sized to the panel, rather than a picture
    // file.
    if (!CreatePanelImage(*gClef_, gClef_->Width(), gClef_->Height(), true))
        ok = false;
    // Every picture is attempted even after a failure, so the log lists all missing ones.
    return ok;
}

bool TMusicUnit::LoadSong()
{
    TSongLoadOptions options;
    options.level = settings_.level;
    options.rankMode = settings_.rankMode;
    options.autoMode = settings_.autoMode;
    options.memorySaving = settings_.memorySaving;
    options.keyboardVolume = settings_.keyboardVolume;
    options.mainVolume = settings_.mainVolume;
    // An explicitly set songFolder_ takes precedence over the folder derived from the tag.
    const LuStrW folder = songFolder_.IsEmpty() ? SongFolderOf(tag_) : songFolder_;
    // Each stage runs only if the previous one succeeded. A failure returns false with its reason
    // written to log_.
    if (!IsSongFolderValid(folder, tag_, true, nullptr, &log_))
        return false;
    if (!MountSongSources(song_, folder, settings_.level, log_))
        return false;
    ReadSongId(song_);
    if (!LoadKeySounds(song_, *sound_, options, log_))
        return false;
    LoadTitlePlate(song_);
    if (!LoadChart(song_, options, log_) || !LoadDirection(song_, *sound_, options, log_))
        return false;
    // Play state and the stage are reset before the backing track opens and the first commands
    // run, so those commands act on a clean state.
    ResetPlay();
    stage_.ResetStage();
    if (!OpenBackingTrack(folder, *sound_, options, log_))
        return false;
    // commandIndex_ starts at 0 only when beforeStart is positive; otherwise it is -1.
    commandIndex_ = song_.beforeStart > 0 ? 0 : -1;
    RunCommands(0, 0, false);
    return true;
}

bool TMusicUnit::Init(const LuStrA& tag)
{
    // Finishing first lets a second Init release the previous song before loading a new one.
    Finish();
    tag_ = tag;
    log_ = TSongLog{};
    stage_.Attach(bgPanel_.get(), &song_, settings_.backgroundAnimation, settings_.characterAnimation);
    lyric_.Attach(wordPanel_.get(), settings_.wordMode);
    if (!LoadUnitPictures())
        return false;
    if (!stage_.CreateImage()) {
        log_.Add("", 0, "the stage picture cannot be made");
        return false;
    }
    caption_->SetBlockIndex(0);
    if (settings_.autoMode)
        caption_->Show();
    if (!lyric_.Create())
        log_.Warn("", 0, "the lyric font cannot be made; lyrics stay hidden");
    if (!LoadSong())
        return false;
    // Title plate and screen frame at level 0; later levels start without curtain or frame.
    const bool curtain = settings_.level == 0;
    for (auto& strip : curtain_)
        curtain ? strip->Show() : strip->Hide();
    for (auto& frame : frames_)
        curtain ? frame->Show() : frame->Hide();
    // The title plate is copied clipped to the smaller of the plate and the panel. Its alpha rows
    // go into the panel mask only when both exist.
    if (curtain && song_.titlePlate && CreatePanelImage(*titlePanel_, titlePanel_->Width(), titlePanel_->Height(), song_.titleAlpha != nullptr)) {
        LuStdPanel& plate = *titlePanel_;
        plate.Image()->Blit(0, 0, *song_.titlePlate, 0, 0, std::min(song_.titlePlate->Width(), plate.Width()),
                            std::min(song_.titlePlate->Height(), plate.Height()));
        if (song_.titleAlpha && plate.Mask())
            for (int32_t y = 0; y < std::min(plate.Height(), song_.titleAlpha->Height()); ++y)
                std::copy_n(song_.titleAlpha->Row(y), std::min(plate.Width(), song_.titleAlpha->Width()),
                            plate.Mask()->Row(y));
        plate.Show();
    }
    DrawLamps();
    DrawScore();
    drawnMood_ = -1;
    UpdateVisuals(0);
    initialised_ = true;
    return true;
}

void TMusicUnit::ResetPlay()
{
    // These are the starting values for a play: mood 2, gauge 20, score and streak 0.
    mood_ = 2;
    moodCounter_ = 0;
    drawnMood_ = -1;
    lastKeySound_ = -1;
    gaugeColour_ = gaugeColourCounter_ = 0;
    gauge_ = 20;
    score_ = 0;
    streak_ = 0;
    checkWord_ = 0x4C55u;
    hitLampCounter_ = 0;
}

void TMusicUnit::Start()
{
    ChangePhase(1);
}

void TMusicUnit::Stop()
{
    // The track is stopped, followed by PlaySilence, only when it exists and is still playing.
    if (sound_->TrackCreated() && sound_->TrackPlaying()) {
        sound_->StopTrack();
        sound_->PlaySilence();
    }
    phase_ = 0;
}

void TMusicUnit::EndGame(int32_t action)
{
    phase_ = 0;
    host_.EndUnit(action);
}

void TMusicUnit::Finish()
{
    // When nothing was initialised and no song files are held, Finish does nothing. Calling it
    // repeatedly, as Init and the destructor do, is therefore harmless.
    if (!initialised_ && !song_.chartFiles && !song_.keyFiles)
        return;
    for (int32_t i = 0; i < kKeySoundCache; ++i) {
        // Each cached buffer is released. Every slot then returns to empty and the order returns
        // to identity, as the constructor set them.
        if (cacheBuffer_[static_cast<size_t>(i)] >= 0)
            sound_->ReleaseBuffer(cacheBuffer_[static_cast<size_t>(i)]);
        cacheBuffer_[static_cast<size_t>(i)] = -1;
        cacheSound_[static_cast<size_t>(i)] = -1;
        cacheOrder_[static_cast<size_t>(i)] = i;
    }
    ReleaseSong(song_, *sound_);
    stage_.Release();
    lyric_.Release();
    notePicture_.reset();
    labelPicture_.reset();
    clefPicture_.reset();
    noteAlpha_.reset();
    labelAlpha_.reset();
    clefAlpha_.reset();
    initialised_ = false;
    phase_ = 0;
}

void TMusicUnit::Keys(int32_t pulses, TDInputUnit* input)
{
    // Only a host input built by the unit receives the engine's input. With an injected input
    // device, the argument is ignored.
    if (hostInput_)
        hostInput_->SetInput(input);
    Step(pulses);
}
