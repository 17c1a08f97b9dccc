#include <SDL.h>

#include <atomic>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include <semaphore.h>

#include "platform/app/App.h"
#include "platform/app/AppImpl.h"
#include "platform/core/FrameWake.h"
#include "platform/core/Log.h"
#include "platform/display/Texture.h"
#include "platform/store/LocalStore.h"

namespace platform {

namespace {
std::vector<std::string>& shownMessages() {
    static std::vector<std::string> shown;
    return shown;
}

std::atomic<int> pendingStopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch lock-free atomics");

// A loop asleep in its wait for events must hear a stop signal at once. The handler may only
// post a semaphore; a thread of its own turns each post into a wake of the loop.
sem_t stopSignalPosted;

void onStopSignal(int signal) {
    pendingStopSignal.store(signal);
    sem_post(&stopSignalPosted);
}

void watchStopSignals() {
    for (;;) {
        if (sem_wait(&stopSignalPosted) == 0) wakeMainLoop();
    }
}
}  // namespace

void App::showMessage(MessageKind kind, const std::string& title, const std::string& message) {
    if (kind == MessageKind::ERROR) log::error(message);
    else log::warn(message);
    shownMessages().push_back(title + ": " + message);
    if (exists() && instance().config().headless) return;
    const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver && (std::string(driver) == "dummy" || std::string(driver) == "offscreen")) return;
    SDL_Window* window = exists() ? instance().impl().window.get() : nullptr;
    SDL_ShowSimpleMessageBox(kind == MessageKind::ERROR ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING,
                             title.c_str(), message.c_str(), window);
    // The box took the focus; the game must not stay paused as if the player had left it.
    if (window) SDL_RaiseWindow(window);
}

void App::showErrorMessage(const std::string& title, const std::string& message) {
    showMessage(MessageKind::ERROR, title, message);
}

const std::vector<std::string>& App::messagesShown() { return shownMessages(); }

void App::catchStopSignals() {
    static std::once_flag watching;
    std::call_once(watching, [] {
        sem_init(&stopSignalPosted, 0, 0);
        std::thread(watchStopSignals).detach();
    });
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigset_t stops;
    sigemptyset(&stops);
    for (int signal : {SIGHUP, SIGINT, SIGTERM}) {
        sigaction(signal, &action, nullptr);
        sigaddset(&stops, signal);
    }
    sigprocmask(SIG_UNBLOCK, &stops, nullptr);
}

int takeStopSignal() { return pendingStopSignal.exchange(0); }

void forgetShownMessages() { shownMessages().clear(); }

// Only plain web addresses: no other scheme, no blanks or control characters that a shell or
// a desktop handler could read differently.
bool App::setWindowIcon(const std::string& path) {
    std::string error;
    auto bitmap = BitmapData::load(path, &error);
    if (!bitmap) {
        log::warnOnce("window icon " + path + ": " + (error.empty() ? "not readable" : error));
        return false;
    }
    if (bitmap->width() < 1 || bitmap->height() < 1 || bitmap->width() > MAX_ICON_SIDE ||
        bitmap->height() > MAX_ICON_SIDE) {
        log::warnOnce("window icon " + path + ": " + std::to_string(bitmap->width()) + " x " +
                      std::to_string(bitmap->height()) + " is no icon size");
        return false;
    }
    if (!impl_->window) return false;
    // The pixels are 0xAARRGGBB words, which is SDL's ARGB8888; SDL copies them for the window.
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
        SDL_CreateRGBSurfaceWithFormatFrom(bitmap->pixels().data(), bitmap->width(), bitmap->height(), 32,
                                           bitmap->width() * 4, SDL_PIXELFORMAT_ARGB8888),
        &SDL_FreeSurface);
    if (!surface) {
        log::warnOnce(std::string("window icon: ") + SDL_GetError());
        return false;
    }
    SDL_SetWindowIcon(impl_->window.get(), surface.get());
    return true;
}

bool App::openURL(const std::string& url) {
    bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    bool clean = std::none_of(url.begin(), url.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F || c == '"' || c == '\'' || c == '`' || c == '\\';
    });
    if (!web || !clean || url.size() > 2048) {
        log::warn("refused to open the address \"" + url + "\"");
        return false;
    }
    impl_->openedUrls.push_back(url);
    if (impl_->config.headless) return true;
    if (SDL_OpenURL(url.c_str()) != 0) {
        log::warn("cannot open " + url + ": " + SDL_GetError());
        return false;
    }
    return true;
}

const std::vector<std::string>& App::openedURLs() const { return impl_->openedUrls; }

namespace gpu {

const char* levelName(int level) {
    switch (level) {
        case 0: return "accelerated+vsync";
        case 1: return "accelerated";
        default: return "software";
    }
}

bool mayOffer(int level) { return !App::exists() || App::instance().rendererLevel() <= level; }

// The app's renderer is made before the game probes. A request runs in the automatic mode: it
// is met with graphics hardware when there is any and with the software renderer otherwise, so
// a level fails only when the renderer in use cannot draw or lacks what the level needs (the
// two richer levels draw into textures).
void probe(int level, std::function<void(bool ok)> answer) {
    if (!answer) return;
    if (!App::exists()) {
        answer(false);
        return;
    }
    App::instance().setTimeout(0, [level, answer = std::move(answer)] {
        if (!App::exists()) return;
        SDL_Renderer* r = App::instance().impl().renderer.get();
        SDL_RendererInfo info{};
        bool ok = r && SDL_GetRendererInfo(r, &info) == 0 && (level >= 2 || (info.flags & SDL_RENDERER_TARGETTEXTURE));
        if (ok) {
            // A renderer that cannot even clear its target does not count.
            ok = SDL_RenderClear(r) == 0;
            App::instance().requestRedraw();
        }
        answer(ok);
    });
}

}  // namespace gpu

namespace storage {

bool permissionGranted(const std::string& folder, std::string* reason) {
    namespace fs = std::filesystem;
    auto refuse = [&](const std::string& why) {
        if (reason) *reason = why;
        return false;
    };
    if (folder.empty()) return refuse("no save folder");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) return refuse("cannot create the save folder " + folder);
    switch (LocalStore::tryWriting(folder)) {
        case LocalStore::WriteFault::NONE: return true;
        case LocalStore::WriteFault::DISK_FULL: return refuse("the disk it is on is full");
        case LocalStore::WriteFault::NOT_WRITABLE: break;
    }
    return refuse("the save folder " + folder + " is not writable");
}

}  // namespace storage

}  // namespace platform
