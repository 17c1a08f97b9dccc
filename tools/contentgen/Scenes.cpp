#include "Scenes.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "Painter.h"
#include "Pieces.h"

namespace contentgen {

float SceneStock::weightOf(const CatalogueItem& item) const {
    float w = 0;
    for (const std::string& place : item.places) {
        auto it = places.find(place);
        if (it != places.end()) w = std::max(w, it->second);
    }
    return w;
}

namespace {

const int W = SCENE_W, H = SCENE_H;
// Items keep clear of the panel and of the clock column that juts out of it.
const int PLAY_X0 = 232, PLAY_X1 = 1016, PLAY_Y0 = 6, PLAY_Y1 = 594;
// Alpha that survives as a non-zero byte in the atlas: what the content checks count as a pixel.
const float SEEN = 0.5f / 255.0f;
// A thing's own pixels, not its soft edge nor its shadow: what a cover may hide half of.
const float BODY = 0.5f;
// No findable thing is drawn shorter than this along its longer side: smaller, a taxi or a
// keyboard no longer reads, in the scene or at the same size in the list.
const float SMALLEST = 40;
// Where a thing or the heart of its shadow lies no other thing may: the rim of a soft shadow may
// fall on a neighbour.
const float SHADOWED = 0.2f;
// Silhouettes this alike are one shape to a player.
const double ALIKE = 0.86;

enum Kind { NORMAL = 1, BLOCKING = 2, LOGO = 5, MULTIPLE = 6, OVERLAY = 7 };
// Occupancy marks overlays with one id above every piece index.
const int16_t OVERLAY_ID = 30000;

// What a piece rests on or in.
enum class Rest { None, Surface, Ground, Peg, Water, Air, Nook };

struct Piece {
    std::string name;
    std::string plural;
    Image img;
    int x = 0, y = 0;
    int kind = 0;
    Rest rest = Rest::None;
    bool peeks = false;                  // a head that always has grass before it
    size_t at = 0;                       // which of the painter's surfaces, grounds, pegs...
    int bx = 0, by = 0, bw = 0, bh = 0;  // the thing's own box on the stage, without its shadow
    std::vector<size_t> covers;          // overlays: the pieces it lies over
};

// Who holds each stage pixel: an item, a blocking piece or an overlay.
struct Occupancy {
    std::vector<int16_t> id = std::vector<int16_t>(size_t(W) * H, -1);
    bool clear(const Image& img, int ox, int oy, float threshold) const {
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) {
                int sx = ox + x, sy = oy + y;
                if (sx < 0 || sy < 0 || sx >= W || sy >= H) continue;
                if (img.at(x, y)[3] > threshold && id[size_t(sy) * W + sx] >= 0) return false;
            }
        return true;
    }
    void mark(const Image& img, int ox, int oy, int16_t v, float threshold) {
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) {
                int sx = ox + x, sy = oy + y;
                if (sx < 0 || sy < 0 || sx >= W || sy >= H) continue;
                if (img.at(x, y)[3] > threshold) id[size_t(sy) * W + sx] = v;
            }
    }
};

// How hard a set is: the genre's sets grow smaller, more turned, more tucked away and hidden.
struct SetRules {
    float minSize, maxSize;        // longer side in pixels, spread evenly on a log scale
    float turn;                    // most items within +- turn degrees
    float tiltShare, tilt;         // a share of them tipped over, up to +- tilt
    float tone, muted;             // how much they take on the colours around them
    float nookShare;               // share of tries tucked into foliage and clutter
    int normals, blockers, covers;
    float coverMin, coverMax;      // share of an item an overlay hides
    float tuftShare;               // share of the things on grass whose foot sinks into it
    float tuftMin, tuftMax;        // and how much of them the blades hide
    std::vector<int> groups;       // multiples group sizes
    bool logo;
    bool silhouettes;              // its find lists can show silhouettes
};

SetRules rulesFor(char set) {
    if (set == 'A')
        return {52, 82, 5, 0.0f, 0, 0.06f, 0.16f, 0.12f, 36, 2, 7, 0.1f, 0.28f, 0.2f, 0.06f, 0.18f, {3, 2}, true, true};
    if (set == 'B')
        return {40, 62, 30, 0.55f, 85, 0.18f, 0.28f, 0.3f, 35, 1, 11, 0.2f, 0.45f, 0.6f, 0.12f, 0.3f, {3, 3}, true, true};
    return {42, 70, 28, 0.65f, 60, 0.12f, 0.22f, 0.22f, 26, 3, 13, 0.18f, 0.45f, 0.5f, 0.1f, 0.28f, {}, false, false};
}

float logUniform(Rng& r, float lo, float hi) { return std::exp(r.range(std::log(lo), std::log(hi))); }

// Where a thing goes: the kind of place, which one, the height of its foot or waterline there,
// and how much smaller it is drawn for being further off.
struct Spot {
    Rest rest = Rest::None;
    size_t at = 0;
    float line = 0;
    float scale = 1;
};

// Finds resting places for things by how they lie: shelves, tables and the ground for what stands,
// pegs for what hangs, the floor for what walks, water for what floats, open air for what flies
// and nooks to tuck things into. Things on one shelf or patch of ground gather in little groups
// with gaps between them rather than standing in a row.
class Placer {
public:
    Placer(const Painter& p, Occupancy& occ, std::vector<Piece>& pieces, Rng& r)
        : p_(p), occ_(occ), pieces_(pieces), r_(r), used_(p.surfaces.size(), 0), pegTaken_(p.pegs.size(), false) {}

