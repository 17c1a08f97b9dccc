/*
 * Loads pictures, XML files and texture atlases without stalling the frame. Queued entries are
 * read and decoded on a thread per manager, or earlier by one shared thread, and come back through
 * a mutex-guarded ready list. The main loop then pumps the managers, which upload textures in
 * steps that fit a time budget, file the results under their stems and report progress. The order
 * of calls is enqueue, loadQueue, then pumpAll until the callbacks get 1. The list of managers,
 * the data folder and the upload cost estimate are shared by the whole process and have no lock.
 */
#include "platform/assets/AssetManager.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/core/FrameWake.h"
#include "platform/core/Log.h"
#include "platform/display/TextureData.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
// About what creating and filling a texture costs on the software renderer (1 ms per MB).
constexpr double UPLOAD_SECONDS_PER_BYTE = 1e-3 / (1024.0 * 1024.0);

// ATLAS is set by atlasEntry alone. kindOf tells just the other two apart, by extension, so an
// atlas has to be queued with its picture and its description named together.
enum class Kind { PICTURE, XML, ATLAS };

// One file, or an atlas's two, on its way to a manager. The decoding thread fills the result
// fields without a lock; the main thread reads them only after it has found the entry in a ready
// list or marked decoded, both under a mutex. An empty `error` means success.
struct Entry {
    Kind kind;
    std::string path, xmlPath, stem;
    // Filled on the worker.
    BitmapDataPtr bitmap;
    std::string xmlText;
    std::unique_ptr<pugi::xml_document> doc;
    std::string errorPath, error;
    // Written and read under Ahead's mutex, which also makes the worker's other writes to the
    // entry visible to the manager that takes it.
    bool decoded = false;  // a decode ahead has finished
};
using EntryPtr = std::shared_ptr<Entry>;

// Shared between a manager and its worker thread.
struct Job {
    std::mutex mutex;
    std::condition_variable decoded;  // a file went to `ready`, or the worker ended
    std::deque<EntryPtr> todo, ready;
    bool running = false;
    int awaitedAhead = 0;  // files taken over from the decode ahead while still decoding
    std::atomic<bool> cancel{false};
};

// An empty file succeeds with no bytes, so the decoder or the parser is what judges it.
bool readFile(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // A failed open may leave errno at 0, which would read as success in the log; ENOENT
        // stands in for it.
        error = std::strerror(errno ? errno : ENOENT);
        return false;
    }
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // tellg answers -1 when the stream cannot be positioned; without this check the resize below
    // would ask for an enormous buffer.
    if (size < 0) {
        error = "cannot tell the file's size";
        return false;
    }
    out.resize(static_cast<std::size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) {
        error = "read error";
        return false;
    }
    return true;
}

// Does the slow work for either worker thread and touches nothing but the entry. Failure is not
// thrown: errorPath and error are filled, the results stay empty, and pump turns them into a
// LoadError on the main thread.
void loadOnWorker(Entry& e) {
    std::vector<uint8_t> bytes;
    std::string err;
    if (e.kind == Kind::XML) {
        if (!readFile(e.path, bytes, err)) {
            e.errorPath = e.path;
            e.error = "cannot read: " + err;
            return;
        }
        e.doc = std::make_unique<pugi::xml_document>();
        if (!AssetManager::parseXml(std::string(bytes.begin(), bytes.end()), *e.doc, &err)) {
            e.doc.reset();
            e.errorPath = e.path;
            e.error = "not valid XML: " + err;
        }
        return;
    }
    if (!readFile(e.path, bytes, err)) {
        e.errorPath = e.path;
        e.error = "cannot read: " + err;
        return;
    }
    e.bitmap = BitmapData::decode(bytes, &err);
    if (!e.bitmap) {
        e.errorPath = e.path;
        e.error = "cannot decode the picture: " + (err.empty() ? std::string("unknown format") : err);
        return;
    }
    if (e.kind == Kind::ATLAS) {
        if (!readFile(e.xmlPath, bytes, err)) {
            // For an atlas the failing file may be the description while the stem is still the
            // picture's, so the path is recorded apart from the stem.
            e.errorPath = e.xmlPath;
            e.error = "cannot read the atlas description: " + err;
            e.bitmap.reset();
            return;
        }
        std::string text = AssetManager::cutAfterRoot(std::string(bytes.begin(), bytes.end()));
        // This tree is thrown away. Parsing here makes a broken description an ordinary load error
        // before any texture exists; the atlas itself is built later on the main thread from the
        // text that passed.
        pugi::xml_document check;
        if (!AssetManager::parseXml(text, check, &err)) {
            e.errorPath = e.xmlPath;
            e.error = "the atlas description is not valid XML: " + err;
            e.bitmap.reset();
            return;
        }
        e.xmlText = std::move(text);
    }
}

