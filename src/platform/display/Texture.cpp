/*
 * Holds decoded pictures in main memory, passes them to the GPU side and cuts them into named
 * regions. Bytes are decoded into a BitmapData, fromBitmap wraps that in a root texture, and
 * fromTexture makes regions that hold just a rectangle and a pointer to the root, so pixel and GPU
 * lookups go through the root. The inverted, tinted, mirrored and stretched copies are computed on
 * the CPU from the root's kept pixels and cached on the texture they were asked of until dispose.
 * An atlas reads its regions from XML once and turns them into textures when first asked.
 */
#include "platform/display/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>
#include <pugixml.hpp>

#include "platform/core/Log.h"
#include "platform/core/Number.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/TextureData.h"

namespace platform {

// ---- BitmapData ----------------------------------------------------------------------------------

BitmapData::BitmapData(int width, int height, uint32_t fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

// Being 0, fully transparent, outside lets invertedCopy and mirroredCopy loop over a region whose
// rounded edge passes the picture without a check of their own.
uint32_t BitmapData::getPixel32(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    // y is widened before the multiplication, so the product is not limited to int. At width 100,
    // pixel (3, 2) is index 203.
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void BitmapData::setPixel32(int x, int y, uint32_t argb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<std::size_t>(y) * width_ + x] = argb;
}

std::shared_ptr<BitmapData> BitmapData::decode(const std::vector<uint8_t>& bytes, std::string* error) {
    static std::once_flag init;
    // When several threads decode at once, the later ones wait here until the PNG support is set
    // up.
    std::call_once(init, [] { IMG_Init(IMG_INIT_PNG); });
    auto fail = [&](const std::string& why) -> std::shared_ptr<BitmapData> {
        if (error) *error = why;
        return nullptr;
    };
    if (bytes.empty()) return fail("empty file");
    // This reads from the caller's bytes without copying them, so they must stay alive until the
    // load below is done.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes SDL_image close rw itself, on failure as well, so nothing here frees it.
    SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!loaded) return fail(std::string("cannot decode picture: ") + IMG_GetError());
    // Palette, 24-bit and other layouts all become one 32-bit value per pixel, 0xAARRGGBB, which
    // is what pixels_ holds.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) return fail(std::string("cannot convert picture: ") + SDL_GetError());
    auto bmp = std::make_shared<BitmapData>(argb->w, argb->h);
    SDL_LockSurface(argb);
    // Copied row by row because a surface's pitch can be larger than w * 4, while pixels_ has no
    // gaps between rows.
    for (int y = 0; y < argb->h; ++y)
        std::memcpy(bmp->pixels_.data() + static_cast<std::size_t>(y) * argb->w,
                    static_cast<const uint8_t*>(argb->pixels) + static_cast<std::size_t>(y) * argb->pitch,
                    static_cast<std::size_t>(argb->w) * 4);
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return bmp;
}

// A file that opens but holds no bytes fails in decode as "empty file", not here.
std::shared_ptr<BitmapData> BitmapData::load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return nullptr;
    }
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decode(bytes, error);
}

