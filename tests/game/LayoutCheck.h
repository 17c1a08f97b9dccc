// Reads the laid-out screen off the display list: every text drawn, where its box is and where
// its text landed, and the pictures and rules a screen puts beside them. The layout tests check
// that texts stay inside their boxes and the stage, that no two overlap, and that a frame's parts
// sit inside the frame.
#pragma once
#include <cstdio>
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/TextField.h"

namespace layoutcheck {

// A text on screen.
struct DrawnText {
    const platform::TextField* field = nullptr;
    std::string name, text;
    platform::Rect box, drawn;
    int order = 0;  // drawing order: later ones draw above
};

// Something a text must keep clear of: a picture, a rule, a button.
struct Part {
    std::string name;
    const platform::DisplayObject* object = nullptr;
    platform::Rect bounds;
    const platform::DisplayObject* label = nullptr;  // its own label, which lies on it
};

inline std::string describe(const platform::Rect& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.0f, %.0f, %.0f x %.0f)", r.x, r.y, r.width, r.height);
    return buf;
}

inline bool overlap(const platform::Rect& a, const platform::Rect& b, float slack = 1.0f) {
    const float w = std::min(a.right(), b.right()) - std::max(a.x, b.x);
    const float h = std::min(a.bottom(), b.bottom()) - std::max(a.y, b.y);
    return w > slack && h > slack;
}

inline bool inside(const platform::Rect& inner, const platform::Rect& outer, float slack = 1.0f) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.right() <= outer.right() + slack &&
           inner.bottom() <= outer.bottom() + slack;
}

inline bool isAncestor(const platform::DisplayObject* maybe, const platform::DisplayObject* obj) {
    for (const platform::DisplayObject* p = obj; p; p = p->parent())
        if (p == maybe) return true;
    return false;
}

// Every visible text with a non-empty text under `root`, in drawing order. Texts parked wholly
// off the stage and texts faded out are not on screen.
class Scan {
public:
    explicit Scan(std::map<const platform::DisplayObject*, std::string> names) : names_(std::move(names)) {}

    void run(const platform::DisplayObject& root, const platform::DisplayObject* backdrop) {
        texts.clear();
        backdropOrder = -1;
        order_ = 0;
        visit(root, 1.0f, backdrop);
    }

    std::vector<DrawnText> texts;
    int backdropOrder = -1;  // -1: no dim backdrop shown

    // The texts above the backdrop, or all when none is shown.
    std::vector<const DrawnText*> onTop() const {
        std::vector<const DrawnText*> out;
        for (const DrawnText& t : texts)
            if (t.order > backdropOrder) out.push_back(&t);
        return out;
    }

private:
    void visit(const platform::DisplayObject& obj, float alpha, const platform::DisplayObject* backdrop) {
        if (!obj.visible()) return;
        alpha *= obj.alpha();
        const int order = order_++;
        if (&obj == backdrop && alpha > 0.05f) backdropOrder = order;
        if (auto* field = dynamic_cast<const platform::TextField*>(&obj)) {
            if (alpha <= 0.05f || field->text().empty()) return;
            auto* f = const_cast<platform::TextField*>(field);
            DrawnText t;
            t.field = field;
            auto it = names_.find(field);
            t.name = it != names_.end() ? it->second : "a text";
            t.text = field->text();
            t.box = field->getBounds(nullptr);
            t.drawn = f->drawnBounds(nullptr);
            t.order = order;
            if (t.drawn.width <= 0) return;
            const platform::Rect stage{0, 0, 1024, 600};
            if (!overlap(t.box, stage, 0)) return;
            texts.push_back(t);
            return;
        }
        if (auto* c = dynamic_cast<const platform::DisplayObjectContainer*>(&obj))
            for (const auto& child : c->children()) visit(*child, alpha, backdrop);
    }

    std::map<const platform::DisplayObject*, std::string> names_;
    int order_ = 0;
};

// An area that must hold the things named: a row of a list holds its texts and sample.
struct Region {
    std::string name;
    platform::Rect area;
    std::vector<const platform::DisplayObject*> members;
};

