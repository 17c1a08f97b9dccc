/*
 * Records SDL copies, geometry and fills as commands, then replays them over the whole target or
 * inside a few rectangles. The recording calls drop a draw that touches no target pixel and keep
 * the rest in call order, with vertices and indices in two pools shared by the list. Comparing two
 * lists yields the changed rectangles and the index of the first changed command. KeptUnderChange
 * takes both and, when they repeat from one frame to the next, saves the pixels beneath the change
 * so later frames can skip the earlier commands. The target size must be set by reset before
 * recording, because bounds are cut to it.
 */
#include "platform/display/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/display/TextureData.h"

namespace platform {
namespace {

bool sameRect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
bool sameColor(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
bool empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

// An empty input adds nothing, so a zero rectangle does not drag the union to the origin. For
// {10,10,5,5} and {20,0,10,10} the edges are 10, 0, 30 and 15, giving {10,0,20,15}.
SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    if (empty(a)) return b;
    if (empty(b)) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// The width is widened before multiplying, so the product is not computed in int.
long long area(const SDL_Rect& r) { return empty(r) ? 0 : static_cast<long long>(r.w) * r.h; }

// Rectangles closer than this are drawn as one: a draw call each costs more than the pixels.
constexpr int NEAR = 24;

// Both axes must pass, and the comparison is strict. With a at x 0 and width 10, a b starting at x
// 33 is near (33 - 24 = 9 < 10), but one at x 34 is not.
bool near(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x - NEAR < b.x + b.w && b.x - NEAR < a.x + a.w && a.y - NEAR < b.y + b.h && b.y - NEAR < a.y + a.h;
}

// Adds a changed area to the few rectangles kept, merging what lies close together.
void addDamage(std::vector<SDL_Rect>& rects, SDL_Rect r) {
    if (empty(r)) return;
    // A merge enlarges r, which may bring it close to rectangles already passed over, so the scan
    // starts again. It ends because a merge also removes one entry from the list.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            if (!near(rects[i], r)) continue;
            r = unite(r, rects[i]);
            rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
            merged = true;
            break;
        }
    }
    rects.push_back(r);
    while (rects.size() > static_cast<std::size_t>(DrawList::MAX_DAMAGE)) {
        // Too many: join the two whose union adds the least.
        std::size_t bi = 0, bj = 1;
        long long best = -1;
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const long long extra = area(unite(rects[i], rects[j])) - area(rects[i]) - area(rects[j]);
                if (best < 0 || extra < best) best = extra, bi = i, bj = j;
            }
        // bj is greater than bi, so erasing bj leaves the joined rectangle in its place. The union
        // is not tested against the others again, so the rectangles kept may overlap afterwards.
        rects[bi] = unite(rects[bi], rects[bj]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
    }
}

}  // namespace

void DrawList::reset(int targetWidth, int targetHeight) {
    commands_.clear();
    vertices_.clear();
    indices_.clear();
    tw_ = targetWidth;
    th_ = targetHeight;
}

SDL_Rect DrawList::within(SDL_Rect r, const SDL_Rect* clip) const {
    const SDL_Rect target{0, 0, tw_, th_};
    SDL_Rect onTarget{0, 0, 0, 0}, out{0, 0, 0, 0};
    if (!SDL_IntersectRect(&r, &target, &onTarget)) return out;
    if (!clip) return onTarget;
    // SDL_IntersectRect may write to its result even when it finds no overlap, so a fresh zero
    // rectangle is returned instead of out.
    if (!SDL_IntersectRect(&onTarget, clip, &out)) return SDL_Rect{0, 0, 0, 0};
    return out;
}