bool BitmapData::savePng(const std::string& path) const {
    if (width_ == 0 || height_ == 0) return false;
    // The surface borrows pixels_ and does not own it: freeing it below leaves the vector alone.
    // The const_cast is there because SDL takes a non-const pointer, though saving only reads.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels_.data()), width_, height_, 32,
                                                        width_ * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

// ---- Texture -------------------------------------------------------------------------------------

Texture::~Texture() = default;

// Turns pixels into logical units: a region 80 pixels wide at scale 0.8 is 100 wide.
float Texture::width() const { return region_.width / scale_; }
float Texture::height() const { return region_.height / scale_; }

// A root answers with itself, which needs it to be held by a shared_ptr already; the factories
// below see to that.
std::shared_ptr<Texture> Texture::root() const {
    if (root_) return root_;
    return std::const_pointer_cast<Texture>(shared_from_this());
}

BitmapDataPtr Texture::rootBitmap() const { return root_ ? root_->bitmap_ : bitmap_; }

TextureData* Texture::data() const {
    // This also covers a region whose root was disposed while the region still points at it.
    if (isDisposed()) return nullptr;
    return root_ ? root_->data_.get() : data_.get();
}

// Works on a root and on a region. Disposing a root makes each region of it report disposed, since
// they ask the root; disposing a region only lets go of the root, which stays usable for others.
// Cached copies are roots of their own, so whoever still holds one can go on drawing it.
void Texture::dispose() {
    data_.reset();
    bitmap_.reset();
    invertedStrong_.reset();
    tinted_.reset();
    mirrored_.reset();
    stretched_.reset();
    root_.reset();  // a sub-texture without root and data counts as disposed
}

bool Texture::isDisposed() const { return root_ ? root_->isDisposed() : !data_; }

void Texture::addViewer(DisplayObject* viewer) { viewers_.push_back(viewer); }

// The last viewer moves into the gap, so the order of viewers is not kept. One entry goes per
// call: a viewer added twice must be removed twice, and an unknown one is ignored.
void Texture::removeViewer(DisplayObject* viewer) {
    auto it = std::find(viewers_.begin(), viewers_.end(), viewer);
    if (it == viewers_.end()) return;
    *it = viewers_.back();
    viewers_.pop_back();
}

void Texture::pixelsChanged() {
    for (DisplayObject* v : viewers_) v->setNeedsRedraw();
}

// A null bitmap becomes one transparent pixel and a scale that is not above 0 becomes 1, so the
// size divisions stay valid. Without keepBitmap, rootBitmap gives null and the CPU copies below
// cannot be made.
std::shared_ptr<Texture> Texture::fromBitmap(BitmapDataPtr bitmap, float scale, bool keepBitmap) {
    // Uses new because the constructor is protected, where make_shared cannot reach it.
    std::shared_ptr<Texture> t(new Texture());
    if (!bitmap) bitmap = std::make_shared<BitmapData>(1, 1, 0);
    t->region_ = {0, 0, static_cast<float>(bitmap->width()), static_cast<float>(bitmap->height())};
    t->scale_ = scale > 0 ? scale : 1.0f;
    t->data_ = std::make_shared<TextureData>(bitmap, keepBitmap);
    if (keepBitmap) t->bitmap_ = bitmap;
    // Upload at once when a renderer exists, so the pixels need not stay in memory.
    else if (SDL_Renderer* r = TextureData::renderer(); r && TextureData::onMainThread()) t->data_->tiles(r);
    return t;
}

// The region is measured in pixels from the parent's own corner and cut to the parent. With a
// parent at x 100, 50 wide, a region at x 40, 30 wide, runs from 140 to 150 and ends up 10 wide;
// one wholly outside gets no width or height.
std::shared_ptr<Texture> Texture::fromTexture(const std::shared_ptr<Texture>& parent, const Rect& region) {
    if (!parent) return placeholder();
    std::shared_ptr<Texture> t(new Texture());
    // Points at the root even when the parent is a region itself, so a chain of regions is never
    // more than one step deep.
    t->root_ = parent->root();
    t->scale_ = parent->scale_;
    const Rect& p = parent->region_;
    float x0 = std::clamp(p.x + region.x, p.x, p.right()), y0 = std::clamp(p.y + region.y, p.y, p.bottom());
    float x1 = std::clamp(p.x + region.right(), p.x, p.right()), y1 = std::clamp(p.y + region.bottom(), p.y, p.bottom());
    t->region_ = {x0, y0, x1 - x0, y1 - y0};
    t->placeholder_ = parent->placeholder_;
    return t;
}

// Built on the first call and shared by all callers afterwards.
std::shared_ptr<Texture> Texture::placeholder() {
    static std::shared_ptr<Texture> p = [] {
        auto bmp = std::make_shared<BitmapData>(16, 16);
        // Squares of 4 pixels: (0, 0) gives an even sum and black, (4, 0) an odd one and magenta.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) bmp->setPixel32(x, y, ((x / 4 + y / 4) % 2) ? 0xFFFF00FF : 0xFF000000);
        auto t = fromBitmap(bmp, 1.0f, true);
        t->placeholder_ = true;
        return t;
    }();
    return p;
}

// Unlike the other copies this one falls back to the texture itself, so the caller gets something
// to draw but can't tell that it is not inverted.
std::shared_ptr<Texture> Texture::invertedCopy() {
    if (invertedStrong_) return invertedStrong_;
    BitmapDataPtr src = rootBitmap();
    if (!src) return shared_from_this();  // pixels not kept: draw as it is
    int x0 = static_cast<int>(std::lround(region_.x)), y0 = static_cast<int>(std::lround(region_.y));
    int w = static_cast<int>(std::lround(region_.width)), h = static_cast<int>(std::lround(region_.height));
    auto out = std::make_shared<BitmapData>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t c = src->getPixel32(x0 + x, y0 + y);
            // Alpha stays and the three colour bytes flip: 0x80102030 becomes 0x80EFDFCF. This
            // works without regard to alpha because the colours are not premultiplied.
            out->setPixel32(x, y, (c & 0xFF000000u) | (~c & 0x00FFFFFFu));
        }
    invertedStrong_ = fromBitmap(out, scale_, true);
    inverted_ = invertedStrong_;
    return invertedStrong_;
}