// SDL keeps per-thread error text; threads it did not start must hand it back themselves.
struct SdlThreadCleanup {
    ~SdlThreadCleanup() { SDL_TLSCleanup(); }
};

// Decodes a job's files in order until none is left. It holds its own reference to the job, and
// the mutex is free during a decode, so the main thread can add files or collect finished ones
// meanwhile.
void workerMain(std::shared_ptr<Job> job) {
    SdlThreadCleanup cleanup;
    for (;;) {
        EntryPtr e;
        {
            std::lock_guard lock(job->mutex);
            if (job->cancel || job->todo.empty()) {
                // Cleared under the same lock that saw the empty list. loadQueue therefore either
                // adds its files before this check, and they are decoded here, or finds running
                // false and starts a new thread; no file is left behind in between.
                job->running = false;
                job->decoded.notify_all();
                return;
            }
            e = job->todo.front();
            job->todo.pop_front();
        }
        loadOnWorker(*e);
        {
            std::lock_guard lock(job->mutex);
            // Cancelling cannot interrupt a decode, so it is looked at again afterwards and the
            // result is dropped rather than put into a list that stopWorker has emptied.
            if (job->cancel) {
                job->running = false;
                job->decoded.notify_all();
                return;
            }
            job->ready.push_back(std::move(e));
            job->decoded.notify_all();
        }
        // Called after the lock is released, so the woken main loop does not run straight into a
        // held mutex.
        wakeMainLoop();
    }
}

// Files decoded ahead of the manager that will load them (a screen's files while a fade runs).
// The manager that queues one takes it over, decoded or still decoding.
struct Ahead {
    std::mutex mutex;
    // An entry stays here after its decode until a loadQueue takes it or stop drops it, so the
    // memory of unused pictures is held that long.
    std::map<std::string, EntryPtr> entries;  // not taken yet, by file
    std::map<Entry*, std::shared_ptr<Job>> taken;  // taken while still decoding: whose they are
    std::deque<EntryPtr> todo;
    std::thread worker;
    bool running = false;
    ~Ahead() { stop(); }
    // Forgets what has not been handed over and waits for the decode in progress, if there is one;
    // its result then finds no taker and is released. The worker may be started again afterwards.
    void stop() {
        {
            std::lock_guard lock(mutex);
            todo.clear();
            entries.clear();
            for (auto& [entry, job] : taken) {
                std::lock_guard jobLock(job->mutex);
                // Jobs that counted on a handover are told that it will not come; otherwise
                // waitForDecode would sit out its whole time limit.
                --job->awaitedAhead;
                job->decoded.notify_all();
            }
            taken.clear();
        }
        // Joined with the mutex released, because aheadMain needs it to see the empty list and
        // end.
        if (worker.joinable()) worker.join();
        running = false;
    }
};

Ahead& ahead() {
    static Ahead a;
    return a;
}

// The resolved paths, so different spellings that resolve alike match. A plain file gives
// "/d/a.png\n" and an atlas "/d/a.png\n/d/a.xml", so a picture decoded alone is not mistaken for
// the same picture as an atlas.
std::string keyOf(const Entry& e) { return e.path + '\n' + e.xmlPath; }

void aheadMain() {
    SdlThreadCleanup cleanup;
    Ahead& a = ahead();
    for (;;) {
        EntryPtr e;
        {
            std::lock_guard lock(a.mutex);
            if (a.todo.empty()) {
                a.running = false;
                return;
            }
            e = a.todo.front();
            a.todo.pop_front();
        }
        loadOnWorker(*e);
        bool handedOver = false;
        {
            std::lock_guard lock(a.mutex);
            e->decoded = true;
            // If a manager took the entry during its decode, the result goes straight to that
            // manager's job. If not, it waits in `entries`, marked decoded.
            if (auto it = a.taken.find(e.get()); it != a.taken.end()) {
                std::shared_ptr<Job> job = std::move(it->second);
                a.taken.erase(it);
                std::lock_guard jobLock(job->mutex);
                --job->awaitedAhead;
                // A job cancelled by purge or by the manager's destruction gets nothing, but its
                // count still goes down and its waiters are still woken.
                if (!job->cancel) {
                    job->ready.push_back(std::move(e));
                    handedOver = true;
                }
                job->decoded.notify_all();
            }
        }
        if (handedOver) wakeMainLoop();
    }
}

