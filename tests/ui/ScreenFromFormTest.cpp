/*
 * Builds a screen from a text form, draws it through the panel tree, and checks it pixel for pixel
 * against a reference composed directly with the picture blit operations. It then round-trips the
 * drawn screen through a PNG file with libpng's simplified API. ToRgb flattens a picture into
 * packed R, G, B bytes using PixelRgb. WritePng and ReadPng both use PNG_FORMAT_RGB, so the bytes
 * read back have the same layout as ToRgb's output. Each form object names its picture in Text,
 * and the test maps that name to an image built in memory.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <map>

#include "UiTestSupport.h"
#include "engine/ui/TStdForm.h"

namespace {

// Screen pixels as 8-bit RGB rows.
std::vector<uint8_t> ToRgb(LuBaseImage& image) {
    std::vector<uint8_t> rgb;
    // The multiplication is done in size_t so a large picture's byte count cannot overflow
    // int32_t; 1280x720 reserves 2,764,800 bytes.
    rgb.reserve(static_cast<size_t>(image.Width()) * image.Height() * 3);
    for (int32_t y = 0; y < image.Height(); ++y) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            // PixelRgb gives 0xRRGGBB, and the narrowing casts keep the low byte of each shift, so
            // 0x806040 becomes 0x80, 0x60, 0x40.
            uint32_t c = PixelRgb(image, x, y);
            rgb.push_back(static_cast<uint8_t>(c >> 16));
            rgb.push_back(static_cast<uint8_t>(c >> 8));
            rgb.push_back(static_cast<uint8_t>(c));
        }
    }
    return rgb;
}

bool WritePng(const std::string& path, int32_t width, int32_t height, const std::vector<uint8_t>& rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 lets libpng derive the stride from the width and format, here width * 3
    // bytes; a nonzero return means success.
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

bool ReadPng(const std::string& path, std::vector<uint8_t>& rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // The begin call fills in width and height from the file, so the buffer can only be sized
    // after it succeeds.
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // The format is set before sizing and finishing, so libpng converts whatever the file holds to
    // 3 bytes per pixel and PNG_IMAGE_SIZE counts those bytes.
    image.format = PNG_FORMAT_RGB;
    rgb.assign(PNG_IMAGE_SIZE(image), 0);
    return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

// Offsets are relative to the Parent panel, as the reference positions confirm. Glass lands at
// 340+40, 160+30 = 380, 190; Start lands at 400, 420; Stamp lands at 760, 410. Score has AutoSize
// off, so its box is fixed at 64x20. Hidden reuses frame.png but must not appear in the drawn
// screen.
const char kScreenForm[] =
    "object DemoScreen: TDemoScreen\r\n"
    "  object Back: TVxRGBPanel\r\n"
    "    Text = 'back.png'\r\n"
    "  end\r\n"
    "  object Frame: TVxRGBPanel\r\n"
    "    Parent = Back\r\n"
    "    OffsetX = 340\r\n"
    "    OffsetY = 160\r\n"
    "    Text = 'frame.png'\r\n"
    "  end\r\n"
    "  object Glass: TVxRGBPanel\r\n"
    "    Parent = Frame\r\n"
    "    OffsetX = 40\r\n"
    "    OffsetY = 30\r\n"
    "    Text = 'glass.png'\r\n"
    "  end\r\n"
    "  object Start: TVxRGBBtn\r\n"
    "    Parent = Frame\r\n"
    "    OffsetX = 60\r\n"
    "    OffsetY = 260\r\n"
    "    Text = 'start.png'\r\n"
    "    PatFocus = 2\r\n"
    "    NumBlock = 3\r\n"
    "  end\r\n"
    "  object Stamp: TVxRGBPanel\r\n"
    "    Parent = Frame\r\n"
    "    OffsetX = 420\r\n"
    "    OffsetY = 250\r\n"
    "    Text = 'stamp.png'\r\n"
    "  end\r\n"
    "  object Score: TVxRGBNum\r\n"
    "    Parent = Back\r\n"
    "    AutoSize = False\r\n"
    "    SizeX = 64\r\n"
    "    SizeY = 20\r\n"
    "    OffsetX = 1180\r\n"
    "    OffsetY = 20\r\n"
    "    Text = 'digits.png'\r\n"
    "    Column = 4\r\n"
    "    Number = 907\r\n"
    "  end\r\n"
    "  object Hidden: TVxRGBPanel\r\n"
    "    Parent = Back\r\n"
    "    Visible = False\r\n"
    "    Text = 'frame.png'\r\n"
    "  end\r\n"
    "end\r\n";

TEST(ScreenFromFormTest, DrawnScreenMatchesAReferenceComposedFromTheSameInputs) {
    // Inputs.
    auto back = MakeScreen(1280, 720);
    // The background is made of 8-row bands, each a step of 0x010102 from the last. The last band,
    // y = 712 (band 89), is 0x102030 + 0x5959B2 = 0x6979E2, so no channel carries into the next.
    for (int32_t y = 0; y < 720; y += 8) {
        back->FillRect(0, y, 1279, y + 7, LuColourToPixel(0x102030 + static_cast<uint32_t>(y / 8) * 0x010102, 6));
    }
    auto frame = MakeCells(600, 400, {0x806040});
    auto glass = MakeCells(200, 120, {0x40C0FF});
    LuAlpha glassMask;
    glassMask.SetSize(200, 120);
    glassMask.Create();
    // The mask is a diagonal ramp stored as uint8_t, so sums above 255 wrap; for example, (199,
    // 119) gives 318, stored as 62.
    for (int32_t y = 0; y < 120; ++y) {
        for (int32_t x = 0; x < 200; ++x) glassMask.Row(y)[x] = static_cast<uint8_t>(x + y);
    }
    // Three 48-row cells are stacked, so the third colour starts at source row 96.
    auto start = MakeCells(160, 48, {0x303030, 0xE0E000, 0xF0F080});
    auto stamp = MakeCells(100, 100, {0xFF00FF});
    // Only the magenta border matches the key colour, so the 60x60 red square is the only part of
    // the stamp that shows.
    stamp->FillRect(20, 20, 79, 79, LuColourToPixel(0xC02020, 6));
    std::vector<uint32_t> digitColours;
    // Digit d gets the colour 0x181818 * (d + 1), so every digit is distinct; 9 is 0xF0F0F0.
    for (uint32_t d = 0; d < 10; ++d) digitColours.push_back(0x181818u * (d + 1));
    auto digits = MakeCells(16, 20, digitColours);
    // The keys match the form's Text values; an unmatched name would make pictures.at throw and
    // fail the test.
    std::map<std::string, LuImage*> pictures{{"back.png", back.get()},   {"frame.png", frame.get()},
                                             {"glass.png", glass.get()}, {"start.png", start.get()},
                                             {"stamp.png", stamp.get()}, {"digits.png", digits.get()}};

    // The screen, made the way a unit makes it.
    TStdForm form("DemoScreen", kScreenForm);
    auto backPanel = form.CreatePanel("Back");
    auto framePanel = form.CreatePanel("Frame");
    auto glassPanel = form.CreatePanel("Glass");
    auto startButton = form.CreateButton("Start");
    auto stampPanel = form.CreatePanel("Stamp");
    auto score = form.CreateNum("Score");
    auto hidden = form.CreatePanel("Hidden");
    // This runs after all seven Create calls, so every Parent named in the form refers to a panel
    // built above.
    form.LinkParents();
    for (LuStdPanel* p : {backPanel.get(), framePanel.get(), glassPanel.get(), static_cast<LuStdPanel*>(startButton.get()),
                          stampPanel.get(), static_cast<LuStdPanel*>(score.get()), hidden.get()}) {
        // Text().View() is copied into a std::string because the map is keyed by std::string.
        p->SetImage(pictures.at(std::string(p->Text().View())));
    }
    glassPanel->SetMask(&glassMask);
    glassPanel->SetDrawMode(LuDrawMode::kMask);
    stampPanel->SetKeyColour(0xFF00FF);
    stampPanel->SetDrawMode(LuDrawMode::kColourKey);
    LuDisplayPanel root;  // the game window's root panel
    root.SetSize(1280, 720);
    root.AddChildPanel(backPanel.get());
    root.ActivateTree();
    // (410, 430) is 10 pixels inside Start, whose absolute corner is (340+60, 160+260).
    root.MouseMove(0, 340 + 60 + 10, 160 + 260 + 10);  // over the button: its focus run
    root.Tick();                                      // one animation step: the second focus cell
    auto screen = MakeScreen();
    root.DrawDirty(*screen, 0, 0);

    // The reference, composed directly with the picture operations.
    auto reference = MakeScreen();
    reference->Blit(0, 0, *back, 0, 0, 1280, 720);
    reference->Blit(340, 160, *frame, 0, 0, 600, 400);
    reference->BlitAlpha(380, 190, *glass, 0, 0, 200, 120, glassMask);
    // The button is expected to show its third cell, at source rows 96 to 143.
    reference->Blit(400, 420, *start, 0, 96, 160, 48);
    reference->BlitKey(760, 410, *stamp, 0, 0, 100, 100, 0xFF00FF);
    // 907 is right-aligned in the 64-wide box at x 1180. The ones digit 7 goes at 1228, 0 at 1212
    // and 9 at 1196, each taken from source row digit * 20. The fourth column, at 1180, is left as
    // background.
    reference->Blit(1180 + 64 - 16, 20, *digits, 0, 7 * 20, 16, 20);
    reference->Blit(1180 + 64 - 32, 20, *digits, 0, 0 * 20, 16, 20);
    reference->Blit(1180 + 64 - 48, 20, *digits, 0, 9 * 20, 16, 20);
    // The reference omits Hidden, so a zero count also shows that the invisible panel drew
    // nothing.
    EXPECT_EQ(CountDifferences(*screen, *reference), 0);

    // The file goes into the build tree named by LUCENT_BINARY_DIR.
    const std::string path = std::string(LUCENT_BINARY_DIR) + "/ui-screen-from-form.png";
    std::vector<uint8_t> drawn = ToRgb(*screen);
    ASSERT_TRUE(WritePng(path, 1280, 720, drawn));
    std::vector<uint8_t> readBack;
    ASSERT_TRUE(ReadPng(path, readBack));
    // Comparing the decoded file with the reference checks the PNG encode and decode as well as
    // the drawing.
    EXPECT_TRUE(readBack == ToRgb(*reference));
}

}  // namespace
