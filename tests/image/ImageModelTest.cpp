/*
 * Tests the image model: how bytes per pixel and format constrain each other, the create, lock and
 * resize lifecycle, how changed regions build up and reach a callback, row order and
 * drawing-target handout for bottom-up DIBs, and the starting values of masks. Each test builds
 * its own images, so no state passes between them.
 */
#include "engine/image/LuAlpha.h"
#include "engine/image/LuImage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ImageModel, BytesPerPixelAndFormatPullEachOtherIntoAgreement)
{
    // Each row starts from a format, applies one setter, and then checks whether it was accepted
    // and what both properties read afterwards.
    struct Case {
        int32_t startFormat;
        bool setBytes;  // else set the format
        int32_t value;
        bool accepted;
        int32_t wantBytes;
        int32_t wantFormat;
    };
    // From format 5, setting 2 bytes gives format 1. Setting 1 or 5 bytes is refused and leaves 3
    // bytes and format 5. Setting format 0 is accepted while the bytes stay 3.
    const Case cases[] = {
        {5, true, 2, true, 2, 1},   {5, true, 4, true, 4, 6},  {7, true, 4, true, 4, 7},
        {1, true, 3, true, 3, 5},   {5, true, 1, false, 3, 5}, {5, true, 5, false, 3, 5},
        {5, false, 7, true, 4, 7},  {6, false, 3, true, 2, 3}, {1, false, 5, true, 3, 5},
        {5, false, 0, true, 3, 0},  {5, false, 8, false, 3, 5}, {5, false, -1, false, 3, 5},
    };
    for (const Case& c : cases) {
        LuImage image;
        ASSERT_TRUE(image.SetFormat(c.startFormat));
        const bool accepted = c.setBytes ? image.SetBytesPerPixel(c.value) : image.SetFormat(c.value);
        // The streamed values name the failing row, because the loop shares one test name.
        EXPECT_EQ(accepted, c.accepted) << c.startFormat << " <- " << c.value;
        EXPECT_EQ(image.BytesPerPixel(), c.wantBytes) << c.startFormat << " <- " << c.value;
        EXPECT_EQ(image.Format(), c.wantFormat) << c.startFormat << " <- " << c.value;
    }
}

TEST(ImageModel, LifecycleSizesLocksAndDefaults)
{
    LuImage image;
    EXPECT_EQ(image.Width(), 16);
    EXPECT_EQ(image.Format(), 5);
    // Locking fails until the image is created.
    EXPECT_FALSE(image.Lock());
    ASSERT_TRUE(image.SetSize(3, 2));
    ASSERT_TRUE(image.Create());
    EXPECT_FALSE(image.Create());
    EXPECT_FALSE(image.SetFormat(7));  // no layout change while created
    // A width of 3 at 3 bytes per pixel gives 9, so plain images have no row padding here, unlike
    // the DIB below.
    EXPECT_EQ(image.Stride(), 9);
    EXPECT_EQ(image.GetPixel(2, 1), 0u);

    EXPECT_TRUE(image.Lock());
    // Locks nest: two Lock calls need two Unlock calls, and a third Unlock fails.
    EXPECT_TRUE(image.Lock());
    EXPECT_FALSE(image.SetSize(4, 4));  // locked
    EXPECT_TRUE(image.Unlock());
    EXPECT_TRUE(image.IsLocked());
    EXPECT_TRUE(image.Unlock());
    EXPECT_FALSE(image.Unlock());

    // The size lock blocks SetSize on its own, apart from any lock count.
    image.SetSizeLocked(true);
    EXPECT_FALSE(image.SetSize(4, 4));
    image.SetSizeLocked(false);
    EXPECT_FALSE(image.SetSize(0, 4));
    // Painting before the resize shows that the pixels do not survive it.
    image.FillRect(0, 0, 2, 1, 0x123456);
    image.SetAutoNotify(false);
    ASSERT_TRUE(image.SetSize(5, 4));  // reallocates zeroed and resets change tracking
    EXPECT_EQ(image.GetPixel(0, 0), 0u);
    EXPECT_TRUE(image.AutoNotify());

    image.Lock();
    image.Release();  // forces the locks open
    EXPECT_FALSE(image.IsCreated());
    EXPECT_EQ(image.LockCount(), 0);

    LuImage formatless;
    formatless.SetFormat(0);
    EXPECT_FALSE(formatless.Create());
}