    // Draws a spot for something that lies this way; false when the scene has none. Only what
    // perches or crawls goes up on branches, rails and roofs.
    bool pick(Lies lies, float nookShare, bool offFloors, Spot& s) {
        float surf = 0, high = 0, ground = 0, grass = 0, water = 0, air = 0, pegs = 0;
        for (auto& c : p_.surfaces) (c.high ? high : surf) += std::max(0.0f, c.x1 - c.x0);
        // A picnic cloth takes what is set out on it, not what walks or stands in the way.
        auto takes = [&](const Ground& g) {
            return (offFloors ? g.cloth : !(g.cloth && lies == Lies::Floor)) && (lies != Lies::Peek || g.grass);
        };
        for (auto& g : p_.grounds) {
            if (takes(g)) ground += (g.x1 - g.x0) * (g.y1 - g.y0) / 60.0f;
            if (g.grass) grass += (g.x1 - g.x0) * (g.y1 - g.y0) / 60.0f;
        }
        for (auto& w : p_.waters) water += (w.x1 - w.x0) * (w.y1 - w.y0) / 40.0f;
        for (auto& a : p_.airs) air += (a.x1 - a.x0) * (a.y1 - a.y0) / 200.0f;
        for (size_t i = 0; i < p_.pegs.size(); ++i) pegs += pegTaken_[i] ? 0 : 1;
        // The floor takes a third of the tries at most, so the shelves, sills and branches higher up
        // get their share; once those are full the floor still catches what is left.
        float ground3 = surf > 0 ? std::min(ground, surf * 0.5f) : ground;
        float nook = p_.nooks.empty() ? 0 : 1;
        std::vector<std::pair<Rest, float>> w;
        auto standing = [&](float share) {
            w = {{Rest::Surface, surf}, {Rest::Ground, ground3}};
            if (share > 0 && nook > 0) w.push_back({Rest::Nook, (surf + ground3) * share / (1 - share)});
        };
        switch (lies) {
        case Lies::Hang:
            standing(nookShare);
            for (auto& o : w) o.second *= 0.4f;
            if (pegs > 0) w.push_back({Rest::Peg, surf + ground3});
            break;
        case Lies::Floor: w = {{Rest::Ground, ground}}; break;
        case Lies::Perch:
            standing(nookShare);
            w[1].second *= 0.3f;
            w.push_back({Rest::Surface, high * 3});
            break;
        case Lies::Float:
        case Lies::Swim: w = {{Rest::Water, water}}; break;
        case Lies::Crawl:
            standing(std::min(0.6f, nookShare + 0.25f));
            w.push_back({Rest::Surface, high});
            break;
        case Lies::Peek: w = {{Rest::Ground, grass}}; break;
        case Lies::Fly:
            w = {{Rest::Air, air}};
            if (nook > 0) w.push_back({Rest::Nook, air * 0.3f + 1});
            break;
        default: standing(nookShare); break;
        }
        float total = 0;
        for (auto& o : w) total += o.second;
        if (total <= 0) {
            // A head with no grass to peek from, or nothing left to stand on, stays out.
            if (lies == Lies::Stand || lies == Lies::Peek) return false;
            return pick(Lies::Stand, nookShare, offFloors, s);
        }
        float pickAt = r_.range(0, total);
        size_t chosen = w.size() - 1;
        for (size_t i = 0; i < w.size(); ++i) {
            if (pickAt < w[i].second) {
                chosen = i;
                break;
            }
            pickAt -= w[i].second;
        }
        Rest rest = w[chosen].first;
        // Further back in a band of ground or water is further off: its line there, drawn smaller.
        auto depthIn = [&](float y0, float y1, float farthest, float nearer) {
            float t = r_.uniform();
            s.line = y0 + (y1 - y0) * t;
            s.scale = farthest + nearer * t;
        };
        // The high surfaces are always the last option offered.
        bool upHigh = (lies == Lies::Perch || lies == Lies::Crawl) && chosen + 1 == w.size() && rest == Rest::Surface;
        s = Spot{rest, 0, 0, 1};
        switch (rest) {
        case Rest::Surface: {
            float len = r_.range(0, upHigh ? highLength() : lowLength());
            for (size_t i = 0; i < p_.surfaces.size(); ++i) {
                const Surface& c = p_.surfaces[i];
                if (c.high != upHigh) continue;
                s.at = i;
                if (len < c.x1 - c.x0) break;
                len -= std::max(0.0f, c.x1 - c.x0);
            }
            s.line = p_.surfaces[s.at].y + r_.range(1, 3);
            break;
        }
        case Rest::Ground: {
            // By area, so a small patch takes no more than its share.
            float area = r_.range(0, lies == Lies::Peek ? grass : ground);
            for (size_t i = 0; i < p_.grounds.size(); ++i) {
                const Ground& g = p_.grounds[i];
                if (!takes(g)) continue;
                s.at = i;
                float a = (g.x1 - g.x0) * (g.y1 - g.y0) / 60.0f;
                if (area < a) break;
                area -= a;
            }
            depthIn(p_.grounds[s.at].y0, p_.grounds[s.at].y1, 0.84f, 0.32f);
            break;
        }
        case Rest::Water: {
            s.at = size_t(r_.irange(0, int(p_.waters.size()) - 1));
            depthIn(p_.waters[s.at].y0, p_.waters[s.at].y1, 0.8f, 0.35f);
            break;
        }
        case Rest::Peg: {
            std::vector<size_t> free;
            for (size_t i = 0; i < p_.pegs.size(); ++i)
                if (!pegTaken_[i]) free.push_back(i);
            s.at = free[size_t(r_.irange(0, int(free.size()) - 1))];
            break;
        }
        case Rest::Air: s.at = size_t(r_.irange(0, int(p_.airs.size()) - 1)); break;
        case Rest::Nook: s.at = size_t(r_.irange(0, int(p_.nooks.size()) - 1)); break;
        case Rest::None: break;
        }
        return true;
    }

