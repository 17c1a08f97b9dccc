#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/DisplayObject.h"

namespace platform {

enum class HAlign { LEFT, CENTER, RIGHT };
enum class VAlign { TOP, CENTER, BOTTOM };

// A text box: real line breaks, word wrap inside the box, alignment. A box less than one and a
// half lines high at the field's size is a one-line field and never wraps; a taller one wraps
// between words, never inside one. Text wider or taller than the box is drawn smaller until it fits, down to a
// readable floor; past that it is cut short with an ellipsis. The text is rendered to a cached
// texture, laid out and redrawn only when the text, font, size, style, alignment or box change;
// the colour tints that texture (for a bitmap font it multiplies the font's own colour, white
// leaving it as it is). Touchable by its box.
class TextField : public DisplayObject {
public:
    TextField(float width, float height, std::string text, std::string fontName = "Verdana",
              float fontSize = 12, uint32_t color = 0, bool bold = false);
    ~TextField() override;

    const std::string& text() const { return text_; }
    virtual void setText(const std::string& t);
    const std::string& fontName() const { return fontName_; }
    void setFontName(const std::string& f);
    float fontSize() const { return fontSize_; }
    void setFontSize(float s);
    uint32_t color() const { return color_; }
    void setColor(uint32_t rgb);
    bool bold() const { return bold_; }
    void setBold(bool b);
    bool italic() const { return italic_; }
    void setItalic(bool b);
    bool underline() const { return underline_; }
    void setUnderline(bool b);
    HAlign hAlign() const { return hAlign_; }
    void setHAlign(HAlign a);
    VAlign vAlign() const { return vAlign_; }
    void setVAlign(VAlign a);
    void setSize(float w, float h);
    float boxWidth() const { return w_; }
    float boxHeight() const { return h_; }
    // The area the laid-out text covers, in local coordinates.
    Rect textBounds();
    // The same area in the space of `targetSpace` (null: the stage), empty without text.
    Rect drawnBounds(const DisplayObject* targetSpace);
    // The size the text is drawn at after fitting it into the box.
    float drawnFontSize();
    // True when even the smallest size did not fit and the text was cut short.
    bool cutShort();
    bool multiLine();
    // The smallest size fitting may draw at.
    float minimumFontSize() const;
    static constexpr float MIN_READABLE_SIZE = 12;
    static constexpr float MIN_SIZE_RATIO = 0.5f;

    Rect localBounds() const override { return {0, 0, w_, h_}; }
    DisplayObject* hitTest(Point local) override;
    void render(RenderSupport& support, float parentAlpha) override;
    void dispose() override;

    // Fonts by name. A TTF/OTF from bytes the program carries; the bytes must outlive the program.
    static void registerFont(const std::string& name, const void* bytes, std::size_t size);
    // A "bitmap font" name drawn from a registered TTF at a fixed size, tinted, optionally outlined.
    static void registerBitmapFont(const std::string& name, const std::string& ttfName, float size,
                                   uint32_t color, bool outline = false, uint32_t outlineColor = 0);
    // An unknown name falls back to this one.
    static void setDefaultFont(const std::string& name);
    static void resetFonts();  // tests

    // Lines after layout (for tests of wrapping).
    std::vector<std::string> layoutLines();
    // How often the text was drawn into a new texture (tests check the cache).
    int renderCount() const;
    // Pixels per logical unit the text was last drawn at (follows the window's stretch).
    float pixelScale() const;

private:
    struct Cache;
    std::unique_ptr<Cache> cache_;
    void invalidate();
    void ensureLayout();
    void ensureTexture();
    int ttfStyle() const;
    float w_, h_;
    std::string text_, fontName_;
    float fontSize_;
    uint32_t color_;
    bool bold_, italic_ = false, underline_ = false;
    HAlign hAlign_ = HAlign::CENTER;
    VAlign vAlign_ = VAlign::CENTER;
};
using TextFieldPtr = std::shared_ptr<TextField>;

}  // namespace platform