void decodeAheadEntry(EntryPtr e) {
    Ahead& a = ahead();
    std::lock_guard lock(a.mutex);
    const std::string key = keyOf(*e);
    // Asking again for a file that is waiting or being decoded changes nothing. Once a manager has
    // taken it, a new request decodes it afresh.
    if (a.entries.count(key)) return;
    a.entries[key] = e;
    a.todo.push_back(std::move(e));
    if (!a.running) {
        // Joining with the mutex held cannot deadlock: running turned false under this mutex as
        // the thread's last use of it. Assigning to a thread that is still joinable would end the
        // program.
        if (a.worker.joinable()) a.worker.join();  // one that has already ended
        a.running = true;
        a.worker = std::thread(aheadMain);
    }
}

// Used without a lock, so the calls that reach it belong on one thread. The workers stay out of
// it: they get paths that were already resolved.
struct Statics {
    std::vector<AssetManager*> managers;
    std::string dataDir;
    bool dataKnown = false;
    // What an upload has been seen to cost lately, so a frame takes only what fits its budget.
    double uploadSecondsPerByte = UPLOAD_SECONDS_PER_BYTE;
};

Statics& statics() {
    static Statics s;
    return s;
}

// Works on the text alone: "/opt/game/data/" gives "/opt/game", "/data" gives "/" and a bare
// "data" gives ".".
std::string parentOf(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

Kind kindOf(const std::string& path) {
    std::string ext;
    auto dot = path.rfind('.');
    auto slash = path.rfind('/');
    // The dot must come after the last slash: "maps.xml/tree" has no extension and counts as a
    // picture. Anything unknown does too, and fails in the decoder if it is none.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return (ext == "xml" || ext == "pex" || ext == "fnt") ? Kind::XML : Kind::PICTURE;
}

}  // namespace

struct AssetManager::Impl {
    std::vector<EntryPtr> queue;
    std::shared_ptr<Job> job = std::make_shared<Job>();
    std::thread worker;
    bool loading = false;
    // Counts for the whole load, which grows when loadQueue is called again before it ends. With 2
    // of 4 files done, 4 more bring the reported progress from 0.5 back to 0.25.
    int total = 0, finished = 0;
    double lastReported = -1;
    std::vector<std::function<void(double)>> progress;
    // Held by nobody else, so a weak_ptr to it expires with the manager. That is how pump learns
    // that a callback destroyed the manager it is running in.
    std::shared_ptr<int> alive = std::make_shared<int>(0);

    std::map<std::string, TexturePtr> textures;
    std::map<std::string, TextureAtlasPtr> atlases;
    std::map<std::string, std::unique_ptr<pugi::xml_document>> xmls;
    std::map<std::string, BitmapDataPtr> bitmaps;

    // A picture going up to the GPU tile by tile over several frames. It is handed out, and
    // counts as finished, only once every tile is there.
    EntryPtr uploading;
    TexturePtr uploadingTexture;
    TextureAtlasPtr uploadingAtlas;
    std::vector<SDL_Rect> pendingRegions;  // atlas pieces still to be made

    // Drops the upload in progress and everything queued in the job, then blocks until the file
    // being decoded is through.
    void stopWorker() {
        uploading.reset();
        uploadingTexture.reset();
        uploadingAtlas.reset();
        pendingRegions.clear();
        {
            std::lock_guard lock(job->mutex);
            job->cancel = true;
            job->todo.clear();
            job->ready.clear();
        }
        if (worker.joinable()) worker.join();
        // The decode ahead may still refer to the old job. That one stays cancelled, so a late
        // result cannot turn up in the next load.
        job = std::make_shared<Job>();
    }
};

AssetManager::AssetManager(float scale) : impl_(std::make_unique<Impl>()), scale_(scale) {
    statics().managers.push_back(this);
}

// Leaves the shared list first, so pumpAll and the other loops over it no longer find this
// manager.
AssetManager::~AssetManager() {
    auto& m = statics().managers;
    m.erase(std::remove(m.begin(), m.end(), this), m.end());
    impl_->stopWorker();
}