    // Where on the spot the picture's top-left goes; false when it does not fit there. `waterline`
    // is the row of a floating picture that lies on the water's surface.
    bool position(const Image& body, const Spot& s, int waterline, int& x, int& y) {
        float fx = 0, fy = 0;
        switch (s.rest) {
        case Rest::Surface: {
            const Surface& c = p_.surfaces[s.at];
            float len = c.x1 - c.x0;
            // A long wall top or rail holds a few groups, not a row from end to end.
            if (len < body.w * 0.7f || used_[s.at] + body.w > std::min(len * 0.7f, 200 + len * 0.2f)) return false;
            if (!near(s, body.w, fx)) fx = r_.range(c.x0 - body.w * 0.15f, c.x1 - body.w * 0.85f);
            fy = s.line - body.h;
            break;
        }
        case Rest::Ground: {
            const Ground& g = p_.grounds[s.at];
            if (!near(s, body.w, fx)) fx = r_.range(g.x0, g.x1 - body.w);
            fy = s.line - body.h;
            break;
        }
        case Rest::Water: {
            const Water& g = p_.waters[s.at];
            fx = r_.range(g.x0, g.x1 - body.w);
            fy = s.line - waterline;
            break;
        }
        case Rest::Peg: {
            // Hung by its topmost point near the middle, just under the nail's head.
            const Peg& g = p_.pegs[s.at];
            int top = body.h, hook = body.w / 2;
            // Columns from the middle outward: of equally high points the middlemost wins.
            for (int k = 0; k <= body.w / 5; ++k)
                for (int ax : {body.w / 2 - k, body.w / 2 + k})
                    for (int ay = 0; ay < top; ++ay)
                        if (body.at(ax, ay)[3] >= BODY) {
                            top = ay;
                            hook = ax;
                            break;
                        }
            fx = g.x - hook;
            fy = g.y + 1 - top;
            break;
        }
        case Rest::Air: {
            const Air& a = p_.airs[s.at];
            if (a.x1 - a.x0 < body.w || a.y1 - a.y0 < body.h) return false;
            fx = r_.range(a.x0, a.x1 - body.w);
            fy = r_.range(a.y0, a.y1 - body.h);
            break;
        }
        case Rest::Nook: {
            const Nook& k = p_.nooks[s.at];
            if (k.x1 - k.x0 < body.w || k.y1 - k.y0 < body.h * 0.5f) return false;
            fx = r_.range(k.x0, k.x1 - body.w);
            fy = r_.range(k.y0, std::max(k.y0, k.y1 - body.h));
            break;
        }
        case Rest::None: return false;
        }
        x = int(std::lround(fx));
        y = int(std::lround(fy));
        return x >= PLAY_X0 && x + body.w <= PLAY_X1 && y >= PLAY_Y0 && y + body.h <= PLAY_Y1;
    }

    // The dressed picture (with its shadow) at its place: inside the play area and clear of every
    // other piece, shadows included, so nothing hides anything but the covers laid later.
    bool free(const Image& dressed, int x, int y) const {
        return x >= PLAY_X0 && x + dressed.w <= PLAY_X1 && y >= PLAY_Y0 && y + dressed.h <= PLAY_Y1 &&
               occ_.clear(dressed, x, y, SHADOWED);
    }

    void take(const Spot& s, int width) {
        if (s.rest == Rest::Surface) used_[s.at] += float(width);
        if (s.rest == Rest::Peg) pegTaken_[s.at] = true;
    }

private:
    float highLength() const {
        float n = 0;
        for (auto& c : p_.surfaces) n += c.high ? std::max(0.0f, c.x1 - c.x0) : 0;
        return n;
    }
    float lowLength() const {
        float n = 0;
        for (auto& c : p_.surfaces) n += c.high ? 0 : std::max(0.0f, c.x1 - c.x0);
        return n;
    }

    // Beside a thing already resting on the same shelf or patch of ground, now and then, so
    // things gather in twos and threes.
    bool near(const Spot& s, int w, float& fx) {
        if (r_.uniform() > 0.4f) return false;
        std::vector<const Piece*> by;
        for (const Piece& pc : pieces_)
            if (pc.rest == s.rest && pc.at == s.at && std::fabs(float(pc.by + pc.bh) - s.line) < 22) by.push_back(&pc);
        if (by.empty()) return false;
        const Piece& o = *by[size_t(r_.irange(0, int(by.size()) - 1))];
        float gap = r_.range(1, 9);
        fx = r_.uniform() < 0.5f ? o.bx + o.bw + gap : o.bx - w - gap;
        return true;
    }

    const Painter& p_;
    Occupancy& occ_;
    std::vector<Piece>& pieces_;
    Rng& r_;
    std::vector<float> used_;
    std::vector<bool> pegTaken_;
};

// Foreground pieces belong to the painting: the scene's light and a share of its colours.
ItemLook sceneLook(const Painter& p, const Image& img, int x, int y) {
    return {&p, float(x), float(y), p.localColor(x - 12, y - 12, x + img.w + 12, y + img.h + 12), 0.2f, 0.0f};
}

std::string itemFileXml(const std::vector<Piece>& pieces) {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    auto root = doc.append_child("psd2xml");
    root.append_attribute("xmlns") = "http://ns.gloamstead.invalid/psd2xml";
    for (const Piece& pc : pieces) {
        auto it = root.append_child("item");
        it.append_attribute("name") = pc.name.c_str();
        it.append_attribute("locX") = pc.x;
        it.append_attribute("locY") = pc.y;
        if (!pc.plural.empty()) it.append_attribute("plural") = pc.plural.c_str();
    }
    std::ostringstream s;
    doc.save(s, "  ", pugi::format_default | pugi::format_no_empty_element_tags, pugi::encoding_utf8);
    return s.str();
}

// Lays overlay pieces over some items, each hiding a share of every item it touches; then sinks
// the feet of some of the things standing in grass into tufts of it, all the tufts one piece.
class Overlays {
public:
    Overlays(const Painter& p, std::vector<Piece>& pieces, Occupancy& occ, const SetRules& rules, Rng& r)
        : p_(p), pieces_(pieces), occ_(occ), rules_(rules), r_(r), hidden_(pieces.size(), 0) {
        for (const Piece& pc : pieces) solid_.push_back(countBody(pc.img));
    }

