// The game window's presentation in whole runs: frame capture from the command line, F12
// screenshots, and (under a virtual X server) mode switches and the cursor following the mouse.
#include "app/AppState.h"
#include "app/GameApp.h"
#include "app/GameWnd.h"
#include "app/PresentWnd.h"
#include "engine/image/LuImageLoad.h"
#include "engine/image/LuPngWrite.h"
#include "engine/base/LuMemoryStream.h"
#include "os/Gfx.h"
#include "os/OsPaths.h"
#include "os/OsWindow.h"
#include "tests/app/StartupFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kMarker = 0xFFFF00FFu;  // a pixel at (1, 2) of every cursor cell

bool UnderVirtualDisplay()
{
    const char* v = std::getenv("LUCENT_TEST_REAL_DISPLAY");
    return v && std::strcmp(v, "1") == 0;
}

bool ReadPng(const std::string& path, std::vector<uint32_t>& argb, int& w, int& h)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LuMemoryStream stream;
    if (bytes.empty() || stream.Write(bytes.data(), int32_t(bytes.size())) != int32_t(bytes.size()))
        return false;
    stream.Seek(0, 0);
    LuDecodedPicture picture;
    if (!LoadPng(stream, kLuFormatA888, picture, false))
        return false;
    w = picture.width;
    h = picture.height;
    argb.resize(size_t(w) * h);
    std::memcpy(argb.data(), picture.pixels.data(), argb.size() * 4);
    return true;
}

// Private folders for one run, and a game folder with a cursor strip.
class RunFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("lucent-d3d-run-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "run");
        fs::create_directories(dir_ / "data" / "Game_Pak");
        apptest::WriteSystemSounds(dir_ / "data");
        ::setenv("XDG_DATA_HOME", dir_.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
        std::vector<uint8_t> strip(256 * 32 * 4);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 256; ++x) {
                const uint32_t c = (x % 32 == 1 && y == 2) ? kMarker : 0xFF000000u | uint32_t(0x203040 + (x / 32) * 0x101010);
                std::memcpy(&strip[(size_t(y) * 256 + x) * 4], &c, 4);
            }
        std::vector<uint8_t> png;
        ASSERT_TRUE(LuEncodePngBgra(strip.data(), 256, 32, 256 * 4, png));
        std::ofstream(dir_ / "data" / "Game_Pak" / "Cursor.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        // The one picture a screen of the title cannot do without (else the game ends at once).
        std::vector<uint8_t> grey(64 * 64 * 4, 0x80);
        std::vector<uint8_t> parts;
        ASSERT_TRUE(LuEncodePngBgra(grey.data(), 64, 64, 64 * 4, parts));
        std::ofstream(dir_ / "data" / "Game_Pak" / "CfgParts.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(parts.data()), std::streamsize(parts.size()));
    }
    void TearDown() override
    {
        fs::current_path(fs::temp_directory_path());  // the window entered the data folder
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

TEST_F(RunFolders, HeadlessCaptureWritesEveryNthPresentedFrame)
{
    const fs::path frames = dir_ / "frames";
    const int status = RunGameApp({"--headless", "--frames", "20", "--data", (dir_ / "data").string(), "--capture",
                                   frames.string(), "--capture-every", "4"});
    ASSERT_EQ(status, 0);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(frames))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_GE(names.size(), 3u);
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(names[i], TFrameCapture::FrameFileName(int64_t(i) * 4));
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        ASSERT_TRUE(ReadPng((frames / names[i]).string(), px, w, h)) << names[i];
        EXPECT_EQ(w, 1280);
        EXPECT_EQ(h, 720);
        // Nothing is composed yet on the empty menu screen: the back buffer is black.
        for (size_t k = 0; k < px.size(); k += 101)
            ASSERT_EQ(px[k], 0xFF000000u) << names[i];
    }
}

TEST_F(RunFolders, UnusableCaptureFolderIsAnError)
{
    std::ofstream(dir_ / "file") << "x";
    EXPECT_EQ(RunGameApp({"--headless", "--frames", "5", "--capture", (dir_ / "file" / "frames").string()}), 2);
}

// A game window driven from this thread, which plays the main thread's part.
class WindowSession {
public:
    WindowSession(bool headless, const fs::path& data, int32_t windowMode)
    {
        os::SetProgramDir(data.string());
        ok_ = os::InitPlatform(headless);
        start_.settings.windowMode = windowMode;
        app_.caption = kGameCaption;
        Globals().appState = &app_;
        wnd_ = std::make_unique<CGameWnd>(window_, app_);
        Globals().gameWnd = wnd_.get();
        ok_ = ok_ && wnd_->Create(start_) && wnd_->StartUp();
        window_.Show();
        ok_ = ok_ && wnd_->StartDevicesAndThreads();
    }
    ~WindowSession()
    {
        wnd_->Stop();
        wnd_->FinalRelease();
        wnd_.reset();
        Globals().gameWnd = nullptr;
        Globals().appState = nullptr;
        os::ShutdownPlatform();
    }
    bool Ok() const { return ok_; }
    CGameWnd& Wnd() { return *wnd_; }
    os::GfxDevice& Device() { return *wnd_->Presentation()->Presenter().D3d().Device(); }
    // Runs the main thread's loop until pred holds; answers pred. The watchdog only ends a run
    // that went wrong: every wait is for something the game threads are about to do.
    template <class Pred>
    bool PumpUntil(Pred pred)
    {
        const auto watchdog = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!pred() && std::chrono::steady_clock::now() < watchdog) {
            window_.PumpOnce(*wnd_);
            std::this_thread::yield();
        }
        return pred();
    }
    // Runs it until `count` more frames have been shown.
    bool PumpFrames(uint64_t count)
    {
        const uint64_t target = Device().FramesShown() + count;
        return PumpUntil([&] { return Device().FramesShown() >= target; });
    }

private:
    os::AppWindow window_;
    TAppState app_;
    TWindowStart start_;
    std::unique_ptr<CGameWnd> wnd_;
    bool ok_ = false;
};

