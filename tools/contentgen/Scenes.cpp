#include "Scenes.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "Painter.h"
#include "Pieces.h"

namespace contentgen {

namespace {

const int W = SCENE_W, H = SCENE_H;
// Items keep clear of the panel and of the clock column that juts out of it.
const int PLAY_X0 = 232, PLAY_X1 = 1016, PLAY_Y0 = 6, PLAY_Y1 = 594;
// Alpha that survives as a non-zero byte in the atlas: what the content checks count as a pixel.
const float SEEN = 0.5f / 255.0f;

enum Kind { NORMAL = 1, BLOCKING = 2, LOGO = 5, MULTIPLE = 6, OVERLAY = 7 };
// Occupancy marks overlays with one id above every piece index.
const int16_t OVERLAY_ID = 30000;

struct Piece {
    std::string name;
    std::string plural;
    Image img;
    int x = 0, y = 0;
    int kind = 0;
    std::vector<size_t> covers;  // overlays: the pieces it lies over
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
    float look, tone;              // how much they take on the scene's light and colours
    float nookShare;               // share of tries tucked into foliage and clutter
    int normals, blockers, covers;
    float coverMin, coverMax;      // share of an item an overlay hides
    std::vector<int> groups;       // multiples group sizes
    bool logo;
};

SetRules rulesFor(char set) {
    if (set == 'A') return {46, 72, 6, 0.0f, 0, 0.35f, 0.05f, 0.0f, 36, 2, 6, 0.12f, 0.32f, {3, 2}, true};
    if (set == 'B') return {30, 60, 30, 0.35f, 85, 1.0f, 0.2f, 0.3f, 35, 1, 12, 0.2f, 0.45f, {3, 3}, true};
    return {36, 66, 22, 0.25f, 60, 0.75f, 0.14f, 0.22f, 26, 3, 14, 0.18f, 0.45f, {}, false};
}

// Finds a resting place for a picture: its bottom on a surface or the ground, or tucked in a nook.
bool findSpot(const Painter& p, const Occupancy& occ, const Image& img, Rng& r, float nookShare, int& outX, int& outY,
              bool groundOnly = false) {
    float surfLen = 0, groundArea = 0;
    if (!groundOnly)
        for (auto& s : p.surfaces) surfLen += std::max(0.0f, s.x1 - s.x0);
    for (auto& g : p.grounds) groundArea += (g.x1 - g.x0) * (g.y1 - g.y0) / 60.0f;
    // The floor takes a third of the tries at most, so the shelves, sills and branches higher up get
    // their share; once those are full the floor still catches what is left.
    if (surfLen > 0) groundArea = std::min(groundArea, surfLen * 0.5f);
    bool nooks = nookShare > 0 && !p.nooks.empty();
    for (int attempt = 0; attempt < 500; ++attempt) {
        float x, top;
        if (nooks && r.uniform() < nookShare) {
            const Nook& k = p.nooks[size_t(r.irange(0, int(p.nooks.size()) - 1))];
            if (k.x1 - k.x0 < img.w || k.y1 - k.y0 < img.h * 0.5f) continue;
            x = r.range(k.x0, k.x1 - img.w);
            top = r.range(k.y0, std::max(k.y0, k.y1 - img.h));
        } else {
            float pick = r.range(0, surfLen + groundArea);
            float bottom;
            if (pick < surfLen) {
                const Surface* s = &p.surfaces[0];
                for (auto& c : p.surfaces) {
                    float len = std::max(0.0f, c.x1 - c.x0);
                    if (pick < len) {
                        s = &c;
                        break;
                    }
                    pick -= len;
                }
                if (s->x1 - s->x0 < img.w * 0.7f) continue;
                x = r.range(s->x0 - img.w * 0.15f, s->x1 - img.w * 0.85f);
                bottom = s->y + r.range(1, 4);
            } else {
                const Ground& g = p.grounds[size_t(r.irange(0, int(p.grounds.size()) - 1))];
                x = r.range(g.x0, g.x1 - img.w);
                bottom = r.range(g.y0, g.y1);
            }
            top = bottom - img.h;
        }
        int ix = int(std::lround(x)), iy = int(std::lround(top));
        if (ix < PLAY_X0 || ix + img.w > PLAY_X1 || iy < PLAY_Y0 || iy + img.h > PLAY_Y1) continue;
        if (!occ.clear(img, ix, iy, 0.1f)) continue;  // items never hide each other
        outX = ix;
        outY = iy;
        return true;
    }
    return false;
}

// Foreground pieces belong to the painting: the scene's full light and a share of its colours.
ItemLook sceneLook(const Painter& p, const Piece& pc) {
    return {p.lightTint, p.light, p.localColor(pc.x - 12, pc.y - 12, pc.x + pc.img.w + 12, pc.y + pc.img.h + 12), 0.2f,
            1.0f};
}

bool onGround(const Painter& p, const Piece& pc) {
    float bottom = float(pc.y + pc.img.h), cx = pc.x + pc.img.w * 0.5f;
    for (const Surface& s : p.surfaces)
        if (cx >= s.x0 && cx <= s.x1 && std::fabs(bottom - s.y) < 6) return false;
    for (const Ground& g : p.grounds)
        if (cx >= g.x0 && cx <= g.x1 && bottom >= g.y0 - 4 && bottom <= g.y1 + 4) return true;
    return false;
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

// Lays overlay pieces over some items, each hiding a share of every item it touches.
class Overlays {
public:
    Overlays(const Painter& p, std::vector<Piece>& pieces, Occupancy& occ, const SetRules& rules, Rng& r)
        : p_(p), pieces_(pieces), occ_(occ), rules_(rules), r_(r), hidden_(pieces.size(), 0) {
        for (const Piece& pc : pieces) solid_.push_back(countSeen(pc.img));
    }

    std::vector<Piece> lay(std::vector<size_t> candidates) {
        // Pairs first in the harder sets: one piece then hides two items.
        if (rules_.covers > 8)
            std::stable_partition(candidates.begin(), candidates.end(), [&](size_t i) { return neighbour(i) != nullptr; });
        std::map<std::string, int> numbers;
        for (size_t target : candidates) {
            if (int(made_.size()) >= rules_.covers) break;
            if (hidden_[target] > 0) continue;
            const Piece& item = pieces_[target];
            bool ground = onGround(p_, item);
            const CoverStyle& style = ground ? p_.groundCover : p_.raisedCover;
            // The harder sets like to tuck two neighbours behind one piece.
            const Piece* pair = rules_.covers > 8 ? neighbour(target) : nullptr;
            for (int attempt = 0; attempt < 40; ++attempt) {
                bool both = pair && attempt < 24;
                float wide = rules_.covers > 8 ? r_.range(0.9f, 1.9f) : r_.range(0.7f, 1.2f);
                float cw = item.img.w * wide, ch = std::max(16.0f, item.img.h * r_.range(0.35f, 0.65f));
                float mid = item.x + item.img.w * 0.5f;
                if (both) {
                    float other = pair->x + pair->img.w * 0.5f;
                    cw = std::fabs(other - mid) * r_.range(0.9f, 1.3f);
                    mid = (mid + other) * 0.5f;
                }
                Image cov = makeCover(style.kind, cw, ch, style.a, style.b, r_);
                int cx = int(mid + (both ? 0 : r_.range(-0.3f, 0.3f) * item.img.w)) - cov.w / 2;
                int bottom = both ? std::max(item.y + item.img.h, pair->y + pair->img.h) : item.y + item.img.h;
                int cy = bottom - int(cov.h * r_.range(0.55f, 0.95f));
                if (cx < PLAY_X0 - 20 || cx + cov.w > W || cy < 0 || cy + cov.h > H) continue;
                std::vector<std::pair<size_t, int>> touched;
                if (!fits(cov, cx, cy, target, touched)) continue;
                Piece pc;
                pc.kind = OVERLAY;
                pc.name = style.name + " " + std::to_string(++numbers[style.name]) + ",bg2";
                pc.img = std::move(cov);
                pc.x = cx;
                pc.y = cy;
                lookInPlace(pc.img, sceneLook(p_, pc));
                for (auto& [i, n] : touched) {
                    hidden_[i] += n;
                    pc.covers.push_back(i);
                }
                markHidden(pc);
                occ_.mark(pc.img, pc.x, pc.y, OVERLAY_ID, SEEN);
                made_.push_back(std::move(pc));
                break;
            }
        }
        return std::move(made_);
    }

private:
    // The nearest item resting beside the target, near enough for one piece to lie over both.
    const Piece* neighbour(size_t target) const {
        const Piece& t = pieces_[target];
        const Piece* best = nullptr;
        float bestGap = 1e9f;
        for (size_t i = 0; i < pieces_.size(); ++i) {
            const Piece& o = pieces_[i];
            if (i == target || (o.kind != NORMAL && o.kind != MULTIPLE) || hidden_[i] > 0) continue;
            float gap = std::max(o.x - (t.x + t.img.w), t.x - (o.x + o.img.w));
            if (gap < 0 || gap > 36 || std::abs((o.y + o.img.h) - (t.y + t.img.h)) > 28) continue;
            if (gap < bestGap) {
                bestGap = gap;
                best = &o;
            }
        }
        return best;
    }
    static int countSeen(const Image& img) {
        int n = 0;
        for (size_t i = 3; i < img.p.size(); i += 4) n += img.p[i] >= SEEN;
        return n;
    }
    bool coveredAt(const Image& cov, int cx, int cy, int sx, int sy) const {
        if (hiddenMap_[size_t(sy) * W + sx]) return true;
        int u = sx - cx, v = sy - cy;
        return u >= 0 && v >= 0 && u < cov.w && v < cov.h && cov.at(u, v)[3] >= SEEN;
    }
    // The piece may lie over items only, hiding each within the set's bounds and leaving each some
    // solid spots in sight; it never touches a blocking piece, another overlay or the logo.
    bool fits(const Image& cov, int cx, int cy, size_t target, std::vector<std::pair<size_t, int>>& touched) const {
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
                    if (it.img.at(x, y)[3] < SEEN || hiddenMap_[size_t(sy) * W + sx]) continue;
                    int u = sx - cx, v = sy - cy;
                    now += u >= 0 && v >= 0 && u < cov.w && v < cov.h && cov.at(u, v)[3] >= SEEN;
                }
            if (now == 0) continue;
            if (it.kind == LOGO) return false;
            float share = float(hidden_[i] + now) / float(std::max(1, solid_[i]));
            if (share > rules_.coverMax || (i == target && share < rules_.coverMin)) return false;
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
                if (sx >= 0 && sy >= 0 && sx < W && sy < H && pc.img.at(u, v)[3] >= SEEN) hiddenMap_[size_t(sy) * W + sx] = 1;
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

float logUniform(Rng& r, float lo, float hi) { return std::exp(r.range(std::log(lo), std::log(hi))); }

bool makeSet(const Output& out, int n, char set, Painter& p, const std::vector<CatalogueItem>& cat,
             const SceneCategory& hunt, const Image& logo, std::vector<PlacedPicture>& placed) {
    const std::string& category = hunt.name;
    Rng r(uint64_t(n) * 1000 + uint64_t(set));
    const SetRules rules = rulesFor(set);

    // Choose the objects: the category first in set C, then the rest of the catalogue.
    std::vector<size_t> pool, categoryPool;
    for (size_t i = 0; i < cat.size(); ++i) {
        if (cat[i].glyph.w == 0) continue;
        // The item hunt's other items never look like more of what it asks for.
        if (set == 'C' && hunt.keptOut.count(cat[i].category)) continue;
        (cat[i].category == category ? categoryPool : pool).push_back(i);
    }
    r.shuffle(pool);
    r.shuffle(categoryPool);
    std::vector<size_t> chosen, groupSources;
    if (set == 'C') {
        if (categoryPool.size() < 20) {
            logLine("scene " + std::to_string(n) + ": category " + category + " has fewer than 20 pictures");
            return false;
        }
        chosen = categoryPool;
        chosen.insert(chosen.end(), pool.begin(), pool.end());
    } else {
        std::vector<size_t> all = pool;
        all.insert(all.end(), categoryPool.begin(), categoryPool.end());
        r.shuffle(all);
        for (size_t idx : all) {
            if (groupSources.size() < rules.groups.size() && !cat[idx].plural.empty() &&
                cat[idx].label.find("_QUOTE_") == std::string::npos &&
                hasSolidBlock(itemPicture(cat[idx].glyph, rules.minSize * 0.7f, 0))) {
                groupSources.push_back(idx);
                continue;
            }
            chosen.push_back(idx);
        }
    }

    Occupancy occ;
    std::vector<Piece> pieces;
    // Blocking pieces go first so that everything else is drawn above them.
    for (int b = 0; b < rules.blockers; ++b) {
        Piece pc;
        pc.kind = BLOCKING;
        pc.name = p.blockName + " " + std::to_string(b + 1) + ",bg";
        pc.img = makeBlocker(p.block, r.range(56, 84), r.range(44, 64), p.blockA, p.blockB, r);
        // They stand on the floor or the ground, never in a frame or on a branch.
        if (!findSpot(p, occ, pc.img, r, 0, pc.x, pc.y, true)) continue;
        lookInPlace(pc.img, sceneLook(p, pc));
        occ.mark(pc.img, pc.x, pc.y, int16_t(pieces.size()), 0.1f);
        pieces.push_back(std::move(pc));
    }

    auto addItem = [&](const CatalogueItem& ci, const std::string& name, const std::string& plural, int kind,
                       float sizeScale) {
        for (int tries = 0; tries < 5; ++tries) {
            float size = logUniform(r, rules.minSize, rules.maxSize) * sizeScale * (1 - 0.1f * tries);
            float turn = r.uniform() < rules.tiltShare ? r.range(rules.turn, rules.tilt) * (r.uniform() < 0.5f ? -1 : 1)
                                                       : r.range(-rules.turn, rules.turn);
            if (kind == LOGO) turn = r.range(-6, 6);
            Piece pc;
            pc.kind = kind;
            pc.name = name;
            pc.plural = plural;
            pc.img = itemPicture(ci.glyph, size, turn);
            if (!hasSolidBlock(pc.img)) continue;
            if (!findSpot(p, occ, pc.img, r, kind == LOGO ? 0 : rules.nookShare, pc.x, pc.y)) continue;
            // Take on the colours and the light of where it rests.
            ItemLook look{p.lightTint, p.light,
                          p.localColor(pc.x - 12, pc.y - 12, pc.x + pc.img.w + 12, pc.y + pc.img.h + 12), rules.tone,
                          rules.look};
            lookInPlace(pc.img, look);
            occ.mark(pc.img, pc.x, pc.y, int16_t(pieces.size()), 0.1f);
            pieces.push_back(std::move(pc));
            return true;
        }
        return false;
    };

    // Groups go down before the single items: every member needs a place, while a single item
    // that finds none has a spare to stand in for it.
    for (size_t g = 0; g < groupSources.size(); ++g) {
        const CatalogueItem& ci = cat[groupSources[g]];
        for (int k = 1; k <= rules.groups[g]; ++k)
            addItem(ci, ci.label + "_" + std::to_string(k) + ",nm,mul", ci.plural, MULTIPLE, 0.85f);
    }
    std::vector<size_t> normalIdx;
    size_t categoryPlaced = 0;
    // Spare candidates stand in for any that find no room; the category twenty of set C come first.
    for (size_t k = 0; k < chosen.size() && int(normalIdx.size()) < rules.normals; ++k) {
        const CatalogueItem& ci = cat[chosen[k]];
        if (set == 'C' && k >= categoryPool.size() && normalIdx.size() < 20) {
            logLine("scene " + std::to_string(n) + "C: no room for the category items");
            return false;
        }
        // The hunt lists twenty; one more of the category left unlisted would be a find that misses.
        if (set == 'C' && k < categoryPool.size() && categoryPlaced >= 20) continue;
        if (!addItem(ci, ci.label + ",nm", "", NORMAL, 1.0f)) continue;
        Piece& pc = pieces.back();
        // Half Baked keeps out items whose halves would be slivers.
        if (!halvesRecognisable(pc.img)) pc.name = ci.label + ",nm,nohalf";
        if (k < categoryPool.size()) ++categoryPlaced;
        normalIdx.push_back(pieces.size() - 1);
    }
    if (rules.logo) {
        CatalogueItem logoItem;
        logoItem.glyph = logo;
        addItem(logoItem, "quillmoorlogo,nm,logo", "", LOGO, 0.75f);
    }

    std::vector<size_t> candidates;
    for (size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i].kind == NORMAL || pieces[i].kind == MULTIPLE) candidates.push_back(i);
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
        logLine("scene " + std::to_string(n) + set + ": only " + std::to_string(normals) + " normal items of " +
                std::to_string(ordered.size()));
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

}  // namespace

void makeScene(const Output& out, int n, const std::vector<CatalogueItem>& catalogue, const SceneCategory& category,
               const Image& logo, SceneResult& result) {
    Painter p(uint32_t(n) * 7919u + 17u);
    paintScene(p, n);
    result.background = p.img;
    bool ok = writePicture(out, "HO" + std::to_string(n) + "_BG", p.img);
    for (char set : {'A', 'B', 'C'})
        ok = makeSet(out, n, set, p, catalogue, category, logo, result.sets[set - 'A']) && ok;
    result.ok = ok;
}

}  // namespace contentgen
