/*
 * Exercises the save and load menu end to end through a MenuRig. The fixture writes the menu's
 * pictures into the game folder, mounts it, builds and initializes a TSaveMenu, records every
 * result code it reports and scrolls to the first slot. Tests fill the game state with Played,
 * drive the menu with clicks, the wheel or keys, then check the slot files on disk, the row texts,
 * the highlight, the thumbnails and the state that loading restores. AnsweringConfirm scripts the
 * dialog's replies, FileSizeLimit makes a write fail, and StagePicture puts a known colour under
 * the menu for the picture checks.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>

#include <sys/resource.h>

#include "MenuTestSupport.h"
#include "engine/image/LuImage.h"
#include "engine/image/LuPixelFormat.h"
#include "engine/ui/LuFontTextPainter.h"
#include "engine/ui/LuStdPanel.h"
#include "engine/ui/LuStdText.h"
#include "game/host/TPlayTrace.h"
#include "menus/TMenuConfirm.h"
#include "menus/TSaveMenu.h"
#include "os/OsInput.h"
#include "save/TSlotThumbnail.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // Reads the whole file; a file that cannot be opened gives an empty vector.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A dialog that answers every question with a fixed reply at once.
struct AnsweringConfirm : TMenuConfirm {
    explicit AnsweringConfirm(bool reply) : reply(reply) {}
    bool IsIdle() const override { return true; }
    // Records the question and calls the answer before returning, so the menu's follow-up step
    // runs inside Ask.
    bool Ask(int32_t /*layout*/, int32_t message, Answer answer) override
    {
        asked.push_back(message);
        answer(reply);
        return true;
    }
    bool reply;
    std::vector<int32_t> asked;
};

// Lowers the largest file this process may write, so a save fails as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // test process.
        previous_ = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lowered = saved_;
        // Only the soft limit is lowered, so the destructor can raise it back to the saved value.
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // Undoes the constructor's steps in reverse order: first the limit, then the signal handler.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previous_);
    }

private:
    struct rlimit saved_ {};
    sighandler_t previous_ = SIG_DFL;
};

// A whole-screen picture of one colour under the menu, standing in for the story's screen.
class StagePicture {
public:
    StagePicture(LuStdPanel& root, uint32_t rgb)
    {
        picture_.SetFormat(kLuFormatX888);
        EXPECT_TRUE(picture_.SetSize(1280, 720) && picture_.Create());
        // Fills the whole 1280 x 720 picture, so any pixel of the stage reads back as rgb.
        picture_.FillRect(0, 0, 1279, 719, LuColourToPixel(rgb, picture_.Format()));
        panel_.SetAutoSize(false);
        panel_.SetPosition(0, 0);
        panel_.SetSize(1280, 720);
        panel_.SetMouseControl(false);
        panel_.SetImage(&picture_);
        root.AddChildPanel(&panel_);
        panel_.Activate();
        panel_.Show();
    }
    LuStdPanel& Panel() { return panel_; }

private:
    LuImage picture_;
    LuStdPanel panel_;
};

uint32_t RgbAt(LuBaseImage& image, int32_t x, int32_t y)
{
    // The mask drops the alpha byte, so results compare directly with 0xRRGGBB constants such as
    // kStageRgb.
    return LuPixelToArgb(image.GetPixel(x, y), image.Format()) & 0xFFFFFF;
}

constexpr uint32_t kStageRgb = 0x3366CC;
// Expected colours of a thumbnail frame's border and of the inside of a frame that has no picture.
constexpr uint32_t kFrameRgb = 0x8C7A64;
constexpr uint32_t kEmptyFillRgb = 0xE4DCCC;

