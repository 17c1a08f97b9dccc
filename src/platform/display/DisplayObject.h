#pragma once
#include <cstdint>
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
class RenderCache;    // what a renderer keeps of a cached container (display/RenderSupport.h)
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
    void setVisible(bool v);
    bool touchable() const { return touchable_; }
    void setTouchable(bool v) { touchable_ = v; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    BlendMode blendMode() const { return blendMode_; }
    void setBlendMode(BlendMode m);
    const std::shared_ptr<Filter>& filter() const { return filter_; }
    void setFilter(std::shared_ptr<Filter> f);  // null clears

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

    // Something of the object that shows on screen changed: whatever keeps a picture holding it
    // (the last frame on screen, a container drawn from its cache) is drawn again. The setters
    // call it; a subclass calls it when its own content changes.
    void setNeedsRedraw();
    // Whether render() draws anything of the object (hidden, transparent and flattened ones not).
    bool isDrawn() const { return visible_ && alpha_ > 0 && scaleX_ != 0 && scaleY_ != 0; }
    // Everything drawn anywhere changes at once: a filter changed in place, the fonts, the window.
    static void setAllNeedRedraw();
    // Counts setAllNeedRedraw calls; pictures kept from an older count are stale.
    static uint64_t redrawGeneration();
    // A clock that ticks with every change that shows; each object knows when it or anything
    // beneath it last changed.
    static uint64_t changeClock();
    uint64_t lastChange() const { return lastChange_; }

    std::shared_ptr<DisplayObject> sharedFromThis() { return shared_from_this(); }

    // Internal, for DisplayObjectContainer.
    void setParent(DisplayObjectContainer* p) { parent_ = p; }

    // Objects taken off the list while a frame or a dispatch runs stay alive until the frame
    // ends, so raw pointers held by running code (event targets, parents) stay valid.
    static void keepUntilFrameEnd(DisplayObjectPtr obj);
    static void setInFrame(bool inFrame);
    static void releaseDeferred();

    // The objects on `stage` that listen for ENTER_FRAME, in display-list order (parents before
    // their children, siblings bottom to top). Only the listeners are visited, not the list.
    static void collectEnterFrameTargets(const Stage& stage, std::vector<DisplayObjectPtr>& out);

protected:
    // A descendant changed, or (for a container) its own children did: a cached picture of this
    // object is stale. The stage takes it as the sign to draw the next frame.
    virtual void contentChanged() {}
    // Tells every ancestor (and the container this object is the mask of) that it changed.
    void notifyChange();
    // Sets a property and tells the ancestors when that can change the picture.
    template <class T>
    void assign(T& field, T value) {
        if (field == value) return;
        const bool was = isDrawn();
        field = value;
        if (was || isDrawn() || maskOwner_) notifyChange();
    }
    void listenerAdded(EventType type) override;

    bool disposed_ = false;

private:
    friend class DisplayObjectContainer;
    float x_ = 0, y_ = 0, pivotX_ = 0, pivotY_ = 0, scaleX_ = 1, scaleY_ = 1, rotation_ = 0, skewX_ = 0;
    float alpha_ = 1;
    bool visible_ = true, touchable_ = true;
    std::string name_;
    BlendMode blendMode_ = BlendMode::NORMAL;
    std::shared_ptr<Filter> filter_;
    DisplayObjectContainer* parent_ = nullptr;
    DisplayObjectContainer* maskOwner_ = nullptr;  // the container this object is the mask of
    uint64_t lastChange_ = 0;
    bool listensForFrames_ = false;                // in the enter-frame listener registry
};

class DisplayObjectContainer : public DisplayObject {
public:
    DisplayObjectContainer();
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
    void setClipRect(std::optional<Rect> r);
    void setClipX(float v);
    void setClipY(float v);

    // Mask: children draw only where the (unrotated) mask quad covers them. Null clears.
    const DisplayObjectPtr& mask() const { return mask_; }
    void setMask(DisplayObjectPtr m);

    // Draws the children into a picture of their own and shows that picture until something in
    // them changes or the container moves on the screen (made anew once that stood still for a
    // frame; while it changes every frame they draw as usual): for a layer that stays still while
    // the frames around it change (a zoomed scene). The container's clip, mask and position may
    // change freely; its alpha must stay 1. Only children that cover their bounds with an
    // opaque picture (a scene with its background), or that are the first thing drawn on the
    // screen, are kept so, and what they draw outside their bounds (particles) is cut; others
    // are drawn every frame as usual, as are they on a renderer that keeps no pictures. The
    // picture is kept, for when caching starts again, until the container is disposed.
    void setCacheAsPicture(bool on);
    bool cachesAsPicture() const { return cacheAsPicture_; }
    // Kept as a picture, the container will be scaled up to `scale` (its own scale: a zoom's
    // largest): the room for that picture is made ahead, a little in each frame, so that the
    // first zoom there costs no more than any other. 0 (the default): room is made as needed.
    void setLargestZoom(float scale) { largestZoom_ = scale; }
    float largestZoom() const { return largestZoom_; }
    // The same for the children from the bottom up to and including `child` (a screen and the
    // dim backdrop over it, under a dialog); the children above it draw as usual. Nothing is
    // kept while `child` is hidden; null stops it, and so does taking `child` away.
    void setCachedThrough(const DisplayObject* child);
    const DisplayObject* cachedThrough() const { return cachedThrough_; }

    // For renderers: what they keep of that picture between frames (null: none yet), how many
    // children from the bottom it holds now (0: none), whether those children are still as
    // they were at a change stamp, and the union of the bounds of those that draw.
    RenderCache* renderCache() const { return renderCache_.get(); }
    void setRenderCache(std::unique_ptr<RenderCache> cache);
    int cachedChildren() const;
    bool childrenUnchangedSince(uint64_t stamp, int count) const;
    Rect childrenBounds(int count) const;

    // The mask's rectangle in this container's coordinates (a mask off the list is placed in them).
    std::optional<Rect> maskRect() const;

    void dispose() override;  // disposes the children too
    DisplayObject* hitTest(Point local) override;
    Rect localBounds() const override;  // union of the children's bounds
    void render(RenderSupport& support, float parentAlpha) override;
    // Draws the children [from, to) (not the clip or mask) with `alpha` as the container's own
    // alpha; `to` -1: up to the last.
    void renderChildren(RenderSupport& support, float alpha, int from = 0, int to = -1);

protected:
    // The children changed: the picture of the container and of everything above it is stale.
    void childrenChanged();

private:
    std::vector<DisplayObjectPtr> children_;
    std::optional<Rect> clipRect_;
    DisplayObjectPtr mask_;
    bool cacheAsPicture_ = false;
    float largestZoom_ = 0;
    const DisplayObject* cachedThrough_ = nullptr;
    uint64_t childrenStamp_ = 0;  // the last change to the list of children itself
    std::unique_ptr<RenderCache> renderCache_;
};

// The plain container the game code builds with.
class Sprite : public DisplayObjectContainer {};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace platform
