// Loading pictures and masks by name from a file system over a folder.
#include "ImageTestSupport.h"

#include "engine/base/LuFileSystem.h"
#include "engine/image/LuImageLoad.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace image_test;

namespace {

// Each test gets a new temporary folder holding four files, written before the folder is mounted
// into `files_`; TearDown deletes the folder and everything in it.
class ImageFiles : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lucent-image-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, so it needs the writable buffer of
        // `pattern`. On failure it returns null, and the ASSERT ends SetUp before anything is
        // written.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        PngFixture rgba;
        rgba.w = 3, rgba.h = 2, rgba.colourType = 6;
        for (int i = 0; i < 6; ++i) {
            // Pixel i gets R i, G 2i, B 3i and A 40i. Pixel (2, 1) is i = 5: R 5, G 10, B 15 and
            // alpha 200, the values the first test reads back.
            rgba.samples.insert(rgba.samples.end(), {uint8_t(i), uint8_t(2 * i), uint8_t(3 * i), uint8_t(40 * i)});
        }
        Write("chr001.png", Png(rgba));
        PngFixture rgb;
        rgb.w = 2, rgb.h = 2, rgb.colourType = 2, rgb.samples = std::vector<uint8_t>(12, 0x55);
        Write("bg001.png", Png(rgb));
        std::vector<uint8_t> grey(256 * 4);
        for (int i = 0; i < 256; ++i) {
            grey[i * 4] = grey[i * 4 + 1] = grey[i * 4 + 2] = static_cast<uint8_t>(i);
        }
        // The grey table maps index i to (i, i, i), so each mask value equals its index byte: (1,
        // 0) holds 50 and (3, 1) holds 1.
        Write("FadeMask.bmp", Bmp8(4, 2, {0, 50, 100, 150, 200, 250, 255, 1}, grey, 0));
        // A cut-off signature that no decoder accepts. It is used to tell a file that is found but
        // broken from one that is missing.
        Write("broken.png", {0x89, 'P', 'N', 'G'});
        ASSERT_TRUE(files_.MountFolder(LuStrW::FromUtf8(dir_)));
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(dir_ + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::string dir_;
    LuFileSystem files_;
};

TEST_F(ImageFiles, CreateMakesAMaskOnlyForPicturesWithAlpha)
{
    std::unique_ptr<LuImage> image;
    std::unique_ptr<LuAlpha> mask;
    // The file has colour type 6 (RGBA), so a mask comes back with the alpha of pixel (2, 1).
    ASSERT_TRUE(CreateImageFromFile("chr001.png", files_, image, mask));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(image->BytesPerPixel(), LuScreenBytesPerPixel());
    EXPECT_EQ(image->Width(), 3);
    EXPECT_EQ(mask->GetValue(2, 1), 200);
    EXPECT_EQ(image->GetPixel(2, 1) & 0xFFFFFF, 0x050A0Fu);  // R 5, G 10, B 15

    // An upper-case name still finds bg001.png. The file is RGB with no alpha, so `mask` is set
    // back to null.
    ASSERT_TRUE(CreateImageFromFile("BG001.PNG", files_, image, mask));
    EXPECT_EQ(mask, nullptr);
    EXPECT_EQ(image->GetPixel(1, 1) & 0xFFFFFF, 0x555555u);

    // Each call starts with a non-null image, so the checks show that a failure resets both
    // pointers. The cases cover a missing file, a broken file, no extension and an unknown
    // extension.
    for (const char* missing : {"none.png", "broken.png", "chr001", "chr001.gif"}) {
        image = std::make_unique<LuImage>();
        EXPECT_FALSE(CreateImageFromFile(missing, files_, image, mask)) << missing;
        EXPECT_EQ(image, nullptr) << missing;
        EXPECT_EQ(mask, nullptr) << missing;
    }
    // No record stays open after the loads, whether they worked or failed.
    EXPECT_EQ(files_.OpenRecordCount(), 0);
}

TEST_F(ImageFiles, LoadIntoExistingImagesAndMasks)
{
    LuImage image;
    image.SetFormat(6);
    // Loading at offset (1, 1) into an image not yet created gives it room for the 3-pixel-wide
    // file: width 1 + 3 = 4.
    EXPECT_TRUE(LoadImageFile(image, "chr001.Png", 1, 1, files_, nullptr));
    EXPECT_EQ(image.Width(), 4);
    EXPECT_FALSE(LoadImageFile(image, "none.bmp", 0, 0, files_, nullptr));
    // With no extension the kind is unknown, so the call fails even though FadeMask.bmp exists.
    EXPECT_FALSE(LoadImageFile(image, "FadeMask", 0, 0, files_, nullptr));

    LuAlpha mask;
    ASSERT_TRUE(LoadMaskFile(mask, "FadeMask.bmp", files_, 0, 0));
    EXPECT_EQ(mask.Width(), 4);
    EXPECT_EQ(mask.GetValue(1, 0), 50);
    EXPECT_EQ(mask.GetValue(3, 1), 1);
    EXPECT_FALSE(LoadMaskFile(mask, "bg001.png", files_, 0, 0));
    EXPECT_FALSE(LoadMaskFile(mask, "missing.bmp", files_, 0, 0));
}

}  // namespace
