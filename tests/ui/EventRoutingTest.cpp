/*
 * Drives mouse, wheel and key input into LuDisplayPanel trees and records what each panel receives
 * through EventLog, whose lines read panel name, colon, event. It covers press and release capture
 * and clicks, hover enter and leave, wheel and key routing, dispatch phases on bare
 * LuLayeredObject trees, listener replacement, and attach and detach events. It also covers panels
 * destroyed while their own events are handled. Points given to the root are in its space, and a
 * child's rectangle is offset by its parents' positions.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ui/LuUiDiagnostics.h"

namespace {

using Lines = std::vector<std::string>;

// root 400x300 with two siblings: left (10,10 100x100) and right (200,10 100x100); right holds
// inner (10,10 40x40).
class RoutingTest : public ::testing::Test {
protected:
    void SetUp() override {
        root.SetSize(400, 300);
        left.SetPosition(10, 10);
        left.SetSize(100, 100);
        right.SetPosition(200, 10);
        right.SetSize(100, 100);
        inner.SetPosition(10, 10);
        inner.SetSize(40, 40);
        root.AddChildPanel(&left);
        root.AddChildPanel(&right);
        right.AddChildPanel(&inner);
        root.ActivateTree();
        // Each Watch attaches logging listeners that turn the events a panel receives into
        // name-prefixed lines.
        log.Watch(root, "root");
        log.Watch(left, "left");
        log.Watch(right, "right");
        log.Watch(inner, "inner");
    }

    LuDisplayPanel root, left, right, inner;
    EventLog log;
};

TEST_F(RoutingTest, ClickNeedsPressAndReleaseInsideWithTheFirstButton) {
    struct Case {
        const char* name;
        int32_t button;
        int32_t upX, upY;
        Lines expected;
    };
    const Case cases[] = {
        {"release inside", 0, 60, 60, {"left:down", "left:up", "left:click"}},
        {"release outside", 0, 150, 150, {"left:down", "left:up"}},
        {"second button", 1, 60, 60, {"left:down1", "left:up1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // (50,50) lies in left's 10..110 square, so left takes the press and holds the capture.
        root.MouseDown(c.button, 0, 50, 50);
        EXPECT_EQ(root.Capture(), &left);
        EXPECT_EQ(left.Capture(), &left);
        // (60,60) is still inside left and (150,150) is not. Only a release inside, with button 0,
        // ends in a click, and button 1 lines carry its number.
        root.MouseUp(c.button, 0, c.upX, c.upY);
        Lines got;
        // The press and release also move the hover, so pointer lines are dropped to keep only the
        // button events.
        for (const std::string& l : log.Take()) {
            if (l.find(":move") == std::string::npos && l.find(":enter") == std::string::npos &&
                l.find(":leave") == std::string::npos) {
                got.push_back(l);
            }
        }
        EXPECT_EQ(got, c.expected);
        // Releasing always ends the capture and the pressed state, click or not.
        EXPECT_EQ(root.Capture(), nullptr);
        EXPECT_FALSE(left.IsPressed());
    }
}

TEST_F(RoutingTest, MovesSendEnterAndLeaveAlongTheHoverChain) {
    root.MouseMove(0, 50, 50);
    EXPECT_EQ(log.Take(), (Lines{"left:enter", "left:move"}));
    // In root space inner spans 210..250 by 20..60, so (215,25) is inside both right and inner;
    // the move itself goes only to the innermost panel.
    root.MouseMove(0, 215, 25);  // into right and its inner child
    EXPECT_EQ(log.Take(), (Lines{"left:leave", "right:enter", "inner:enter", "inner:move"}));
    EXPECT_EQ(root.Hover(), &right);
    EXPECT_EQ(right.Hover(), &inner);
    // (280,90) is within right's 200..300 by 10..110 but past inner's right edge at 250.
    root.MouseMove(0, 280, 90);  // still in right, out of inner
    EXPECT_EQ(log.Take(), (Lines{"inner:leave", "right:move"}));
    root.MouseMove(0, 350, 250);  // over the root only
    EXPECT_EQ(log.Take(), (Lines{"right:leave", "root:move"}));
}

TEST_F(RoutingTest, CaptureKeepsHoverOfOtherPanelsUnchanged) {
    root.MouseMove(0, 50, 50);
    root.MouseDown(0, 0, 50, 50);
    log.Take();
    // While left holds the capture, a move over right reaches only left, and right gets no enter.
    root.MouseMove(1, 250, 50);  // over right while left holds the pointer
    EXPECT_EQ(log.Take(), (Lines{"left:move"}));
    EXPECT_EQ(root.Hover(), &left);
    root.MouseUp(0, 0, 250, 50);  // released over right: left gets the up, the hover follows
    EXPECT_EQ(log.Take(), (Lines{"left:up", "left:leave", "right:enter", "right:move"}));
}

TEST_F(RoutingTest, PanelWithoutMouseControlIsSkippedButItsChildrenAreNot) {
    right.SetMouseControl(false);
    // HitTest with mouse control required fails for right itself, so its child is only reached
    // through the button routing (which tests rectangles, not mouse control).
    root.MouseDown(0, 0, 220, 30);  // on inner
    root.MouseUp(0, 0, 220, 30);
    // After the release the hover follows the pointer: right cannot be hit, so the root is under it.
    EXPECT_EQ(log.Take(), (Lines{"inner:down", "inner:up", "inner:click", "root:move"}));
    root.MouseDown(0, 0, 280, 90);  // on right outside inner: falls through to the root
    root.MouseUp(0, 0, 280, 90);
    EXPECT_EQ(log.Take(), (Lines{"root:down", "root:up", "root:click"}));
}

TEST_F(RoutingTest, WheelHandledByChildDoesNotReachParent) {
    struct Handler {
        void OnWheel(LuMouseWheelEvent* e, bool*) { *e->handled = true; }
    } handler;
    bool handled = false;
    // (5,5) lies outside every child, yet each panel gets the wheel: deepest first, later siblings
    // before earlier ones, root last. handled stays false when no listener sets it.
    root.MouseWheel(120, 0, 5, 5, &handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(log.Take(), (Lines{"inner:wheel", "right:wheel", "left:wheel", "root:wheel"}));

    inner.Listen(&handler, &Handler::OnWheel);  // replaces the logging listener
    // inner now marks the event handled, so the walk stops there; inner's own logging listener was
    // replaced and logs nothing either.
    root.MouseWheel(120, 0, 5, 5, &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(log.Take(), Lines{});
}

TEST_F(RoutingTest, KeysGoToTheFrontChildThenToPanelsWithKeyControl) {
    // Key 13 sent while no panel holds key control reaches no one.
    root.KeyDown(13, 0);
    EXPECT_EQ(log.Take(), Lines{});  // nobody has key control
    root.SetKeyControl(true);
    right.SetKeyControl(true);
    // right was added last, making it the front child, and has key control, so it alone receives
    // the key.
    root.KeyDown(13, 0);
    EXPECT_EQ(log.Take(), Lines{"right:key"});
    right.Hide();  // left becomes the front child, without key control
    EXPECT_EQ(log.Take(), Lines{"right:leave"});
    // left is now in front but lacks key control, so the key falls to the root.
    root.KeyDown(13, 0);
    EXPECT_EQ(log.Take(), Lines{"root:key"});
}

TEST_F(RoutingTest, HidingTheCapturePanelClearsTheCaptureOfTheWholeTree) {
    // Capture is one value shared by the whole tree, which is why left reports inner here.
    root.MouseDown(0, 0, 220, 30);
    ASSERT_EQ(left.Capture(), &inner);
    inner.Hide();
    for (LuDisplayPanel* p : {&root, &left, &right, &inner}) EXPECT_EQ(p->Capture(), nullptr);
    log.Take();
    root.MouseUp(0, 0, 220, 30);  // no click for the hidden panel; right receives the release
    EXPECT_EQ(log.Take(), (Lines{"right:up"}));
}

TEST_F(RoutingTest, ReplacingAListenerKeepsOnlyTheNewOne) {
    struct Counter {
        int first = 0, second = 0;
        void First(LuMouseClickEvent*, bool*) { ++first; }
        void Second(LuMouseClickEvent*, bool*) { ++second; }
    } counter;
    // A panel keeps one listener per event type, so the second Listen replaces the first and only
    // Second counts the click.
    left.Listen(&counter, &Counter::First);
    left.Listen(&counter, &Counter::Second);
    root.MouseDown(0, 0, 50, 50);
    root.MouseUp(0, 0, 50, 50);
    EXPECT_EQ(counter.first, 0);
    EXPECT_EQ(counter.second, 1);
}

TEST(EventDispatchTest, CapturingAncestorRunsFirstAndBubblingIsOptIn) {
    LuLayeredObject top, middle, leaf;
    top.AddChild(&middle);
    middle.AddChild(&leaf);
    std::vector<std::string> seen;
    struct Tracker {
        std::vector<std::string>* seen;
        std::string name;
        void On(LuEvent* e, bool*) { seen->push_back(name + "@" + std::to_string(e->phase)); }
    };
    Tracker t{&seen, "top"}, m{&seen, "middle"}, l{&seen, "leaf"};
    constexpr int32_t kType = 7000;

    // Without the last argument the listener is not capturing: it runs at the target or on the way
    // back up.
    leaf.Listen(kType, &l, &Tracker::On);
    middle.Listen(kType, &m, &Tracker::On);
    LuEvent plain(kType);
    // Without bubblePhase, middle's listener stays silent and only the target runs, reporting
    // phase 2.
    EXPECT_TRUE(leaf.DispatchEvent(&plain));
    EXPECT_EQ(seen, (std::vector<std::string>{"leaf@2"}));

    seen.clear();
    // These two are capturing; middle's earlier non-capturing listener stays registered beside
    // them.
    top.Listen(kType, &t, &Tracker::On, true);  // capturing
    middle.Listen(kType, &m, &Tracker::On, true);
    LuEvent captured(kType);
    // top's capturing listener runs first and nothing after it does: not middle's capturing one,
    // not leaf's own, and currentTarget stays on top.
    leaf.DispatchEvent(&captured);
    EXPECT_EQ(seen, (std::vector<std::string>{"top@1"}));  // the root side wins
    EXPECT_EQ(captured.currentTarget, &top);
    EXPECT_EQ(captured.target, &leaf);

    seen.clear();
    // Removes the capturing listeners and leaf's, leaving only middle's non-capturing one.
    top.RemoveListener(kType, true);
    middle.RemoveListener(kType, true);
    leaf.RemoveListener(kType);
    LuEvent bubbling(kType);
    bubbling.bubblePhase = true;
    // With bubblePhase set, the event climbs after the target, and middle's listener reports phase
    // 3.
    leaf.DispatchEvent(&bubbling);
    EXPECT_EQ(seen, (std::vector<std::string>{"middle@3"}));
}

std::vector<std::string> g_debugLines;
void CollectDebug(std::string_view text) { g_debugLines.emplace_back(text); }

TEST(EventDispatchTest, ListenerOfAnotherEventClassWarnsAndCountsAsHandled) {
    LuLayeredObject object;
    struct Owner {
        int calls = 0;
        void OnKey(LuKeyDownEvent*, bool*) { ++calls; }
    } owner;
    // A key-down handler is registered for the click type. Dispatch detects the mismatched event
    // class, writes a warning to the debug sink and skips the call.
    object.Listen(LuEventType::kMouseClick, &owner, &Owner::OnKey);
    g_debugLines.clear();
    LuSetUiDebugSink(&CollectDebug);
    LuMouseClickEvent click;
    // The mismatch still counts as handled, so DispatchEvent returns true.
    EXPECT_TRUE(object.DispatchEvent(&click));
    // Clears the sink so later tests do not write into g_debugLines.
    LuSetUiDebugSink(nullptr);
    EXPECT_EQ(owner.calls, 0);
    EXPECT_EQ(g_debugLines, (std::vector<std::string>{"Event Warning: Event object does not match.\n"}));
}

TEST(EventDispatchTest, AttachAndDetachEventsAndChildOrder) {
    LuLayeredObject parent, a, b, c;
    std::vector<std::string> seen;
    struct Tracker {
        std::vector<std::string>* seen;
        std::string name;
        void On(LuEvent* e, bool*) { seen->push_back(name + std::to_string(e->type)); }
    };
    Tracker ta{&seen, "a"};
    a.Listen(LuEventType::kAttached, &ta, &Tracker::On);
    a.Listen(LuEventType::kDetaching, &ta, &Tracker::On);
    parent.AddChild(&a);
    parent.AddChild(&b);
    parent.AddChild(&c);
    parent.AddChild(&a);  // already there: stays in place, no second event
    EXPECT_EQ(parent.children(), (std::vector<LuLayeredObject*>{&a, &b, &c}));
    // An index past the end puts a at the back, behind b and c.
    parent.SetChildIndex(&a, 99);
    EXPECT_EQ(parent.children(), (std::vector<LuLayeredObject*>{&b, &c, &a}));
    {
        LuLayeredObject other;
        other.AddChild(&a);  // moves a, which is detached from parent first
    }                        // other's end detaches a again
    EXPECT_EQ(parent.children(), (std::vector<LuLayeredObject*>{&b, &c}));
    EXPECT_EQ(a.parent(), nullptr);
    // Four events only, each the name plus its type number: attach to parent, detach for the move,
    // attach to other, detach as other ends. The repeated AddChild added none.
    EXPECT_EQ(seen, (std::vector<std::string>{"a35", "a36", "a35", "a36"}));
}

TEST(PanelTreeTest, DestroyingAPanelDetachesItAndForgetsCaptureAndHover) {
    LuDisplayPanel root;
    root.SetSize(100, 100);
    auto child = std::make_unique<LuDisplayPanel>();
    child->SetSize(50, 50);
    root.AddChildPanel(child.get());
    root.ActivateTree();
    root.MouseMove(0, 10, 10);
    root.MouseDown(0, 0, 10, 10);
    ASSERT_EQ(root.Capture(), child.get());
    ASSERT_EQ(root.Hover(), child.get());
    // Destroying the child detaches it from root and clears the capture and hover that pointed at
    // it.
    child.reset();
    EXPECT_TRUE(root.children().empty());
    EXPECT_EQ(root.Capture(), nullptr);
    EXPECT_EQ(root.Hover(), nullptr);
    // With no capture left, the root handles the release itself and reports it handled.
    EXPECT_TRUE(root.MouseUp(0, 0, 10, 10));  // the root itself takes the release now
}

// Listeners that destroy or move the panel being handled: routing stops using it at once.
struct Destroyer {
    // Points at the owner of the panel to destroy, so a handler can free that panel mid-dispatch.
    std::unique_ptr<LuDisplayPanel>* target;
    void OnLeave(LuMouseLeaveEvent*, bool*) { target->reset(); }
    void OnEnter(LuMouseEnterEvent*, bool*) { target->reset(); }
    void OnUp(LuMouseUpEvent*, bool*) { target->reset(); }
    // Counts clicks that reach the panel; this must stay zero once OnUp has freed it.
    void OnClick(LuMouseClickEvent*, bool*) { ++clicks; }
    int clicks = 0;
};

TEST(PanelTreeTest, ListenersThatDestroyThePanelUnderThePointerEndItsHandling) {
    LuDisplayPanel root, first;
    root.SetSize(200, 100);
    first.SetSize(100, 100);
    root.AddChildPanel(&first);
    auto second = std::make_unique<LuDisplayPanel>();
    second->SetPosition(100, 0);
    second->SetSize(100, 100);
    root.AddChildPanel(second.get());
    root.ActivateTree();
    Destroyer onLeave{&second};
    first.Listen(&onLeave, &Destroyer::OnLeave);
    root.MouseMove(0, 10, 10);
    root.MouseMove(0, 150, 10);  // leaving first destroys second, the panel now hit
    // second was freed before its enter could be sent, so the hover is left empty rather than
    // pointing at the freed panel.
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(root.Hover(), nullptr);
    root.MouseMove(0, 160, 10);  // the root alone is under the pointer now
    // The root never becomes its own hover, even when nothing else is under the pointer.
    EXPECT_EQ(root.Hover(), nullptr);

    auto third = std::make_unique<LuDisplayPanel>();
    third->SetPosition(100, 0);
    third->SetSize(100, 100);
    root.AddChildPanel(third.get());
    // third joins a tree that was already activated, so it is activated on its own.
    third->ActivateTree();
    Destroyer onEnter{&third};
    third->Listen(&onEnter, &Destroyer::OnEnter);
    root.MouseMove(0, 10, 10);
    root.MouseMove(0, 150, 10);  // entering third destroys it
    // Routing must not touch third after its enter listener freed it.
    EXPECT_EQ(third, nullptr);

    auto fourth = std::make_unique<LuDisplayPanel>();
    fourth->SetPosition(100, 0);
    fourth->SetSize(100, 100);
    root.AddChildPanel(fourth.get());
    fourth->ActivateTree();
    Destroyer onUp{&fourth};
    fourth->Listen(&onUp, &Destroyer::OnUp);
    fourth->Listen(&onUp, &Destroyer::OnClick);
    // The press at (150,10) lands on fourth, which then holds the capture for the release.
    root.MouseDown(0, 0, 150, 10);
    root.MouseUp(0, 0, 150, 10);  // the up listener destroys the panel: no click follows
    EXPECT_EQ(fourth, nullptr);
    EXPECT_EQ(onUp.clicks, 0);
}

}  // namespace