TEST_F(RunFolders, F12SavesTheScreenInThePerUserFolder)
{
    WindowSession s(true, dir_ / "data", 2);
    ASSERT_TRUE(s.Ok());
    ASSERT_TRUE(s.PumpFrames(1));
    os::InputRecord f12;
    f12.kind = os::kInputKeyDown;
    f12.key = kScreenshotKey;
    s.Wnd().OnInput(f12);
    os::InputRecord other = f12;
    other.key = 0x7A;  // F11 takes no screenshot
    s.Wnd().OnInput(other);
    s.Wnd().Presentation()->Presenter().FlushCaptures();
    const fs::path folder = TWndPresentation::ScreenshotFolder();
    ASSERT_TRUE(fs::exists(folder));
    int shots = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
        ++shots;
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        ASSERT_TRUE(ReadPng(e.path().string(), px, w, h));
        EXPECT_EQ(w, 1280);
        EXPECT_EQ(h, 720);
    }
    EXPECT_EQ(shots, 1);
}

TEST_F(RunFolders, FailedDeviceResetFallsBackToTheWindowAndKeepsPresenting)
{
    ::setenv("LUCENT_DISPLAY_MODES", "1280x720", 1);
    ::setenv("LUCENT_GFX_FAIL_RESET", "1", 1);
    {
        WindowSession s(true, dir_ / "data", 2);
        ASSERT_TRUE(s.Ok());
        ASSERT_TRUE(s.Wnd().Modes().mode1Available);
        ASSERT_TRUE(s.PumpFrames(1));
        s.Wnd().OnAltEnter();  // full screen cannot be shown: the window asks for windowed mode
        EXPECT_TRUE(s.PumpUntil([&] { return s.Wnd().WindowMode() == 2; }));
        EXPECT_TRUE(s.PumpFrames(6));
        EXPECT_EQ(s.Device().Params().height, 720);
    }
    ::unsetenv("LUCENT_GFX_FAIL_RESET");
    ::unsetenv("LUCENT_DISPLAY_MODES");
}