    std::vector<Piece> lay(std::vector<size_t> candidates) {
        std::vector<Piece> tufted;
        for (size_t target : candidates)
            if (pieces_[target].peeks) tuft(target, 0.25f, 0.42f, 24, tufted);
        // Pairs first in the harder sets: one piece then hides two items.
        if (rules_.covers > 8)
            std::stable_partition(candidates.begin(), candidates.end(), [&](size_t i) { return neighbour(i) != nullptr; });
        std::map<std::string, int> numbers;
        for (size_t target : candidates) {
            if (int(made_.size()) >= rules_.covers) break;
            if (hidden_[target] > 0) continue;
            const Piece& item = pieces_[target];
            bool ground = item.rest == Rest::Ground || item.rest == Rest::Water;
            const CoverStyle& style = ground ? p_.groundCover : p_.raisedCover;
            // The harder sets like to tuck two neighbours behind one piece.
            const Piece* pair = rules_.covers > 8 ? neighbour(target) : nullptr;
            for (int attempt = 0; attempt < 40; ++attempt) {
                bool both = pair && attempt < 24;
                float wide = rules_.covers > 8 ? r_.range(0.9f, 1.9f) : r_.range(0.7f, 1.2f);
                float cw = item.bw * wide, ch = std::max(16.0f, item.bh * r_.range(0.35f, 0.65f));
                float mid = item.bx + item.bw * 0.5f;
                if (both) {
                    float other = pair->bx + pair->bw * 0.5f;
                    cw = std::fabs(other - mid) * r_.range(0.9f, 1.3f);
                    mid = (mid + other) * 0.5f;
                }
                Image cov = makeCover(style.kind, cw, ch, style.a, style.b, r_);
                int cx = int(mid + (both ? 0 : r_.range(-0.3f, 0.3f) * item.bw)) - cov.w / 2;
                int bottom = both ? std::max(item.by + item.bh, pair->by + pair->bh) : item.by + item.bh;
                int cy = bottom - int(cov.h * r_.range(0.55f, 0.95f));
                Piece pc;
                if (!tryLay(std::move(cov), cx, cy, target, rules_.coverMin, rules_.coverMax, pc)) continue;
                pc.name = style.name + " " + std::to_string(++numbers[style.name]) + ",bg2";
                made_.push_back(std::move(pc));
                break;
            }
        }
        for (size_t target : candidates) {
            const Piece& item = pieces_[target];
            if (item.rest != Rest::Ground || !p_.grounds[item.at].grass || hidden_[target] > 0) continue;
            if (r_.uniform() < rules_.tuftShare) tuft(target, rules_.tuftMin, rules_.tuftMax, 12, tufted);
        }
        merge(std::move(tufted));
        return std::move(made_);
    }

private:
    // Blades of the scene's grass, straw or reeds, or its fallen leaves, over the foot of a thing
    // standing in them.
    void tuft(size_t target, float lo, float hi, int attempts, std::vector<Piece>& into) {
        Cover kind = p_.groundCover.kind;
        if (kind != Cover::Grass && kind != Cover::Straw && kind != Cover::Reeds && kind != Cover::Leaves)
            kind = Cover::Grass;
        const Piece& item = pieces_[target];
        for (int attempt = 0; attempt < attempts; ++attempt) {
            float deep = r_.range(lo, hi);
            Image blades = makeCover(kind, item.bw * r_.range(1.05f, 1.3f), std::max(8.0f, item.bh * deep * 1.7f),
                                     p_.groundCover.a, p_.groundCover.b, r_);
            int cx = item.bx + item.bw / 2 - blades.w / 2 + r_.irange(-3, 3), cy = item.by + item.bh + 3 - blades.h;
            Piece pc;
            if (tryLay(std::move(blades), cx, cy, target, lo * 0.5f, hi, pc)) {
                into.push_back(std::move(pc));
                return;
            }
        }
    }

    // All the tufts are one piece: they are many, and none of them takes a tap.
    void merge(std::vector<Piece> tufts) {
        if (tufts.empty()) return;
        int x0 = W, y0 = H, x1 = 0, y1 = 0;
        for (const Piece& t : tufts) {
            x0 = std::min(x0, t.x);
            y0 = std::min(y0, t.y);
            x1 = std::max(x1, t.x + t.img.w);
            y1 = std::max(y1, t.y + t.img.h);
        }
        Piece layer;
        layer.kind = OVERLAY;
        layer.name = p_.groundCover.name + " tufts,bg2";
        layer.img = Image(x1 - x0, y1 - y0);
        layer.x = x0;
        layer.y = y0;
        for (const Piece& t : tufts) {
            layer.img.draw(t.img, float(t.x - x0), float(t.y - y0));
            layer.covers.insert(layer.covers.end(), t.covers.begin(), t.covers.end());
        }
        made_.push_back(std::move(layer));
    }

    bool tryLay(Image cov, int cx, int cy, size_t target, float lo, float hi, Piece& pc) {
        if (cx < PLAY_X0 - 20 || cx + cov.w > W || cy < 0 || cy + cov.h > H) return false;
        std::vector<std::pair<size_t, int>> touched;
        if (!fits(cov, cx, cy, target, lo, hi, touched)) return false;
        pc.kind = OVERLAY;
        pc.img = std::move(cov);
        pc.x = cx;
        pc.y = cy;
        lookInPlace(pc.img, sceneLook(p_, pc.img, pc.x, pc.y));
        for (auto& [i, n] : touched) {
            hidden_[i] += n;
            pc.covers.push_back(i);
        }
        markHidden(pc);
        occ_.mark(pc.img, pc.x, pc.y, OVERLAY_ID, SEEN);
        return true;
    }