// Asking for A, A makes the copy on the second call; asking for A, B, A makes none. Null means the
// caller has to tint the draw itself.
std::shared_ptr<Texture> Texture::tintedCopy(uint32_t rgb) {
    rgb &= 0xFFFFFFu;
    if (tinted_ && tintedRgb_ == rgb) return tinted_;
    // tintAsked_ starts as 0xFFFFFFFF, which a colour masked to 24 bits can't equal, so a first
    // request never counts as a repeat.
    const bool again = tintAsked_ == rgb;
    tintAsked_ = rgb;
    BitmapDataPtr src = rootBitmap();
    if (!again || !src) return nullptr;
    const int x0 = static_cast<int>(std::lround(region_.x)), y0 = static_cast<int>(std::lround(region_.y));
    const int w = static_cast<int>(std::lround(region_.width)), h = static_cast<int>(std::lround(region_.height));
    // A table per channel: the copy is made while a level is built, a whole screen of pixels.
    std::array<uint32_t, 256> red{}, green{}, blue{};
    for (uint32_t v = 0; v < 256; ++v) {
        // Integer division rounds down: level 200 under a tint channel of 128 gives 25600 / 255 =
        // 100. A channel of 255 leaves the level as it is.
        red[v] = (v * ((rgb >> 16) & 0xFF) / 255) << 16;
        green[v] = (v * ((rgb >> 8) & 0xFF) / 255) << 8;
        blue[v] = v * (rgb & 0xFF) / 255;
    }
    auto out = std::make_shared<BitmapData>(w, h);  // transparent where the region leaves the source
    const int sw = src->width(), sh = src->height();
    // The columns x for which x0 + x lies inside the source, worked out once so the inner loop
    // needs no check. With x0 95, w 10 and a source 100 wide, they are 0 to 4. Using xa as the
    // lower limit of xb keeps the range from turning negative.
    const int xa = std::clamp(-x0, 0, std::max(w, 0)), xb = std::clamp(sw - x0, xa, std::max(w, 0));
    const uint32_t* from = src->pixels().data();
    uint32_t* to = out->pixels().data();
    for (int y = 0; y < h; ++y) {
        const int sy = y0 + y;
        if (sy < 0 || sy >= sh) continue;
        const uint32_t* row = from + static_cast<std::size_t>(sy) * sw;
        uint32_t* d = to + static_cast<std::size_t>(y) * w;
        for (int x = xa; x < xb; ++x) {
            const uint32_t c = row[x0 + x];
            // The table values are already shifted to their own bytes, so OR joins them; alpha is
            // taken over unchanged.
            d[x] = (c & 0xFF000000u) | red[(c >> 16) & 0xFF] | green[(c >> 8) & 0xFF] | blue[c & 0xFF];
        }
    }
    tinted_ = fromBitmap(out, scale_, true);
    tintedRgb_ = rgb;
    return tinted_;
}

// Column 0 lands in column w - 1. Null tells the caller to go on drawing the original mirrored.
std::shared_ptr<Texture> Texture::mirroredCopy() {
    if (mirrored_) return mirrored_;
    BitmapDataPtr src = rootBitmap();
    if (!src) return nullptr;
    const int x0 = static_cast<int>(std::lround(region_.x)), y0 = static_cast<int>(std::lround(region_.y));
    const int w = static_cast<int>(std::lround(region_.width)), h = static_cast<int>(std::lround(region_.height));
    auto out = std::make_shared<BitmapData>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out->setPixel32(w - 1 - x, y, src->getPixel32(x0 + x, y0 + y));
    mirrored_ = fromBitmap(out, scale_, true);
    return mirrored_;
}

