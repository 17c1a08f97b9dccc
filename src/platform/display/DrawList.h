#pragma once
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// The SDL draws of a frame, recorded before any of them runs. The picture is a function of the
// list alone (texture contents are told by their versions), so comparing a frame's list with the
// last one's tells exactly where the picture changed: only there is it drawn again.
class DrawList {
public:
    enum class Kind : uint8_t { COPY, GEOMETRY, FILL };
    struct Command {
        Kind kind = Kind::FILL;
        SDL_BlendMode blend = SDL_BLENDMODE_NONE;
        SDL_Color color{255, 255, 255, 255};  // texture modulation, or the fill colour
        bool clipped = false;
        SDL_Rect clip{0, 0, 0, 0};
        SDL_Texture* texture = nullptr;  // null for a fill or an untextured quad
        uint64_t version = 0;            // of the texture's content
        SDL_Rect src{0, 0, 0, 0};        // a copy's source pixels
        SDL_FRect dst{0, 0, 0, 0};       // a copy's or fill's target rectangle
        uint32_t first = 0, count = 0, firstIndex = 0, indexCount = 0;  // a geometry's vertices
        SDL_Rect bounds{0, 0, 0, 0};     // every target pixel it may touch
        bool nearest = false;            // a scaled copy sampled without filtering
        bool scaled() const { return static_cast<float>(src.w) != dst.w || static_cast<float>(src.h) != dst.h; }
    };

    // Starts an empty list for a target of the given pixel size.
    void reset(int targetWidth, int targetHeight);
    int targetWidth() const { return tw_; }
    int targetHeight() const { return th_; }
    std::size_t size() const { return commands_.size(); }
    const std::vector<Command>& commands() const { return commands_; }

    // `clip` null: the whole target.
    void copy(SDL_Texture* texture, uint64_t version, const SDL_Rect& src, const SDL_FRect& dst, SDL_BlendMode blend,
              SDL_Color mod, const SDL_Rect* clip, bool nearest = false);
    void geometry(SDL_Texture* texture, uint64_t version, const SDL_Vertex* vertices, int numVertices, const int* indices,
                  int numIndices, SDL_BlendMode blend, const SDL_Rect* clip);
    void fill(const SDL_FRect& rect, SDL_Color color, SDL_BlendMode blend, const SDL_Rect* clip);

    // Runs the commands from index `from` up to `to` on the renderer's current target: everywhere,
    // or only what falls in `only` (each command clipped to each rectangle it meets, in order).
    void execute(SDL_Renderer* renderer, const std::vector<SDL_Rect>* only = nullptr, std::size_t from = 0,
                 std::size_t to = SIZE_MAX) const;

    // The rectangles (at most MAX_DAMAGE) where the picture of `now` differs from `before`'s;
    // empty when they draw the same. False when it differs nearly everywhere or the targets
    // differ: draw it all. `firstChange`: the first of now's commands that is not as before.
    static constexpr int MAX_DAMAGE = 4;
    static bool damage(const DrawList& before, const DrawList& now, std::vector<SDL_Rect>& out,
                       std::size_t* firstChange = nullptr);

private:
    bool same(const Command& a, const DrawList& other, const Command& b) const;
    SDL_Rect within(SDL_Rect r, const SDL_Rect* clip) const;
    // A command of `kind` drawn with `blend` inside `clip` (null: the whole target), touching at
    // most the pixels of x0..x1, y0..y1; its bounds come out empty when it touches none.
    Command start(Kind kind, SDL_BlendMode blend, const SDL_Rect* clip, float x0, float y0, float x1, float y1) const;
    std::vector<Command> commands_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    int tw_ = 0, th_ = 0;
};

// The target's pixels under a change that repeats in place (a pulse): when the same rectangles
// change frame after frame from the same command on, what the commands before it leave there is
// kept, and a frame copies that back and runs only the commands from the change on.
class KeptUnderChange {
public:
    KeptUnderChange() = default;
    ~KeptUnderChange() { release(); }
    KeptUnderChange(const KeptUnderChange&) = delete;
    KeptUnderChange& operator=(const KeptUnderChange&) = delete;

    // Runs `list` within `damage` on the renderer's current target, which holds the last frame's
    // picture in pixels of `format`; `firstChange` as DrawList::damage gives it.
    void draw(SDL_Renderer* renderer, const DrawList& list, const std::vector<SDL_Rect>& damage, std::size_t firstChange,
              Uint32 format);
    // The target was drawn some other way: nothing kept holds.
    void forget() {
        rects_.clear();
        kept_ = false;
    }
    // Forgets, and gives the pictures back before their renderer goes.
    void release();
    // Frames drawn over kept pixels so far (tests).
    uint64_t framesOverKept() const { return framesOverKept_; }

private:
    // Reads what the target holds in rects_ into pieces_.
    bool keep(SDL_Renderer* renderer, Uint32 format);
    struct Piece {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        Uint32 format = 0;
    };
    std::vector<SDL_Rect> rects_;  // the last frame's damage, and where its first change was
    std::size_t from_ = 0;
    bool kept_ = false;            // pieces_ hold what lies under the change in rects_
    std::vector<Piece> pieces_;
    uint64_t framesOverKept_ = 0;
};

}  // namespace platform
