#pragma once
#include <SDL_ttf.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace platform {

// What the text renderer needs to draw one font name at one pixel size and style.
struct FontFace {
    TTF_Font* font = nullptr;       // the glyphs; null when no font at all could be opened
    TTF_Font* outline = nullptr;    // the outline glyphs, drawn beneath, or null
    int outlineWidth = 0;           // pixels the outline adds on each side
    uint32_t glyphColor = 0xFFFFFF; // bitmap fonts draw in their own colour; TTF fonts in white
    uint32_t outlineColor = 0;
    bool bitmap = false;
};

// Fonts by name: TTF/OTF bytes the program carries, and "bitmap font" names drawn from one of
// them in a fixed colour (optionally outlined). Opened TTF_Font handles are cached per
// (file, pixel size, style, outline) and closed by reset(). TTF is initialised on first use.
class FontRegistry {
public:
    static FontRegistry& instance();

    void registerFont(const std::string& name, const void* bytes, std::size_t size);
    void registerBitmapFont(const std::string& name, const std::string& ttfName, float size, uint32_t color,
                            bool outline, uint32_t outlineColor);
    void setDefaultFont(const std::string& name);
    // Closes every font, forgets every name and gives back the TTF reference taken on first use.
    void reset();

    // `name` at `pixelSize` with a TTF_STYLE_* mask. Unknown names fall back (default font, then
    // the first registered one, then the system's DejaVu Sans) with a warning logged once.
    FontFace face(const std::string& name, int pixelSize, int style);
    bool isRegistered(const std::string& name) const;
    // Changes whenever registrations change, so cached text can tell it needs drawing again.
    unsigned generation() const { return generation_; }
    std::size_t openFontCount() const { return fonts_.size(); }

    ~FontRegistry();

private:
    FontRegistry() = default;
    struct FontFile {
        const void* bytes = nullptr;
        std::size_t size = 0;
    };
    struct BitmapFont {
        std::string ttfName;
        float size = 0;
        uint32_t color = 0xFFFFFF;
        bool outline = false;
        uint32_t outlineColor = 0;
    };
    struct FontCloser {
        void operator()(TTF_Font* f) const;
    };
    using FontKey = std::tuple<std::string, int, int, int>;

    bool ensureInit();
    // The registered file a TTF name resolves to, after fallback; empty when there is none.
    std::string resolveFile(const std::string& name);
    TTF_Font* open(const std::string& file, int pixelSize, int style, int outline);
    void closeFontsOf(const std::string& file);

    bool ttfInitialised_ = false;
    unsigned generation_ = 1;
    std::map<std::string, FontFile> files_;
    std::vector<std::string> fileOrder_;
    std::map<std::string, BitmapFont> bitmapFonts_;
    std::string defaultFont_;
    std::vector<unsigned char> systemFallback_;  // DejaVu Sans, read when nothing else is registered
    std::map<FontKey, std::unique_ptr<TTF_Font, FontCloser>> fonts_;
};

}  // namespace platform