class SaveMenuTest : public ::testing::Test {
protected:
    SaveMenuTest()
    {
        rig.Picture("SaveSaveScreen.png", 64, 64);
        rig.Picture("SaveLoadScreen.png", 64, 64);
        rig.Picture("SaveSelect.png", 493, 53);
        // The cells argument stacks that many copies vertically: this arrow file is 28 wide and 4
        // x 28 = 112 high.
        rig.Picture("SaveScrollUp.png", 28, 28, 4);
        rig.Picture("SaveScrollDown.png", 28, 28, 4);
        rig.Picture("SaveScrollBar.png", 28, 146, 2);
        for (const char* name : {"SaveSaveBtn.png", "SaveLoadBtn.png", "SaveCloseBtn.png"})
            rig.Picture(name, 104, 36, 4);
        rig.Mount();
        menu = std::make_unique<TSaveMenu>(rig.host);
        EXPECT_TRUE(menu->Initialize());
        menu->SetResultCallback([this](int32_t r) { results.push_back(r); });
        // The top row is kept on the host across menus, so the list is reset to the first slot
        // before each test.
        menu->ScrollTo(0);
    }

    // Each seed changes several fields, so two calls with different seeds leave different states;
    // month is 3 + seed, so Played(1) shows as 4/14 21:05 in a row.
    void Played(int seed)
    {
        TGameState& s = rig.host.state;
        // Resetting first makes every field that is not set here the same in each snapshot, which
        // the memcmp checks depend on.
        ResetGameState(s);
        s.waitKind = 1;
        s.sceneFlags[3] = static_cast<uint8_t>(0x5A + seed);
        s.sceneVars[63] = -12345 - seed;
        std::strcpy(s.strVars[2], "lantern");
        s.month = static_cast<uint8_t>(3 + seed);
        s.day = 14;
        s.hour = 21;
        s.minute = 5;
        std::strcpy(s.sceneName, "harbour_night");
        s.scriptNumber = 12;
        s.pc = 4096;
        // The scene-start copy gets a different pc, so a load that swapped the two snapshots would
        // fail the comparison.
        rig.host.sceneStart = s;
        rig.host.sceneStart.pc = 64;
    }

    // Brings slot n (0-based) into view page by page with the down button and clicks its row.
    void ClickSlot(int32_t slot)
    {
        // Each loop keeps paging until slot lies in [TopSlot, TopSlot + kRows), the range of
        // visible rows.
        while (slot >= menu->TopSlot() + TSaveMenu::kRows)
            rig.ClickPanel(*menu->DownButton());
        while (slot < menu->TopSlot())
            rig.ClickPanel(*menu->UpButton());
        // Rows are counted from the top visible slot, not from slot 0.
        rig.ClickPanel(*menu->Row(slot - menu->TopSlot()));
    }

    std::filesystem::path SlotFile(int32_t number) const
    {
        // Slot files are numbered from 1 while menu slots start at 0, so menu slot 36 is file 37.
        return rig.host.saveFiles.SlotPath(number);
    }

    MenuRig rig;
    std::unique_ptr<TSaveMenu> menu;
    std::vector<int32_t> results;
};

