#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/display/Event.h"

namespace platform {

class DisplayObjectContainer;
class Stage;
class Filter;
class RenderSupport;  // the renderer's drawing context (display/RenderSupport.h)
class DisplayObject;
using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

enum class BlendMode { NORMAL, NONE, ERASE, ADD };

// A node of the display list. Objects are shared: made with std::make_shared, held by their
// parent and by any field that needs them; the parent link is non-owning. dispose() makes an
// object inert (listeners dropped, textures released, taken off its parent); calling into a
// disposed object is harmless.
class DisplayObject : public EventDispatcher, public std::enable_shared_from_this<DisplayObject> {
public:
    DisplayObject();
    ~DisplayObject() override;

    float x() const { return x_; }
    void setX(float v);
    float y() const { return y_; }
    void setY(float v);
    void setPosition(float x, float y);
    float pivotX() const { return pivotX_; }
    void setPivotX(float v);
    float pivotY() const { return pivotY_; }
    void setPivotY(float v);
    float scaleX() const { return scaleX_; }
    void setScaleX(float v);
    float scaleY() const { return scaleY_; }
    void setScaleY(float v);
    void setScale(float v);  // both axes
    float rotation() const { return rotation_; }  // degrees
    void setRotation(float degrees);
    float skewX() const { return skewX_; }  // degrees
    void setSkewX(float degrees);
    float alpha() const { return alpha_; }
    void setAlpha(float v);  // held within 0..1
    bool visible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    bool touchable() const { return touchable_; }
    void setTouchable(bool v) { touchable_ = v; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    BlendMode blendMode() const { return blendMode_; }
    void setBlendMode(BlendMode m) { blendMode_ = m; }
    const std::shared_ptr<Filter>& filter() const { return filter_; }
    void setFilter(std::shared_ptr<Filter> f) { filter_ = std::move(f); }  // null clears

    // Size in the parent's space; setting it changes the scale.
    float width() const;
    void setWidth(float v);
    float height() const;
    void setHeight(float v);

    // Bounds in the space of `targetSpace` (null: the stage / global space).
    Rect getBounds(const DisplayObject* targetSpace) const;
    Point localToGlobal(Point local) const;
    Point globalToLocal(Point global) const;
    Matrix transformationMatrix() const;                   // local -> parent
    Matrix getTransformationMatrix(const DisplayObject* targetSpace) const;  // local -> target

    DisplayObjectContainer* parent() const { return parent_; }
    Stage* stage() const;
    DisplayObject* root() const;
    void removeFromParent(bool dispose = false);

    virtual void dispose();
    bool isDisposed() const { return disposed_; }

    // Hit test in local coordinates: the object hit, or null. Visible, touchable objects only;
    // alpha never excludes. Subclasses may override (pixel hit areas, widened bounds).
    virtual DisplayObject* hitTest(Point local);

    // Local bounds of the object's own content (without children's transform applied above it).
    virtual Rect localBounds() const { return {}; }

    // Dispatch with bubbling through the ancestors when the event bubbles.
    void dispatchEvent(Event& event) override;

    // Renders the object; the renderer calls this with the object's transform already applied.
    virtual void render(RenderSupport& support, float parentAlpha) {}

    std::shared_ptr<DisplayObject> sharedFromThis() { return shared_from_this(); }

    // Internal, for DisplayObjectContainer.
    void setParent(DisplayObjectContainer* p) { parent_ = p; }

    // Objects taken off the list while a frame or a dispatch runs stay alive until the frame
    // ends, so raw pointers held by running code (event targets, parents) stay valid.
    static void keepUntilFrameEnd(DisplayObjectPtr obj);
    static void setInFrame(bool inFrame);
    static void releaseDeferred();

protected:
    bool disposed_ = false;

private:
    float x_ = 0, y_ = 0, pivotX_ = 0, pivotY_ = 0, scaleX_ = 1, scaleY_ = 1, rotation_ = 0, skewX_ = 0;
    float alpha_ = 1;
    bool visible_ = true, touchable_ = true;
    std::string name_;
    BlendMode blendMode_ = BlendMode::NORMAL;
    std::shared_ptr<Filter> filter_;
    DisplayObjectContainer* parent_ = nullptr;
};

class DisplayObjectContainer : public DisplayObject {
public:
    ~DisplayObjectContainer() override;

    // Adding a child that is already here moves it to the top.
    DisplayObject* addChild(DisplayObjectPtr child);
    DisplayObject* addChildAt(DisplayObjectPtr child, int index);
    // Takes the child out and inserts it at `index` of the remaining list.
    void setChildIndex(DisplayObject* child, int index);
    int getChildIndex(const DisplayObject* child) const;  // -1 when not a child
    DisplayObjectPtr removeChild(DisplayObject* child, bool dispose = false);
    DisplayObjectPtr removeChildAt(int index, bool dispose = false);
    void removeChildren(bool dispose = false);
    DisplayObjectPtr getChildAt(int index) const;
    DisplayObjectPtr getChildByName(const std::string& name) const;
    int numChildren() const { return static_cast<int>(children_.size()); }
    bool contains(const DisplayObject* obj) const;  // itself or a descendant
    const std::vector<DisplayObjectPtr>& children() const { return children_; }

    // Clip rectangle in local coordinates; it clips drawing and hit tests of the children.
    const std::optional<Rect>& clipRect() const { return clipRect_; }
    void setClipRect(std::optional<Rect> r) { clipRect_ = r; }
    void setClipX(float v);
    void setClipY(float v);

    // Mask: children draw only where the (unrotated) mask quad covers them. Null clears.
    const DisplayObjectPtr& mask() const { return mask_; }
    void setMask(DisplayObjectPtr m) { mask_ = std::move(m); }

    // The mask's rectangle in this container's coordinates (a mask off the list is placed in them).
    std::optional<Rect> maskRect() const;

    void dispose() override;  // disposes the children too
    DisplayObject* hitTest(Point local) override;
    Rect localBounds() const override;  // union of the children's bounds
    void render(RenderSupport& support, float parentAlpha) override;

private:
    std::vector<DisplayObjectPtr> children_;
    std::optional<Rect> clipRect_;
    DisplayObjectPtr mask_;
};

// The plain container the game code builds with.
class Sprite : public DisplayObjectContainer {};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace platform
