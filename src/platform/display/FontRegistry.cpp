/*
 * Turns a font name, pixel size and style into SDL_ttf handles. Registration only records where a
 * font's bytes lie, or which TTF a bitmap font name draws from; face() later resolves the name to
 * a file and takes its handle from the cache or opens it. Registering a font or changing the
 * default raises the generation and asks for a full redraw. The registry owns the handles, so
 * callers must not close them or keep them once the file is registered anew or reset() has run.
 */
#include "platform/display/FontRegistry.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/core/Log.h"
#include "platform/display/DisplayObject.h"

namespace platform {

namespace {
constexpr const char* SYSTEM_FALLBACK_NAME = "DejaVu Sans";
constexpr const char* SYSTEM_FALLBACK_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int MAX_PIXEL_SIZE = 512;
}  // namespace

void FontRegistry::FontCloser::operator()(TTF_Font* f) const {
    if (f) TTF_CloseFont(f);
}

FontRegistry& FontRegistry::instance() {
    static FontRegistry registry;
    return registry;
}

FontRegistry::~FontRegistry() { reset(); }

bool FontRegistry::ensureInit() {
    if (ttfInitialised_) return true;
    // TTF_Init counts references, so our one reference never disturbs anybody else's.
    if (TTF_Init() != 0) {
        log::warnOnce(std::string("text: TTF_Init failed: ") + TTF_GetError());
        return false;
    }
    ttfInitialised_ = true;
    return true;
}

// The handles go first: they read from the registered bytes and from systemFallback_, and SDL_ttf
// must still be running when they are closed. The registry can be used again afterwards, since
// ensureInit() starts TTF anew.
void FontRegistry::reset() {
    fonts_.clear();
    files_.clear();
    fileOrder_.clear();
    bitmapFonts_.clear();
    defaultFont_.clear();
    systemFallback_.clear();
    systemFallback_.shrink_to_fit();
    ++generation_;
    DisplayObject::setAllNeedRedraw();
    if (ttfInitialised_) {
        ttfInitialised_ = false;
        TTF_Quit();
    }
}

void FontRegistry::closeFontsOf(const std::string& file) {
    for (auto it = fonts_.begin(); it != fonts_.end();) {
        if (std::get<0>(it->first) == file) {
            it = fonts_.erase(it);
        } else {
            ++it;
        }
    }
}

// The bytes are not copied, so they must stay valid until the name is registered anew or reset()
// runs. A name is either a file or a bitmap font, so each kind of registration removes the other.
void FontRegistry::registerFont(const std::string& name, const void* bytes, std::size_t size) {
    if (!bytes || size == 0) {
        log::warn("text: font '" + name + "' registered without bytes; ignored");
        return;
    }
    closeFontsOf(name);
    bitmapFonts_.erase(name);
    // A name registered again keeps its place, so the first-registered fallback does not shift.
    if (!files_.count(name)) fileOrder_.push_back(name);
    files_[name] = FontFile{bytes, size};
    ++generation_;
    DisplayObject::setAllNeedRedraw();
}

// ttfName is not checked here; face() resolves it on each call, so the TTF may be registered
// later.
void FontRegistry::registerBitmapFont(const std::string& name, const std::string& ttfName, float size,
                                      uint32_t color, bool outline, uint32_t outlineColor) {
    if (files_.count(name)) {
        closeFontsOf(name);
        files_.erase(name);
        fileOrder_.erase(std::remove(fileOrder_.begin(), fileOrder_.end(), name), fileOrder_.end());
    }
    bitmapFonts_[name] = BitmapFont{ttfName, size, color & 0xFFFFFF, outline, outlineColor & 0xFFFFFF};
    ++generation_;
    DisplayObject::setAllNeedRedraw();
}

void FontRegistry::setDefaultFont(const std::string& name) {
    if (defaultFont_ == name) return;
    defaultFont_ = name;
    ++generation_;
    DisplayObject::setAllNeedRedraw();
}

bool FontRegistry::isRegistered(const std::string& name) const {
    return files_.count(name) > 0 || bitmapFonts_.count(name) > 0;
}

// A non-empty result is a key of files_, which open() relies on. A default that names a bitmap
// font counts through its TTF, one step deep.
std::string FontRegistry::resolveFile(const std::string& name) {
    if (files_.count(name)) return name;
    std::string fallback;
    if (!defaultFont_.empty() && files_.count(defaultFont_)) {
        fallback = defaultFont_;
    } else if (!defaultFont_.empty() && bitmapFonts_.count(defaultFont_) &&
               files_.count(bitmapFonts_[defaultFont_].ttfName)) {
        fallback = bitmapFonts_[defaultFont_].ttfName;
    } else if (!fileOrder_.empty()) {
        fallback = fileOrder_.front();
    } else {
        if (systemFallback_.empty()) {
            std::ifstream in(SYSTEM_FALLBACK_PATH, std::ios::binary);
            systemFallback_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (systemFallback_.empty()) {
                log::warnOnce(std::string("text: no font registered and ") + SYSTEM_FALLBACK_PATH +
                              " cannot be read; text is not drawn");
                return {};
            }
        }
        // Entered in files_ but not in fileOrder_, so a font registered later under another name
        // takes over as the fallback.
        files_[SYSTEM_FALLBACK_NAME] = FontFile{systemFallback_.data(), systemFallback_.size()};
        fallback = SYSTEM_FALLBACK_NAME;
    }
    if (name != fallback) log::warnOnce("text: font '" + name + "' is not registered; using '" + fallback + "'");
    return fallback;
}

TTF_Font* FontRegistry::open(const std::string& file, int pixelSize, int style, int outline) {
    FontKey key{file, pixelSize, style, outline};
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second.get();
    const FontFile& f = files_.at(file);
    // SDL reads the bytes in place while the font is open. The 1 below hands the stream to
    // SDL_ttf, which closes it with the font.
    SDL_RWops* rw = SDL_RWFromConstMem(f.bytes, static_cast<int>(f.size));
    TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (!font) {
        log::warnOnce("text: font '" + file + "' cannot be opened: " + TTF_GetError());
        return nullptr;
    }
    TTF_SetFontStyle(font, style);
    // The outline is a setting of the handle itself, so each width needs its own handle and is
    // part of the key.
    if (outline > 0) TTF_SetFontOutline(font, outline);
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    fonts_.emplace(key, std::unique_ptr<TTF_Font, FontCloser>(font));
    return font;
}

// An outline is a twelfth of the clamped pixel size, at least 1: size 30 gives 2.5, rounded to 3,
// and size 4 gives 0.33, raised to 1.
FontFace FontRegistry::face(const std::string& name, int pixelSize, int style) {
    FontFace result;
    if (!ensureInit()) return result;
    pixelSize = std::clamp(pixelSize, 1, MAX_PIXEL_SIZE);
    std::string ttfName = name;
    auto bm = bitmapFonts_.find(name);
    if (bm != bitmapFonts_.end()) {
        result.bitmap = true;
        result.glyphColor = bm->second.color;
        result.outlineColor = bm->second.outlineColor;
        // The outline grows with the drawn size, as a scaled bitmap font's would.
        if (bm->second.outline) result.outlineWidth = std::max(1, static_cast<int>(std::lround(pixelSize / 12.0)));
        ttfName = bm->second.ttfName;
    }
    std::string file = resolveFile(ttfName);
    if (file.empty()) return FontFace{};
    result.font = open(file, pixelSize, style, 0);
    if (result.font && result.outlineWidth > 0) result.outline = open(file, pixelSize, style, result.outlineWidth);
    // Without an outline handle the glyphs are still returned, and the width drops to 0 to match.
    if (!result.outline) result.outlineWidth = 0;
    return result;
}

}  // namespace platform
