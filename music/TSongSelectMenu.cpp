/*
 * Music-mode song select. BuildSongList gathers the QL01–QL20 folders that are unlocked or marked
 * free play, then the other valid four-character folders, and stable-sorts them by collection.
 * Prepare rebuilds that list, resets the choice and either shows the first song or a notice. Back
 * and Next wrap the index and redraw through ShowSong, and Play and Leave end the unit with kPlay
 * or kLeave. Keys and button tags lead to the same four methods. The constructor builds the
 * panels, Initialize loads their pictures and attaches the root to the host, and Finish releases
 * them.
 */
#include "music/TSongSelectMenu.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/base/LuFileSystem.h"
#include "engine/image/LuImage.h"
#include "engine/ui/LuPanelLoad.h"
#include "engine/ui/LuTextPainter.h"
#include "game/audio/GameAudio.h"
#include "game/host/Settings.h"
#include "music/SongFolder.h"
#include "music/TextPicture.h"
#include "save/TSystemData.h"

namespace {
constexpr int32_t kVkReturn = 0x0D, kVkEscape = 0x1B, kVkSpace = 0x20, kVkLeft = 0x25, kVkRight = 0x27;
// Set on the buttons in Initialize and read back in ButtonClick to choose the action.
enum Tag : int32_t { kBackTag = 1, kNextTag, kPlayTag, kExitTag };
constexpr int32_t kTitleWidth = 528, kTitleHeight = 216, kInfoWidth = 400, kInfoHeight = 294;
constexpr const char* kNoSongLine = "没有可以演奏的乐曲";
constexpr const char* kLeaveLine = "按 Esc 键返回";
constexpr int32_t kNoticeSize = 36;
constexpr uint32_t kNoticeRgb = 0xFFFFFF;

void PlaySystemSound(TUnitHost& host, int32_t index)
{
    if (GameAudio* audio = host.Audio())
        audio->PlaySystemSound(index);
}

// Prints only when the LUCENT_DEBUG environment variable is exactly "1".
void Debug(const std::string& line)
{
    const char* debug = std::getenv("LUCENT_DEBUG");
    if (debug != nullptr && std::strcmp(debug, "1") == 0)
        std::fprintf(stderr, "%s\n", line.c_str());
}

std::string Upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The position of the tag's two-letter prefix in kPrefixes, e.g. "MX07" gives 2; any other prefix
// gives 11 and sorts after all listed ones.
int32_t CollectionRank(const std::string& tag)
{
    static constexpr const char* kPrefixes[] = {"QL", "MW", "MX", "MY", "MZ", "NB", "NC", "NW", "NX", "NY", "NZ"};
    for (int32_t i = 0; i < 11; ++i) {
        if (tag.compare(0, 2, kPrefixes[i]) == 0)
            return i;
    }
    return 11;
}
}  // namespace

TSongSelectMenu::TSongSelectMenu(TUnitHost& host, std::string songRoot)
    : TGameUnit(host, "SongSelectMenu"), songRoot_(std::move(songRoot))
{
    // The panels are found by their form names; LinkParents runs only after all of them exist.
    root_ = CreatePanel("SongSelPanel");
    title_ = CreatePanel("PanelSongTitle");
    frame_ = CreatePanel("PanelSongFrame");
    info_ = CreatePanel("PanelSongInfo");
    back_ = CreateButton("BtnBack");
    next_ = CreateButton("BtnNext");
    play_ = CreateButton("BtnPlay");
    exit_ = CreateButton("BtnExit");
    LinkParents();
    root_->Hide();
}

TSongSelectMenu::~TSongSelectMenu()
{
    // Releases the pictures when Initialize ran without a later Finish, then detaches the root so
    // the parent does not keep a panel that the unique_ptr is about to free.
    if (started_)
        Finish();
    if (root_->ParentPanel())
        root_->ParentPanel()->RemoveChildPanel(root_.get());
}

