#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "platform/display/Texture.h"

namespace platform {

// Loads pictures (".eag", ".png"; ".ean" pictures hold PNG bytes too), atlases (picture +
// description) and XML files across frames: decoding runs on a worker thread, uploads run on the
// main thread within a per-frame budget, so loading never stalls a frame. Files are looked up by
// stem (blanks allowed). A failure is recorded per file with its path and reason and logged once;
// progress still reaches 1.
class AssetManager {
public:
    explicit AssetManager(float scale = 1.0f);
    ~AssetManager();
    AssetManager(const AssetManager&) = delete;
    AssetManager& operator=(const AssetManager&) = delete;

    float scale() const { return scale_; }
    // The game's paths start with "data/"; they resolve into this folder, whatever its name.
    // Unless set, it is $GLOAMSTEAD_DATA, else the one beside the running program.
    static void setDataDir(const std::string& dir);
    static const std::string& dataDir();
    static std::string resolve(const std::string& path);
    // "data" beside the program in a build tree, "../share/gloamstead" once installed.
    static std::string dataDirBeside(const std::string& executable);

    void enqueue(const std::string& path);                                 // picture or XML
    void enqueue(const std::string& picturePath, const std::string& xmlPath);  // atlas
    // Starts decoding a file (or an atlas) that a manager will queue soon; that manager then takes
    // the result over instead of decoding the file again.
    static void decodeAhead(const std::string& path);
    static void decodeAhead(const std::string& picturePath, const std::string& xmlPath);
    // Stops decoding ahead and drops what no manager has taken (the app does so when it ends).
    static void dropDecodedAhead();
    // True while files decoded ahead are still being read.
    static bool decodingAhead();
    // Starts loading the queue; `progress` is called on the main thread with 0..1, last with 1.
    void loadQueue(std::function<void(double)> progress);
    bool isLoading() const;
    int numQueuedAssets() const;

    TextureAtlasPtr getTextureAtlas(const std::string& stem) const;  // null when absent
    TexturePtr getTexture(const std::string& stem) const;            // null when absent
    pugi::xml_document* getXml(const std::string& stem) const;       // null when absent
    BitmapDataPtr getBitmapData(const std::string& stem) const;      // decoded picture, until released
    void releaseBitmapData(const std::string& stem);
    void removeTexture(const std::string& stem);
    void purge();

    struct LoadError {
        std::string path, reason;
        std::string stem;  // the asset it was for (an atlas's picture stem when its XML failed)
    };
    const std::vector<LoadError>& errors() const { return errors_; }
    bool hasError(const std::string& stem) const;

    // Called once per frame by the app: hands finished decodes to the main thread.
    static void pumpAll(double budgetSeconds);
    // 0 while a manager has something to hand over or report in the next frame; NO_FRAME_DUE while
    // every load waits for its decoder (which wakes the frame loop when a file is done).
    static double frameDueIn();
    // Tests: while a manager loads and has nothing decoded to hand over yet, waits (at most
    // `maxSeconds`) for its worker to finish the next file, so that frames stepped faster than
    // files decode see the same progress on a busy machine as on an idle one. False on time-out.
    static bool waitForDecode(double maxSeconds);
    void pump(double budgetSeconds);

    // Parses XML leniently: anything after the root's end tag is ignored.
    static bool parseXml(const std::string& text, pugi::xml_document& doc, std::string* error = nullptr);
    // The text up to and including the root's end tag (the whole text when there is none).
    static std::string cutAfterRoot(const std::string& text);
    // "data/graphic/hd/Tessaloop GDPR BG.png" -> "Tessaloop GDPR BG"
    static std::string stemOf(const std::string& path);
    // Tests: forget the base folder (it is worked out again from the environment).
    static void resetForTests();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    float scale_;
    std::vector<LoadError> errors_;
};

}  // namespace platform