TEST(ImageModel, ChangesAccumulateUntilNotifiedWhenAutoNotifyIsOff)
{
    LuImage image;
    image.SetFormat(6);
    image.SetSize(100, 50);
    ASSERT_TRUE(image.Create());
    std::vector<LuRect> told;
    image.SetChangeCallback([&](LuBaseImage& changed) { told.push_back(changed.Dirty()); });

    // The corners (9,8) and (2,3) give {2,3,10,9}, so right and bottom are one past the larger
    // corner. The callback runs at once and then the pending region is cleared.
    image.MarkChanged(9, 8, 2, 3);  // inclusive corners in any order
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], (LuRect{2, 3, 10, 9}));
    EXPECT_TRUE(image.Dirty().IsEmpty());

    image.SetAutoNotify(false);
    // The first rect is clipped to 100 x 50, and its union with the second covers the whole image.
    // No callback runs while auto-notify is off.
    image.MarkChanged(LuRect{90, 40, 200, 200});
    image.MarkChanged(LuRect{0, 0, 1, 1});
    EXPECT_TRUE(image.IsDirtyPending());
    EXPECT_EQ(image.Dirty(), (LuRect{0, 0, 100, 50}));  // united and clipped to the image
    EXPECT_EQ(told.size(), 1u);
    image.NotifyChanged();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1], (LuRect{0, 0, 100, 50}));
    EXPECT_FALSE(image.IsDirtyPending());
}

TEST(ImageModel, BottomUpDibKeepsRowZeroAtTheTop)
{
    LuDibImage dib;
    dib.SetFormat(5);
    dib.SetSize(3, 4);
    ASSERT_TRUE(dib.Create());
    // 3 pixels at 3 bytes is 9, rounded up to 12. The negative sign means rows are stored
    // bottom-up.
    EXPECT_EQ(dib.Stride(), -12);  // 9 bytes padded to 12, rows stored bottom-up
    // FillRect takes inclusive corners, so columns 0 to 2 of row 0 are filled.
    ASSERT_TRUE(dib.FillRect(0, 0, 2, 0, 0xABCDEF));
    EXPECT_EQ(dib.GetPixel(1, 0), 0xABCDEFu);
    EXPECT_EQ(dib.GetPixel(1, 3), 0u);

    LuImage plain;
    plain.SetFormat(5);
    plain.SetSize(3, 4);
    ASSERT_TRUE(plain.Create());
    // Blit addresses by logical row, so row 0 stays at the top in the top-down copy.
    ASSERT_TRUE(plain.Blit(0, 0, dib, 0, 0, 3, 4));
    EXPECT_EQ(plain.GetPixel(2, 0), 0xABCDEFu);
    EXPECT_EQ(plain.GetPixel(2, 1), 0u);

    LuDrawTarget target;
    ASSERT_TRUE(dib.GetDC(&target));
    EXPECT_EQ(target.pixels, dib.Row(0));
    // Only one target is handed out at a time. A release whose pixels pointer differs from the one
    // handed out is refused.
    EXPECT_FALSE(dib.GetDC(&target));  // one at a time
    LuDrawTarget other = target;
    other.pixels = nullptr;
    EXPECT_FALSE(dib.ReleaseDC(other));
    EXPECT_TRUE(dib.ReleaseDC(target));

    LuDibImage topDown;
    // Row order can be chosen only before Create, and a later change is refused.
    ASSERT_TRUE(topDown.SetTopDown(true));
    topDown.SetSize(3, 4);
    ASSERT_TRUE(topDown.Create());
    EXPECT_EQ(topDown.Stride(), 12);
    EXPECT_FALSE(topDown.SetTopDown(false));
    EXPECT_FALSE(plain.HasDC());
}

TEST(ImageModel, MasksStartOpaqueOrClearByKind)
{
    LuAlpha mask;
    EXPECT_EQ(mask.Width(), 640);
    EXPECT_EQ(mask.Height(), 480);
    mask.SetSize(5, 3);
    ASSERT_TRUE(mask.Create());
    // A plain mask starts fully opaque, while reads outside it give 0.
    EXPECT_EQ(mask.GetValue(4, 2), 255);
    EXPECT_EQ(mask.GetValue(5, 2), 0);  // outside

    LuDibAlpha dib;
    dib.SetSize(5, 3);
    ASSERT_TRUE(dib.Create());
    // A width of 5 bytes is padded to 8, stored bottom-up, and the DIB mask starts clear.
    EXPECT_EQ(dib.Stride(), -8);
    EXPECT_EQ(dib.GetValue(0, 0), 0);
    const uint8_t values[] = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(dib.PutRows(3, 2, 3, 2, values, 3));  // clipped to 2 x 1
    EXPECT_EQ(dib.GetValue(3, 2), 1);
    EXPECT_EQ(dib.GetValue(4, 2), 2);
    // Row(2) reaches the same byte as GetValue(4,2), so Row indexes logical rows despite bottom-up
    // storage.
    EXPECT_EQ(dib.Row(2)[4], 2);
    // The corners are given in reverse order and column 3 is still cleared.
    ASSERT_TRUE(dib.ClearRect(4, 2, 3, 2));
    EXPECT_EQ(dib.GetValue(3, 2), 0);
}

}  // namespace