bool TSongSelectMenu::Initialize()
{
    LuFileSystem* files = host_.GameFiles();
    const std::pair<LuStdButton*, int32_t> buttons[] = {
        {back_.get(), kBackTag}, {next_.get(), kNextTag}, {play_.get(), kPlayTag}, {exit_.get(), kExitTag}};
    for (auto [button, tag] : buttons) {
        button->SetTag(tag);
        button->Listen(this, &TSongSelectMenu::ButtonClick);
    }
    root_->Listen(this, &TSongSelectMenu::KeyDown);
    // A panel whose form text is not empty takes that text as a picture file in the game files;
    // without a file system no picture is loaded.
    if (files != nullptr) {
        for (LuStdPanel* panel : {root_.get(), frame_.get(), static_cast<LuStdPanel*>(back_.get()),
                                  static_cast<LuStdPanel*>(next_.get()), static_cast<LuStdPanel*>(play_.get()),
                                  static_cast<LuStdPanel*>(exit_.get())}) {
            if (panel->Text().Length() > 0)
                SetPanelImageFile(*panel, panel->Text(), *files);
        }
    }
    // Attaches only once. ActivateTree runs before Hide, so the menu stays hidden until the flow
    // shows it.
    if (LuStdPanel* root = host_.RootPanel(); root && !root_->ParentPanel()) {
        root->AddChildPanel(root_.get());
        root_->ActivateTree();
        root_->Hide();
    }
    started_ = true;
    return true;
}

void TSongSelectMenu::Finish()
{
    // The panels stay owned here until destruction; only the list and the pictures go.
    songs_.clear();
    for (LuStdPanel* panel : {root_.get(), title_.get(), frame_.get(), info_.get(), static_cast<LuStdPanel*>(back_.get()),
                              static_cast<LuStdPanel*>(next_.get()), static_cast<LuStdPanel*>(play_.get()),
                              static_cast<LuStdPanel*>(exit_.get())})
        ReleasePanelImage(*panel);
    started_ = false;
}

LuDisplayPanel* TSongSelectMenu::UnitPanel() { return root_.get(); }

// ---- the list ----

std::string TSongSelectMenu::FindAttribute(std::string_view attributes, std::string_view name)
{
    // Walks the ':'-separated items, comparing names without regard to case. With
    // "FreePlay=on:Compatible=off" and "freeplay", the result is "ON". Empty input makes one empty
    // item with no '=' and gives "". Once past the last item, start becomes size + 1, which ends
    // the loop.
    const std::string wanted = Upper(name);
    size_t start = 0;
    while (start <= attributes.size()) {
        const size_t end = std::min(attributes.find(':', start), attributes.size());
        const std::string_view item = attributes.substr(start, end - start);
        const size_t eq = item.find('=');
        if (eq != std::string_view::npos && Upper(item.substr(0, eq)) == wanted)
            return Upper(item.substr(eq + 1));
        start = end + 1;
    }
    return {};
}

bool TSongSelectMenu::TagBefore(const std::string& a, const std::string& b)
{
    // Collection rank comes first; within a rank only the first four characters count, so tags
    // equal there are not ordered and stable_sort keeps them as found.
    const int32_t ra = CollectionRank(a), rb = CollectionRank(b);
    if (ra != rb)
        return ra < rb;
    return a.compare(0, 4, b, 0, 4) < 0;
}

bool TSongSelectMenu::IsValid(const std::string& tag, std::string* attributes) const
{
    TSongIdInfo info;
    // The tag is used as a folder under songRoot_; only a valid folder passes its attribute text
    // out.
    const LuStrW folder = LuStrW::FromUtf8(songRoot_ + "/" + tag);
    if (!IsSongFolderValid(folder, LuStrA(tag), false, &info, nullptr)) {
        Debug("song select: song folder " + tag + " is not a valid song; left out");
        return false;
    }
    if (attributes != nullptr)
        *attributes = info.attributes.Str();
    return true;
}