// Whole pixels outwards: every pixel either renderer may paint for the rectangle.
static SDL_Rect outward(float x0, float y0, float x1, float y1) {
    // floor rather than a plain cast, because a cast rounds negative values towards zero: -0.5
    // must become -1. A span from 1.2 to 3.5 becomes pixels 1 to 4, a width of 3.
    const int ix0 = static_cast<int>(std::floor(x0)), iy0 = static_cast<int>(std::floor(y0));
    const int ix1 = static_cast<int>(std::ceil(x1)), iy1 = static_cast<int>(std::ceil(y1));
    return {ix0, iy0, ix1 - ix0, iy1 - iy0};
}

// Fields that a kind does not set keep their defaults, so same() can compare colour, texture and
// version for all kinds alike. The clip is stored as given, while bounds are cut to both clip and
// target.
DrawList::Command DrawList::start(Kind kind, SDL_BlendMode blend, const SDL_Rect* clip, float x0, float y0, float x1,
                                  float y1) const {
    Command c;
    c.kind = kind;
    c.blend = blend;
    c.clipped = clip != nullptr;
    if (clip) c.clip = *clip;
    c.bounds = within(outward(x0, y0, x1, y1), clip);
    return c;
}

// The texture pointer is stored without taking ownership, so the texture must still exist when
// execute runs.
void DrawList::copy(SDL_Texture* texture, uint64_t version, const SDL_Rect& src, const SDL_FRect& dst, SDL_BlendMode blend,
                    SDL_Color mod, const SDL_Rect* clip, bool nearest) {
    Command c = start(Kind::COPY, blend, clip, dst.x, dst.y, dst.x + dst.w, dst.y + dst.h);
    if (empty(c.bounds)) return;
    c.texture = texture;
    c.version = version;
    c.src = src;
    c.dst = dst;
    c.color = mod;
    // Needs src and dst set first, since scaled() reads them. An unscaled copy drops the flag, so
    // two such copies do not count as different because of it.
    c.nearest = nearest && c.scaled();
    commands_.push_back(c);
}

// The box covers all vertices passed in, whether or not an index uses them. Indices are stored
// unchanged, relative to the command's own first vertex: after a quad of 4 vertices and 6 indices,
// the next has first 4 and firstIndex 6, and its indices still start from 0.
void DrawList::geometry(SDL_Texture* texture, uint64_t version, const SDL_Vertex* vertices, int numVertices, const int* indices,
                        int numIndices, SDL_BlendMode blend, const SDL_Rect* clip) {
    if (numVertices <= 0 || numIndices <= 0) return;
    float x0 = vertices[0].position.x, x1 = x0, y0 = vertices[0].position.y, y1 = y0;
    for (int i = 1; i < numVertices; ++i) {
        x0 = std::min(x0, vertices[i].position.x); x1 = std::max(x1, vertices[i].position.x);
        y0 = std::min(y0, vertices[i].position.y); y1 = std::max(y1, vertices[i].position.y);
    }
    Command c = start(Kind::GEOMETRY, blend, clip, x0, y0, x1, y1);
    if (empty(c.bounds)) return;
    c.texture = texture;
    c.version = version;
    // Offsets are taken before the inserts and used instead of pointers, because growing the pools
    // may move their storage.
    c.first = static_cast<uint32_t>(vertices_.size());
    c.count = static_cast<uint32_t>(numVertices);
    c.firstIndex = static_cast<uint32_t>(indices_.size());
    c.indexCount = static_cast<uint32_t>(numIndices);
    vertices_.insert(vertices_.end(), vertices, vertices + numVertices);
    indices_.insert(indices_.end(), indices, indices + numIndices);
    commands_.push_back(c);
}

void DrawList::fill(const SDL_FRect& rect, SDL_Color color, SDL_BlendMode blend, const SDL_Rect* clip) {
    Command c = start(Kind::FILL, blend, clip, rect.x, rect.y, rect.x + rect.w, rect.y + rect.h);
    if (empty(c.bounds)) return;
    c.dst = rect;
    c.color = color;
    commands_.push_back(c);
}