TEST_F(SaveMenuTest, SaveThenLoadSlot37RestoresTheExactState)
{
    // An in-memory trace lets the test read the save and load records at the end.
    PlayTrace().OpenInMemory();
    Played(1);
    const TGameState savedLive = rig.host.state;
    const TGameState savedStart = rig.host.sceneStart;

    menu->Open(TSaveMenu::kSaveMode);
    // Nothing is selected when the menu opens, so the action button starts disabled.
    EXPECT_FALSE(menu->ActionButton()->Enabled());
    // A wheel delta of -120 moves the list down by one row, from top slot 0 to 1.
    rig.host.root.MouseWheel(-120, 0, 600, 300, nullptr);   // the wheel scrolls one row
    EXPECT_EQ(menu->TopSlot(), 1);
    menu->ScrollTo(30);                                      // the fourth page of ten: slots 31..40
    // With top slot 30, row 6 is slot 36, which is file 37.
    rig.ClickPanel(*menu->Row(6));
    EXPECT_EQ(menu->SelectedSlot(), 36);
    EXPECT_TRUE(menu->ActionButton()->Enabled());
    EXPECT_TRUE(menu->Light()->IsVisible());
    // Rows are 38 apart starting at 147: row 6 gives 6 x 38 + 147 = 375.
    EXPECT_EQ(menu->Light()->Y(), 6 * 38 + 147);
    rig.ClickPanel(*menu->ActionButton());
    ASSERT_EQ(results, std::vector<int32_t>{TSaveMenu::kDone});
    EXPECT_TRUE(std::filesystem::is_regular_file(SlotFile(37)));
    // The row text is the file number followed by month/day hour:minute from Played(1).
    EXPECT_EQ(menu->SaveInfo(6)->Text().Str(), "37  4/14 21:05");
    EXPECT_TRUE(menu->FileInfo(6)->IsVisible());
    menu->Close();

    Played(5);   // the game moves on
    menu->Open(TSaveMenu::kLoadMode);
    EXPECT_EQ(menu->TopSlot(), 30) << "the list reopens where it was";
    // Row 5 is slot 35, file 36, which was never written.
    rig.ClickPanel(*menu->Row(5));   // slot 36 is empty: nothing is selected in load mode
    EXPECT_EQ(menu->SelectedSlot(), -1);
    EXPECT_FALSE(menu->ActionButton()->Enabled());
    rig.ClickPanel(*menu->Row(6));
    rig.ClickPanel(*menu->ActionButton());
    ASSERT_EQ(results, (std::vector<int32_t>{TSaveMenu::kDone, TSaveMenu::kDone}));
    // Played(5) changed both snapshots, so byte-for-byte equality proves the load restored both.
    EXPECT_EQ(std::memcmp(&rig.host.state, &savedLive, sizeof(TGameState)), 0);
    EXPECT_EQ(std::memcmp(&rig.host.sceneStart, &savedStart, sizeof(TGameState)), 0);
    menu->Close();

    const std::string trace = PlayTrace().MemoryText();
    PlayTrace().Close();
    EXPECT_NE(trace.find("\"save\""), std::string::npos) << trace;
    EXPECT_NE(trace.find("\"slot\":37"), std::string::npos) << trace;
    EXPECT_NE(trace.find("\"load\""), std::string::npos) << trace;
    EXPECT_EQ(trace.find("\"unit\""), std::string::npos) << "whoever opens the screen reports it, once: " << trace;
}

TEST_F(SaveMenuTest, ScrollingKeepsTheSelectionAndStaysInRange)
{
    menu->Open(TSaveMenu::kSaveMode);
    ClickSlot(2);
    for (int i = 0; i < 120; ++i)
        rig.ClickPanel(*menu->DownButton());
    // 89 is the highest top slot: rows 89..98 are shown, and the last row is file 99.
    EXPECT_EQ(menu->TopSlot(), 89);
    EXPECT_EQ(menu->SaveInfo(9)->Text().Str(), "99");
    EXPECT_EQ(menu->SelectedSlot(), 2);
    // The selected slot is off screen, so the highlight is hidden, while the selection itself is
    // kept.
    EXPECT_FALSE(menu->Light()->IsVisible());
    EXPECT_EQ(menu->ScrollBar()->Y(), 169);
    // A press high on the track goes back to the top; the highlight shows again.
    int32_t x = 10, y = 5;
    menu->ScrollBack()->LocalToScreen(x, y);
    rig.Click(x, y);
    EXPECT_EQ(menu->TopSlot(), 0);
    EXPECT_TRUE(menu->Light()->IsVisible());
    // The middle of the track: (157 - 73) x 89 / 169 = 44.
    x = 10, y = 157;
    menu->ScrollBack()->LocalToScreen(x, y);
    // Only the press is sent; the jump to slot 44 happens on the press, before the release.
    rig.host.root.MouseDown(0, 0, x, y);
    EXPECT_EQ(menu->TopSlot(), 44);
    rig.host.root.MouseUp(0, 0, x, y);
}

