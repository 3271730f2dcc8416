// Frame composition and presentation: whole and incremental frames, the cursor, the letterbox,
// the FPS display, the loading picture, skipped frames, movie frames and captures.
#include "D3dTestSupport.h"

#include "app/CursorPresent.h"
#include "app/GameLocks.h"
#include "app/PresentLoading.h"
#include "app/Presenter.h"
#include "engine/base/LuFileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <thread>

namespace {

using d3dtest::Grabbed;
using d3dtest::PatternPixel;

constexpr int kW = 1280;
constexpr int kH = 720;

// Cursor strip cells: cell c is filled with an opaque colour that names it, with a marker pixel
// at (1, 2) so the cell's placement is visible to the pixel.
uint32_t CursorCellColour(int cell) { return 0xFF000000u | uint32_t(0x203040 + cell * 0x101010); }
constexpr uint32_t kCursorMarker = 0xFFFF00FFu;

// The wait picture: each row's colour names the row.
uint32_t WaitRowColour(int y) { return uint32_t(0x010203 * (y % 80) + 0x100000); }

struct PresenterFixture : ::testing::Test {
    d3dtest::TestWindow win;
    TGameLocks locks;
    d3dtest::FakeSource source;
    std::unique_ptr<TPresenter> presenter;
    LuFileSystem files;
    Grabbed grabbed;
    std::string dir;

    void SetUp() override
    {
        ASSERT_TRUE(win.ok);
        dir = d3dtest::TempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::vector<uint32_t> strip(256 * 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 256; ++x)
                strip[size_t(y) * 256 + x] = (x % 32 == 1 && y == 2) ? kCursorMarker : CursorCellColour(x / 32);
        ASSERT_TRUE(d3dtest::WritePng(dir + "/Cursor.png", strip, 256, 32));
        std::vector<uint32_t> wait(240 * 296);
        for (int y = 0; y < 296; ++y)
            for (int x = 0; x < 240; ++x)
                wait[size_t(y) * 240 + x] = WaitRowColour(y);
        ASSERT_TRUE(d3dtest::WriteBmp(dir + "/Wait.bmp", wait, 240, 296));
        ASSERT_TRUE(files.MountFolder(LuStrW::FromUtf8(dir)));
        presenter = std::make_unique<TPresenter>(win.window, locks, source);
        ASSERT_TRUE(presenter->HasDevice());
        ASSERT_TRUE(presenter->ShowMode(2, 720, true));
        ASSERT_TRUE(presenter->CreateResources(&files));
        d3dtest::Grab(*presenter->D3d().Device(), grabbed);
    }
    void TearDown() override
    {
        presenter.reset();
        std::filesystem::remove_all(dir);
    }
    // The picture composed by a source that draws the test pattern (in 16 x 16 blocks when
    // `block` is 16, which compresses like a real picture).
    void DrawPattern(uint32_t seed, int block = 1)
    {
        source.whole = [seed, block](LuBaseImage& image) {
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    LuStorePixel(image.Row(y) + x * 4, 4, PatternPixel(x / block, y / block, seed));
            image.MarkAllChanged();
        };
    }
    // Compares the shown frame with the back-buffer picture at screen row offset `top`.
    void ExpectFrameShowsBackBuffer(int top)
    {
        LuImage& bb = presenter->BackBuffer();
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint32_t want = 0xFF000000u | (LuLoadPixel(bb.Row(y) + x * 4, 4) & 0xFFFFFF);
                ASSERT_EQ(grabbed.At(x, y + top), want) << x << "," << y;
            }
    }
};

TEST_F(PresenterFixture, WholeFrameShowsExactlyTheComposedPicture)
{
    DrawPattern(11);
    ASSERT_TRUE(presenter->RenderFrame());
    ASSERT_EQ(grabbed.width, kW);
    ASSERT_EQ(grabbed.height, kH);
    ExpectFrameShowsBackBuffer(0);
    EXPECT_EQ(grabbed.At(640, 360), PatternPixel(640, 360, 11));
}