// Trailing slashes go because resolve appends "/..." to the folder. Entries already queued keep
// the path they were resolved to.
void AssetManager::setDataDir(const std::string& dir) {
    Statics& s = statics();
    s.dataDir = dir;
    while (s.dataDir.size() > 1 && s.dataDir.back() == '/') s.dataDir.pop_back();
    s.dataKnown = true;
}

// For "/opt/g/bin/game" it tries "/opt/g/bin/data", then "/opt/g/share/gloamstead". The error_code
// overload makes an unreadable folder count as absent instead of throwing.
std::string AssetManager::dataDirBeside(const std::string& executable) {
    const std::filesystem::path bin = std::filesystem::path(executable).parent_path();
    const std::filesystem::path built = bin / "data";
    const std::filesystem::path installed = (bin / ".." / "share" / "gloamstead").lexically_normal();
    std::error_code ec;
    if (std::filesystem::is_directory(built, ec)) return built.string();
    if (std::filesystem::is_directory(installed, ec)) return installed.string();
    // Neither is there: name the one a player would look for.
    return (bin.filename() == "bin" ? installed : built).string();
}

// Worked out on the first call and kept: the environment variable if it is set and not empty, else
// a folder beside the running program, else plain "data".
const std::string& AssetManager::dataDir() {
    Statics& s = statics();
    if (!s.dataKnown) {
        s.dataKnown = true;
        if (const char* data = std::getenv("GLOAMSTEAD_DATA"); data && *data) {
            setDataDir(data);
        } else {
            char buf[4096];
            ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
            // readlink writes no terminating zero, so the length has to come from n; -1 means
            // failure.
            setDataDir(n > 0 ? dataDirBeside(std::string(buf, static_cast<std::size_t>(n))) : "data");
        }
    }
    return s.dataDir;
}

// Absolute and empty paths pass unchanged. With the data folder at "/opt/g/share", "data/a.png"
// becomes "/opt/g/share/a.png" (substr(4) keeps the slash), while "mods/a.png" becomes
// "/opt/g/mods/a.png", beside the folder.
std::string AssetManager::resolve(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    if (path == "data") return dataDir();
    if (path.compare(0, 5, "data/") == 0) return dataDir() + path.substr(4);
    return parentOf(dataDir()) + "/" + path;
}

void AssetManager::dropDecodedAhead() { ahead().stop(); }

bool AssetManager::decodingAhead() {
    Ahead& a = ahead();
    std::lock_guard lock(a.mutex);
    return a.running;
}

void AssetManager::resetForTests() {
    dropDecodedAhead();
    statics().dataKnown = false;
    statics().dataDir.clear();
    statics().uploadSecondsPerByte = UPLOAD_SECONDS_PER_BYTE;
}