    // The nearest item resting beside the target, near enough for one piece to lie over both.
    const Piece* neighbour(size_t target) const {
        const Piece& t = pieces_[target];
        const Piece* best = nullptr;
        float bestGap = 1e9f;
        for (size_t i = 0; i < pieces_.size(); ++i) {
            const Piece& o = pieces_[i];
            if (i == target || (o.kind != NORMAL && o.kind != MULTIPLE) || hidden_[i] > 0) continue;
            float gap = float(std::max(o.bx - (t.bx + t.bw), t.bx - (o.bx + o.bw)));
            if (gap < 0 || gap > 36 || std::abs((o.by + o.bh) - (t.by + t.bh)) > 28) continue;
            if (gap < bestGap) {
                bestGap = gap;
                best = &o;
            }
        }
        return best;
    }
    static int countBody(const Image& img) {
        int n = 0;
        for (size_t i = 3; i < img.p.size(); i += 4) n += img.p[i] >= BODY;
        return n;
    }
    bool coveredAt(const Image& cov, int cx, int cy, int sx, int sy) const {
        if (hiddenMap_[size_t(sy) * W + sx]) return true;
        int u = sx - cx, v = sy - cy;
        return u >= 0 && v >= 0 && u < cov.w && v < cov.h && cov.at(u, v)[3] >= SEEN;
    }
    // The piece may lie over items only, hiding each within the given bounds and leaving each some
    // solid spots in sight; it never touches a blocking piece, another overlay or the logo.
    bool fits(const Image& cov, int cx, int cy, size_t target, float lo, float hi,
              std::vector<std::pair<size_t, int>>& touched) const {
        for (int v = 0; v < cov.h; ++v)
            for (int u = 0; u < cov.w; ++u) {
                if (cov.at(u, v)[3] < SEEN) continue;
                int sx = cx + u, sy = cy + v;
                if (sx < 0 || sy < 0 || sx >= W || sy >= H) continue;
                int16_t o = occ_.id[size_t(sy) * W + sx];
                if (o >= 0 && (o == OVERLAY_ID || pieces_[size_t(o)].kind == BLOCKING ||
                               pieces_[size_t(o)].kind == LOGO))
                    return false;
            }
        for (size_t i = 0; i < pieces_.size(); ++i) {
            const Piece& it = pieces_[i];
            if (it.kind != NORMAL && it.kind != MULTIPLE && it.kind != LOGO) continue;
            if (it.x >= cx + cov.w || cx >= it.x + it.img.w || it.y >= cy + cov.h || cy >= it.y + it.img.h) continue;
            int now = 0, clearBlocks = 0;
            for (int y = 0; y < it.img.h; ++y)
                for (int x = 0; x < it.img.w; ++x) {
                    int sx = it.x + x, sy = it.y + y;
                    if (it.img.at(x, y)[3] < BODY || hiddenMap_[size_t(sy) * W + sx]) continue;
                    int u = sx - cx, v = sy - cy;
                    now += u >= 0 && v >= 0 && u < cov.w && v < cov.h && cov.at(u, v)[3] >= SEEN;
                }
            if (now == 0) continue;
            if (it.kind == LOGO) return false;
            float share = float(hidden_[i] + now) / float(std::max(1, solid_[i]));
            if (share > hi || (i == target && share < lo)) return false;
            // Some of its solid 2 x 2 blocks (at even stage pixels, as the hit test samples) stay in sight.
            for (int y = (it.y & 1); y + 1 < it.img.h && clearBlocks < 6; y += 2)
                for (int x = (it.x & 1); x + 1 < it.img.w && clearBlocks < 6; x += 2) {
                    bool solid = it.img.at(x, y)[3] >= 0.999f && it.img.at(x + 1, y)[3] >= 0.999f &&
                                 it.img.at(x, y + 1)[3] >= 0.999f && it.img.at(x + 1, y + 1)[3] >= 0.999f;
                    if (!solid) continue;
                    int sx = it.x + x, sy = it.y + y;
                    if (!coveredAt(cov, cx, cy, sx, sy) && !coveredAt(cov, cx, cy, sx + 1, sy) &&
                        !coveredAt(cov, cx, cy, sx, sy + 1) && !coveredAt(cov, cx, cy, sx + 1, sy + 1))
                        ++clearBlocks;
                }
            if (clearBlocks < 6) return false;
            touched.push_back({i, now});
        }
        for (auto& t : touched)
            if (t.first == target) return true;
        return false;
    }
    void markHidden(const Piece& pc) {
        for (int v = 0; v < pc.img.h; ++v)
            for (int u = 0; u < pc.img.w; ++u) {
                int sx = pc.x + u, sy = pc.y + v;
                if (sx >= 0 && sy >= 0 && sx < W && sy < H && pc.img.at(u, v)[3] >= SEEN)
                    hiddenMap_[size_t(sy) * W + sx] = 1;
            }
    }

    const Painter& p_;
    std::vector<Piece>& pieces_;
    Occupancy& occ_;
    const SetRules& rules_;
    Rng& r_;
    std::vector<int> solid_, hidden_;
    std::vector<uint8_t> hiddenMap_ = std::vector<uint8_t>(size_t(W) * H, 0);
    std::vector<Piece> made_;
};

// Single items take taps by their box, so a later piece's box can shut an earlier item out. An item
// left with no solid spot outside the later boxes moves behind them, within its run [from, to).
void keepReachable(const std::vector<Piece>& pieces, std::vector<size_t>& seq, size_t from, size_t to) {
    auto reachable = [&](size_t pos) {
        const Piece& it = pieces[seq[pos]];
        for (int y = 0; y + 1 < it.img.h; ++y)
            for (int x = 0; x + 1 < it.img.w; ++x) {
                if (((it.x + x) % 2) || ((it.y + y) % 2) || it.img.at(x, y)[3] < 0.999f ||
                    it.img.at(x + 1, y + 1)[3] < 0.999f)
                    continue;
                int sx = it.x + x, sy = it.y + y;
                bool hidden = false;
                for (size_t q = pos + 1; q < seq.size() && !hidden; ++q) {
                    const Piece& o = pieces[seq[q]];
                    hidden = sx >= o.x - 6 && sx <= o.x + o.img.w + 6 && sy >= o.y - 6 && sy <= o.y + o.img.h + 6;
                }
                if (!hidden) return true;
            }
        return false;
    };
    for (int pass = 0; pass < 6; ++pass) {
        bool moved = false;
        for (size_t pos = from; pos < to; ++pos) {
            if (pieces[seq[pos]].kind != NORMAL || reachable(pos)) continue;
            size_t v = seq[pos];
            seq.erase(seq.begin() + long(pos));
            seq.insert(seq.begin() + long(to) - 1, v);
            moved = true;
        }
        if (!moved) break;
    }
}