namespace {
struct PixelRect {
    int x, y, w, h;
};
// The region's pixels as a scaled draw reads them (its edges rounded to whole pixels), when they
// lie within `root`.
std::optional<PixelRect> drawnPixels(const Rect& region, const BitmapData* root) {
    // Both edges are rounded and then subtracted, instead of rounding the width. For x 10.4 and
    // width 5.2 the edges are 10 and 16, so 6 pixels, where the width alone would round to 5.
    // Neighbouring regions thus share an edge without a gap.
    const int x0 = static_cast<int>(std::lround(region.x)), y0 = static_cast<int>(std::lround(region.y));
    const int w = static_cast<int>(std::lround(region.right())) - x0, h = static_cast<int>(std::lround(region.bottom())) - y0;
    // The callers walk raw pointers from this rectangle, without the checks of getPixel32, so
    // anything reaching outside the picture is refused.
    if (!root || w <= 0 || h <= 0 || x0 < 0 || y0 < 0 || x0 + w > root->width() || y0 + h > root->height()) return std::nullopt;
    return PixelRect{x0, y0, w, h};
}
}  // namespace

std::shared_ptr<Texture> Texture::stretchedCopy(int w, int h) {
    // The cached copy is a root, so its region is its full pixel size and can be compared
    // directly.
    if (stretched_ && stretched_->region_.width == static_cast<float>(w) && stretched_->region_.height == static_cast<float>(h))
        return stretched_;
    BitmapDataPtr src = rootBitmap();
    const std::optional<PixelRect> read = drawnPixels(region_, src.get());
    if (!read || w <= 0 || h <= 0) return nullptr;
    const int x0 = read->x, y0 = read->y, sw = read->w, sh = read->h;
    auto out = std::make_shared<BitmapData>(w, h);
    // Starting at the region's first pixel with the row length of the whole picture lets SDL read
    // the region in place.
    uint32_t* first = src->pixels().data() + static_cast<std::size_t>(y0) * src->width() + x0;
    using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
    // The smart pointers free both surfaces on each way out; the pixels belong to src and out.
    SurfacePtr from(SDL_CreateRGBSurfaceWithFormatFrom(first, sw, sh, 32, src->width() * 4, SDL_PIXELFORMAT_ARGB8888),
                    &SDL_FreeSurface);
    SurfacePtr to(SDL_CreateRGBSurfaceWithFormatFrom(out->pixels().data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888),
                  &SDL_FreeSurface);
    if (!from || !to || SDL_SoftStretchLinear(from.get(), nullptr, to.get(), nullptr) != 0) return nullptr;
    // Scale 1 makes the copy's logical size equal its pixel size, whatever the scale of this
    // texture. On the failures above, an earlier copy of another size stays cached.
    stretched_ = fromBitmap(out, 1.0f, true);
    return stretched_;
}

const Rect& Texture::hole() {
    if (holeFound_) return hole_;
    // Set before the work, so an empty answer is remembered like any other and the pixels are not
    // scanned again.
    holeFound_ = true;
    BitmapDataPtr src = rootBitmap();
    const std::optional<PixelRect> read = drawnPixels(region_, src.get());
    if (!read) return hole_;
    const int x0 = read->x, y0 = read->y, w = read->w, h = read->h;
    // Each row's transparent run through the middle column, [from, to); then a rectangle grown
    // from the middle pixel a step a side at a time, while the runs of its rows hold it.
    const int cx = w / 2, cy = h / 2;
    std::vector<int> from(static_cast<std::size_t>(h)), to(static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = src->pixels().data() + static_cast<std::size_t>(y0 + y) * src->width() + x0;
        // A row whose middle pixel is not transparent keeps a == b == cx, an empty run that can't
        // hold the rectangle.
        int a = cx, b = cx;
        if ((row[cx] >> 24) == 0) {
            while (a > 0 && (row[a - 1] >> 24) == 0) --a;
            while (b < w && (row[b] >> 24) == 0) ++b;
        }
        from[static_cast<std::size_t>(y)] = a;
        to[static_cast<std::size_t>(y)] = b;
    }
    // An empty run in the middle row means the middle pixel itself is not transparent.
    if (to[static_cast<std::size_t>(cy)] <= cx) return hole_;
    int l = cx, r = cx + 1, t = cy, b = cy + 1;
    // The columns may spread as far as the narrowest limits of the rows taken so far.
    int maxFrom = from[static_cast<std::size_t>(cy)], minTo = to[static_cast<std::size_t>(cy)];
    // A row may join only if its run holds the present columns; add then tightens the limits, so
    // later widening stays inside that row too.
    auto takes = [&](int y) { return from[static_cast<std::size_t>(y)] <= l && to[static_cast<std::size_t>(y)] >= r; };
    auto add = [&](int y) {
        maxFrom = std::max(maxFrom, from[static_cast<std::size_t>(y)]);
        minTo = std::min(minTo, to[static_cast<std::size_t>(y)]);
    };
    // Say w is 9, h is 3 and the row runs are [3, 9), [2, 7) and an empty one. From pixel (4, 1)
    // the first pass widens to columns 3 to 5 and takes row 0, which moves maxFrom to 3. The
    // second adds column 6, the third finds nothing, and the hole is x 3, y 0, 4 by 2.
    for (bool grew = true; grew;) {
        grew = false;
        if (l > maxFrom) --l, grew = true;
        if (r < minTo) ++r, grew = true;
        if (t > 0 && takes(t - 1)) add(--t), grew = true;
        if (b < h && takes(b)) add(b++), grew = true;
    }
    hole_ = {static_cast<float>(l), static_cast<float>(t), static_cast<float>(r - l), static_cast<float>(b - t)};
    return hole_;
}