// Rectangles form the outer loop, so within one rectangle the commands keep their order, but
// pixels shared by two rectangles are drawn twice. An empty `only` draws nothing, unlike a null
// one. The renderer is expected to have no clip set on entry.
void DrawList::execute(SDL_Renderer* r, const std::vector<SDL_Rect>* only, std::size_t from, std::size_t to) const {
    const SDL_Rect target{0, 0, tw_, th_};
    const SDL_Rect* parts = only ? only->data() : &target;
    const std::size_t numParts = only ? only->size() : 1;
    bool haveClip = false;
    SDL_Rect lastClip{0, 0, 0, 0};
    for (std::size_t p = 0; p < numParts; ++p) {
        const SDL_Rect& part = parts[p];
        for (std::size_t i = from; i < std::min(to, commands_.size()); ++i) {
            const Command& c = commands_[i];
            SDL_Rect clip = c.clipped ? c.clip : target;
            if (only) {
                SDL_Rect hit;
                if (!SDL_IntersectRect(&c.bounds, &part, &hit)) continue;
                const SDL_Rect own = clip;
                if (!SDL_IntersectRect(&own, &part, &clip)) continue;
            }
            // The whole target needs no clip: that keeps full frames on the renderer's fast paths.
            const bool wantClip = !sameRect(clip, target);
            // The clip is sent to SDL when it differs from the one in force; lastClip matters only
            // while haveClip is true.
            if (wantClip != haveClip || (wantClip && !sameRect(clip, lastClip))) {
                SDL_RenderSetClipRect(r, wantClip ? &clip : nullptr);
                haveClip = wantClip;
                lastClip = clip;
            }
            switch (c.kind) {
                case Kind::COPY:
                    SDL_SetTextureBlendMode(c.texture, c.blend);
                    // Modulation and blend mode are state of the texture, not of the draw, so they
                    // are set for each copy even if the same texture was just used.
                    SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
                    SDL_SetTextureAlphaMod(c.texture, c.color.a);
                    if (c.scaled()) SDL_SetTextureScaleMode(c.texture, c.nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
                    SDL_RenderCopyF(r, c.texture, &c.src, &c.dst);
                    break;
                case Kind::GEOMETRY:
                    if (c.texture) {
                        SDL_SetTextureBlendMode(c.texture, c.blend);
                        // An earlier copy may have left its tint or alpha on this texture.
                        // Geometry carries its colour in the vertices, so both go back to neutral.
                        SDL_SetTextureColorMod(c.texture, 255, 255, 255);
                        SDL_SetTextureAlphaMod(c.texture, 255);
                    } else {
                        SDL_SetRenderDrawBlendMode(r, c.blend);
                    }
                    SDL_RenderGeometry(r, c.texture, vertices_.data() + c.first, static_cast<int>(c.count),
                                       indices_.data() + c.firstIndex, static_cast<int>(c.indexCount));
                    break;
                case Kind::FILL:
                    SDL_SetRenderDrawBlendMode(r, c.blend);
                    SDL_SetRenderDrawColor(r, c.color.r, c.color.g, c.color.b, c.color.a);
                    SDL_RenderFillRectF(r, &c.dst);
                    break;
            }
        }
    }
    // Leaves no clip behind, which the next execute relies on when it starts with haveClip false.
    if (haveClip) SDL_RenderSetClipRect(r, nullptr);
}

// `a` must belong to this list and `b` to `other`, since their offsets point into different pools.
// The offsets are not compared, because an earlier geometry of another size shifts them without
// changing the picture. Bounds are left out too: they follow from the compared fields and the
// target size, which damage checks first.
bool DrawList::same(const Command& a, const DrawList& other, const Command& b) const {
    if (a.kind != b.kind || a.blend != b.blend || !sameColor(a.color, b.color) || a.clipped != b.clipped ||
        a.texture != b.texture || a.version != b.version)
        return false;
    if (a.clipped && !sameRect(a.clip, b.clip)) return false;
    switch (a.kind) {
        case Kind::COPY:
            return sameRect(a.src, b.src) && std::memcmp(&a.dst, &b.dst, sizeof a.dst) == 0 && a.nearest == b.nearest;
        case Kind::FILL:
            return std::memcmp(&a.dst, &b.dst, sizeof a.dst) == 0;
        case Kind::GEOMETRY:
            // Equal counts are established first, so both memcmp calls stay within the two
            // commands' own ranges.
            return a.count == b.count && a.indexCount == b.indexCount &&
                   std::memcmp(vertices_.data() + a.first, other.vertices_.data() + b.first, a.count * sizeof(SDL_Vertex)) == 0 &&
                   std::memcmp(indices_.data() + a.firstIndex, other.indices_.data() + b.firstIndex,
                               a.indexCount * sizeof(int)) == 0;
    }
    return false;
}

// When nothing changed, `out` is empty and firstChange is the command count. A false return may
// still leave rectangles in `out`.
bool DrawList::damage(const DrawList& before, const DrawList& now, std::vector<SDL_Rect>& out, std::size_t* firstChange) {
    out.clear();
    if (firstChange) *firstChange = 0;
    if (before.tw_ != now.tw_ || before.th_ != now.th_) return false;
    const auto& b = before.commands_;
    const auto& n = now.commands_;
    if (b.size() == n.size()) {
        // The same draws in the same order, some of them changed (moved, faded, retextured).
        std::size_t first = n.size();
        for (std::size_t i = 0; i < n.size(); ++i)
            if (!now.same(n[i], before, b[i])) {
                first = std::min(first, i);
                // Both places are needed: the old one to uncover what was beneath, the new one to
                // paint it. A 10x10 fill moved from x 0 to x 5 merges into one 15x10 rectangle.
                addDamage(out, b[i].bounds);
                addDamage(out, n[i].bounds);
            }
        if (firstChange) *firstChange = first;
    } else {
        // Draws came or went: everything between the common start and the common end changed.
        std::size_t head = 0;
        while (head < b.size() && head < n.size() && now.same(n[head], before, b[head])) ++head;
        std::size_t tail = 0;
        // The tail may not reach into the head, or a command would be matched twice. From A B C to
        // A X B C, head is 1 and tail is 2, so X alone is damaged. From A A to A A A, head is 2
        // and tail stays 0, leaving one A.
        while (tail < b.size() - head && tail < n.size() - head &&
               now.same(n[n.size() - 1 - tail], before, b[b.size() - 1 - tail]))
            ++tail;
        if (firstChange) *firstChange = head;
        for (std::size_t i = head; i + tail < b.size(); ++i) addDamage(out, b[i].bounds);
        for (std::size_t i = head; i + tail < n.size(); ++i) addDamage(out, n[i].bounds);
    }
    // A stretched copy cut short by a clip samples its picture a little differently (the
    // software renderer rounds the cut source): such a copy is drawn whole or not at all.
    for (bool grew = !out.empty(); grew;) {
        grew = false;
        for (const Command& c : n) {
            if (c.kind != Kind::COPY || !c.scaled()) continue;
            for (const SDL_Rect& r : out) {
                SDL_Rect hit;
                // Skips copies that miss the rectangle or already lie wholly inside it.
                if (!SDL_IntersectRect(&c.bounds, &r, &hit) || sameRect(unite(r, c.bounds), r)) continue;
                // This may erase and append entries of `out`, which invalidates the loop over it,
                // so both loops are left and the scan restarts. Damage {0,0,10,10} meeting a
                // stretched copy at {5,5,100,100} grows to {0,0,105,105}, which may then cut into
                // another copy.
                addDamage(out, c.bounds);
                grew = true;
                break;
            }
            if (grew) break;
        }
    }
    long long total = 0;
    // Overlapping rectangles count their shared pixels more than once. On a 100x100 target a total
    // of 5000 still passes, while 5001 asks for a full draw.
    for (const SDL_Rect& r : out) total += area(r);
    // Most of the picture changed: one full draw costs less than its pieces.
    return total * 2 <= static_cast<long long>(now.tw_) * now.th_;
}

// A repeating change goes through three stages: the first frame draws normally and remembers the
// rectangles, the second also saves the pixels beneath, and later ones start from those. This
// holds because commands before firstChange are the same as last frame. Empty damage counts as no
// repeat and drops what was kept.
void KeptUnderChange::draw(SDL_Renderer* r, const DrawList& list, const std::vector<SDL_Rect>& damage,
                           std::size_t firstChange, Uint32 format) {
    const bool again = firstChange == from_ && !damage.empty() && damage.size() == rects_.size() &&
                       std::equal(damage.begin(), damage.end(), rects_.begin(), sameRect);
    if (!again) {
        // Kept only once the same change came twice: a change that moves would pay for nothing.
        rects_ = damage;
        from_ = firstChange;
        kept_ = false;
        list.execute(r, &damage);
        return;
    }
    if (kept_) {
        for (std::size_t i = 0; i < rects_.size(); ++i) {
            const SDL_Rect piece{0, 0, rects_[i].w, rects_[i].h};
            // The piece may be smaller than its texture, so just the top left part is copied. The
            // blend mode set in keep makes it overwrite the target.
            SDL_RenderCopy(r, pieces_[i].texture, &piece, &rects_[i]);
        }
        ++framesOverKept_;
        list.execute(r, &damage, from_);
        return;
    }
    // Where rectangles overlap, each draws all its commands over the other's.
    bool apart = format != SDL_PIXELFORMAT_UNKNOWN;
    for (std::size_t i = 0; i < rects_.size(); ++i)
        for (std::size_t j = i + 1; j < rects_.size(); ++j) apart = apart && !SDL_HasIntersection(&rects_[i], &rects_[j]);
    if (!apart) {
        list.execute(r, &damage);
        return;
    }
    // The read must fall between the two runs, when the target holds the earlier commands' result
    // and nothing of the change. If keep fails, the second run still completes the picture and the
    // next repeat tries again.
    list.execute(r, &damage, 0, from_);
    kept_ = keep(r, format);
    list.execute(r, &damage, from_);
}

bool KeptUnderChange::keep(SDL_Renderer* r, Uint32 format) {
    if (pieces_.size() < rects_.size()) pieces_.resize(rects_.size());
    for (std::size_t i = 0; i < rects_.size(); ++i) {
        const SDL_Rect& at = rects_[i];
        Piece& p = pieces_[i];
        // A texture is reused while it is large enough: one of 200x100 serves a 150x80 rectangle,
        // but 150x120 needs a new one. w and h therefore record the allocated size, not the part
        // in use.
        if (!p.texture || p.w < at.w || p.h < at.h || p.format != format) {
            if (p.texture) SDL_DestroyTexture(p.texture);
            p = Piece{TextureData::makeTexture(r, format, SDL_TEXTUREACCESS_STREAMING, at.w, at.h), at.w, at.h, format};
            // The entry has already been replaced, so after a failure it holds null rather than
            // the destroyed texture.
            if (!p.texture) return false;
            SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_NONE);
        }
        const SDL_Rect piece{0, 0, at.w, at.h};
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(p.texture, &piece, &pixels, &pitch) != 0) return false;
        const bool read = SDL_RenderReadPixels(r, &at, format, pixels, pitch) == 0;
        // Unlocks before the result is tested, so a failed read does not leave the texture locked.
        SDL_UnlockTexture(p.texture);
        if (!read) return false;
    }
    return true;
}

// May be called repeatedly, as the destructor calls it too: a second call finds no pieces. Entries
// can be null where creation failed or was not reached.
void KeptUnderChange::release() {
    forget();
    for (Piece& p : pieces_)
        if (p.texture) SDL_DestroyTexture(p.texture);
    pieces_.clear();
}

}  // namespace platform