// Runs this test program again under a virtual X server, with only the tests named.
void RunUnderVirtualDisplay(const char* filter)
{
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    char self[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    // Headless runs earlier in this process chose the dummy drivers in the environment; the
    // child must not inherit that choice.
    // The X libraries SDL loads keep a few allocations until the process ends and are unloaded
    // before the leak checker runs, so it cannot tell whose they are; leaks in the engine are
    // checked by the headless runs of the same code.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
    const std::string command = "cd / && env -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER ASAN_OPTIONS='" + asanOptions +
                                "' LUCENT_AUDIO=silent LUCENT_TEST_REAL_DISPLAY=1 xvfb-run -a -s '-screen 0 1280x720x24' '" + self +
                                "' --gtest_filter='" + filter + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "failed under the virtual display: run " << command;
}

// Where the cursor marker is in a frame, or (-1, -1).
std::pair<int, int> FindMarker(const std::vector<uint32_t>& px, int w)
{
    for (size_t i = 0; i < px.size(); ++i)
        if (px[i] == kMarker)
            return {int(i % size_t(w)) - 1, int(i / size_t(w)) - 2};
    return {-1, -1};
}

TEST_F(RunFolders, RealWindowSwitchesModesAndBackAndTheCursorFollowsTheMouse)
{
    if (!UnderVirtualDisplay()) {
        RunUnderVirtualDisplay("RunFolders.RealWindowSwitchesModesAndBackAndTheCursorFollowsTheMouse");
        return;
    }
    WindowSession s(false, dir_ / "data", 2);
    ASSERT_TRUE(s.Ok());
    std::vector<uint32_t> frame;
    int frameW = 0;
    s.Device().SetCaptureHook([&](const uint8_t* bgra, int w, int h, int pitch) {
        frame.resize(size_t(w) * h);
        frameW = w;
        for (int y = 0; y < h; ++y)
            std::memcpy(&frame[size_t(y) * w], bgra + size_t(y) * pitch, size_t(w) * 4);
    });
    // A texture reaches the device when it is first drawn: a second of frames draws them all.
    ASSERT_TRUE(s.PumpFrames(30));
    ASSERT_EQ(s.Wnd().WindowMode(), 2);
    ASSERT_TRUE(s.Wnd().Modes().mode1Available) << "the virtual screen offers 1280 x 720";
    const size_t textures = s.Device().LiveVideoTextures();

    // Alt+Enter to full screen and back, twice: the same textures all along.
    for (int round = 0; round < 2; ++round) {
        s.Wnd().OnAltEnter();
        EXPECT_EQ(s.Wnd().WindowMode(), 1);
        EXPECT_TRUE(s.PumpFrames(3));
        EXPECT_EQ(s.Device().LiveVideoTextures(), textures);
        s.Wnd().OnAltEnter();
        EXPECT_EQ(s.Wnd().WindowMode(), 2);
        EXPECT_TRUE(s.PumpFrames(3));
        EXPECT_EQ(s.Device().LiveVideoTextures(), textures);
    }

    // The cursor cell is drawn where the pointer goes: cell 0 at the pointer, cell 5 centred.
    struct Move { int x, y; int32_t mode; int expectX, expectY; };
    const Move moves[] = {{300, 400, 0, 300, 400}, {640, 100, 5, 625, 85}, {50, 600, 0, 50, 600}};
    for (const Move& m : moves) {
        s.Wnd().SetCursorMode(m.mode);
        s.Wnd().MovePointer(m.x, m.y);
        const bool seen = s.PumpUntil([&] {
            return !frame.empty() && FindMarker(frame, frameW) == std::make_pair(m.expectX, m.expectY);
        });
        EXPECT_TRUE(seen) << "cursor at " << FindMarker(frame, frameW).first << "," << FindMarker(frame, frameW).second
                          << ", expected " << m.expectX << "," << m.expectY;
    }
    s.Device().SetCaptureHook(nullptr);
}

}  // namespace
