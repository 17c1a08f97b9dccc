#include "platform/display/TextField.h"

#include <algorithm>
#include <cmath>

#include "platform/display/FontRegistry.h"
#include "platform/display/Image.h"
#include "platform/display/RenderSupport.h"
#include "platform/display/Stage.h"
#include "platform/display/TextRasterizer.h"
#include "platform/display/TextureData.h"

namespace platform {

struct TextField::Cache {
    // Layout, in pixels at `scale`.
    bool layoutValid = false;
    unsigned fontGeneration = 0;
    float scale = 1.0f;
    FontFace face;
    std::vector<std::string> lines;  // kept, like the layout, so that a new text reuses their room
    TextLayout layout;
    bool multiLine = false;
    int drawnPixelSize = 0;  // after fitting
    bool cut = false;        // cut short with an ellipsis
    // The drawn text: the part of the layout inside the box.
    bool textureValid = false;
    TexturePtr texture;
    // The last texture made, reused while the size stays the same, and the buffer its text is
    // drawn into then.
    TexturePtr drawn;
    BitmapDataPtr pixels;
    std::shared_ptr<Image> image;
    Rect imageRect;  // local
    int renders = 0;
};

TextField::TextField(float width, float height, std::string text, std::string fontName, float fontSize,
                     uint32_t color, bool bold)
    : cache_(std::make_unique<Cache>()),
      w_(std::max(0.0f, width)),
      h_(std::max(0.0f, height)),
      text_(std::move(text)),
      fontName_(std::move(fontName)),
      fontSize_(fontSize),
      color_(color & 0xFFFFFF),
      bold_(bold) {}

TextField::~TextField() = default;

void TextField::invalidate() {
    cache_->layoutValid = false;
    cache_->textureValid = false;
    setNeedsRedraw();
}

void TextField::setText(const std::string& t) {
    if (t == text_) return;
    text_ = t;
    invalidate();
}

void TextField::setFontName(const std::string& f) {
    if (f == fontName_) return;
    fontName_ = f;
    invalidate();
}

void TextField::setFontSize(float s) {
    if (s == fontSize_) return;
    fontSize_ = s;
    invalidate();
}

// The colour only tints the drawn texture, so changing it never draws the text again.
void TextField::setColor(uint32_t rgb) { assign(color_, rgb & 0xFFFFFF); }

void TextField::setBold(bool b) {
    if (b == bold_) return;
    bold_ = b;
    invalidate();
}

void TextField::setItalic(bool b) {
    if (b == italic_) return;
    italic_ = b;
    invalidate();
}

void TextField::setUnderline(bool b) {
    if (b == underline_) return;
    underline_ = b;
    invalidate();
}

void TextField::setHAlign(HAlign a) {
    if (a == hAlign_) return;
    hAlign_ = a;
    invalidate();
}

void TextField::setVAlign(VAlign a) {
    if (a == vAlign_) return;
    vAlign_ = a;
    invalidate();
}

void TextField::setSize(float w, float h) {
    w = std::max(0.0f, w);
    h = std::max(0.0f, h);
    if (w == w_ && h == h_) return;
    w_ = w;
    h_ = h;
    invalidate();
}

int TextField::ttfStyle() const {
    return (bold_ ? TTF_STYLE_BOLD : 0) | (italic_ ? TTF_STYLE_ITALIC : 0) | (underline_ ? TTF_STYLE_UNDERLINE : 0);
}

float TextField::minimumFontSize() const {
    return std::min(fontSize_, std::max(MIN_READABLE_SIZE, fontSize_ * MIN_SIZE_RATIO));
}

void TextField::ensureLayout() {
    Cache& c = *cache_;
    FontRegistry& fonts = FontRegistry::instance();
    if (c.layoutValid && c.fontGeneration == fonts.generation()) return;
    c.textureValid = false;
    c.fontGeneration = fonts.generation();
    c.layoutValid = true;
    c.cut = false;
    const int boxW = static_cast<int>(std::lround(w_ * c.scale));
    const int boxH = static_cast<int>(std::lround(h_ * c.scale));
    const int nominal = std::max(1, static_cast<int>(std::lround(fontSize_ * c.scale)));
    const int style = ttfStyle();
    c.drawnPixelSize = nominal;
    c.face = fonts.face(fontName_, nominal, style);
    c.layout.lines.clear();
    c.layout.x = c.layout.y = c.layout.width = c.layout.height = 0;
    if (!c.face.font || text_.empty()) return;
    // A box less than one and a half lines high at the field's own size is a one-line field: it
    // keeps each of its lines whole and shrinks them instead. A taller one may wrap, its lines
    // drawn smaller when they must.
    c.multiLine = 2 * boxH >= 3 * TextRasterizer::blockHeight(c.face, 1);
    auto linesAt = [&](const FontFace& face) {
        TextRasterizer::breakLines(face, text_, c.multiLine ? std::max(1, boxW) : 0, c.lines);
    };
    // Lays the lines out at `face`; true when they fit the box.
    auto fits = [&](const FontFace& face) {
        if (TextRasterizer::blockHeight(face, static_cast<int>(c.lines.size())) > boxH) return false;
        TextRasterizer::place(face, c.lines, boxW, boxH, hAlign_, vAlign_, c.layout);
        return c.layout.width <= boxW;
    };
    linesAt(c.face);
    if (fits(c.face)) return;
    // The largest size down to the readable floor at which the text fits; past the floor
    // the text is cut short with an ellipsis.
    const int floorPx = std::max(1, static_cast<int>(std::lround(minimumFontSize() * c.scale)));
    int lo = floorPx, hi = nominal - 1, best = 0;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const FontFace face = fonts.face(fontName_, mid, style);
        if (face.font) linesAt(face);
        if (face.font && fits(face)) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    c.drawnPixelSize = best > 0 ? best : std::min(floorPx, nominal);
    c.face = fonts.face(fontName_, c.drawnPixelSize, style);
    linesAt(c.face);
    if (best == 0) {
        c.lines = TextRasterizer::ellipsize(c.face, std::move(c.lines), boxW, boxH);
        c.cut = true;
    }
    TextRasterizer::place(c.face, c.lines, boxW, boxH, hAlign_, vAlign_, c.layout);
}

void TextField::ensureTexture() {
    ensureLayout();
    Cache& c = *cache_;
    if (c.textureValid) return;
    c.textureValid = true;
    c.texture.reset();
    // Only the part of the text inside the box is drawn: what does not fit is clipped.
    const int boxW = static_cast<int>(std::lround(w_ * c.scale));
    const int boxH = static_cast<int>(std::lround(h_ * c.scale));
    int x0 = std::max(0, c.layout.x), x1 = std::min(boxW, c.layout.x + c.layout.width);
    const int y0 = std::max(0, c.layout.y), y1 = std::min(boxH, c.layout.y + c.layout.height);
    if (!c.face.font || x1 <= x0 || y1 <= y0) {
        if (c.image) c.image->setVisible(false);
        return;
    }
    // A one-line text drawn again has changed: from then on it spans its box across, so that a
    // text of another width (a score counting up) keeps the size of the texture.
    if (c.drawn && !c.multiLine) {
        x0 = 0;
        x1 = boxW;
    }
    const int tw = x1 - x0, th = y1 - y0;
    // The same size as before: draw into the kept buffer and update the texture in place instead
    // of making a new one. Only a text that changes keeps that buffer.
    if (c.drawn && !c.drawn->isDisposed() && c.drawn->data() && c.drawn->data()->width() == tw &&
        c.drawn->data()->height() == th && c.image) {
        if (!c.pixels) c.pixels = std::make_shared<BitmapData>(tw, th, 0);
        else std::fill(c.pixels->pixels().begin(), c.pixels->pixels().end(), 0u);
        TextRasterizer::draw(c.face, c.layout, *c.pixels, -x0, -y0);
        ++c.renders;
        if (c.drawn->data()->replacePixels(*c.pixels)) {
            c.texture = c.drawn;
            c.image->setVisible(true);
            c.imageRect = Rect{x0 / c.scale, y0 / c.scale, tw / c.scale, th / c.scale};
            c.image->setSize(c.imageRect.width, c.imageRect.height);
            return;
        }
    }
    c.pixels.reset();
    auto bitmap = std::make_shared<BitmapData>(tw, th, 0);
    TextRasterizer::draw(c.face, c.layout, *bitmap, -x0, -y0);
    ++c.renders;
    c.texture = Texture::fromBitmap(bitmap, 1.0f, false);
    c.drawn = c.texture;
    if (!c.image) {
        c.image = std::make_shared<Image>(c.texture);
    } else {
        c.image->setTexture(c.texture);
    }
    c.image->setVisible(true);
    c.imageRect = Rect{x0 / c.scale, y0 / c.scale, (x1 - x0) / c.scale, (y1 - y0) / c.scale};
    c.image->setSize(c.imageRect.width, c.imageRect.height);
}

Rect TextField::drawnBounds(const DisplayObject* targetSpace) {
    const Rect local = textBounds();
    if (local.width <= 0 || local.height <= 0) return Rect{};
    const Matrix m = getTransformationMatrix(targetSpace);
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    const Point corners[4] = {{local.x, local.y}, {local.right(), local.y}, {local.x, local.bottom()},
                              {local.right(), local.bottom()}};
    for (int i = 0; i < 4; ++i) {
        const Point p = m.transform(corners[i]);
        minX = i ? std::min(minX, p.x) : p.x;
        maxX = i ? std::max(maxX, p.x) : p.x;
        minY = i ? std::min(minY, p.y) : p.y;
        maxY = i ? std::max(maxY, p.y) : p.y;
    }
    return Rect{minX, minY, maxX - minX, maxY - minY};
}

float TextField::drawnFontSize() {
    ensureLayout();
    return cache_->drawnPixelSize / cache_->scale;
}

bool TextField::cutShort() {
    ensureLayout();
    return cache_->cut;
}

bool TextField::multiLine() {
    ensureLayout();
    return cache_->multiLine;
}

Rect TextField::textBounds() {
    ensureLayout();
    const Cache& c = *cache_;
    return Rect{c.layout.x / c.scale, c.layout.y / c.scale, c.layout.width / c.scale, c.layout.height / c.scale};
}

std::vector<std::string> TextField::layoutLines() {
    ensureLayout();
    std::vector<std::string> lines;
    lines.reserve(cache_->layout.lines.size());
    for (const TextLine& l : cache_->layout.lines) lines.push_back(l.text);
    return lines;
}

int TextField::renderCount() const { return cache_ ? cache_->renders : 0; }

float TextField::pixelScale() const { return cache_ ? cache_->scale : 1.0f; }

DisplayObject* TextField::hitTest(Point local) {
    if (disposed_ || !visible() || !touchable()) return nullptr;
    return (local.x >= 0 && local.y >= 0 && local.x < w_ && local.y < h_) ? this : nullptr;
}

void TextField::render(RenderSupport& support, float parentAlpha) {
    if (disposed_ || !visible() || text_.empty()) return;
    // Draw at the window's stretch so text stays sharp on big windows. Quarter steps, so a window
    // being dragged larger does not draw the text again at every pixel.
    float scale = 1.0f;
    if (const Stage* s = stage()) {
        float sx = static_cast<float>(s->nativeWidth()) / Stage::STAGE_WIDTH;
        float sy = static_cast<float>(s->nativeHeight()) / Stage::STAGE_HEIGHT;
        scale = std::clamp(std::round(std::max(sx, sy) * 4.0f) / 4.0f, 1.0f, 4.0f);
    }
    if (scale != cache_->scale) {
        cache_->scale = scale;
        cache_->layoutValid = false;
        cache_->textureValid = false;
    }
    ensureTexture();
    Cache& c = *cache_;
    if (!c.texture || !c.image) return;
    c.image->setColor(color_);
    c.image->setSize(c.imageRect.width, c.imageRect.height);
    support.pushMatrix(Matrix{1, 0, 0, 1, c.imageRect.x, c.imageRect.y});
    c.image->render(support, parentAlpha * alpha());
    support.popMatrix();
}

void TextField::dispose() {
    if (cache_) {
        cache_->texture.reset();
        cache_->drawn.reset();
        cache_->pixels.reset();
        cache_->image.reset();
        cache_->textureValid = false;
    }
    DisplayObject::dispose();
}

void TextField::registerFont(const std::string& name, const void* bytes, std::size_t size) {
    FontRegistry::instance().registerFont(name, bytes, size);
}

void TextField::registerBitmapFont(const std::string& name, const std::string& ttfName, float size, uint32_t color,
                                   bool outline, uint32_t outlineColor) {
    FontRegistry::instance().registerBitmapFont(name, ttfName, size, color, outline, outlineColor);
}

void TextField::setDefaultFont(const std::string& name) { FontRegistry::instance().setDefaultFont(name); }

void TextField::resetFonts() { FontRegistry::instance().reset(); }

}  // namespace platform