// Cuts just the last extension: "ui/hero.big.png" gives "hero.big". A leading dot is no extension,
// so ".png" stays whole instead of becoming an empty name.
std::string AssetManager::stemOf(const std::string& path) {
    auto slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

namespace {
EntryPtr fileEntry(const std::string& path) {
    auto e = std::make_shared<Entry>();
    e->kind = kindOf(path);
    e->path = AssetManager::resolve(path);
    e->stem = AssetManager::stemOf(path);
    return e;
}

EntryPtr atlasEntry(const std::string& picturePath, const std::string& xmlPath) {
    auto e = std::make_shared<Entry>();
    e->kind = Kind::ATLAS;
    e->path = AssetManager::resolve(picturePath);
    e->xmlPath = AssetManager::resolve(xmlPath);
    e->stem = AssetManager::stemOf(picturePath);
    return e;
}
}  // namespace

void AssetManager::enqueue(const std::string& path) { impl_->queue.push_back(fileEntry(path)); }

void AssetManager::enqueue(const std::string& picturePath, const std::string& xmlPath) {
    impl_->queue.push_back(atlasEntry(picturePath, xmlPath));
}

void AssetManager::decodeAhead(const std::string& path) { decodeAheadEntry(fileEntry(path)); }

void AssetManager::decodeAhead(const std::string& picturePath, const std::string& xmlPath) {
    decodeAheadEntry(atlasEntry(picturePath, xmlPath));
}

// May be called again while a load runs: the new files join the same total, the earlier callbacks
// stay, and all are told 1 at the common end. Otherwise it begins a new count. Nothing is
// delivered from here; pump does that.
void AssetManager::loadQueue(std::function<void(double)> progress) {
    Impl& im = *impl_;
    if (progress) im.progress.push_back(std::move(progress));
    if (!im.loading) {
        im.loading = true;
        im.total = im.finished = 0;
        // No real progress equals -1, so the first pump reports even when it is still at 0.
        im.lastReported = -1;
    }
    if (im.queue.empty()) return;  // the next pump reports 1
    im.total += static_cast<int>(im.queue.size());
    // Files decoded ahead are taken over: ready now, or handed over when their decode ends.
    std::vector<EntryPtr> decoded;
    {
        Ahead& a = ahead();
        std::lock_guard lock(a.mutex);
        std::vector<EntryPtr> own;
        for (auto& e : im.queue) {
            auto it = a.entries.find(keyOf(*e));
            if (it == a.entries.end()) {
                own.push_back(std::move(e));
                continue;
            }
            EntryPtr early = std::move(it->second);
            a.entries.erase(it);
            // The taking manager's stem decides the name the result is filed under. The decode may
            // still be running, but loadOnWorker does not use this field.
            early->stem = e->stem;
            if (early->decoded) {
                decoded.push_back(std::move(early));
                continue;
            }
            a.taken[early.get()] = im.job;
            std::lock_guard jobLock(im.job->mutex);
            ++im.job->awaitedAhead;
        }
        im.queue.swap(own);
    }
    bool start = false;
    {
        std::lock_guard lock(im.job->mutex);
        for (auto& e : decoded) im.job->ready.push_back(std::move(e));
        for (auto& e : im.queue) im.job->todo.push_back(std::move(e));
        // Files that all came from the decode ahead need no worker. When one is already running,
        // it picks the new files up by itself.
        if (!im.job->running && !im.job->todo.empty()) im.job->running = start = true;
    }
    im.queue.clear();
    if (start) {
        if (im.worker.joinable()) im.worker.join();  // an earlier worker that has already ended
        im.worker = std::thread(workerMain, im.job);
    }
}

bool AssetManager::isLoading() const { return impl_->loading; }

// With 2 files enqueued and a load that has finished 3 of 5, the answer is 4.
int AssetManager::numQueuedAssets() const {
    return static_cast<int>(impl_->queue.size()) + (impl_->loading ? impl_->total - impl_->finished : 0);
}

TextureAtlasPtr AssetManager::getTextureAtlas(const std::string& stem) const {
    auto it = impl_->atlases.find(stem);
    return it == impl_->atlases.end() ? nullptr : it->second;
}

TexturePtr AssetManager::getTexture(const std::string& stem) const {
    auto it = impl_->textures.find(stem);
    if (it != impl_->textures.end()) return it->second;
    // Sub-textures of the loaded atlases answer by their own names.
    for (const auto& [name, atlas] : impl_->atlases)
        if (atlas->hasTexture(stem)) return atlas->getTexture(stem);
    return nullptr;
}

// The manager keeps ownership. The pointer is good until another XML with the same stem is loaded,
// purge is called or the manager goes.
pugi::xml_document* AssetManager::getXml(const std::string& stem) const {
    auto it = impl_->xmls.find(stem);
    return it == impl_->xmls.end() ? nullptr : it->second.get();
}

BitmapDataPtr AssetManager::getBitmapData(const std::string& stem) const {
    auto it = impl_->bitmaps.find(stem);
    return it == impl_->bitmaps.end() ? nullptr : it->second;
}

void AssetManager::releaseBitmapData(const std::string& stem) { impl_->bitmaps.erase(stem); }

// Drops the manager's own references only; a texture somebody else still holds lives on. The
// bitmap of the same stem stays until releaseBitmapData.
void AssetManager::removeTexture(const std::string& stem) {
    impl_->textures.erase(stem);
    impl_->atlases.erase(stem);
}

void AssetManager::purge() {
    Impl& im = *impl_;
    im.stopWorker();  // a load in progress is dropped without further callbacks
    im.queue.clear();
    im.progress.clear();
    im.loading = false;
    im.total = im.finished = 0;
    im.textures.clear();
    im.atlases.clear();
    im.xmls.clear();
    im.bitmaps.clear();
    errors_.clear();
}

// Matches the stem the entry was queued under as well as that of the file that failed, so a broken
// atlas description answers to either name.
bool AssetManager::hasError(const std::string& stem) const {
    for (const LoadError& e : errors_)
        if (e.stem == stem || stemOf(e.path) == stem) return true;
    return false;
}

// Waits until each loading manager has something to pump or nothing left to wait for; false means
// the time ran out. The end time is fixed once, so several managers share maxSeconds instead of
// each getting it in full.
bool AssetManager::waitForDecode(double maxSeconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(maxSeconds);
    for (AssetManager* m : statics().managers) {
        Impl& im = *m->impl_;
        // A manager in the middle of an upload has work already and must not hold up the others.
        if (!im.loading || im.uploading) continue;
        std::unique_lock lock(im.job->mutex);
        Job& job = *im.job;
        if (!job.decoded.wait_until(lock, until,
                                    [&] { return !job.ready.empty() || (!job.running && job.awaitedAhead <= 0); }))
            return false;
    }
    return true;
}

void AssetManager::pumpAll(double budgetSeconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(budgetSeconds);
    auto& managers = statics().managers;
    // Index loop: a callback may create or destroy managers.
    for (std::size_t i = 0; i < managers.size(); ++i) {
        double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        // A spent budget becomes 0, not a skipped call: each manager reached still takes its one
        // guaranteed step if a file is ready.
        managers[i]->pump(std::max(0.0, left));
    }
}

double AssetManager::frameDueIn() {
    for (AssetManager* m : statics().managers) {
        Impl& im = *m->impl_;
        if (!im.loading) continue;
        // Equal counts also cover a load with no files, 0 of 0, which still needs a pump to
        // deliver its final 1.
        if (im.uploading || im.finished >= im.total) return 0;
        std::lock_guard lock(im.job->mutex);
        if (!im.job->ready.empty()) return 0;
    }
    // A decode still running needs no polling, as the worker wakes the main loop when its file is
    // ready.
    return NO_FRAME_DUE;
}

namespace {

// Bytes of the first GPU upload a decoded picture needs (the whole of it, or its first tile).
std::size_t firstUploadBytes(const BitmapData& b) {
    int w = b.width(), h = b.height();
    if (w > TextureData::MAX_SINGLE || h > TextureData::MAX_SINGLE) {
        w = std::min(w, TextureData::TILE_SIZE);
        h = std::min(h, TextureData::TILE_SIZE);
    }
    // Four bytes per pixel: a 512 x 256 picture that needs no tiles gives 524288 bytes, about 0.5
    // ms at the starting estimate.
    return static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
}

}  // namespace

// Carries decoded files through upload to the finished maps, then reports progress at most once. A
// picture stays in `uploading` across calls, so each step resumes where the last frame stopped.
void AssetManager::pump(double budgetSeconds) {
    Impl& im = *impl_;
    if (!im.loading) return;
    const auto deadline = Clock::now() + std::chrono::duration<double>(budgetSeconds);
    double& rate = statics().uploadSecondsPerByte;
    // Whether an upload would end before the deadline at the current rate. At 1 ms per MB, a 1024
    // x 1024 picture (4 MB) needs 4 ms to be left.
    auto fits = [&](std::size_t bytes) {
        return Clock::now() + std::chrono::duration<double>(rate * static_cast<double>(bytes)) <= deadline;
    };
    // At least one step (a file, or one upload) per frame, so that loading always moves on.
    for (int steps = 0;; ++steps) {
        if (steps > 0 && Clock::now() >= deadline) break;
        if (!im.uploading) {
            EntryPtr e;
            {
                std::lock_guard lock(im.job->mutex);
                if (im.job->ready.empty()) break;
                // An upload that would not fit in what is left waits for the next frame.
                if (steps > 0 && im.job->ready.front()->bitmap && !fits(firstUploadBytes(*im.job->ready.front()->bitmap)))
                    break;
                e = std::move(im.job->ready.front());
                im.job->ready.pop_front();
            }
            if (e->error.empty() && e->kind != Kind::XML) {
                TexturePtr tex = Texture::fromBitmap(e->bitmap, scale_);
                if (tex && tex->data()) {
                    // Moving the entry leaves `e` empty, so the block below is skipped and the
                    // first upload follows within the same step.
                    im.uploading = std::move(e);
                    im.uploadingTexture = std::move(tex);
                } else {
                    e->errorPath = e->path;
                    e->error = "the texture could not be created";
                }
            }
            if (e) {
                ++im.finished;
                // No error here means XML: a picture either moved into `uploading` or was given an
                // error above.
                if (e->error.empty()) {
                    im.xmls[e->stem] = std::move(e->doc);
                } else {
                    errors_.push_back({e->errorPath, e->error, e->stem});
                    log::warnOnce("assets: cannot load " + e->errorPath + ": " + e->error);
                }
                continue;
            }
        }
        // Upload now, inside this frame's budget, not on the first draw.
        TextureData* data = im.uploadingTexture->data();
        SDL_Renderer* r = TextureData::renderer();
        const bool gpu = data && r && TextureData::onMainThread();
        // Keeps the cost estimate up to date with what an upload of `bytes` took.
        auto learn = [&](Clock::time_point since, std::size_t bytes) {
            const double spent = std::chrono::duration<double>(Clock::now() - since).count();
            // The clamp keeps one odd measurement, such as a stalled thread, from ruling the
            // estimate: it counts as 0.125 to 8 ms per MB. Averaging halves its weight again, so a
            // rate of 1 and a measured 3 give 2.
            const double seen = std::clamp(spent / static_cast<double>(std::max<std::size_t>(bytes, 1)),
                                           UPLOAD_SECONDS_PER_BYTE / 8, UPLOAD_SECONDS_PER_BYTE * 8);
            rate = 0.5 * rate + 0.5 * seen;
        };
        if (gpu) {
            // One upload per step, so the budget is looked at again between tiles. Without a
            // renderer, or off the main thread, this is passed over and the picture finishes
            // without an upload.
            if (const std::size_t bytes = data->nextUploadBytes(r); bytes > 0) {
                if (steps > 0 && !fits(bytes)) break;
                const auto t0 = Clock::now();
                data->uploadSome(r, 1);
                learn(t0, bytes);
                continue;
            }
        }
        EntryPtr& e = im.uploading;
        // Reached once nothing is left to upload. The atlas is kept in the Impl because preparing
        // its pieces may take further frames, and it must not be built again for each.
        if (e->kind == Kind::ATLAS && !im.uploadingAtlas) {
            im.uploadingAtlas = std::make_shared<TextureAtlas>(im.uploadingTexture, e->xmlText, e->stem);
            // Atlas pieces that cross tile borders get a texture of their own, made ahead of
            // their first draw so that they draw exactly as from one texture.
            if (gpu && data->tiled()) {
                constexpr int T = TextureData::TILE_SIZE;
                for (const std::string& name : im.uploadingAtlas->getNames()) {
                    const Rect g = im.uploadingAtlas->getRegion(name);
                    const int x0 = static_cast<int>(std::floor(g.x)), y0 = static_cast<int>(std::floor(g.y));
                    const int x1 = static_cast<int>(std::ceil(g.right())), y1 = static_cast<int>(std::ceil(g.bottom()));
                    // The right and bottom edges are exclusive, hence the -1: a piece from T-10 to
                    // T lies in tile 0 alone, as (T-1)/T is 0, while one from T-10 to T+10 reaches
                    // tile 1. Pieces larger than a tile are left out.
                    const bool crosses = x0 >= 0 && y0 >= 0 && x1 > x0 && y1 > y0 && (x0 / T != (x1 - 1) / T || y0 / T != (y1 - 1) / T);
                    if (crosses && x1 - x0 <= T && y1 - y0 <= T) im.pendingRegions.push_back(SDL_Rect{x0, y0, x1 - x0, y1 - y0});
                }
            }
        }
        if (gpu && !im.pendingRegions.empty()) {
            const SDL_Rect next = im.pendingRegions.back();
            const std::size_t bytes = static_cast<std::size_t>(next.w) * static_cast<std::size_t>(next.h) * 4;
            if (steps > 0 && !fits(bytes)) break;
            // Taken off the list before the attempt, so a piece that cannot be prepared is not
            // tried again and cannot hold up the load.
            im.pendingRegions.pop_back();
            const auto t0 = Clock::now();
            if (data->prepareRegion(r, next)) learn(t0, bytes);
            continue;
        }
        im.pendingRegions.clear();
        TexturePtr tex = std::move(im.uploadingTexture);
        TextureAtlasPtr atlas = std::move(im.uploadingAtlas);
        EntryPtr done = std::move(im.uploading);
        im.uploading.reset();
        im.uploadingTexture.reset();
        im.uploadingAtlas.reset();
        ++im.finished;
        // The decoded pixels are kept beside the texture, for atlases too, until releaseBitmapData
        // or purge. A later file with the same stem replaces the earlier one in these maps.
        im.bitmaps[done->stem] = done->bitmap;
        if (done->kind == Kind::PICTURE) im.textures[done->stem] = tex;
        else im.atlases[done->stem] = atlas ? atlas : std::make_shared<TextureAtlas>(tex, done->xmlText, done->stem);
    }

    const double p = im.total > 0 ? static_cast<double>(im.finished) / im.total : 1.0;
    const bool complete = im.finished >= im.total;
    // Frames without a newly finished file stay silent. Completion is reported regardless, since
    // it is what ends the load.
    if (p == im.lastReported && !complete) return;
    im.lastReported = p;
    std::weak_ptr<int> alive = im.alive;
    if (complete) {
        // State is settled before the first callback, so a callback may call loadQueue and start a
        // new load without this one disturbing it.
        im.loading = false;
        auto callbacks = std::move(im.progress);
        im.progress.clear();
        for (auto& cb : callbacks) {
            cb(1.0);
            // Nothing of the manager may be touched after this, `im` included. The callbacks are
            // held in a local vector, so the loop itself did not depend on it.
            if (alive.expired()) return;  // the manager went away in the callback
        }
    } else {
        auto callbacks = im.progress;  // a callback may queue more
        for (auto& cb : callbacks) {
            cb(p);
            if (alive.expired()) return;
        }
    }
}

// ---- lenient XML -------------------------------------------------------------------------------

std::string AssetManager::cutAfterRoot(const std::string& text) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    int depth = 0;
    while (i < n) {
        std::size_t lt = text.find('<', i);
        if (lt == std::string::npos) break;
        // Comments and CDATA are tested before the plain "<!" below, which they also begin with.
        // Tags inside them must not be counted.
        if (text.compare(lt, 4, "<!--") == 0) {
            std::size_t end = text.find("-->", lt + 4);
            if (end == std::string::npos) break;
            i = end + 3;
            continue;
        }
        if (text.compare(lt, 9, "<![CDATA[") == 0) {
            std::size_t end = text.find("]]>", lt + 9);
            if (end == std::string::npos) break;
            i = end + 3;
            continue;
        }
        if (text.compare(lt, 2, "<?") == 0) {
            std::size_t end = text.find("?>", lt + 2);
            if (end == std::string::npos) break;
            i = end + 2;
            continue;
        }
        if (text.compare(lt, 2, "<!") == 0) {  // a document type declaration
            std::size_t gt = text.find('>', lt);
            std::size_t bracket = text.find('[', lt);
            // A bracket before the first '>' opens an internal subset, whose own declarations
            // contain '>'; the declaration then ends at "]>". A bracket further on belongs to
            // later content.
            if (bracket != std::string::npos && bracket < gt) {
                gt = text.find("]>", bracket);
                if (gt != std::string::npos) ++gt;
            }
            if (gt == std::string::npos) break;
            i = gt + 1;
            continue;
        }
        std::size_t j = lt + 1;
        char quote = 0;
        for (; j < n; ++j) {
            char c = text[j];
            // A '>' inside a quoted attribute value, as in <a t="x>y">, does not end the tag.
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (j >= n) break;
        const bool closing = text[lt + 1] == '/';
        const bool selfClosing = text[j - 1] == '/';
        if (closing) --depth;
        else if (!selfClosing) ++depth;
        if (depth <= 0) return text.substr(0, j + 1);
        i = j + 1;
    }
    return text;
}

// On failure `error`, if given, gets a reason. The offset counts from the start of the text, since
// cutting removes only its end.
bool AssetManager::parseXml(const std::string& text, pugi::xml_document& doc, std::string* error) {
    const std::string cut = cutAfterRoot(text);
    pugi::xml_parse_result res = doc.load_buffer(cut.data(), cut.size(), pugi::parse_default, pugi::encoding_auto);
    if (!res) {
        if (error) *error = std::string(res.description()) + " at offset " + std::to_string(res.offset);
        return false;
    }
    // A file of nothing but comments or declarations may parse, yet would give callers no element
    // to read.
    if (!doc.document_element()) {
        if (error) *error = "no root element";
        return false;
    }
    return true;
}

}  // namespace platform
