// Panels, events and forms: the display panel base (geometry, state, cells, input routing,
// invalidation and painting of the panel tree).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/LuStr.h"
#include "engine/image/LuRect.h"
#include "engine/ui/LuLayeredObject.h"

class LuBaseImage;
class LuStdPanel;

// A sub-rectangle given by its corner and size.
struct LuPanelImageRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool InForce() const { return width > 0 && height > 0; }
};

// A rectangle placed in its parent's coordinates. It takes part in input, painting, invalidation and
// ticks only while active and visible. It may show one cell of a picture cut into equal cells
// stacked vertically (the picture itself is held by LuStdPanel).
class LuDisplayPanel : public LuLayeredObject {
public:
    LuDisplayPanel();
    // Detaches from a display-panel parent; children become roots without a capture.
    ~LuDisplayPanel() override;

    LuDisplayPanel* AsDisplayPanel() override { return this; }
    virtual LuStdPanel* AsStdPanel() { return nullptr; }

    // Event senders (buttons change their look before the event goes out).
    virtual bool FireClick();
    virtual bool FireMouseDown(int32_t button, int32_t flags, int32_t x, int32_t y);
    virtual bool FireMouseUp(int32_t button, int32_t flags, int32_t x, int32_t y);
    virtual bool FireMouseEnter();
    virtual bool FireMouseLeave();
    // One frame tick reached the panel (animated kinds step first).
    virtual bool TickEvent();

    virtual void Activate();
    virtual void Deactivate();
    virtual void Show();
    virtual void Hide();
    // Positions and sizes are kept within -kCoordinateLimit..kCoordinateLimit: far beyond any
    // screen, and small enough that the sums the tree makes of them (a position plus a size, the
    // positions of every ancestor) stay inside int32 whatever a caller asks for.
    static constexpr int32_t kCoordinateLimit = 1 << 20;
    virtual void SetPosition(int32_t x, int32_t y);
    virtual void SetSize(int32_t width, int32_t height);

    virtual bool HasImage() const { return false; }
    // True when the panel paints every pixel of its rectangle, so a parent need not paint under it.
    virtual bool IsOpaqueCover() const { return false; }
    virtual int32_t ImageX() const;
    virtual int32_t ImageY() const;
    virtual int32_t ImageWidth() const;
    virtual int32_t ImageHeight() const;
    virtual void SetNumBlock(int32_t n);
    virtual void SetBlockIndex(int32_t index);
    virtual void SetAutoSize(bool on);
    // Clears hover, capture and pressed, and marks the whole panel dirty, in the whole subtree.
    virtual void ResetInputState();
    virtual bool IsTransparentAt(int32_t x, int32_t y);
    virtual bool HitTest(int32_t x, int32_t y, bool needMouseControl);
    // Draws the local rectangle (x, y, width, height) with the local point (x, y) landing at
    // (destX, destY) of dest; true when it drew the panel itself.
    virtual bool DrawContent(LuBaseImage* dest, int32_t destX, int32_t destY, int32_t x, int32_t y, int32_t width,
                             int32_t height);
    // The form's "Text": a picture file name, an animation base name or a text line.
    virtual void SetText(const LuStrA& text) { text_ = text; }
    const LuStrA& Text() const { return text_; }

    // Input entry points, called on the root panel of the current screen with coordinates local to
    // the panel receiving the call. Each does nothing and answers false unless active and visible.
    bool MouseMove(int32_t buttons, int32_t x, int32_t y);
    bool MouseDown(int32_t button, int32_t flags, int32_t x, int32_t y);
    bool MouseUp(int32_t button, int32_t flags, int32_t x, int32_t y);
    // Stops at the first panel whose listener sets *handled.
    bool MouseWheel(int32_t delta, int32_t keys, int32_t x, int32_t y, bool* handled);
    bool KeyPress(int32_t character);
    bool KeyDown(int32_t code, int32_t flags);
    bool KeyUp(int32_t code, int32_t flags);
    void UpdateHover(int32_t x, int32_t y);
    void LeaveAll();
    // Ticks the children in child order, then this panel.
    void Tick();

    // Invalidation: marks the area here, in every overlapping panel below and in every ancestor.
    void InvalidateRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void InvalidateRect(const LuRect& rect);
    void InvalidateAll();
    void InvalidateInParent();

    void AddChildPanel(LuDisplayPanel* child);
    void RemoveChildPanel(LuDisplayPanel* child);
    void ActivateTree();
    void DeactivateTree();
    void SetCaptureTree(LuDisplayPanel* panel);
    void ClearCaptureTree();
    void UpdateFront();
    void UpdateFrontFromTop();

