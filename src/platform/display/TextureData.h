#pragma once
#include <memory>

#include "platform/display/Texture.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

// The GPU side of a root texture. Uploads lazily on first use by the renderer, re-uploads when
// the pixels changed, and lets go of the GPU copy when the renderer goes away (the kept pixels
// bring it back on the next renderer).
class TextureData {
public:
    TextureData(BitmapDataPtr pixels, bool keepPixels);
    ~TextureData();
    TextureData(const TextureData&) = delete;
    TextureData& operator=(const TextureData&) = delete;

    int width() const { return w_; }
    int height() const { return h_; }
    const BitmapDataPtr& pixels() const { return pixels_; }
    void markDirty() { dirty_ = true; }
    // The texture on `renderer`, uploaded if needed; null without pixels or on failure.
    SDL_Texture* sdlTexture(SDL_Renderer* renderer);

    // The renderer textures are made on (null: none yet); set by the app.
    static void setRenderer(SDL_Renderer* renderer);
    static SDL_Renderer* renderer();
    // GPU work happens on the thread that made the renderer only.
    static bool onMainThread();
    // Frees every GPU copy; called before the renderer is destroyed.
    static void releaseAll();
    // Frees GPU copies whose owners died on another thread (main thread, once a frame).
    static void collectGarbage();

private:
    void releaseGpu();
    BitmapDataPtr pixels_;
    bool keep_;
    int w_, h_;
    bool dirty_ = true;
    SDL_Texture* tex_ = nullptr;
    SDL_Renderer* owner_ = nullptr;
};

}  // namespace platform