void TSongSelectMenu::BuildSongList()
{
    songs_.clear();
    const TSystemData& system = host_.SystemData();
    // The game's own songs, in numeric order. FREEPLAY=ON always lists one and OFF never does;
    // otherwise songUnlocked[k] decides. For example, QL05 with no FREEPLAY item and
    // songUnlocked[5] == 0 is left out.
    for (int32_t k = 1; k <= 20; ++k) {
        char tag[8];
        std::snprintf(tag, sizeof tag, "QL%02d", k);
        std::string attributes;
        if (!IsValid(tag, &attributes))
            continue;
        const std::string freePlay = FindAttribute(attributes, "FREEPLAY");
        if (freePlay == "ON" || (freePlay != "OFF" && system.songUnlocked[k] != 0))
            songs_.push_back(tag);
    }
    std::error_code ec;
    // With an error code, a root that cannot be read gives no entries. Directories whose names are
    // four characters long and do not start with QL in any case are kept, and COMPATIBLE=OFF or
    // FREEPLAY=OFF removes them.
    for (const auto& entry : std::filesystem::directory_iterator(songRoot_, ec)) {
        const std::string name = Upper(entry.path().filename().string());
        if (!entry.is_directory(ec) || name.size() != 4 || name.compare(0, 2, "QL") == 0)
            continue;
        std::string attributes;
        if (!IsValid(entry.path().filename().string(), &attributes))
            continue;
        if (FindAttribute(attributes, "COMPATIBLE") == "OFF" || FindAttribute(attributes, "FREEPLAY") == "OFF")
            continue;
        // The name keeps its original case; sorting upper-cases it only for comparison.
        songs_.push_back(entry.path().filename().string());
    }
    // QL tags have rank 0 and come first.
    std::stable_sort(songs_.begin(), songs_.end(), [](const std::string& a, const std::string& b) {
        return TagBefore(Upper(a), Upper(b));
    });
}

bool TSongSelectMenu::Prepare()
{
    BuildSongList();
    chosenTag_.clear();
    index_ = 0;
    const bool any = !songs_.empty();
    // Back, next and play are enabled and shown only when there is a song. The exit button is
    // untouched, so with no songs it is the only way out.
    for (LuStdButton* button : {back_.get(), next_.get(), play_.get()}) {
        button->SetEnabled(any);
        if (any)
            button->Show();
        else
            button->Hide();
    }
    if (any)
        info_->Show();
    else
        info_->Hide();
    noSongLines_.clear();
    if (!any) {
        ShowNoSongs();
        return false;
    }
    ShowSong(0);
    return true;
}

// Where the song's title would be: why there is nothing to choose, and how to leave.
void TSongSelectMenu::ShowNoSongs()
{
    // In the 528 by 216 title picture the first line is centred on x 264 at y 108 - 36 - 8 = 64,
    // and the second at y 116 in size 27.
    noSongLines_ = {kNoSongLine, kLeaveLine};
    ReleasePanelImage(*title_);
    ReleasePanelImage(*info_);
    titleReplaced_ = false;
    if (CreatePanelImage(*title_, kTitleWidth, kTitleHeight, false)) {
        LuBaseImage& picture = *title_->Image();
        text_picture::WriteCentred(picture, kTitleWidth / 2, kTitleHeight / 2 - kNoticeSize - 8, kNoSongLine,
                                   kNoticeSize, kNoticeRgb);
        text_picture::WriteCentred(picture, kTitleWidth / 2, kTitleHeight / 2 + 8, kLeaveLine, kNoticeSize * 3 / 4,
                                   kNoticeRgb);
        title_->SetDrawMode(LuDrawMode::kCopy);
    }
    title_->InvalidateAll();
}