// ---- TextureAtlas --------------------------------------------------------------------------------

TextureAtlas::TextureAtlas(TexturePtr texture, const std::string& descriptionXml, const std::string& sourceName)
    : texture_(std::move(texture)), sourceName_(sourceName) {
    pugi::xml_document doc;
    // Names keep every blank: never let the parser touch attribute values.
    pugi::xml_parse_result res = doc.load_buffer(descriptionXml.data(), descriptionXml.size(),
                                                 pugi::parse_default & ~pugi::parse_wnorm_attribute);
    // The atlas stays usable without regions: each name then gives the placeholder.
    if (!res) {
        log::warn("atlas " + sourceName_ + ": cannot read description: " + res.description());
        return;
    }
    // A region out of range is left out, so its name draws as a missing picture does.
    int row = 0;
    for (pugi::xml_node n : doc.child("TextureAtlas").children("SubTexture")) {
        // Counts the left-out entries too, so the number in a warning matches the place in the
        // description, starting at 1.
        ++row;
        Rect r;
        std::string bad;
        // Keeps only the first bad value of an entry for the warning. NaN, infinity, negative
        // numbers and numbers above MAX_EXTENT are refused.
        auto read = [&](const char* attr, float& out) {
            if (!n.attribute(attr)) return;  // an absent value is 0, as it always was
            const double v = strictNumber(n.attribute(attr).value());
            if (std::isfinite(v) && v >= 0 && v <= MAX_EXTENT) out = static_cast<float>(v);
            else if (bad.empty()) bad = std::string(attr) + "=\"" + n.attribute(attr).value() + "\"";
        };
        read("x", r.x);
        read("y", r.y);
        read("width", r.width);
        read("height", r.height);
        // Values that are fine alone can still add up too far: x 16000 with width 1000 ends at
        // 17000, past 16384.
        if (bad.empty() && (r.right() > MAX_EXTENT || r.bottom() > MAX_EXTENT)) bad = "a region beyond the sheet";
        if (!bad.empty()) {
            log::warn("atlas " + sourceName_ + ": SubTexture " + std::to_string(row) + " (\"" +
                      n.attribute("name").as_string() + "\"): " + bad + " is out of range; left out");
            continue;
        }
        // When a name occurs twice, the later entry wins.
        regions_[n.attribute("name").as_string()] = r;
    }
}

// The texture for a name is made on its first request and shared from then on. The placeholder is
// not put in the cache. The cache is filled without a lock even though the method is const, so one
// atlas must not be asked from two threads at once.
TexturePtr TextureAtlas::getTexture(const std::string& name) const {
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    auto it = regions_.find(name);
    if (it == regions_.end() || !texture_) {
        log::warnOnce("atlas " + sourceName_ + ": no picture named \"" + name + "\"");
        return Texture::placeholder();
    }
    TexturePtr t = Texture::fromTexture(texture_, it->second);
    cache_[name] = t;
    return t;
}

bool TextureAtlas::hasTexture(const std::string& name) const { return regions_.count(name) > 0; }

// Names come out sorted, as the map keeps them, not in the order of the description.
std::vector<std::string> TextureAtlas::getNames() const {
    std::vector<std::string> names;
    for (auto& [n, r] : regions_) names.push_back(n);
    return names;
}

// An unknown name gives a default Rect without a warning, unlike getTexture.
Rect TextureAtlas::getRegion(const std::string& name) const {
    auto it = regions_.find(name);
    return it == regions_.end() ? Rect{} : it->second;
}

}  // namespace platform
