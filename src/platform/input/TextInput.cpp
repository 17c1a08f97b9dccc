/*
 * Implements single-line text boxes that hold, filter and draw their own text. Typed characters
 * and setText() both pass through insertText(), which applies the restrict pattern and the length
 * limit; key presses go first to listeners through handleKey(), which can refuse them. At most one
 * input has the focus, kept in a file-wide pointer, and every live input is in a shared list that
 * renderAll() and lookOfAll() walk. render() rasterises a box into a bitmap only when something it
 * shows has changed, and otherwise draws the cached texture again.
 */
#include "platform/input/TextInput.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>

#include "platform/core/Utf8.h"
#include "platform/display/FontRegistry.h"
#include "platform/display/RenderSupport.h"
#include "platform/display/TextField.h"
#include "platform/display/TextRasterizer.h"
#include "platform/display/Texture.h"
#include "platform/input/KeyboardEvent.h"

namespace platform {

namespace {
// Null when no input has the focus. Changes go through setFocused() so that the handler hears of
// them, except in resetForTests().
NativeTextInput* focused_ = nullptr;
// Never destroyed: inputs held by the game's statics are destroyed at exit, after these would be.
std::vector<NativeTextInput*>& liveInputs() {
    static auto* inputs = new std::vector<NativeTextInput*>;
    return *inputs;
}
std::function<void(NativeTextInput*)>& focusHandler() {
    static auto* handler = new std::function<void(NativeTextInput*)>;
    return *handler;
}
void setFocused(NativeTextInput* input) {
    if (focused_ == input) return;
    // Stored before the handler runs, so a handler that asks focused() or hasFocus() gets the new
    // state. Losing the focus calls it with null.
    focused_ = input;
    if (auto& h = focusHandler()) h(input);
}
}  // namespace

struct NativeTextInput::Cache {
    // What the texture shows; a change of any of these draws the box again.
    std::string text, font;
    int pixelW = -1, pixelH = -1, pixelSize = -1;
    uint32_t color = 0, borderColor = 0;
    bool border = false, caret = false;
    unsigned fontGeneration = 0;
    BitmapDataPtr bitmap;
    TexturePtr texture;
    int renders = 0;
};

NativeTextInput::NativeTextInput() : cache_(std::make_unique<Cache>()) { liveInputs().push_back(this); }

NativeTextInput::~NativeTextInput() {
    auto& live = liveInputs();
    // Leaves the list before the focus is given up, so a handler that walks the inputs from there
    // no longer meets this one.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (focused_ == this) setFocused(nullptr);
}

void NativeTextInput::renderAll() {
    for (NativeTextInput* input : liveInputs()) {
        if (input->visible()) input->render();
    }
}

// Sums up the visible inputs in one number without rasterising anything: a different result means
// that one of them changed, or that inputs were shown, hidden, made or destroyed.
uint64_t NativeTextInput::lookOfAll() {
    uint64_t h = 1469598103934665603ull;  // FNV-1a over the fields render() draws from
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    auto bits = [](float f) { return static_cast<uint64_t>(std::bit_cast<uint32_t>(f)); };
    for (const NativeTextInput* in : liveInputs()) {
        if (!in->visible_) continue;
        mix(reinterpret_cast<uintptr_t>(in));
        mix(std::hash<std::string>{}(in->text_));
        mix(std::hash<std::string>{}(in->font_));
        for (float f : {in->x_, in->y_, in->w_, in->h_, in->sx_, in->sy_, in->fontSize_}) mix(bits(f));
        // Both colours are 32 bits wide, so they share one 64-bit step without overlapping.
        mix((static_cast<uint64_t>(in->color_) << 32) | in->borderColor_);
        mix((in->border_ ? 1u : 0u) | (in->hasFocus() ? 2u : 0u));
    }
    return h;
}

// Turns the pattern into an ordered list of ranges, each marked as allowing or refusing; every
// unescaped ^ flips the mark for what follows. "a-z^q" gives a to z allowed, then q refused. A
// pattern that begins with ^, such as "^0-9", starts from everything allowed and takes the digits
// away.
void NativeTextInput::setRestrict(const std::string& pattern) {
    restrict_ = pattern;
    ranges_.clear();
    std::u32string cs = utf8::decode(pattern);
    restrictStartsAllowing_ = !cs.empty() && cs[0] == U'^';
    bool allowing = true;
    for (std::size_t i = 0; i < cs.size(); ++i) {
        char32_t c = cs[i];
        if (c == U'^') {
            allowing = !allowing;
            continue;
        }
        // Comes after the ^ test, so an escaped ^ is taken as a plain character. A lone backslash
        // at the very end stands for itself.
        if (c == U'\\' && i + 1 < cs.size()) c = cs[++i];
        char32_t last = c;
        // "a-z": a dash between two characters is a range; a dash at either end is itself.
        if (i + 2 < cs.size() && cs[i + 1] == U'-') {
            std::size_t j = i + 2;
            if (cs[j] == U'\\' && j + 1 < cs.size()) ++j;
            last = cs[j];
            i = j;
        }
        // Ordered by min and max, so a range written backwards, "z-a", still matches.
        ranges_.push_back({{std::min(c, last), std::max(c, last)}, allowing});
    }
}

bool NativeTextInput::allows(char32_t c) const {
    // A single-line field never takes line breaks or other control characters.
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return false;
    if (restrict_.empty()) return true;
    bool ok = restrictStartsAllowing_;
    for (const auto& [range, allow] : ranges_) {
        // No early exit: the last range that matches decides. With "a-z^q", q is first allowed by
        // a to z and then refused by its own range.
        if (c >= range.first && c <= range.second) ok = allow;
    }
    return ok;
}

void NativeTextInput::insertText(const std::string& utf8Text) {
    std::size_t count = utf8::length(text_);
    std::size_t pos = 0;
    // Taken and cleared at once, so a refused key can cost at most one character, the first one
    // decoded here.
    char32_t swallow = swallowNext_;
    swallowNext_ = 0;
    while (pos < utf8Text.size()) {
        char32_t c;
        if (!utf8::next(utf8Text, pos, c)) continue;
        if (swallow) {
            // The key code and the character may differ in case: refused key 97 also swallows "A"
            // (65). Only ASCII is compared this way.
            bool same = c == swallow || (swallow < 0x80 && c < 0x80 && std::tolower(static_cast<int>(c)) ==
                                                                            std::tolower(static_cast<int>(swallow)));
            swallow = 0;
            if (same) continue;
        }
        if (!allows(c)) continue;
        // Refused characters were skipped above and do not use up the limit. A limit of 0 or less
        // means none.
        if (maxChars_ > 0 && count >= static_cast<std::size_t>(maxChars_)) break;
        utf8::append(text_, c);
        ++count;
    }
}

void NativeTextInput::setText(const std::string& t) {
    text_.clear();
    // Text set by the program must not lose its first character to a key refused earlier.
    swallowNext_ = 0;
    insertText(t);
}

void NativeTextInput::backspace() { utf8::popBack(text_); }

bool NativeTextInput::handleKey(bool down, uint32_t keyCode) {
    KeyboardEvent event(down ? KeyboardEvent::KEY_DOWN : KeyboardEvent::KEY_UP, keyCode);
    dispatchEvent(event);
    const bool prevented = event.isDefaultPrevented();
    if (!down) return prevented;
    // Each new press forgets the previous refusal, so a refused key that produced no text cannot
    // swallow a later character. A release returns above and leaves it pending.
    swallowNext_ = 0;
    if (prevented) {
        // The character of a refused key arrives as a separate text event just after.
        if (keyCode >= 0x20 && keyCode < 0x7F) swallowNext_ = keyCode;
    } else if (keyCode == Keyboard::BACKSPACE) {
        backspace();
    }
    return prevented;
}

void NativeTextInput::setVisible(bool v) {
    visible_ = v;
    // A hidden field cannot be typed into.
    if (!v) releaseFocus();
}

// Taking the focus from another input calls the handler once, with this input, and not with null
// in between.
void NativeTextInput::assignFocus() {
    if (!visible_) return;
    setFocused(this);
}

void NativeTextInput::releaseFocus() {
    if (focused_ == this) setFocused(nullptr);
}

bool NativeTextInput::hasFocus() const { return focused_ == this; }

NativeTextInput* NativeTextInput::focused() { return focused_; }

void NativeTextInput::setFocusHandler(std::function<void(NativeTextInput*)> handler) {
    focusHandler() = std::move(handler);
}

void NativeTextInput::resetForTests() {
    // Set directly, so the old handler is not called.
    focused_ = nullptr;
    focusHandler() = nullptr;
}

int NativeTextInput::renderCount() const { return cache_->renders; }

BitmapDataPtr NativeTextInput::renderedBitmap() const { return cache_->bitmap; }

void NativeTextInput::render() {
    if (!visible_) return;
    const Rect dst{x_, y_, w_ * sx_, h_ * sy_};
    const int pw = static_cast<int>(std::lround(dst.width));
    const int ph = static_cast<int>(std::lround(dst.height));
    if (pw <= 0 || ph <= 0) return;
    const int pixelSize = std::max(1, static_cast<int>(std::lround(fontSize_ * sy_)));
    const bool caret = hasFocus();
    FontRegistry& fonts = FontRegistry::instance();
    Cache& c = *cache_;
    // The position is not compared: a box that only moves keeps its texture and is drawn at the
    // new place. The font generation is, so the box is drawn again when the registry's fonts
    // change though its own fields did not.
    const bool same = c.texture && c.text == text_ && c.font == font_ && c.pixelW == pw && c.pixelH == ph &&
                      c.pixelSize == pixelSize && c.color == color_ && c.border == border_ &&
                      c.borderColor == borderColor_ && c.caret == caret && c.fontGeneration == fonts.generation();
    if (!same) {
        c.text = text_;
        c.font = font_;
        c.pixelW = pw;
        c.pixelH = ph;
        c.pixelSize = pixelSize;
        c.color = color_;
        c.border = border_;
        c.borderColor = borderColor_;
        c.caret = caret;
        c.fontGeneration = fonts.generation();

        auto bitmap = std::make_shared<BitmapData>(pw, ph, 0);
        const uint32_t ink = 0xFF000000u | (color_ & 0xFFFFFF);
        const int line = std::max(1, static_cast<int>(std::lround(std::min(sx_, sy_))));
        if (border_) {
            const uint32_t b = 0xFF000000u | (borderColor_ & 0xFFFFFF);
            for (int y = 0; y < ph; ++y) {
                for (int x = 0; x < pw; ++x) {
                    if (x < line || y < line || x >= pw - line || y >= ph - line) bitmap->setPixel32(x, y, b);
                }
            }
        }
        // Keeps text clear of the border: at pixel size 24 with a 1-pixel line this is 1 + 3 = 4,
        // and small fonts get at least 2 beyond the line.
        const int pad = line + std::max(2, pixelSize / 8);
        const int innerW = std::max(1, pw - 2 * pad), innerH = std::max(1, ph - 2 * pad);
        FontFace face = fonts.face(font_, pixelSize, TTF_STYLE_NORMAL);
        TextLayout layout = TextRasterizer::layout(face, text_, innerW, innerH, HAlign::CENTER, VAlign::CENTER, false);
        // Text longer than the box shows its end, where typing goes on.
        int shift = 0;
        if (!layout.lines.empty() && layout.lines[0].width > innerW) shift = innerW - layout.lines[0].width - layout.lines[0].x;
        // Only the inner area takes text, so the border stays whole.
        BitmapData inner(innerW, innerH, 0);
        TextRasterizer::draw(face, layout, inner, shift, 0, color_);
        // The inner area is at least 1 x 1 even when the padding is larger than the box, so the
        // bounds of the outer bitmap are checked too: with a height of 2 and a pad of 3, row 3
        // does not exist.
        for (int y = 0; y < innerH && y + pad < ph; ++y) {
            for (int x = 0; x < innerW && x + pad < pw; ++x) {
                uint32_t s = inner.getPixel32(x, y);
                if (s >> 24) bitmap->setPixel32(x + pad, y + pad, TextRasterizer::blendOver(bitmap->getPixel32(x + pad, y + pad), s));
            }
        }
        if (caret && face.font) {
            // Without text the caret stands in the middle, where centred text would begin to grow.
            int textRight = layout.lines.empty() ? innerW / 2 : layout.lines[0].x + shift + layout.lines[0].width;
            // Text that fills the box would push the caret out; the clamp holds it within the
            // inner width. With 100 and a 1-pixel line, 101 becomes 99.
            int cx = pad + std::clamp(textRight + 1, 0, innerW - line);
            int caretH = TTF_FontHeight(face.font);
            int cy0 = pad + std::max(0, (innerH - caretH) / 2);
            int cy1 = std::min(ph - pad, cy0 + caretH);
            for (int y = cy0; y < cy1; ++y) {
                for (int x = cx; x < cx + line; ++x) bitmap->setPixel32(x, y, ink);
            }
        }
        ++c.renders;
        c.bitmap = bitmap;
        c.texture = Texture::fromBitmap(bitmap, 1.0f, false);
    }
    detail::drawNativeTexture(c.texture, dst, 1.0f);
}

}  // namespace platform