// The title picture, or the tag written on a blank picture when the song has none; the
// information picture, or an empty one.
bool TSongSelectMenu::ShowSong(int32_t index)
{
    // An index out of range returns false and leaves both panels as they were.
    if (index < 0 || index >= static_cast<int32_t>(songs_.size()))
        return false;
    const std::string& tag = songs_[index];
    ReleasePanelImage(*title_);
    ReleasePanelImage(*info_);
    LuFileSystem chart;
    const bool mounted = MountSongSource(chart, LuStrW::FromUtf8(songRoot_ + "/" + tag + "/Song"));
    // The tag replaces the title when the Song subfolder cannot be mounted, lacks songtitle_cn.png
    // or the picture fails to load.
    titleReplaced_ = !(mounted && chart.Exists("songtitle_cn.png") && SetPanelImageFile(*title_, "songtitle_cn.png", chart));
    if (titleReplaced_) {
        if (!CreatePanelImage(*title_, kTitleWidth, kTitleHeight, false))
            return false;
        if (auto painter = LuMakeTextPainter()) {
            LuTextFontDesc desc;
            desc.charset = 136;
            desc.faceName = LuStrA("Courier New");
            desc.height = 216 / 2;
            desc.quality = 4;
            if (painter->SetFont(desc))
                painter->DrawText(title_->Image()->DrawTarget(), (528 - 4 * 216 / 4) / 2, (216 - desc.height) / 2,
                                  tag, 0xFFFFFF);
        }
        title_->SetDrawMode(LuDrawMode::kCopy);
    }
    // Without an information picture an empty 400 by 294 picture is made; its result is not
    // checked.
    if (!(mounted && chart.Exists("songdata_cn.png") && SetPanelImageFile(*info_, "songdata_cn.png", chart)))
        CreatePanelImage(*info_, kInfoWidth, kInfoHeight, false);
    title_->InvalidateAll();
    info_->InvalidateAll();
    return true;
}

void TSongSelectMenu::Back()
{
    if (songs_.empty())
        return;
    const int32_t count = static_cast<int32_t>(songs_.size());
    // Adding count before subtracting keeps the value non-negative: index 0 of 5 songs goes to 4.
    index_ = (index_ + count - 1) % count;
    ShowSong(index_);
    PlaySystemSound(host_, 1);
}

void TSongSelectMenu::Next()
{
    if (songs_.empty())
        return;
    index_ = (index_ + 1) % static_cast<int32_t>(songs_.size());
    ShowSong(index_);
    PlaySystemSound(host_, 1);
}

void TSongSelectMenu::Play()
{
    if (songs_.empty())
        return;
    PlaySystemSound(host_, 12);
    chosenTag_ = songs_[index_];
    // The difficulty is the configured one at the moment Play runs.
    chosenRank_ = host_.Config().musicRankMode;
    host_.EndUnit(kPlay);
}

void TSongSelectMenu::Leave()
{
    PlaySystemSound(host_, 13);
    host_.EndUnit(kLeave);
}

void TSongSelectMenu::KeyDown(LuKeyDownEvent* event, bool* /*handled*/)
{
    switch (event->keyCode) {
    // Each key acts only while its button is enabled, so with no songs only Escape acts.
    case kVkLeft: if (back_->Enabled()) Back(); break;
    case kVkRight: if (next_->Enabled()) Next(); break;
    case kVkReturn:
    case kVkSpace: if (play_->Enabled()) Play(); break;
    case kVkEscape: if (exit_->Enabled()) Leave(); break;
    default: break;
    }
}

void TSongSelectMenu::ButtonClick(LuMouseClickEvent* event, bool* /*handled*/)
{
    // The action comes from the tag of the clicked panel; a target that is not a display panel is
    // ignored.
    auto* button = dynamic_cast<LuDisplayPanel*>(event->currentTarget);
    if (button == nullptr)
        return;
    switch (button->Tag()) {
    case kBackTag: Back(); break;
    case kNextTag: Next(); break;
    case kPlayTag: Play(); break;
    case kExitTag: Leave(); break;
    default: break;
    }
}