TEST_F(PresenterFixture, IncrementalFramesAfterDirtyRectanglesShowWhatAWholeFrameShows)
{
    DrawPattern(1);
    ASSERT_TRUE(presenter->RenderFrame());
    std::mt19937 rng(1234);
    std::vector<uint32_t> expected(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            expected[size_t(y) * kW + x] = PatternPixel(x, y, 1);
    // Each frame paints a few rectangles (some reaching past the edges) and reports them.
    for (uint32_t frame = 0; frame < 12; ++frame) {
        source.changes = [&, frame](LuBaseImage& image, LuRectSet& changed) {
            for (int k = 0; k < 3; ++k) {
                const int x = int(rng() % 1400) - 60, y = int(rng() % 800) - 40;
                const int w = 1 + int(rng() % 200), h = 1 + int(rng() % 120);
                const uint32_t colour = PatternPixel(frame, k, 99);
                image.FillRect(x, y, x + w - 1, y + h - 1, colour);
                changed.Add({x, y, x + w, y + h});
                for (int yy = std::max(y, 0); yy < std::min(y + h, kH); ++yy)
                    for (int xx = std::max(x, 0); xx < std::min(x + w, kW); ++xx)
                        expected[size_t(yy) * kW + xx] = colour;
            }
        };
        presenter->RenderIncremental(1);
    }
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(grabbed.At(x, y), expected[size_t(y) * kW + x]) << x << "," << y;
    // A whole frame of the same picture shows the same.
    source.whole = nullptr;
    const std::vector<uint32_t> incremental = grabbed.pixels;
    ASSERT_TRUE(presenter->RenderFrame());
    EXPECT_TRUE(grabbed.pixels == incremental);
}

TEST_F(PresenterFixture, RestingCursorAndQuietPanelsCopyOnlyTheCursorRectangle)
{
    source.cursor = 0;
    source.pointer = {100, 200, true};
    ASSERT_TRUE(presenter->RenderFrame());
    presenter->RenderIncremental(1);
    presenter->RenderIncremental(1);
    ASSERT_EQ(presenter->LastCopied().Count(), 1u);
    EXPECT_EQ(presenter->LastCopied()[0], (LuRect{100, 200, 132, 232}));
    // A cursor that left the picture entirely is not copied again.
    source.pointer = {2000, 2000, false};
    presenter->RenderIncremental(1);
    presenter->RenderIncremental(1);
    EXPECT_TRUE(presenter->LastCopied().IsEmpty());
}

TEST_F(PresenterFixture, CursorCellsAndHotSpots)
{
    struct Case { int32_t mode; bool inside; int expectX, expectY; };
    const Case cases[] = {
        {0, true, 300, 400},    // cells 0..3: the pointer at the top-left corner
        {3, true, 300, 400},
        {4, true, 285, 385},    // cells 4..7: centred (hot spot 15, 15)
        {7, true, 285, 385},
        {-1, true, -1, -1},     // no cursor
        {-2, true, -1, -1},
        {2, false, -1, -1},     // the pointer is off the picture
    };
    for (const Case& c : cases) {
        source.cursor = c.mode;
        source.pointer = {300, 400, c.inside};
        ASSERT_TRUE(presenter->RenderFrame());
        int markers = 0;
        for (int y = 360; y < 450; ++y)
            for (int x = 260; x < 350; ++x)
                if (grabbed.At(x, y) == kCursorMarker) {
                    ++markers;
                    EXPECT_EQ(x, c.expectX + 1) << "mode " << c.mode;
                    EXPECT_EQ(y, c.expectY + 2) << "mode " << c.mode;
                    EXPECT_EQ(grabbed.At(x + 5, y + 5), CursorCellColour(c.mode)) << "mode " << c.mode;
                }
        EXPECT_EQ(markers, c.expectX < 0 ? 0 : 1) << "mode " << c.mode;
    }
}

TEST_F(PresenterFixture, LetterboxedFullScreenDrawsPictureAndCursorLowerAndFpsAtTheTop)
{
    ASSERT_TRUE(presenter->ShowMode(1, 1024, true));
    presenter->SetShowFps(true);
    DrawPattern(5);
    source.cursor = 0;
    source.pointer = {10, 0, true};
    ASSERT_TRUE(presenter->RenderFrame());
    ASSERT_EQ(grabbed.height, 1024);
    for (int x = 0; x < kW; x += 7) {
        EXPECT_EQ(grabbed.At(x, 151), 0xFF000000u) << x;   // band above
        EXPECT_EQ(grabbed.At(x, 872), 0xFF000000u) << x;   // band below
        EXPECT_EQ(grabbed.At(x, 1023), 0xFF000000u) << x;
    }
    // The picture starts at row 152, untouched by the FPS box, which stays in the band.
    for (int x = 1176; x < kW; ++x)
        EXPECT_EQ(grabbed.At(x, 152), PatternPixel(x, 0, 5)) << x;
    EXPECT_EQ(grabbed.At(300, 152 + 300), PatternPixel(300, 300, 5));
    EXPECT_EQ(grabbed.At(11, 152 + 2), kCursorMarker);
    // Back to the window: the screen is the picture again.
    ASSERT_TRUE(presenter->ShowMode(2, 1024, true));
    ASSERT_TRUE(presenter->RenderFrame());
    EXPECT_EQ(grabbed.height, kH);
    EXPECT_EQ(grabbed.At(11, 2), kCursorMarker);
}

TEST_F(PresenterFixture, FpsDisplayDarkensItsBoxExceptWhileLoading)
{
    source.whole = [](LuBaseImage& image) { image.FillRect(0, 0, kW - 1, kH - 1, 0xFFFFFFFF); };
    presenter->SetShowFps(true);
    ASSERT_TRUE(presenter->RenderFrame());
    // Translucent black over white, away from the text (which sits at the right of the box).
    EXPECT_NEAR(int(grabbed.At(1178, 24) & 0xFF), 128, 2);
    EXPECT_EQ(grabbed.At(1175, 10), 0xFFFFFFFFu);  // left of the box
    EXPECT_EQ(grabbed.At(1178, 26), 0xFFFFFFFFu);  // below the box
    auto hasFpsBox = [&] {
        for (const os::GfxOp& op : presenter->D3d().Device()->LastFrame().ops)
            if (op.kind == os::GfxOp::kColourQuad && op.x == TPresenter::kFpsX && op.y == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(hasFpsBox());
    source.state = kStateLoading;
    ASSERT_TRUE(presenter->RenderFrame());
    EXPECT_FALSE(hasFpsBox());
    source.state = kStateFrozen;
    ASSERT_TRUE(presenter->RenderFrame());
    EXPECT_TRUE(hasFpsBox());
}

TEST_F(PresenterFixture, LoadingPictureHoldsDuringFramesOneToThirtyThenShowsTheStrip)
{
    source.state = kStateLoading;
    presenter->WaitAnimation().Clear();
    presenter->ClearBackBuffer();
    ASSERT_TRUE(presenter->RenderFrame());
    const std::vector<uint32_t> first = grabbed.pixels;
    for (int i = 0; i < kW * kH; i += 97)
        ASSERT_EQ(first[size_t(i)], 0xFF000000u);  // fade 0: nothing drawn yet
    int step = 0;
    // Two steps per animation frame; frames 1..30 hold the picture.
    while (presenter->WaitAnimation().Frame() < 30 || presenter->WaitAnimation().Changed()) {
        presenter->RenderIncremental(1);
        ++step;
        const int32_t frame = presenter->WaitAnimation().Frame();
        if (frame >= 1 && frame <= 30) {
            ASSERT_TRUE(grabbed.pixels == first) << "frame " << frame;
        }
        ASSERT_LT(step, 200);
    }
    // Frame 31: the strip from row 72 at full opacity, and the title part.
    do {
        presenter->RenderIncremental(1);
    } while (presenter->WaitAnimation().Frame() < 31);
    EXPECT_EQ(presenter->WaitAnimation().Alpha(), 128);
    EXPECT_EQ(grabbed.At(kWaitStripX + 5, kWaitStripY), 0xFF000000u | WaitRowColour(72));
    EXPECT_EQ(grabbed.At(kWaitStripX + 5, kWaitStripY + 27), 0xFF000000u | WaitRowColour(99));
    EXPECT_EQ(grabbed.At(kWaitTitleX + 100, kWaitTitleY + 10), 0xFF000000u | WaitRowColour(10));
    EXPECT_EQ(grabbed.At(kWaitTitleX - 1, kWaitTitleY + 10), 0xFF000000u);
}

TEST_F(PresenterFixture, FramesAreSkippedWhileAnotherThreadPresentsOrTheWindowEnds)
{
    DrawPattern(3);
    const int before = grabbed.frames;
    std::atomic<bool> held{false}, release{false};
    std::thread other([&] {
        locks.presentLock.Lock();
        held = true;
        while (!release)
            std::this_thread::yield();
        locks.presentLock.Unlock();
    });
    while (!held)
        std::this_thread::yield();
    EXPECT_FALSE(presenter->RenderFrame());
    presenter->RenderIncremental(1);
    release = true;
    other.join();
    EXPECT_EQ(grabbed.frames, before);
    source.state = kStateTerminating;
    EXPECT_FALSE(presenter->RenderFrame());
    EXPECT_EQ(grabbed.frames, before);
    source.state = kStateMenu;
    EXPECT_TRUE(presenter->RenderFrame());
    EXPECT_EQ(grabbed.frames, before + 1);
}

TEST_F(PresenterFixture, FramesFromAnotherThreadAreShownByTheMainThread)
{
    DrawPattern(8);
    // In lockstep the step thread waits for the main thread however long it takes; in real time
    // it gives up after a deadline, which a loaded machine can miss.
    presenter->SetLockstep(true);
    std::atomic<bool> done{false};
    bool shown = false;
    std::thread step([&] {
        shown = presenter->RenderFrame();
        done = true;
    });
    // The main thread services the window until the frame is shown.
    struct Sink : os::WindowSink {
        void OnCloseRequest() override {}
        void OnEndSession() override {}
        void OnActivate(bool) override {}
        void OnAltEnter() override {}
        void OnAppMessage(int) override {}
        void OnInput(const os::InputRecord&) override {}
    } sink;
    while (!done) {
        win.window.PumpOnce(sink);
        std::this_thread::yield();
    }
    step.join();
    EXPECT_TRUE(shown);
    EXPECT_EQ(grabbed.At(17, 33), PatternPixel(17, 33, 8));
}

TEST_F(PresenterFixture, MovieFramesAreStretchedAndTallFramesCut)
{
    struct Case { int w, h; int firstRow, lastRow; };
    const Case cases[] = {
        {320, 1062, 172, 890},  // shown from row 172 to row 890
        {320, 720, 0, 719},
        {640, 360, 0, 359},
    };
    for (const Case& c : cases) {
        auto texture = presenter->D3d().CreateTexture(c.w, c.h);
        ASSERT_NE(texture, nullptr);
        uint8_t* p = texture->Lock();
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                LuStorePixel(p + (size_t(y) * c.w + x) * 4, 4, 0xFF000000u | uint32_t(y));
        texture->Unlock();
        source.state = kStateMovie;
        source.cursor = 0;
        source.pointer = {5, 5, true};
        presenter->PresentMovieFrame(texture, c.w, c.h);
        EXPECT_EQ(grabbed.At(0, 0) & 0xFFFF, uint32_t(c.firstRow)) << c.h;
        EXPECT_EQ(grabbed.At(kW - 1, kH - 1) & 0xFFFF, uint32_t(c.lastRow)) << c.h;
        EXPECT_NE(grabbed.At(6, 7), kCursorMarker);  // no cursor over movie frames
    }
}

TEST_F(PresenterFixture, CapturedFramesAndScreenshotsAreTheShownPicture)
{
    const std::string capture = dir + "/frames";
    ASSERT_TRUE(presenter->StartCapture(capture, 2));
    for (uint32_t i = 0; i < 5; ++i) {
        DrawPattern(20 + i, 16);
        ASSERT_TRUE(presenter->RenderFrame());
    }
    const std::string shot = presenter->SaveScreenshot(dir + "/shots");
    ASSERT_FALSE(shot.empty());
    presenter->FlushCaptures();
    for (uint32_t i = 0; i < 5; ++i) {
        const std::string path = capture + "/" + TFrameCapture::FrameFileName(i);
        ASSERT_EQ(std::filesystem::exists(path), i % 2 == 0) << path;
        if (i % 2 != 0)
            continue;
        std::vector<uint32_t> png;
        int w = 0, h = 0;
        ASSERT_TRUE(d3dtest::ReadPng(path, png, w, h));
        ASSERT_EQ(w, kW);
        ASSERT_EQ(h, kH);
        for (int y = 0; y < kH; y += 3)
            for (int x = 0; x < kW; x += 5)
                ASSERT_EQ(png[size_t(y) * kW + x], PatternPixel(x / 16, y / 16, 20 + i)) << path;
    }
    // The screenshot is the last frame shown.
    std::vector<uint32_t> png;
    int w = 0, h = 0;
    ASSERT_TRUE(d3dtest::ReadPng(shot, png, w, h));
    ASSERT_EQ(w, kW);
    for (int y = 0; y < kH; y += 3)
        for (int x = 0; x < kW; x += 5)
            ASSERT_EQ(png[size_t(y) * kW + x], PatternPixel(x / 16, y / 16, 24));
    EXPECT_FALSE(presenter->StartCapture("/proc/no-such-place/frames", 1));
}

TEST_F(PresenterFixture, MissingCursorAndWaitPicturesDrawNothing)
{
    LuFileSystem empty;
    ASSERT_TRUE(empty.MountFolder(LuStrW::FromUtf8(dir + "/none")) || true);
    presenter.reset();  // one device per window
    presenter = std::make_unique<TPresenter>(win.window, locks, source);
    ASSERT_TRUE(presenter->ShowMode(2, 720, true));
    ASSERT_TRUE(presenter->CreateResources(&empty));
    d3dtest::Grab(*presenter->D3d().Device(), grabbed);
    source.cursor = 0;
    source.pointer = {50, 50, true};
    source.state = kStateLoading;
    for (int i = 0; i < 80; ++i)
        presenter->RenderIncremental(1);
    for (size_t i = 0; i < grabbed.pixels.size(); i += 13)
        ASSERT_EQ(grabbed.pixels[i], 0xFF000000u);
}

// A strip of two cells: the cells it lacks draw nothing over the picture.
TEST_F(PresenterFixture, ShortCursorStripDrawsNothingForTheCellsItLacks)
{
    std::vector<uint32_t> strip(64 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            strip[size_t(y) * 64 + x] = (x % 32 == 1 && y == 2) ? kCursorMarker : CursorCellColour(x / 32);
    ASSERT_TRUE(d3dtest::WritePng(dir + "/Cursor.png", strip, 64, 32));
    presenter.reset();  // one device per window
    presenter = std::make_unique<TPresenter>(win.window, locks, source);
    ASSERT_TRUE(presenter->ShowMode(2, 720, true));
    ASSERT_TRUE(presenter->CreateResources(&files));
    d3dtest::Grab(*presenter->D3d().Device(), grabbed);
    DrawPattern(3);
    source.pointer = {300, 400, true};
    source.cursor = 1;
    ASSERT_TRUE(presenter->RenderFrame());
    EXPECT_EQ(grabbed.At(301, 402), kCursorMarker);
    source.cursor = 5;  // centred cell 5 is not in the strip
    ASSERT_TRUE(presenter->RenderFrame());
    for (int y = 385; y < 417; y += 3)
        for (int x = 285; x < 317; x += 3)
            EXPECT_EQ(grabbed.At(x, y), PatternPixel(x, y, 3)) << x << "," << y;
}

}  // namespace