TEST_F(SaveMenuTest, CloseReportsSixAndClearsTheSelection)
{
    menu->Open(TSaveMenu::kSaveMode);
    ClickSlot(0);
    rig.ClickPanel(*menu->CloseButton());
    EXPECT_EQ(results, std::vector<int32_t>{TSaveMenu::kClosed});
    // Closing clears the selection as well as reporting kClosed.
    EXPECT_EQ(menu->SelectedSlot(), -1);
}

TEST_F(SaveMenuTest, OverwriteAsksAndNoKeepsTheFile)
{
    Played(0);
    // Writes file 3 directly through the save files; that is menu slot 2.
    ASSERT_TRUE(rig.host.saveFiles.SaveSlot(3, rig.host.state, rig.host.sceneStart));
    const Bytes before = ReadBytes(SlotFile(3));
    AnsweringConfirm no(false);
    menu->SetConfirm(&no);
    Played(2);
    menu->Open(TSaveMenu::kSaveMode);
    ClickSlot(2);
    rig.ClickPanel(*menu->ActionButton());
    // Exactly one question is asked, and a "no" leaves both the results and the file untouched.
    EXPECT_EQ(no.asked, std::vector<int32_t>{TMenuConfirm::kOverwrite});
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(ReadBytes(SlotFile(3)), before);

    AnsweringConfirm yes(true);
    menu->SetConfirm(&yes);
    // The selection survives the declined overwrite, so this second click saves with the new
    // dialog.
    rig.ClickPanel(*menu->ActionButton());
    EXPECT_EQ(results, std::vector<int32_t>{TSaveMenu::kDone});
    EXPECT_NE(ReadBytes(SlotFile(3)), before);
}

// A slot file whose name was written in other letters (copied from another machine, or renamed by
// hand) is the slot's file for loading and saving, so the list shows it and asks before replacing it.
TEST_F(SaveMenuTest, ASlotFileNamedInOtherLettersIsListedAndNotOverwrittenUnasked)
{
    Played(0);
    ASSERT_TRUE(rig.host.saveFiles.SaveSlot(3, rig.host.state, rig.host.sceneStart));
    const std::filesystem::path renamed = SlotFile(3).parent_path() / "qlcn03.SAV";
    // From here on the test reads the slot through its new name.
    std::filesystem::rename(SlotFile(3), renamed);
    const Bytes before = ReadBytes(renamed);
    AnsweringConfirm no(false);
    menu->SetConfirm(&no);
    Played(2);
    menu->Open(TSaveMenu::kSaveMode);
    EXPECT_TRUE(menu->Slot(2).exists);
    // One-digit numbers get a leading space; the date comes from the Played(0) game on disk, not
    // the current Played(2).
    EXPECT_EQ(menu->SaveInfo(2)->Text().Str(), " 3  3/14 21:05");
    EXPECT_TRUE(menu->FileInfo(2)->IsVisible());
    ClickSlot(2);
    rig.ClickPanel(*menu->ActionButton());
    EXPECT_EQ(no.asked, std::vector<int32_t>{TMenuConfirm::kOverwrite});
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(ReadBytes(renamed), before);
    menu->Close();

    // The load list offers it too, and loading it restores the game it holds.
    menu->SetConfirm(nullptr);
    menu->Open(TSaveMenu::kLoadMode);
    ClickSlot(2);
    ASSERT_EQ(menu->SelectedSlot(), 2);
    rig.ClickPanel(*menu->ActionButton());
    EXPECT_EQ(results, std::vector<int32_t>{TSaveMenu::kDone});
    // Month 3 comes from the Played(0) save; the live state had month 5 from Played(2).
    EXPECT_EQ(rig.host.state.month, 3);
}