// How a thing is turned where it lies: what stands stays upright (the harder sets tip some over),
// what lies flat lies along a shelf and any way on the ground, what swims lies level in the
// water, and what hangs, walks, perches or floats stays nearly level.
float turnFor(const CatalogueItem& ci, Rest rest, const SetRules& rules, Rng& r) {
    float jitter = r.range(-rules.turn, rules.turn);
    switch (ci.lies) {
    case Lies::Flat:
        return -ci.axis + (r.uniform() < 0.5f ? 180.0f : 0.0f) + jitter * (rest == Rest::Ground ? 1.5f : 0.4f);
    case Lies::Hang: return jitter * 0.5f;
    case Lies::Swim: return (std::fabs(ci.axis) > 15 ? -ci.axis : 0.0f) + std::clamp(jitter, -6.0f, 6.0f);
    case Lies::Float:
    case Lies::Peek: return std::clamp(jitter, -6.0f, 6.0f);
    case Lies::Floor:
    case Lies::Perch: return std::clamp(jitter * 0.6f, -18.0f, 18.0f);
    case Lies::Fly: return jitter * 0.8f;
    default:
        if (r.uniform() < rules.tiltShare) return r.range(rules.turn, rules.tilt) * (r.uniform() < 0.5f ? -1 : 1);
        return jitter;
    }
}

// The scene's things in a random order, the ones it holds more often drawn earlier.
std::vector<size_t> weightedOrder(const std::vector<std::pair<size_t, float>>& stock, Rng& r) {
    std::vector<std::pair<float, size_t>> keyed;
    for (auto& [i, w] : stock) keyed.push_back({std::log(std::max(1e-6f, r.uniform())) / w, i});
    std::sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first > b.first; });
    std::vector<size_t> out;
    for (auto& k : keyed) out.push_back(k.second);
    return out;
}