    // Painting into dest; (destX, destY) is where the panel's local origin lies in dest.
    bool Paint(LuBaseImage& dest, int32_t destX, int32_t destY, int32_t x, int32_t y, int32_t width, int32_t height);
    // The panel at its own position, then the dirty sets are cleared.
    bool PaintAll(LuBaseImage& dest);
    // The dirty areas of the subtree in local coordinates, clipped to the panel.
    void CollectDirty(LuRectSet& out);
    bool DrawDirty(LuBaseImage& dest, int32_t destX, int32_t destY);
    void ClearDirty();
    bool HasDirty() const;

    void LocalToScreen(int32_t& x, int32_t& y) const;
    void ScreenToLocal(int32_t& x, int32_t& y) const;

    // State.
    bool IsActive() const { return active_; }
    bool IsVisible() const { return visible_; }
    bool IsShown() const { return active_ && visible_; }
    bool KeyControl() const { return keyControl_; }
    void SetKeyControl(bool on) { keyControl_ = on; }
    bool MouseControl() const { return mouseControl_; }
    void SetMouseControl(bool on) { mouseControl_ = on; }
    bool MouseTrans() const { return mouseTrans_; }
    void SetMouseTrans(bool on) { mouseTrans_ = on; }
    bool IsFront() const { return front_; }
    // Only an owner of a root sets its front flag; the flags of the tree follow with UpdateFront.
    void SetFront(bool on) { front_ = on; }
    bool IsPressed() const { return pressed_; }
    int32_t X() const { return x_; }
    int32_t Y() const { return y_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    LuRect Rect() const { return {x_, y_, x_ + width_, y_ + height_}; }
    // The sub-rectangle of the picture the cells are cut from (x, y, width, height); in force only
    // while its width and height are both positive.
    const LuPanelImageRect& ImageRect() const { return imageRect_; }
    void SetImageRect(int32_t x, int32_t y, int32_t width, int32_t height);
    int32_t NumBlock() const { return numBlock_; }
    int32_t BlockIndex() const { return blockIndex_; }
    int32_t CellHeight() const { return ImageHeight() / numBlock_; }
    bool AutoSize() const { return autoSize_; }
    LuDisplayPanel* Capture() const { return capture_; }
    LuDisplayPanel* Hover() const { return hover_; }
    const LuRectSet& DirtySet() const { return dirty_; }
    int32_t Tag() const { return tag_; }
    void SetTag(int32_t tag) { tag_ = tag; }
    LuDisplayPanel* ParentPanel() const;
    LuDisplayPanel* TopPanel();
    bool IsInSubtree(const LuDisplayPanel* panel) const;

protected:
    // Draws the panel's own area `own` (local); the default draws nothing.
    virtual bool PaintOwn(LuBaseImage& dest, int32_t destX, int32_t destY, const LuRect& own);
    // Dispatches a plain event of the type on this panel.
    bool SendEvent(int32_t type);
    bool batch() const { return batch_; }

private:
    LuDisplayPanel* ChildPanelAt(size_t index) const;
    LuDisplayPanel* FrontChild() const;
    LuDisplayPanel* HitChild(int32_t x, int32_t y);
    void MarkHere(const LuRect& rect, const LuDisplayPanel* skip);
    void InvalidateUp(const LuRect& rect);
    void InvalidateFromChild(const LuDisplayPanel* child, const LuRect& rect);
    void InvalidateDown(const LuRect& rect);
    void ClearCaptureIfInside();
    void FireUpAndClick(int32_t button, int32_t flags, int32_t x, int32_t y, bool wasPressed);
    void SizeToCell();

    bool active_ = false;
    bool visible_ = true;
    bool keyControl_ = false;
    bool mouseControl_ = true;
    bool mouseTrans_ = false;
    bool front_ = false;
    bool pressed_ = false;
    int32_t x_ = 0, y_ = 0;
    int32_t width_ = 0, height_ = 0;
    LuPanelImageRect imageRect_;
    int32_t numBlock_ = 1;
    int32_t blockIndex_ = 0;
    bool autoSize_ = true;
    LuDisplayPanel* capture_ = nullptr;
    LuDisplayPanel* hover_ = nullptr;
    // Expires when the panel is destroyed: input routing checks it after every listener it runs,
    // since a listener may destroy or move the panel that is being handled.
    std::shared_ptr<char> life_ = std::make_shared<char>(0);
    bool batch_ = false;
    LuRectSet dirty_;
    LuStrA text_;
    int32_t tag_ = 0;

    friend class LuStdPanel;
};
