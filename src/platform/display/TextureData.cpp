#include "platform/display/TextureData.h"

#include <SDL.h>

#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

namespace platform {
namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_set<TextureData*> live;
    std::vector<SDL_Texture*> orphans;  // GPU copies freed later on the main thread
    SDL_Renderer* renderer = nullptr;
    std::thread::id mainThread = std::this_thread::get_id();
};
// Never destroyed: textures held by other statics may die after it at exit.
Registry& reg() {
    static Registry* r = new Registry;
    return *r;
}

}  // namespace

TextureData::TextureData(BitmapDataPtr pixels, bool keepPixels)
    : pixels_(std::move(pixels)), keep_(keepPixels), w_(pixels_ ? pixels_->width() : 0), h_(pixels_ ? pixels_->height() : 0) {
    std::lock_guard lock(reg().mutex);
    reg().live.insert(this);
}

TextureData::~TextureData() {
    std::lock_guard lock(reg().mutex);
    reg().live.erase(this);
    if (tex_) {
        if (std::this_thread::get_id() == reg().mainThread) SDL_DestroyTexture(tex_);
        else reg().orphans.push_back(tex_);
    }
}

void TextureData::releaseGpu() {
    if (tex_) SDL_DestroyTexture(tex_);
    tex_ = nullptr;
    owner_ = nullptr;
    dirty_ = true;
}

SDL_Texture* TextureData::sdlTexture(SDL_Renderer* renderer) {
    if (tex_ && owner_ != renderer) releaseGpu();
    if (!tex_) {
        if (!pixels_ || w_ <= 0 || h_ <= 0) return nullptr;
        tex_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w_, h_);
        if (!tex_) return nullptr;
        owner_ = renderer;
        SDL_SetTextureBlendMode(tex_, SDL_BLENDMODE_BLEND);
        dirty_ = true;
    }
    if (dirty_ && pixels_) {
        SDL_UpdateTexture(tex_, nullptr, pixels_->pixels().data(), w_ * 4);
        dirty_ = false;
        if (!keep_) pixels_.reset();
    }
    return tex_;
}

void TextureData::setRenderer(SDL_Renderer* renderer) {
    std::lock_guard lock(reg().mutex);
    reg().renderer = renderer;
    reg().mainThread = std::this_thread::get_id();
}

SDL_Renderer* TextureData::renderer() {
    std::lock_guard lock(reg().mutex);
    return reg().renderer;
}

bool TextureData::onMainThread() {
    std::lock_guard lock(reg().mutex);
    return std::this_thread::get_id() == reg().mainThread;
}

void TextureData::releaseAll() {
    collectGarbage();
    std::lock_guard lock(reg().mutex);
    for (TextureData* d : reg().live) d->releaseGpu();
}

void TextureData::collectGarbage() {
    std::vector<SDL_Texture*> dead;
    {
        std::lock_guard lock(reg().mutex);
        if (reg().orphans.empty()) return;
        dead.swap(reg().orphans);
    }
    for (SDL_Texture* t : dead) SDL_DestroyTexture(t);
}

}  // namespace platform
