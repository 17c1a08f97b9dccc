/*
 * Holds the display list's tree: it places objects, measures and hit-tests them, passes events up
 * through parents, and draws containers child by child. A change that can show goes through
 * notifyChange, which stamps the object and its ancestors from one shared clock, so a cached
 * picture can be checked by comparing stamps. Edits to the tree also raise a structure counter,
 * which tells the enter-frame order to rebuild. Objects removed during a frame or dispatch go to a
 * deferred list that releaseDeferred empties. All of this state is static and used without
 * locking.
 */
#include "platform/display/DisplayObject.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "platform/display/Filter.h"
#include "platform/display/RenderSupport.h"
#include "platform/display/Stage.h"

namespace platform {
namespace {

constexpr float DEG = 3.14159265358979f / 180.0f;

bool inFrame = false;
std::vector<DisplayObjectPtr>& deferred() {
    static std::vector<DisplayObjectPtr> d;
    return d;
}

// The change clock starts at 1 while an object's stamp starts at 0, so an object that never
// changed is older than any reading of the clock.
uint64_t redrawGen = 1;
uint64_t changeTicks = 1;

// Objects that ever had an ENTER_FRAME listener, until they die; and their display-list order,
// worked out again only after a child was added, removed or moved somewhere, or the set changed.
std::vector<DisplayObject*>& frameListeners() {
    // These are raw pointers, so listening for frames doesn't keep an object alive; the destructor
    // has to take it out again.
    static std::vector<DisplayObject*> v;
    return v;
}
uint64_t structureGen = 1;
// The cached order is valid only for one structureGen value and one stage. gen starts at 0 and
// structureGen at 1, so the first request builds it.
struct FrameOrder {
    uint64_t gen = 0;
    const Stage* stage = nullptr;
    std::vector<DisplayObject*> order;
    std::vector<std::pair<std::vector<int>, DisplayObject*>> scratch;
};
FrameOrder& frameOrder() {
    static FrameOrder f;
    return f;
}

// Transforms all four corners and takes their extremes, since a rotation can make any corner the
// outermost. A 10 by 4 rectangle at the origin turned by 90 degrees has corners at x 0 and -4 and
// y 0 and 10, giving {-4, 0, 4, 10}.
Rect transformRect(const Rect& r, const Matrix& m) {
    Point p[4] = {m.transform({r.x, r.y}), m.transform({r.right(), r.y}), m.transform({r.x, r.bottom()}),
                  m.transform({r.right(), r.bottom()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// A rectangle without size still counts as a point: {0, 0, 0, 0} united with {10, 10, 5, 5} gives
// {0, 0, 15, 15}. Callers that don't want this must leave such rectangles out first.
Rect unite(const Rect& a, const Rect& b) {
    float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    float x1 = std::max(a.right(), b.right()), y1 = std::max(a.bottom(), b.bottom());
    return {x0, y0, x1 - x0, y1 - y0};
}

bool invertedBy(const std::shared_ptr<Filter>& f) {
    auto* cmf = dynamic_cast<const ColorMatrixFilter*>(f.get());
    return cmf && cmf->isInverted();
}

// Sends a non-bubbling event to every listening object of a subtree (added to / removed from stage).
void broadcast(DisplayObject& root, EventType type) {
    // The listeners are gathered before the first handler runs, because handlers may change the
    // tree. targets only holds references so that the pointers in raw stay valid. An object that
    // an earlier handler took off the list still gets its event if it still listens.
    std::vector<DisplayObjectPtr> targets;
    std::vector<DisplayObject*> raw;
    auto collect = [&](auto& self, DisplayObject& o) -> void {
        if (o.hasEventListener(type)) {
            raw.push_back(&o);
            targets.push_back(o.weak_from_this().lock());
        }
        if (auto* c = dynamic_cast<DisplayObjectContainer*>(&o))
            for (auto& ch : c->children()) self(self, *ch);
    };
    collect(collect, root);
    for (auto* o : raw) {
        // Each object needs a fresh event, because dispatchEvent sets the target only when none is
        // set yet.
        Event e(type);
        o->dispatchEvent(e);
    }
}

}  // namespace

// ---- DisplayObject -------------------------------------------------------------------------------

DisplayObject::DisplayObject() = default;

DisplayObject::~DisplayObject() {
    // Raising structureGen matters as much as the erase: the cached frame order holds the same raw
    // pointer and must be rebuilt before it is used again.
    if (listensForFrames_) {
        auto& v = frameListeners();
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        ++structureGen;
    }
}

void DisplayObject::setX(float v) { assign(x_, v); }
void DisplayObject::setY(float v) { assign(y_, v); }
void DisplayObject::setPosition(float x, float y) {
    if (x == x_ && y == y_) return;
    x_ = x;
    y_ = y;
    setNeedsRedraw();
}
void DisplayObject::setPivotX(float v) { assign(pivotX_, v); }
void DisplayObject::setPivotY(float v) { assign(pivotY_, v); }
void DisplayObject::setScaleX(float v) { assign(scaleX_, v); }
void DisplayObject::setScaleY(float v) { assign(scaleY_, v); }
void DisplayObject::setScale(float v) {
    if (scaleX_ == v && scaleY_ == v) return;
    // Scale decides whether the object is drawn, so the state before counts too: going from 1 to 0
    // must still tell the ancestors that the object vanished. A mask reports even when it isn't
    // drawn, since its bounds shape its owner.
    const bool was = isDrawn();
    scaleX_ = scaleY_ = v;
    if (was || isDrawn() || maskOwner_) notifyChange();
}
void DisplayObject::setRotation(float degrees) { assign(rotation_, degrees); }
void DisplayObject::setSkewX(float degrees) { assign(skewX_, degrees); }
void DisplayObject::setAlpha(float v) { assign(alpha_, std::clamp(v, 0.0f, 1.0f)); }
void DisplayObject::setVisible(bool v) { assign(visible_, v); }
void DisplayObject::setBlendMode(BlendMode m) { assign(blendMode_, m); }

void DisplayObject::setFilter(std::shared_ptr<Filter> f) {
    // Compares pointers only, so setting the same filter again after altering its values reports
    // nothing; setAllNeedRedraw serves that case.
    if (f == filter_) return;
    filter_ = std::move(f);
    setNeedsRedraw();
}

void DisplayObject::setNeedsRedraw() {
    if (isDrawn() || maskOwner_) notifyChange();
}

// Stamps this object and its ancestors with one tick. The walk stops after the first ancestor that
// isn't drawn, having stamped it as well, so a picture that includes it can be recognised as stale
// later. Any mask on the way also passes the change to the container it shapes, which need not be
// an ancestor.
void DisplayObject::notifyChange() {
    if (maskOwner_) maskOwner_->setNeedsRedraw();
    const uint64_t now = ++changeTicks;
    lastChange_ = now;
    if (!parent_) {
        contentChanged();  // a root changed itself: the stage draws again
        return;
    }
    // Above a hidden ancestor nothing of the change shows (a picture kept of it is stale all the
    // same: the ancestor's stamp says so).
    for (DisplayObject* p = parent_; p; p = p->parent_) {
        p->lastChange_ = now;
        p->contentChanged();
        if (p->maskOwner_) p->maskOwner_->setNeedsRedraw();
        if (!p->isDrawn()) return;
    }
}

void DisplayObject::setAllNeedRedraw() { ++redrawGen; }
uint64_t DisplayObject::redrawGeneration() { return redrawGen; }
uint64_t DisplayObject::changeClock() { return changeTicks; }

void DisplayObject::listenerAdded(EventType type) {
    // An object registers once and stays registered after its listeners go;
    // collectEnterFrameTargets skips it while it has none.
    if (type != EventType::ENTER_FRAME || listensForFrames_) return;
    listensForFrames_ = true;
    frameListeners().push_back(this);
    ++structureGen;
}

void DisplayObject::collectEnterFrameTargets(const Stage& stage, std::vector<DisplayObjectPtr>& out) {
    FrameOrder& f = frameOrder();
    if (f.gen != structureGen || f.stage != &stage) {
        f.gen = structureGen;
        f.stage = &stage;
        f.scratch.clear();
        for (DisplayObject* o : frameListeners()) {
            if (o->root() != &stage) continue;
            // The path lists child indices from the stage down, and sorting paths gives
            // display-list order. With {0}, {0, 2} and {1}, the parent {0} comes first because a
            // prefix sorts before its extensions, then its child, then the next sibling. The stage
            // itself has an empty path and comes first.
            std::vector<int> path;
            for (const DisplayObject* c = o; c->parent(); c = c->parent()) path.push_back(c->parent()->getChildIndex(c));
            std::reverse(path.begin(), path.end());
            f.scratch.emplace_back(std::move(path), o);
        }
        std::sort(f.scratch.begin(), f.scratch.end());
        f.order.clear();
        for (auto& [path, o] : f.scratch) f.order.push_back(o);
    }
    for (DisplayObject* o : f.order) {
        // Checked on every call, not just on a rebuild, since disposing an object or dropping its
        // listeners doesn't by itself raise structureGen. The strong pointers handed out keep the
        // targets alive while the caller runs their handlers.
        if (o->isDisposed() || !o->hasEventListener(EventType::ENTER_FRAME)) continue;
        if (DisplayObjectPtr p = o->weak_from_this().lock()) out.push_back(std::move(p));
    }
}

Matrix DisplayObject::transformationMatrix() const {
    Matrix m;
    // Without rotation or skew, b and c keep the zero of the default matrix and no sine or cosine
    // is needed.
    if (rotation_ == 0 && skewX_ == 0) {
        m.a = scaleX_;
        m.d = scaleY_;
    } else {
        float r = rotation_ * DEG, k = skewX_ * DEG;
        m.a = scaleX_ * std::cos(r);
        m.b = scaleX_ * std::sin(r);
        m.c = -scaleY_ * std::sin(k + r);
        m.d = scaleY_ * std::cos(k + r);
    }
    // Chosen so that the pivot lands exactly on (x, y). With x 100, pivotX 10 and scaleX 2, tx is
    // 80, and local x 10 maps to 10 * 2 + 80 = 100.
    m.tx = x_ - pivotX_ * m.a - pivotY_ * m.c;
    m.ty = y_ - pivotX_ * m.b - pivotY_ * m.d;
    return m;
}

Matrix DisplayObject::getTransformationMatrix(const DisplayObject* targetSpace) const {
    if (targetSpace == this) return {};
    Matrix m;
    const DisplayObject* o = this;
    while (o && o != targetSpace) {
        // Each parent's matrix goes on the left, so a point passes through the innermost transform
        // first. For a null target the loop runs past the root and includes the root's own matrix.
        m = o->transformationMatrix() * m;
        o = o->parent();
    }
    if (o == targetSpace) return m;  // an ancestor, or the root's space for null
    // The target isn't an ancestor, so m now leads to global space, and the inverse of the
    // target's global matrix leads from there down into the target. The inner call passes null and
    // therefore can't come back to this line.
    return targetSpace->getTransformationMatrix(nullptr).inverted() * m;
}

// A container is measured child by child directly in the target space, which fits tighter under
// rotation than transforming one combined box. Hidden children count too. An empty container gives
// a point of no size at its origin.
Rect DisplayObject::getBounds(const DisplayObject* targetSpace) const {
    if (auto* c = dynamic_cast<const DisplayObjectContainer*>(this)) {
        if (c->numChildren() == 0) {
            Point p = getTransformationMatrix(targetSpace).transform({0, 0});
            return {p.x, p.y, 0, 0};
        }
        Rect r = c->children()[0]->getBounds(targetSpace);
        for (std::size_t i = 1; i < c->children().size(); ++i) r = unite(r, c->children()[i]->getBounds(targetSpace));
        return r;
    }
    return transformRect(localBounds(), getTransformationMatrix(targetSpace));
}

float DisplayObject::width() const { return getBounds(parent_).width; }
float DisplayObject::height() const { return getBounds(parent_).height; }

// Scales by the ratio of wanted to current width: 50 wide at scaleX 0.5, set to 200, gives 0.5 * 4
// = 2. At width 0 there is no ratio, so the unscaled content width is used instead, and if that is
// 0 too nothing changes.
void DisplayObject::setWidth(float v) {
    float current = width();
    if (current != 0) {
        setScaleX(scaleX_ * (v / current));
    } else {
        float natural = localBounds().width;
        if (natural != 0) setScaleX(v / natural);
    }
}

void DisplayObject::setHeight(float v) {
    float current = height();
    if (current != 0) {
        setScaleY(scaleY_ * (v / current));
    } else {
        float natural = localBounds().height;
        if (natural != 0) setScaleY(v / natural);
    }
}

Point DisplayObject::localToGlobal(Point local) const { return getTransformationMatrix(nullptr).transform(local); }
Point DisplayObject::globalToLocal(Point global) const {
    return getTransformationMatrix(nullptr).inverted().transform(global);
}

DisplayObject* DisplayObject::root() const {
    const DisplayObject* o = this;
    while (o->parent()) o = o->parent();
    return const_cast<DisplayObject*>(o);
}

Stage* DisplayObject::stage() const { return dynamic_cast<Stage*>(root()); }

void DisplayObject::removeFromParent(bool dispose) {
    if (parent_) parent_->removeChild(this, dispose);
    else if (dispose) this->dispose();
}

void DisplayObject::dispose() {
    DisplayObjectPtr self = weak_from_this().lock();  // the parent may hold the last reference
    // The object's own listeners go before it leaves its parent, so they don't hear the REMOVED
    // event, while its ancestors still do.
    disposed_ = true;
    filter_.reset();
    removeEventListeners();
    removeFromParent();
}

DisplayObject* DisplayObject::hitTest(Point local) {
    if (!visible_ || !touchable_) return nullptr;
    return localBounds().contains(local.x, local.y) ? this : nullptr;
}

void DisplayObject::dispatchEvent(Event& event) {
    // Build the chain first: handlers may move or drop objects on the way up.
    static std::deque<std::vector<DisplayObjectPtr>> holds;
    // One chain per nesting level, kept for reuse so that bubbling rarely allocates. It is a deque
    // because a handler may dispatch again and add a level, and that must not move the chain the
    // outer loop is still walking.
    static std::deque<std::vector<DisplayObject*>> chains;
    static std::size_t depth = 0;
    if (!event.target()) event.setTarget(this);
    if (!event.bubbles() || !parent_) {
        DisplayObjectPtr self = weak_from_this().lock();
        event.setCurrentTarget(this);
        invokeListeners(event);
        return;
    }
    std::size_t d = depth++;
    while (chains.size() <= d) {
        chains.emplace_back();
        holds.emplace_back();
    }
    for (DisplayObject* o = this; o; o = o->parent()) {
        chains[d].push_back(o);
        holds[d].push_back(o->weak_from_this().lock());
    }
    for (DisplayObject* o : chains[d]) {
        event.setCurrentTarget(o);
        o->invokeListeners(event);
        if (event.stopsPropagation()) break;
    }
    // Emptied before depth drops: releasing the last reference may run code that dispatches, and
    // it must get a level of its own.
    chains[d].clear();
    holds[d].clear();
    --depth;
}

void DisplayObject::keepUntilFrameEnd(DisplayObjectPtr obj) {
    if (obj) deferred().push_back(std::move(obj));
}

void DisplayObject::setInFrame(bool f) { inFrame = f; }

void DisplayObject::releaseDeferred() {
    // Releasing may drop further objects into the list; loop until it stays empty.
    while (!deferred().empty()) {
        // Swapped out first, so objects released by these destructors are appended to the shared
        // list and not to the batch being destroyed.
        std::vector<DisplayObjectPtr> batch;
        batch.swap(deferred());
    }
}

// ---- DisplayObjectContainer ----------------------------------------------------------------------

DisplayObjectContainer::DisplayObjectContainer() = default;

DisplayObjectContainer::~DisplayObjectContainer() {
    // Children may outlive the container when other code holds them, so their non-owning parent
    // link is cleared here.
    for (auto& c : children_)
        if (c->parent() == this) c->setParent(nullptr);
    if (mask_ && mask_->maskOwner_ == this) mask_->maskOwner_ = nullptr;
}

void DisplayObjectContainer::childrenChanged() {
    // The container's own contentChanged is called here because notifyChange calls it only on
    // ancestors, or on an object without a parent.
    childrenStamp_ = ++changeTicks;
    contentChanged();
    if (isDrawn() || maskOwner_) notifyChange();
}

void DisplayObjectContainer::setCacheAsPicture(bool on) {
    if (on == cacheAsPicture_) return;
    cacheAsPicture_ = on;
    setNeedsRedraw();
}

void DisplayObjectContainer::setCachedThrough(const DisplayObject* child) {
    if (child == cachedThrough_) return;
    cachedThrough_ = child;
    setNeedsRedraw();
}

int DisplayObjectContainer::cachedChildren() const {
    if (cacheAsPicture_) return numChildren();
    // A hidden backdrop keeps nothing: the screen beneath it is drawn as usual.
    return cachedThrough_ && cachedThrough_->isDrawn() ? getChildIndex(cachedThrough_) + 1 : 0;
}

// A change to the list itself counts wherever it happened, even above the first count children.
// Deeper changes are seen through the child's own stamp, which notifyChange raises for its
// descendants.
bool DisplayObjectContainer::childrenUnchangedSince(uint64_t stamp, int count) const {
    if (childrenStamp_ > stamp) return false;
    for (int i = 0; i < count && i < numChildren(); ++i)
        if (children_[i]->lastChange_ > stamp) return false;
    return true;
}

Rect DisplayObjectContainer::childrenBounds(int count) const {
    Rect r;
    // Tells "nothing yet" from a real rectangle; uniting with the default one would pull the
    // origin into the result.
    bool any = false;
    for (int i = 0; i < count && i < numChildren(); ++i) {
        const DisplayObject* c = children_[i].get();
        if (c == mask_.get() || !c->isDrawn()) continue;
        const Rect b = c->getBounds(this);
        if (b.width == 0 && b.height == 0) continue;  // an empty container, which draws nothing
        r = any ? unite(r, b) : b;
        any = true;
    }
    return r;
}

void DisplayObjectContainer::setRenderCache(std::unique_ptr<RenderCache> cache) { renderCache_ = std::move(cache); }

DisplayObject* DisplayObjectContainer::addChild(DisplayObjectPtr child) {
    return addChildAt(std::move(child), numChildren());
}

DisplayObject* DisplayObjectContainer::addChildAt(DisplayObjectPtr child, int index) {
    if (!child) return nullptr;
    DisplayObject* raw = child.get();
    if (raw->parent() == this) {
        setChildIndex(raw, index);
        return raw;
    }
    // Never put an ancestor inside its own subtree.
    if (auto* c = dynamic_cast<DisplayObjectContainer*>(raw); c && c->contains(this)) return raw;
    // Its handlers may change this container's list as well, so the index is clamped only
    // afterwards.
    raw->removeFromParent();
    index = std::clamp(index, 0, numChildren());
    children_.insert(children_.begin() + index, child);
    raw->setParent(this);
    ++structureGen;
    if (raw->isDrawn()) childrenChanged();
    Event added(EventType::ADDED, true);
    raw->dispatchEvent(added);
    // The ADDED handlers may have moved the child again, so it is told about the stage only if it
    // is still here.
    if (stage() && raw->parent() == this) broadcast(*raw, EventType::ADDED_TO_STAGE);
    return raw;
}

void DisplayObjectContainer::setChildIndex(DisplayObject* child, int index) {
    int old = getChildIndex(child);
    if (old < 0) return;
    DisplayObjectPtr keep = children_[old];
    // The index refers to the list without the child: moving A to 2 in A, B, C leaves B, C and
    // then gives B, C, A. An index past the end, as addChild passes for a child already here, is
    // clamped to the top.
    children_.erase(children_.begin() + old);
    index = std::clamp(index, 0, numChildren());
    children_.insert(children_.begin() + index, std::move(keep));
    if (index == old) return;
    ++structureGen;
    if (child->isDrawn()) childrenChanged();
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return static_cast<int>(i);
    return -1;
}

DisplayObjectPtr DisplayObjectContainer::removeChild(DisplayObject* child, bool dispose) {
    int index = getChildIndex(child);
    if (index < 0) return nullptr;
    DisplayObjectPtr keep = children_[index];
    // Both events go out while the child is still attached, so REMOVED can bubble through the old
    // ancestors and handlers can still reach the stage.
    Event removed(EventType::REMOVED, true);
    child->dispatchEvent(removed);
    if (stage()) broadcast(*child, EventType::REMOVED_FROM_STAGE);
    // A handler may have moved the child meanwhile.
    index = getChildIndex(child);
    if (index >= 0) {
        children_.erase(children_.begin() + index);
        child->setParent(nullptr);
        if (child == cachedThrough_) setCachedThrough(nullptr);
        ++structureGen;
        if (child->isDrawn()) childrenChanged();
    }
    if (dispose) child->dispose();
    // Callers further up the stack may hold raw pointers to the child, so during a frame or
    // dispatch it outlives even a discarded return value.
    if (inFrame || EventDispatcher::isDispatching()) keepUntilFrameEnd(keep);
    return keep;
}

DisplayObjectPtr DisplayObjectContainer::removeChildAt(int index, bool dispose) {
    if (index < 0 || index >= numChildren()) return nullptr;
    return removeChild(children_[index].get(), dispose);
}

void DisplayObjectContainer::removeChildren(bool dispose) {
    while (!children_.empty()) removeChild(children_.back().get(), dispose);
}

DisplayObjectPtr DisplayObjectContainer::getChildAt(int index) const {
    if (index < 0 || index >= numChildren()) return nullptr;
    return children_[index];
}

DisplayObjectPtr DisplayObjectContainer::getChildByName(const std::string& name) const {
    for (auto& c : children_)
        if (c->name() == name) return c;
    return nullptr;
}

bool DisplayObjectContainer::contains(const DisplayObject* obj) const {
    for (const DisplayObject* o = obj; o; o = o->parent())
        if (o == this) return true;
    return false;
}

void DisplayObjectContainer::setClipRect(std::optional<Rect> r) {
    if (r == clipRect_) return;
    clipRect_ = r;
    setNeedsRedraw();
}

void DisplayObjectContainer::setClipX(float v) {
    if (!clipRect_ || clipRect_->x == v) return;
    clipRect_->x = v;
    setNeedsRedraw();
}
void DisplayObjectContainer::setClipY(float v) {
    if (!clipRect_ || clipRect_->y == v) return;
    clipRect_->y = v;
    setNeedsRedraw();
}

void DisplayObjectContainer::setMask(DisplayObjectPtr m) {
    if (m == mask_) return;
    // The link is cleared only if it still points here, as the same object may since have become
    // another container's mask.
    if (mask_ && mask_->maskOwner_ == this) mask_->maskOwner_ = nullptr;
    mask_ = std::move(m);
    if (mask_) mask_->maskOwner_ = this;
    setNeedsRedraw();
}

std::optional<Rect> DisplayObjectContainer::maskRect() const {
    if (!mask_) return std::nullopt;
    // A mask without a parent has only its own transform, so its bounds in the null space already
    // are this container's coordinates.
    return mask_->parent() ? mask_->getBounds(this) : mask_->getBounds(nullptr);
}

void DisplayObjectContainer::dispose() {
    // Works on a copy because each child takes itself out of children_ as it is disposed. This
    // container's listeners are dropped last, in the base call, so they still hear the children's
    // REMOVED events.
    std::vector<DisplayObjectPtr> kids = children_;
    for (auto& c : kids) c->dispose();
    if (mask_ && mask_->maskOwner_ == this) mask_->maskOwner_ = nullptr;
    mask_.reset();
    cachedThrough_ = nullptr;
    renderCache_.reset();
    DisplayObject::dispose();
}

DisplayObject* DisplayObjectContainer::hitTest(Point local) {
    if (!visible() || !touchable()) return nullptr;
    if (clipRect_ && !clipRect_->contains(local.x, local.y)) return nullptr;
    if (mask_) {
        auto r = maskRect();
        if (!r->contains(local.x, local.y)) return nullptr;
    }
    // Goes from the top child down, so what is drawn last is hit first. The container itself is
    // never the result: a point that misses every child gives null.
    for (int i = numChildren() - 1; i >= 0; --i) {
        DisplayObject* c = children_[i].get();
        if (!c->visible() || !c->touchable() || c == mask_.get()) continue;
        Matrix m = c->transformationMatrix();
        // A zero determinant, as with a scale of 0, has no inverse to bring the point into the
        // child's space.
        if (m.a * m.d - m.b * m.c == 0) continue;
        if (DisplayObject* hit = c->hitTest(m.inverted().transform(local))) return hit;
    }
    return nullptr;
}

Rect DisplayObjectContainer::localBounds() const {
    if (children_.empty()) return {};
    Rect r = children_[0]->getBounds(this);
    for (std::size_t i = 1; i < children_.size(); ++i) r = unite(r, children_[i]->getBounds(this));
    return r;
}

void DisplayObjectContainer::render(RenderSupport& support, float parentAlpha) {
    if (children_.empty()) return;
    float a = parentAlpha * alpha();
    if (clipRect_) support.pushClipRect(*clipRect_);
    std::optional<Rect> m = maskRect();
    if (m) support.pushMask(*m);
    // When drawCached returns true, the bottom children are taken as drawn and only those from
    // index cached upwards follow; when it returns false, all are drawn as usual. Either way this
    // happens inside the clip and mask, which are popped in reverse order.
    const int cached = cacheAsPicture_ || cachedThrough_ ? cachedChildren() : 0;
    if (cached > 0 && support.drawCached(*this, cached, a)) renderChildren(support, a, cached);
    else renderChildren(support, a);
    if (m) support.popMask();
    if (clipRect_) support.popClipRect();
}

void DisplayObjectContainer::renderChildren(RenderSupport& support, float a, int from, int to) {
    const std::size_t end = to < 0 ? children_.size() : std::min(children_.size(), static_cast<std::size_t>(to));
    for (std::size_t i = static_cast<std::size_t>(std::max(0, from)); i < end; ++i) {
        DisplayObject* c = children_[i].get();
        // A mask kept on the list only shapes its container; it is never drawn itself.
        if (!c->isDrawn() || c == mask_.get()) continue;
        bool invert = invertedBy(c->filter());
        if (invert) support.pushInvert();
        support.pushMatrix(c->transformationMatrix());
        c->render(support, a);
        support.popMatrix();
        if (invert) support.popInvert();
    }
}

}  // namespace platform
