/*
 * Tests the base panel tree: block count and index rules, auto-sizing to one cell, and how opaque
 * children cut the parent's drawing. It also covers dirty-region tracking, incremental drawing,
 * coordinate limits and hit testing through colour-keyed pixels. Each test links panels with
 * AddChildPanel and activates the tree with ActivateTree before painting or sending input. Drawing
 * is checked either through a recording draw callback or by comparing an incrementally drawn
 * screen with a fresh PaintAll, pixel by pixel. Mouse input enters at the root, and EventLog
 * watchers record which panel receives it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

#include "UiTestSupport.h"

namespace {

TEST(PanelCellsTest, BlockCountAndIndexRules) {
    LuDisplayPanel panel;
    panel.SetNumBlock(4);
    panel.SetBlockIndex(3);
    // A count of 0 is ignored. Shrinking the count to 2 then pulls index 3 down to 1, the last
    // valid cell.
    panel.SetNumBlock(0);
    EXPECT_EQ(panel.NumBlock(), 4);
    panel.SetNumBlock(2);
    EXPECT_EQ(panel.NumBlock(), 2);
    EXPECT_EQ(panel.BlockIndex(), 1);
    panel.SetBlockIndex(2);  // out of range: ignored
    EXPECT_EQ(panel.BlockIndex(), 1);
}

TEST(PanelCellsTest, AutoSizeTakesOneCellOfThePicture) {
    auto picture = MakeCells(100, 100, {0xFF0000, 0x00FF00, 0x0000FF});
    LuStdPanel panel;
    panel.SetNumBlock(3);
    // With auto-size the panel takes the picture's width and the height of one cell. Three stacked
    // cells make the picture 300 high, so the panel is 100.
    panel.SetImage(picture.get());
    EXPECT_EQ(panel.Width(), 100);
    EXPECT_EQ(panel.Height(), 100);

    LuStdPanel fixed;
    fixed.SetAutoSize(false);
    fixed.SetSize(40, 30);
    fixed.SetImage(picture.get());
    EXPECT_EQ(fixed.Width(), 40);
    // Turning auto-size on afterwards resizes the panel at once, and with the single default cell
    // all 300 rows count.
    fixed.SetAutoSize(true);
    EXPECT_EQ(fixed.Height(), 300);  // one cell while numBlock is 1
}

// A callback that records the rectangles the panel was asked to draw and lets the default run.
struct DrawRecorder {
    std::vector<LuRect> asked;
    bool Draw(const LuStdDrawParam* p) {
        // Stored as left, top, right, bottom, with right and bottom exclusive.
        asked.push_back({p->x, p->y, p->x + p->width, p->y + p->height});
        return false;
    }
};

TEST(PanelPaintTest, OpaqueChildKeepsParentFromDrawingUnderIt) {
    struct Case {
        int32_t childMode;
        bool parentDraws;
    };
    // A copy-mode child hides all of the parent under it, so the parent's callback is never
    // called. With a mask-mode child, the parent is expected to draw.
    for (Case c : {Case{LuDrawMode::kCopy, false}, Case{LuDrawMode::kMask, true}}) {
        SCOPED_TRACE(c.childMode);
        auto back = MakeCells(64, 64, {0x202020});
        auto front = MakeCells(64, 64, {0xC0C0C0});
        LuAlpha mask;
        mask.SetSize(64, 64);
        mask.Create();
        LuStdPanel parent, child;
        parent.SetImage(back.get());
        child.SetImage(front.get());
        child.SetMask(&mask);
        child.SetDrawMode(c.childMode);
        parent.AddChildPanel(&child);
        parent.ActivateTree();
        DrawRecorder recorder;
        parent.SetDrawCallback(LuCBFunc1<DrawRecorder, bool, const LuStdDrawParam*>(&recorder, &DrawRecorder::Draw));
        auto screen = MakeScreen(64, 64);
        EXPECT_TRUE(parent.PaintAll(*screen));
        EXPECT_EQ(!recorder.asked.empty(), c.parentDraws);
        EXPECT_EQ(PixelRgb(*screen, 10, 10), 0xC0C0C0u);
    }
}

TEST(PanelPaintTest, ChildCoveringAFullStripCutsTheParentArea) {
    auto back = MakeCells(100, 100, {0x112233});
    auto strip = MakeCells(100, 30, {0x445566});
    LuStdPanel parent, child;
    parent.SetImage(back.get());
    child.SetImage(strip.get());
    parent.AddChildPanel(&child);  // across the full width at the top
    parent.ActivateTree();
    DrawRecorder recorder;
    parent.SetDrawCallback(LuCBFunc1<DrawRecorder, bool, const LuStdDrawParam*>(&recorder, &DrawRecorder::Draw));
    auto screen = MakeScreen(100, 100);
    parent.PaintAll(*screen);
    ASSERT_EQ(recorder.asked.size(), 1u);
    // The 100 x 30 child covers the top strip across the full width, so the parent is asked only
    // for the 70 rows below it.
    EXPECT_EQ(recorder.asked[0], (LuRect{0, 30, 100, 100}));
}

// A tree of pictures, some with masks or keys, drawn once in full; after a series of changes the
// dirty drawing onto the old picture must equal a fresh full drawing.
TEST(PanelPaintTest, DirtyDrawingEqualsFullRedraw) {
    // A fixed seed keeps the colours the same on every run.
    std::mt19937 random(7);
    auto colour = [&] { return static_cast<uint32_t>(random() & 0xFFFFFF); };
    auto background = MakeCells(320, 240, {0x101010});
    std::vector<std::unique_ptr<LuImage>> pictures;
    for (int i = 0; i < 6; ++i) pictures.push_back(MakeCells(40 + 10 * i, 30, {colour(), colour(), colour()}));
    LuAlpha mask;
    mask.SetSize(90, 90);
    mask.Create();
    for (int y = 0; y < 90; ++y) {
        // (x * 7 + y * 3) & 0xFF gives varied mask values across the 90 x 90 area.
        for (int x = 0; x < 90; ++x) mask.Row(y)[x] = static_cast<uint8_t>((x * 7 + y * 3) & 0xFF);
    }

    LuStdPanel root;
    root.SetImage(background.get());
    std::vector<std::unique_ptr<LuStdPanel>> panels;
    for (int i = 0; i < 6; ++i) {
        auto p = std::make_unique<LuStdPanel>();
        p->SetNumBlock(3);
        p->SetImage(pictures[static_cast<size_t>(i)].get());
        p->SetPosition(20 + 35 * i, 15 + 25 * i);
        if (i == 2) {
            p->SetMask(&mask);
            p->SetDrawMode(LuDrawMode::kMask);
        }
        if (i == 4) {
            p->SetKeyColour(PixelRgb(*pictures[4], 0, 0));
            p->SetDrawMode(LuDrawMode::kColourKey);
        }
        // Panel 5 is nested under panel 1, so hiding and showing panel 1 exercise a subtree.
        LuStdPanel* parent = (i == 5) ? panels[1].get() : &root;  // one grandchild
        parent->AddChildPanel(p.get());
        panels.push_back(std::move(p));
    }
    root.ActivateTree();
    auto incremental = MakeScreen(320, 240);
    root.PaintAll(*incremental);

    // Each change is checked on its own: it must leave the tree dirty, one DrawDirty must clear
    // it, and the screen must then match a full repaint.
    const std::function<void()> changes[] = {
        [&] { panels[0]->SetPosition(150, 160); },
        [&] { panels[3]->SetBlockIndex(2); },
        [&] { panels[1]->Hide(); },
        [&] { panels[2]->SetPosition(5, 5); },
        [&] { panels[1]->Show(); },
        [&] { panels[4]->SetImage(pictures[0].get()); },
        [&] { panels[5]->SetPosition(-10, 40); },
        [&] { panels[3]->Deactivate(); },
        [&] { root.SetChildIndex(panels[0].get(), 0); panels[0]->InvalidateInParent(); },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        changes[i]();
        EXPECT_TRUE(root.HasDirty());
        root.DrawDirty(*incremental, 0, 0);
        EXPECT_FALSE(root.HasDirty());
        auto full = MakeScreen(320, 240);
        root.PaintAll(*full);
        EXPECT_EQ(CountDifferences(*incremental, *full), 0);
    }
}

TEST(PanelPaintTest, InvalidationMarksAncestorsAndOverlappingPanelsOnly) {
    LuDisplayPanel root, a, b, c;
    root.SetSize(200, 200);
    a.SetSize(50, 50);
    b.SetPosition(40, 40);
    b.SetSize(50, 50);
    c.SetPosition(150, 150);
    c.SetSize(20, 20);
    for (LuDisplayPanel* p : {&a, &b, &c}) root.AddChildPanel(p);
    root.ActivateTree();
    root.ClearDirty();
    // a sits at the origin and is 50 x 50, so 30..60 is cut to 30..50, and root gets the same
    // rectangle. b, at 40, 40, gets the overlap in its own coordinates, 0..10, and c at 150, 150
    // is untouched.
    a.InvalidateRect(30, 30, 60, 60);  // clipped to a; overlaps b's corner
    EXPECT_EQ(a.DirtySet().Rects(), (std::vector<LuRect>{{30, 30, 50, 50}}));
    EXPECT_EQ(root.DirtySet().Rects(), (std::vector<LuRect>{{30, 30, 50, 50}}));
    EXPECT_EQ(b.DirtySet().Rects(), (std::vector<LuRect>{{0, 0, 10, 10}}));
    EXPECT_TRUE(c.DirtySet().IsEmpty());
    c.Hide();
    root.ClearDirty();
    c.InvalidateAll();  // hidden panels are not marked
    EXPECT_FALSE(root.HasDirty());
}

// Positions and sizes come from forms, scripts and computed layouts; whatever a caller asks for,
// the sums the tree makes of them (invalidation, painting, hit tests, screen coordinates) must
// stay inside int32.
TEST(PanelPaintTest, ExtremePositionsAndSizesAreKeptWithinTheLimit) {
    // Positions and sizes beyond kCoordinateLimit are expected to be clamped to plus or minus the
    // limit; a width of INT32_MIN becomes -limit, while ordinary values pass unchanged.
    const int32_t limit = LuDisplayPanel::kCoordinateLimit;
    struct Case {
        int32_t x, y, width, height;
        int32_t expX, expY, expWidth, expHeight;
    };
    const Case cases[] = {
        {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, -limit, limit, limit, limit},
        {INT32_MAX, INT32_MIN, INT32_MIN, 50, limit, -limit, -limit, 50},
        {-2147483000, 2147483000, 2147483000, 2147483000, -limit, limit, limit, limit},
        {-300, 700, 200, 100, -300, 700, 200, 100},  // ordinary values are kept as they are
    };
    auto picture = MakeCells(64, 64, {0x808080});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        LuStdPanel root, middle, child;
        root.SetAutoSize(false);
        root.SetSize(1280, 720);
        middle.SetAutoSize(false);
        middle.SetSize(1280, 720);
        child.SetAutoSize(false);
        child.SetImage(picture.get());
        root.AddChildPanel(&middle);
        middle.AddChildPanel(&child);
        root.ActivateTree();
        // Middle and child both sit at the clamped position, so the child's screen position is the
        // sum of the two, exactly twice the clamped value.
        middle.SetPosition(c.x, c.y);  // an ancestor far away, and the child too
        child.SetPosition(c.x, c.y);
        child.SetSize(c.width, c.height);
        EXPECT_EQ(child.X(), c.expX);
        EXPECT_EQ(child.Y(), c.expY);
        EXPECT_EQ(child.Width(), c.expWidth);
        EXPECT_EQ(child.Height(), c.expHeight);
        child.InvalidateAll();
        // DrawDirty, PaintAll and a press and release at the centre of the 1280 x 720 root must
        // all succeed with these extremes.
        auto screen = MakeScreen();
        EXPECT_TRUE(root.DrawDirty(*screen, 0, 0));
        EXPECT_TRUE(root.PaintAll(*screen));
        int32_t x = 0, y = 0;
        child.LocalToScreen(x, y);
        EXPECT_EQ(x, 2 * c.expX);
        EXPECT_EQ(y, 2 * c.expY);
        root.MouseDown(0, 0, 640, 360);
        root.MouseUp(0, 0, 640, 360);
        child.SetPosition(0, 0);
        middle.SetPosition(0, 0);
    }
}

TEST(PanelHitTest, ColourKeyedTransparentPixelsLetThePointerThrough) {
    const uint32_t key = 0x00FF00;
    auto picture = MakeCells(20, 20, {key});
    // FillRect takes inclusive corners, so 0..9 gives the left ten columns an opaque colour; the
    // right half keeps the key colour.
    picture->FillRect(0, 0, 9, 19, LuArgbToPixel(0xFF0000FF, kLuFormatX888));  // left half opaque
    LuDisplayPanel root;
    root.SetSize(100, 100);
    LuStdPanel behind, front;
    behind.SetAutoSize(false);
    behind.SetSize(20, 20);
    front.SetImage(picture.get());
    front.SetDrawMode(LuDrawMode::kColourKey);
    front.SetKeyColour(key);
    // With mouse transparency, pixels in the key colour let the pointer through: the press at x 5
    // lands on front, and the one at x 15 lands on behind.
    front.SetMouseTrans(true);
    root.AddChildPanel(&behind);
    root.AddChildPanel(&front);
    root.ActivateTree();
    EventLog log;
    log.Watch(behind, "behind");
    log.Watch(front, "front");
    root.MouseDown(0, 0, 5, 5);
    root.MouseUp(0, 0, 5, 5);
    root.MouseDown(0, 0, 15, 5);
    root.MouseUp(0, 0, 15, 5);
    std::vector<std::string> downs;
    for (const std::string& l : log.Take()) {
        if (l.ends_with(":down")) downs.push_back(l);
    }
    EXPECT_EQ(downs, (std::vector<std::string>{"front:down", "behind:down"}));
}

}  // namespace