// The faults of one screen. `parts` must keep clear of every text but their own labels and of
// each other; `frame`, when given, must hold the texts above the backdrop and the parts, apart
// from those named in `outsideFrame` (or, when `inFrame` names some, just those).
struct Check {
    std::string screen;
    std::vector<Part> parts = {};
    std::optional<platform::Rect> frame = std::nullopt;
    std::vector<const platform::DisplayObject*> outsideFrame = {};
    std::vector<const platform::DisplayObject*> inFrame = {};
    std::vector<Region> regions = {};
};

inline std::vector<std::string> faults(const Scan& scan, const Check& check) {
    std::vector<std::string> out;
    const platform::Rect stage{0, 0, 1024, 600};
    auto say = [&](const DrawnText& t) { return t.name + " \"" + t.text + "\""; };
    for (const DrawnText& t : scan.texts) {
        if (!inside(t.drawn, t.box))
            out.push_back(check.screen + ": " + say(t) + " drawn at " + describe(t.drawn) + " leaves its box " +
                          describe(t.box));
        if (!inside(t.drawn, stage)) out.push_back(check.screen + ": " + say(t) + " runs off the stage " + describe(t.drawn));
    }
    const auto top = scan.onTop();
    for (std::size_t i = 0; i < top.size(); ++i)
        for (std::size_t j = i + 1; j < top.size(); ++j)
            if (overlap(top[i]->drawn, top[j]->drawn))
                out.push_back(check.screen + ": " + say(*top[i]) + " " + describe(top[i]->drawn) + " overlaps " +
                              say(*top[j]) + " " + describe(top[j]->drawn));
    for (const Part& p : check.parts) {
        for (const DrawnText* t : top)
            if (!isAncestor(p.object, t->field) && t->field != p.label && overlap(t->drawn, p.bounds))
                out.push_back(check.screen + ": " + say(*t) + " " + describe(t->drawn) + " runs into " + p.name + " " +
                              describe(p.bounds));
    }
    for (std::size_t i = 0; i < check.parts.size(); ++i)
        for (std::size_t j = i + 1; j < check.parts.size(); ++j)
            if (overlap(check.parts[i].bounds, check.parts[j].bounds))
                out.push_back(check.screen + ": " + check.parts[i].name + " " + describe(check.parts[i].bounds) +
                              " overlaps " + check.parts[j].name + " " + describe(check.parts[j].bounds));
    if (check.frame) {
        auto exempt = [&](const platform::DisplayObject* o) {
            for (auto* e : check.outsideFrame)
                if (isAncestor(e, o)) return true;
            return false;
        };
        auto framed = [&](const platform::DisplayObject* o) {
            if (check.inFrame.empty()) return !exempt(o);
            for (auto* e : check.inFrame)
                if (isAncestor(e, o)) return true;
            return false;
        };
        for (const DrawnText* t : top)
            if (framed(t->field) && !inside(t->drawn, *check.frame))
                out.push_back(check.screen + ": " + say(*t) + " " + describe(t->drawn) + " is not inside the frame " +
                              describe(*check.frame));
        for (const Part& p : check.parts)
            if (framed(p.object) && !inside(p.bounds, *check.frame))
                out.push_back(check.screen + ": " + p.name + " " + describe(p.bounds) + " is not inside the frame " +
                              describe(*check.frame));
    }
    for (const Region& r : check.regions) {
        for (const platform::DisplayObject* m : r.members) {
            const DrawnText* text = nullptr;
            for (const DrawnText& t : scan.texts)
                if (t.field == m) text = &t;
            const platform::Rect b = text ? text->drawn : m->getBounds(nullptr);
            const std::string what = text ? say(*text) : "a picture";
            if ((text || m->visible()) && !inside(b, r.area))
                out.push_back(check.screen + ": " + what + " " + describe(b) + " is not inside " + r.name + " " +
                              describe(r.area));
        }
    }
    return out;
}

}  // namespace layoutcheck