// The leftmost column of dark ink in the rectangle, -1 when there is none.
int32_t FirstInkColumn(LuBaseImage& screen, int32_t left, int32_t top, int32_t width, int32_t height)
{
    // Scans column by column, so the first column holding any dark pixel wins; dark means the
    // packed 0xRRGGBB value is below 0x404040.
    for (int32_t x = left; x < left + width; ++x)
        for (int32_t y = top; y < top + height; ++y)
            if (RgbAt(screen, x, y) < 0x404040)
                return x;
    return -1;
}

// "10" begins in the column " 1" ... " 9" begin in, inside the list, and the one-digit rows stay put.
TEST_F(SaveMenuTest, TwoDigitSlotNumbersStartInTheColumnOfTheOneDigitOnes)
{
    LuInstallFontTextPainter();
    struct Uninstall {
        // Removes the painter factory on every exit from the test, including early returns from
        // ASSERT and GTEST_SKIP.
        ~Uninstall() { LuSetTextPainterFactory(nullptr); }
    } uninstall;
    // The menu is rebuilt so its text lines are created while the painter is installed.
    menu.reset();
    menu = std::make_unique<TSaveMenu>(rig.host);   // its text lines draw with the painter
    ASSERT_TRUE(menu->Initialize());
    menu->ScrollTo(0);
    // White paper under the menu means the only dark pixels in the capture are the text.
    StagePicture paper(rig.host.root, 0xFFFFFF);
    menu->Open(TSaveMenu::kLoadMode);
    const int32_t formX = 0;
    for (int32_t row = 0; row < 9; ++row)
        EXPECT_EQ(menu->SaveInfo(row)->X(), formX) << "row " << row;
    LuImage screen;
    screen.SetFormat(kLuFormatX888);
    ASSERT_TRUE(rig.host.CapturePicture(screen));
    int32_t x = 0, y = 0;
    menu->Row(0)->LocalToScreen(x, y);
    const int32_t one = FirstInkColumn(screen, x, y, 120, 38);
    if (one < 0)
        GTEST_SKIP() << "no font draws the slot numbers here";
    EXPECT_GT(menu->NumberPad(), 0);
    int32_t x10 = 0, y10 = 0;
    menu->Row(9)->LocalToScreen(x10, y10);
    ASSERT_EQ(x10, x);
    // Row 9 shows "10", two digits with no space.
    EXPECT_EQ(menu->SaveInfo(9)->Text().Str(), "10");
    EXPECT_EQ(FirstInkColumn(screen, x10, y10, 120, 38), one) << "both begin with the digit 1";

    // Scrolled by one row, "11" takes the last row and "2" the first.
    menu->ScrollTo(1);
    EXPECT_EQ(menu->SaveInfo(0)->X(), formX);
    // Two-digit labels move right by NumberPad, so their first digit lines up with the digit of
    // the one-digit labels.
    EXPECT_EQ(menu->SaveInfo(8)->X(), formX + menu->NumberPad());
}