bool laySet(const Output& out, int n, char set, Painter& p, const std::vector<CatalogueItem>& cat,
            const SceneStock& stock, const Image& logo, std::vector<PlacedPicture>& placed, uint64_t seed,
            std::string& why) {
    Rng r(seed);
    const SetRules rules = rulesFor(set);

    // The scene's own stock: what belongs to the place and still reads at the sizes drawn, never
    // one of the scene's pieces' look-alikes; in the lists that show silhouettes, no plain shapes.
    std::vector<std::pair<size_t, float>> pool, categoryPool;
    for (size_t i = 0; i < cat.size(); ++i) {
        const CatalogueItem& ci = cat[i];
        float w = stock.weightOf(ci);
        if (ci.glyph.w == 0 || ci.legible <= 0 || w <= 0) continue;
        if (std::find(p.lookalikes.begin(), p.lookalikes.end(), ci.label) != p.lookalikes.end()) continue;
        if (rules.silhouettes && ci.plain) continue;
        // A picture that reads only larger than the set draws its things stays out of it; the
        // hunt's own twenty come whatever size they need.
        if (ci.legible > rules.maxSize && !(set == 'C' && ci.category == stock.category)) continue;
        // The item hunt's other items never look like more of what it asks for.
        if (set == 'C' && stock.keptOut.count(ci.category)) continue;
        (ci.category == stock.category ? categoryPool : pool).push_back({i, w});
    }
    std::vector<size_t> chosen, groupSources;
    if (set == 'C') {
        if (categoryPool.size() < 20) {
            why = "scene " + std::to_string(n) + ": category " + stock.category + " has fewer than 20 pictures";
            return false;
        }
        std::vector<size_t> others = weightedOrder(pool, r);
        for (auto& c : categoryPool) chosen.push_back(c.first);
        r.shuffle(chosen);
        chosen.insert(chosen.end(), others.begin(), others.end());
    } else {
        std::vector<std::pair<size_t, float>> all = pool;
        all.insert(all.end(), categoryPool.begin(), categoryPool.end());
        for (size_t idx : weightedOrder(all, r)) {
            if (groupSources.size() < rules.groups.size() && !cat[idx].plural.empty() &&
                cat[idx].label.find("_QUOTE_") == std::string::npos) {
                groupSources.push_back(idx);
                continue;
            }
            chosen.push_back(idx);
        }
    }
    const size_t categoryCount = set == 'C' ? categoryPool.size() : 0;

    // In a list of silhouettes each must tell its item apart from everything else in the scene.
    std::vector<std::pair<std::string, const Silhouette*>> shapes;
    auto distinct = [&](const CatalogueItem& ci) {
        if (!rules.silhouettes) return true;
        for (auto& [label, shape] : shapes)
            if (label != ci.label && silhouetteLikeness(*shape, ci.silhouette) > ALIKE) return false;
        return true;
    };

    Occupancy occ;
    std::vector<Piece> pieces;
    Placer placer(p, occ, pieces, r);

    // Dresses a picture where it lies (the light there, a shadow where it rests) and puts it down;
    // `make` draws it for the spot, smaller the further off it is.
    auto put = [&](Lies lies, float nookShare, bool offFloors, float tone, float muted, int kind,
                   const std::string& name, const std::string& plural, const std::function<Image(const Spot&)>& make,
                   int attempts) {
        for (int tries = 0; tries < attempts; ++tries) {
            Spot s;
            if (!placer.pick(lies, nookShare, offFloors, s)) return false;
            // Later tries draw it a little smaller, to fit where a full-sized one would not.
            s.scale *= 1 - 0.03f * std::min(tries, 4);
            Image body = make(s);
            if (body.w == 0 || !hasSolidBlock(body)) continue;
            int waterline = 0, dx = 0, dy = 0, x = 0, y = 0;
            if (s.rest == Rest::Water) {
                // Boats and birds ride on the water; what swims shows only its back and head.
                float depth = lies == Lies::Swim ? r.range(0.3f, 0.4f) : r.range(0.1f, 0.25f);
                Color ripple = mix(p.localColor(0, int(s.line) - 4, W, int(s.line) + 4), Color{1, 1, 1, 1}, 0.5f);
                body = afloat(body, depth, ripple, waterline);
                if (!hasSolidBlock(body)) continue;
            }
            if (!placer.position(body, s, waterline, x, y)) continue;
            Color local = p.localColor(x - 12, y - 12, x + body.w + 12, y + body.h + 12);
            Color lit = p.lightAt(x + body.w * 0.5f, float(y + body.h));
            float strength = std::clamp(0.3f * lit.r + 0.59f * lit.g + 0.11f * lit.b, 0.35f, 1.0f);
            auto dress = [&](const Image& pic) {
                Color dark = shade(local, 0.22f);
                if (s.rest == Rest::Surface || s.rest == Rest::Ground)
                    return withShadow(pic, Shadow::Resting, 0.45f * strength, dark, p.lightX, dx, dy);
                if (s.rest == Rest::Peg || s.rest == Rest::Nook)
                    return withShadow(pic, Shadow::Hung, (s.rest == Rest::Peg ? 0.3f : 0.18f) * strength, dark,
                                      p.lightX, dx, dy);
                dx = dy = 0;
                return pic;
            };
            // Where it goes is settled by its shape alone; then it takes the light there.
            if (!placer.free(dress(body), x - dx, y - dy)) continue;
            lookInPlace(body, {&p, float(x), float(y), local, tone, muted});
            paintedFinish(body, float(x), float(y), p.seed);
            Image dressed = dress(body);
            Piece pc;
            pc.kind = kind;
            pc.name = name;
            pc.plural = plural;
            pc.img = std::move(dressed);
            pc.x = x - dx;
            pc.y = y - dy;
            pc.rest = s.rest;
            pc.peeks = lies == Lies::Peek;
            pc.at = s.at;
            pc.bx = x;
            pc.by = y;
            pc.bw = body.w;
            pc.bh = body.h;
            placer.take(s, body.w);
            occ.mark(pc.img, pc.x, pc.y, int16_t(pieces.size()), SHADOWED);
            pieces.push_back(std::move(pc));
            return true;
        }
        return false;
    };

    // Blocking pieces go first so that everything else is drawn above them.
    for (int b = 0; b < rules.blockers; ++b) {
        float bw = r.range(56, 84), bh = r.range(44, 64);
        Image shape = makeBlocker(p.block, bw, bh, p.blockA, p.blockB, r);
        // They stand on the floor or the ground, never in a frame or on a branch.
        put(Lies::Floor, 0, false, 0.2f, 0.0f, BLOCKING, p.blockName + " " + std::to_string(b + 1) + ",bg",
            "", [&](const Spot& s) { return s.scale >= 0.999f ? shape : scaled(shape, s.scale); }, 10);
    }

    // A findable thing is drawn at the set's size for it, never below what it reads at.
    auto findable = [&](const CatalogueItem& ci, const std::string& name, const std::string& plural, int kind,
                        float size, int attempts) {
        float least = std::max(SMALLEST, ci.legible);
        size *= ci.scale;
        // Food and dishes are set on tables and shelves; what grows or is gathered lies on the ground.
        auto at = [&](const char* place) {
            return std::find(ci.places.begin(), ci.places.end(), place) != ci.places.end();
        };
        bool offFloors = (at("table") || at("kitchen")) && !at("farm") && !at("garden") && !at("wood");
        return put(ci.lies, rules.nookShare, offFloors, rules.tone, rules.muted, kind, name, plural, [&](const Spot& s) {
            float want = std::max(least, size * s.scale), turn = turnFor(ci, s.rest, rules, r);
            Image pic = itemPicture(ci.glyph, want, turn);
            // Thin stems and soft edges do not count: what shows must be as long as it must be to read.
            float drawn = want;
            for (int grow = 0; grow < 3; ++grow) {
                float shown = bodyLength(pic);
                if (shown <= 0 || shown >= least) break;
                drawn *= (least + 0.5f) / shown;
                pic = itemPicture(ci.glyph, drawn, turn);
            }
            return pic;
        }, attempts);
    };

    // The logo goes down first: it must find a shelf or the ground.
    if (rules.logo) {
        float size = logUniform(r, rules.minSize, rules.maxSize) * 0.75f, turn = r.range(-6, 6);
        put(Lies::Stand, 0, false, rules.tone, 0.0f, LOGO, "quillmoorlogo,nm,logo", "",
            [&](const Spot&) { return itemPicture(logo, size, turn); }, 30);
    }

    // Groups go down before the single items: every member needs a place, while a single item
    // that finds none has a spare to stand in for it.
    std::vector<size_t> normalIdx;
    for (size_t g = 0; g < groupSources.size(); ++g) {
        const CatalogueItem& ci = cat[groupSources[g]];
        if (!distinct(ci)) continue;
        shapes.push_back({ci.label, &ci.silhouette});
        int members = 0;
        for (int k = 1; k <= rules.groups[g]; ++k)
            members += findable(ci, ci.label + "_" + std::to_string(members + 1) + ",nm,mul", ci.plural, MULTIPLE,
                                logUniform(r, rules.minSize, rules.maxSize) * 0.85f, 30);
        // A group that found room for one member only is a single item.
        if (members == 1) {
            Piece& pc = pieces.back();
            pc.kind = NORMAL;
            pc.name = ci.label + (halvesRecognisable(pc.img) ? ",nm" : ",nm,nohalf");
            pc.plural.clear();
            normalIdx.push_back(pieces.size() - 1);
        }
    }
    // Sizes spread evenly over the set's range, so every set keeps its own median size.
    std::vector<float> sizes;
    for (int k = 0; k < rules.normals; ++k)
        sizes.push_back(std::exp(std::log(rules.minSize) +
                                 (k + 0.5f) / rules.normals * (std::log(rules.maxSize) - std::log(rules.minSize))));
    r.shuffle(sizes);
    size_t categoryPlaced = 0;
    // Spare candidates stand in for any that find no room; the category twenty of set C come first.
    for (size_t k = 0; k < chosen.size() && int(normalIdx.size()) < rules.normals; ++k) {
        const CatalogueItem& ci = cat[chosen[k]];
        if (set == 'C' && k >= categoryCount && normalIdx.size() < 20) {
            why = "scene " + std::to_string(n) + "C: no room for the category items";
            return false;
        }
        // The hunt lists twenty; one more of the category left unlisted would be a find that misses.
        if (set == 'C' && k < categoryCount && categoryPlaced >= 20) continue;
        if (!distinct(ci)) continue;
        // The hunt's twenty must all find room; a spare may give up sooner.
        int attempts = k < categoryCount ? 60 : 10;
        if (!findable(ci, ci.label + ",nm", "", NORMAL, sizes[normalIdx.size() % sizes.size()], attempts)) continue;
        shapes.push_back({ci.label, &ci.silhouette});
        Piece& pc = pieces.back();
        // Half Baked keeps out items whose halves would be slivers.
        if (!halvesRecognisable(pc.img)) pc.name = ci.label + ",nm,nohalf";
        if (k < categoryCount) ++categoryPlaced;
        normalIdx.push_back(pieces.size() - 1);
    }
    std::vector<size_t> candidates;
    for (size_t i = 0; i < pieces.size(); ++i)
        if ((pieces[i].kind == NORMAL || pieces[i].kind == MULTIPLE) && pieces[i].rest != Rest::Air)
            candidates.push_back(i);
    r.shuffle(candidates);
    std::vector<Piece> overlays = Overlays(p, pieces, occ, rules, r).lay(candidates);

    // File order: blocking pieces, then the items (category first in set C, then shuffled), and
    // every overlay right after the last of the items it lies over.
    std::vector<size_t> order, rest;
    for (size_t i = 0; i < pieces.size(); ++i) (pieces[i].kind == BLOCKING ? order : rest).push_back(i);
    if (set != 'C') r.shuffle(rest);
    size_t runEnd = set == 'C' ? std::min(categoryPlaced, rest.size()) : rest.size();
    keepReachable(pieces, rest, 0, runEnd);
    keepReachable(pieces, rest, runEnd, rest.size());
    order.insert(order.end(), rest.begin(), rest.end());
    std::vector<size_t> position(pieces.size());
    for (size_t k = 0; k < order.size(); ++k) position[order[k]] = k;
    std::vector<std::vector<size_t>> after(order.size());
    for (size_t o = 0; o < overlays.size(); ++o) {
        size_t last = 0;
        for (size_t c : overlays[o].covers) last = std::max(last, position[c]);
        after[last].push_back(o);
    }
    std::vector<Piece> ordered;
    for (size_t k = 0; k < order.size(); ++k) {
        ordered.push_back(pieces[order[k]]);
        for (size_t o : after[k]) ordered.push_back(overlays[o]);
    }

    int normals = 0;
    for (auto& pc : ordered) normals += pc.kind == NORMAL;
    if (ordered.size() < 35 || ordered.size() > 55 || normals < (set == 'C' ? 20 : 35)) {
        why = "scene " + std::to_string(n) + set + ": only " + std::to_string(normals) + " normal items of " +
              std::to_string(ordered.size());
        return false;
    }

    std::string stem = "HO" + std::to_string(n) + "_" + set;
    std::vector<AtlasEntry> entries;
    for (auto& pc : ordered) entries.push_back({pc.name, pc.img});
    bool ok = writeAtlas(out, stem, entries, true);
    std::string xml = itemFileXml(ordered);
    std::string file = "HO" + std::to_string(n) + "_data_" + set + ".xml";
    ok = ok && writeText(out.hd() + file, xml) && writeText(out.sd() + file, xml);
    placed.clear();
    for (auto& pc : ordered) placed.push_back({pc.name, std::move(pc.img), pc.x, pc.y});
    return ok;
}

// A crowded scene can leave a set short; another draw by the same rules usually fits.
bool makeSet(const Output& out, int n, char set, Painter& p, const std::vector<CatalogueItem>& cat,
             const SceneStock& stock, const Image& logo, std::vector<PlacedPicture>& placed) {
    std::string why;
    for (uint64_t draw = 0; draw < 4; ++draw)
        if (laySet(out, n, set, p, cat, stock, logo, placed, uint64_t(n) * 1000 + uint64_t(set) + draw * 7919, why))
            return true;
    logLine(why);
    return false;
}

}  // namespace

void makeScene(const Output& out, int n, const std::vector<CatalogueItem>& catalogue, const SceneStock& stock,
               const Image& logo, SceneResult& result) {
    Painter p(uint32_t(n) * 7919u + 17u);
    paintScene(p, n);
    result.background = p.img;
    bool ok = writePicture(out, "HO" + std::to_string(n) + "_BG", p.img);
    for (char set : {'A', 'B', 'C'})
        ok = makeSet(out, n, set, p, catalogue, stock, logo, result.sets[set - 'A']) && ok;
    result.ok = ok;
}

}  // namespace contentgen