TEST_F(SaveMenuTest, TruncatedSlotShowsEmptyAndIsNeverOverwrittenUnasked)
{
    Played(0);
    ASSERT_TRUE(rig.host.saveFiles.SaveSlot(5, rig.host.state, rig.host.sceneStart));
    Bytes bytes = ReadBytes(SlotFile(5));
    // Cutting the file in half leaves a slot file that cannot be read back.
    bytes.resize(bytes.size() / 2);
    {
        std::ofstream out(SlotFile(5), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    menu->Open(TSaveMenu::kLoadMode);
    // A damaged slot shows only its number, with no date.
    EXPECT_EQ(menu->SaveInfo(4)->Text().Str(), " 5");
    EXPECT_FALSE(menu->FileInfo(4)->IsVisible());
    EXPECT_TRUE(menu->Slot(4).damaged);
    ClickSlot(4);
    EXPECT_EQ(menu->SelectedSlot(), -1) << "a damaged slot cannot be loaded";
    menu->Close();

    // Saving over it with nobody to ask keeps the file; with a dialog it asks even though
    // overwrite questions are switched off.
    rig.host.config.saveConfirm = false;
    menu->Open(TSaveMenu::kSaveMode);
    ClickSlot(4);
    rig.ClickPanel(*menu->ActionButton());
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(ReadBytes(SlotFile(5)), bytes);
    AnsweringConfirm yes(true);
    menu->SetConfirm(&yes);
    rig.ClickPanel(*menu->ActionButton());
    EXPECT_EQ(yes.asked, std::vector<int32_t>{TMenuConfirm::kOverwrite});
    EXPECT_EQ(results, std::vector<int32_t>{TSaveMenu::kDone});
    // After the save the slot is marked as holding a good file again.
    EXPECT_FALSE(menu->Slot(4).damaged);
    EXPECT_TRUE(menu->Slot(4).exists);
}

TEST_F(SaveMenuTest, FailedWriteKeepsTheOldFileAndTellsThePlayer)
{
    Played(0);
    ASSERT_TRUE(rig.host.saveFiles.SaveSlot(8, rig.host.state, rig.host.sceneStart));
    const Bytes before = ReadBytes(SlotFile(8));
    AnsweringConfirm yes(true);
    menu->SetConfirm(&yes);
    Played(3);
    menu->Open(TSaveMenu::kSaveMode);
    ClickSlot(7);
    {
        // Only 64 bytes may be written while the limit lives; it is lifted at the end of this
        // block, before any check.
        const FileSizeLimit limit(64);
        rig.ClickPanel(*menu->ActionButton());
    }
    // The overwrite question comes first, then the failure notice goes through the same dialog.
    EXPECT_EQ(yes.asked, (std::vector<int32_t>{TMenuConfirm::kOverwrite, TMenuConfirm::kSaveFailed}));
    EXPECT_TRUE(results.empty()) << "a failed save reports nothing";
    EXPECT_EQ(ReadBytes(SlotFile(8)), before);
    // The row keeps month 3 from the old file, not month 6 from Played(3).
    EXPECT_EQ(menu->SaveInfo(7)->Text().Str(), " 8  3/14 21:05") << "the row still shows the old game";
}

TEST_F(SaveMenuTest, Slot37KeepsThePictureOfTheScreenUnderTheMenuInBothModes)
{
    StagePicture stage(rig.host.root, kStageRgb);
    Played(1);
    menu->Open(TSaveMenu::kSaveMode);
    // Opening in save mode captures the screen under the menu at once.
    ASSERT_NE(menu->PendingThumbnail(), nullptr);
    EXPECT_EQ(RgbAt(*menu->PendingThumbnail(), 64, 36), kStageRgb);
    menu->ScrollTo(30);
    rig.ClickPanel(*menu->Row(6));
    rig.ClickPanel(*menu->ActionButton());
    ASSERT_EQ(results, std::vector<int32_t>{TSaveMenu::kDone});

    // Beside the slot: a PNG of the thumbnail's size showing the stage.
    const std::filesystem::path file = rig.host.saveFiles.ThumbnailPath(37);
    EXPECT_EQ(file.filename(), "QLCn37.png");
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    LuImage stored;
    stored.SetFormat(kLuFormatX888);
    // PeekSlot's result for the same slot is passed in to read the stored picture.
    ASSERT_TRUE(rig.host.saveFiles.PeekThumbnail(37, rig.host.saveFiles.PeekSlot(37), stored));
    EXPECT_EQ(stored.Width(), slot_thumbnail::kWidth);
    EXPECT_EQ(stored.Height(), slot_thumbnail::kHeight);
    EXPECT_EQ(RgbAt(stored, 100, 50), kStageRgb);
    EXPECT_TRUE(menu->Thumbnail(6)->IsVisible()) << "the row just written shows its picture at once";
    menu->Close();

    // The load screen (the title's has no stage under it) shows the picture in slot 37's row only.
    stage.Panel().Hide();
    menu->Open(TSaveMenu::kLoadMode);
    EXPECT_EQ(menu->PendingThumbnail(), nullptr) << "loading writes no picture";
    ASSERT_EQ(menu->TopSlot(), 30);
    // Slot index 36 is file 37, the one just saved.
    EXPECT_TRUE(menu->Slot(36).picture);
    for (int32_t row = 0; row < TSaveMenu::kRows; ++row)
        EXPECT_EQ(menu->Thumbnail(row)->IsVisible(), row == 6) << "row " << row;
    LuImage screen;
    screen.SetFormat(kLuFormatX888);
    rig.host.CapturePicture(screen);   // the texts have no font here and report it
    ASSERT_TRUE(screen.IsCreated());
    int32_t x = 0, y = 0;
    menu->Thumbnail(6)->LocalToScreen(x, y);
    // The panel's top-left pixel is the frame, its centre is the stage picture, and one panel
    // width to the right is black.
    EXPECT_EQ(RgbAt(screen, x, y), kFrameRgb);
    EXPECT_EQ(RgbAt(screen, x + TSaveMenu::kThumbWidth / 2, y + TSaveMenu::kThumbHeight / 2), kStageRgb);
    EXPECT_EQ(RgbAt(screen, x + TSaveMenu::kThumbWidth, y + TSaveMenu::kThumbHeight / 2), 0u) << "nothing past it";
}

TEST_F(SaveMenuTest, ATruncatedPictureShowsAnEmptyFrameAndTheSlotStillLoads)
{
    LuImage picture;
    // The picture is created but never drawn on; only its truncation matters here.
    ASSERT_TRUE(picture.SetSize(slot_thumbnail::kWidth, slot_thumbnail::kHeight) && picture.Create());
    Played(2);
    const TGameState saved = rig.host.state;
    ASSERT_TRUE(rig.host.saveFiles.SaveSlot(37, rig.host.state, rig.host.sceneStart, &picture));
    const std::filesystem::path file = rig.host.saveFiles.ThumbnailPath(37);
    Bytes bytes = ReadBytes(file);
    bytes.resize(bytes.size() / 2);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Played(6);
    menu->Open(TSaveMenu::kLoadMode);
    menu->ScrollTo(30);
    EXPECT_TRUE(menu->Slot(36).exists);
    // The slot itself still exists, but its picture could not be read.
    EXPECT_FALSE(menu->Slot(36).picture);
    LuStdPanel* thumb = menu->Thumbnail(6);
    ASSERT_TRUE(thumb->IsVisible());
    ASSERT_NE(thumb->Image(), nullptr);
    EXPECT_EQ(RgbAt(*thumb->Image(), 0, 0), kFrameRgb);
    // The empty frame: border colour at the corner, fill colour inside.
    EXPECT_EQ(RgbAt(*thumb->Image(), 32, 18), kEmptyFillRgb);
    rig.ClickPanel(*menu->Row(6));
    rig.ClickPanel(*menu->ActionButton());
    EXPECT_EQ(results, std::vector<int32_t>{TSaveMenu::kDone});
    // The damaged picture does not stop the load from restoring the exact Played(2) state.
    EXPECT_EQ(std::memcmp(&rig.host.state, &saved, sizeof(TGameState)), 0);
}

TEST_F(SaveMenuTest, APictureThatCannotBeWrittenDoesNotFailTheSave)
{
    StagePicture stage(rig.host.root, kStageRgb);
    // A non-empty directory sits where the thumbnail file would go, so writing the PNG there
    // fails.
    std::filesystem::create_directories(rig.host.saveFiles.ThumbnailPath(37) + "/in-the-way");
    AnsweringConfirm yes(true);
    menu->SetConfirm(&yes);
    Played(4);
    menu->Open(TSaveMenu::kSaveMode);
    menu->ScrollTo(30);
    rig.ClickPanel(*menu->Row(6));
    rig.ClickPanel(*menu->ActionButton());
    EXPECT_EQ(results, std::vector<int32_t>{TSaveMenu::kDone});
    // A failed picture raises no question at all.
    EXPECT_TRUE(yes.asked.empty()) << "no failure is reported";
    EXPECT_TRUE(menu->Slot(36).exists);
    EXPECT_FALSE(menu->Slot(36).picture);
    EXPECT_TRUE(menu->Thumbnail(6)->IsVisible()) << "an empty frame";
}

TEST(SaveMenu, TopRowOutlivesTheMenu)
{
    TestUnitHost host;
    {
        TSaveMenu first(host);
        first.Initialize();
        // Prepare sets up a mode without Open; the top slot is kept on the host when the first
        // menu is destroyed.
        first.Prepare(TSaveMenu::kSaveMode);
        first.ScrollTo(57);
    }
    TSaveMenu second(host);
    second.Initialize();
    second.Prepare(TSaveMenu::kLoadMode);
    EXPECT_EQ(second.TopSlot(), 57);
    // Scrolling past the end is clamped to the highest top slot, 89.
    second.ScrollTo(200);
    EXPECT_EQ(second.TopSlot(), 89);
}

}  // namespace

namespace {

TEST_F(SaveMenuTest, KeysPickARowPageAndClose)
{
    menu->Open(TSaveMenu::kSaveMode);
    int32_t x = 0, y = 0;
    // The save menu reads the host's input in its frame step, so keys go through PressInFrame;
    // focusing a row moves the host's pointer to its centre.
    rig.PressInFrame(*menu, os::kVkDown);   // the first direction focuses the first row
    MenuRig::Centre(*menu->Row(0), x, y);
    EXPECT_EQ(rig.host.pointerX, x);
    EXPECT_EQ(rig.host.pointerY, y);
    rig.PressInFrame(*menu, os::kVkDown);
    MenuRig::Centre(*menu->Row(1), x, y);
    EXPECT_EQ(rig.host.pointerY, y);
    rig.PressInFrame(*menu, os::kVkReturn);
    EXPECT_EQ(menu->SelectedSlot(), 1) << "confirm on a row selects it as a click does";
    // Page Down moves the top slot by one page of kRows.
    rig.PressInFrame(*menu, os::kVkNext);
    EXPECT_EQ(menu->TopSlot(), TSaveMenu::kRows) << "Page Down scrolls a page";
    rig.PressInFrame(*menu, os::kVkPrior);
    EXPECT_EQ(menu->TopSlot(), 0);
    EXPECT_TRUE(results.empty());

    rig.PressInFrame(*menu, os::kVkEscape);
    EXPECT_EQ(results, std::vector<int32_t>{TSaveMenu::kClosed}) << "cancel closes as the close button does";
    EXPECT_EQ(menu->SelectedSlot(), -1);
}

TEST_F(SaveMenuTest, ConfirmOnTheActionButtonSaves)
{
    Played(0);
    menu->Open(TSaveMenu::kSaveMode);
    ClickSlot(4);
    // Down from the last row reaches the buttons under the list; the save button is one of them.
    for (int i = 0; i < TSaveMenu::kRows + 3 && rig.host.pointerY < menu->ActionButton()->Y(); ++i)
        rig.PressInFrame(*menu, os::kVkDown);
    int32_t x = 0, y = 0;
    MenuRig::Centre(*menu->ActionButton(), x, y);
    // At most four sideways steps toward the button's centre.
    for (int i = 0; i < 4 && rig.host.pointerX != x; ++i)
        rig.PressInFrame(*menu, rig.host.pointerX < x ? os::kVkRight : os::kVkLeft);
    ASSERT_EQ(rig.host.pointerX, x);
    ASSERT_EQ(rig.host.pointerY, y);
    rig.PressInFrame(*menu, os::kVkReturn);
    EXPECT_EQ(results, std::vector<int32_t>{TSaveMenu::kDone});
    // Menu slot 4 is file 5.
    EXPECT_TRUE(std::filesystem::exists(SlotFile(5)));
}

}  // namespace
