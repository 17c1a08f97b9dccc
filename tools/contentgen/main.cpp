// Builds every picture, scene item file, atlas, particle setting and sound of the game.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "Common.h"
#include "Emoji.h"
#include "Icon.h"
#include "Scenes.h"
#include "Screens.h"
#include "Sounds.h"

using namespace contentgen;
namespace fs = std::filesystem;

namespace {

const char* const EMOJI_FONT = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

// A comma-separated list, each entry trimmed.
std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string c; std::getline(in, c, ',');) {
        while (!c.empty() && c.front() == ' ') c.erase(c.begin());
        while (!c.empty() && (c.back() == ' ' || c.back() == '\r')) c.pop_back();
        // Empty entries vanish, so "a,,b" gives two.
        if (!c.empty()) out.push_back(c);
    }
    return out;
}

// Keeps empty columns, unlike splitList, because callers find columns by position: two tabs in a
// row give an empty string between them, and an empty line gives one empty column. Carriage
// returns are dropped wherever they stand.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : line) {
        if (c == '\t') {
            out.push_back(cur);
            cur.clear();
        } else if (c != '\r') {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// Reads one item per line after a header line. The columns are codepoints, label and category,
// then optionally plural, places, way of lying and size. Rows with fewer than three columns are
// skipped, but an unknown way of lying or size stops the whole read, so a typing mistake cannot
// slip through as a default. A file that yields no items also counts as failure.
bool readCatalogue(const std::string& path, std::vector<CatalogueItem>& out) {
    std::ifstream f(path);
    if (!f) return false;
    std::string line;
    bool header = true;
    while (std::getline(f, line)) {
        if (header) {
            header = false;
            continue;
        }
        if (line.empty()) continue;
        auto cols = splitTabs(line);
        if (cols.size() < 3) continue;
        CatalogueItem item;
        item.codepoints = cols[0];
        item.label = cols[1];
        item.category = cols[2];
        if (cols.size() > 3) item.plural = cols[3];
        if (cols.size() > 4) item.places = splitList(cols[4]);
        if (cols.size() > 5) {
            static const std::map<std::string, Lies> ways{
                {"stand", Lies::Stand}, {"flat", Lies::Flat},   {"hang", Lies::Hang},   {"floor", Lies::Floor},
                {"perch", Lies::Perch}, {"float", Lies::Float}, {"swim", Lies::Swim},   {"crawl", Lies::Crawl},
                {"fly", Lies::Fly},     {"peek", Lies::Peek}};
            // Once the column is there it must name a way, so an empty one is refused too; a row
            // that ends before it leaves item.lies as constructed.
            auto way = ways.find(cols[5]);
            if (way == ways.end()) {
                logLine(path + ": \"" + item.label + "\" lies in no known way: \"" + cols[5] + "\"");
                return false;
            }
            item.lies = way->second;
        }
        // Here an empty column is allowed and leaves item.scale as constructed.
        if (cols.size() > 6 && !cols[6].empty()) {
            if (cols[6] != "small" && cols[6] != "large") {
                logLine(path + ": \"" + item.label + "\" has no size \"" + cols[6] + "\"");
                return false;
            }
            item.scale = cols[6] == "small" ? 0.78f : 1.15f;
        }
        out.push_back(std::move(item));
    }
    return !out.empty();
}

struct SceneRow {
    std::string theme;
    SceneStock stock;
};

// Each row: number, theme, the item hunt's category, the categories kept out of the category set,
// and the places its things come from, each with how often ("garden, home:0.5").
bool readScenes(const std::string& path, std::map<int, SceneRow>& out) {
    // A file that does not open gives no lines, so the count at the end fails and no separate
    // check is needed.
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) {
        auto cols = splitTabs(line);
        // Skips headings, remarks and blank lines, since a scene row starts with a digit. The cast
        // is needed because isdigit is undefined for negative char values.
        if (cols.size() < 3 || cols[0].empty() || !std::isdigit(static_cast<unsigned char>(cols[0][0]))) continue;
        SceneRow row{cols[1], {}};
        row.stock.category = cols[2];
        if (cols.size() > 3)
            for (const std::string& c : splitList(cols[3])) row.stock.keptOut.insert(c);
        if (cols.size() > 4)
            for (const std::string& place : splitList(cols[4])) {
                size_t colon = place.find(':');
                float often = 1;
                if (colon != std::string::npos) {
                    const char* text = place.c_str() + colon + 1;
                    char* end = nullptr;
                    // "home:0.5" gives 0.5. "home:" fails because nothing was read, "home:0.5x"
                    // because text is left over, and "home:0" because a share must be above 0. The
                    // range test is negated so that a NaN fails as well.
                    often = std::strtof(text, &end);
                    if (end == text || *end != '\0' || !(often > 0 && often <= 1)) {
                        logLine(path + ": scene " + cols[0] + ": \"" + place +
                                "\" is not a place with a share from 0 to 1");
                        return false;
                    }
                }
                // Without a colon, substr takes the whole entry and the share stays 1. A place
                // named twice keeps its last share.
                row.stock.places[place.substr(0, colon)] = often;
            }
        if (row.stock.places.empty()) {
            logLine(path + ": scene " + cols[0] + " names no places for its things");
            return false;
        }
        // A repeated number replaces the earlier row, so the count below is of distinct scene
        // numbers.
        out[std::stoi(cols[0])] = row;
    }
    return out.size() == 15;
}

// Draws one line of text and crops it to what is visible. Colour channels run from 0 to 1 and the
// text is always opaque. An empty Image means the font did not open or the surface could not be
// taken.
Image renderText(const std::string& fontPath, int size, const std::string& text, Color c) {
    TTF_Font* font = TTF_OpenFont(fontPath.c_str(), size);
    if (!font) return Image();
    SDL_Color col{Uint8(c.r * 255), Uint8(c.g * 255), Uint8(c.b * 255), 255};
    SDL_Surface* raw = TTF_RenderUTF8_Blended(font, text.c_str(), col);
    // The rendered surface does not depend on the font, so the font can be closed at once.
    TTF_CloseFont(font);
    Image img;
    if (!takeSurface(raw, img)) return Image();
    return cropVisible(img);
}

void copyLicences(const std::string& outRoot, const std::string& soundfont) {
    std::vector<std::string> packages{"fonts-noto-color-emoji", "fonts-cabin",         "fonts-lobstertwo",
                                      "fonts-quicksand",        "fonts-dejavu-core",   "libsdl2-2.0-0",
                                      "libsdl2-image-2.0-0",    "libsdl2-ttf-2.0-0",   "libsdl2-mixer-2.0-0",
                                      "libsdl2-gfx-1.0-0",      "sox",                 "libfluidsynth3"};
    // The instruments' recordings are in every sound, so their licence travels with the game.
    packages.push_back(fs::path(soundfont).filename() == "TimGM6mb.sf2" ? "timgm6mb-soundfont" : "fluid-soundfont-gm");
    fs::create_directories(outRoot + "/licenses");
    for (const std::string& p : packages) {
        std::string from = std::string("/usr/share/doc/") + p + "/copyright";
        if (!copyFile(from, outRoot + "/licenses/" + p + ".txt")) logLine("no licence text for " + p);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string source = "data", outRoot = "build/data", soundfont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    // hardware_concurrency may return 0 when it cannot tell, which becomes 1 job; 16 cores give 8.
    // The cap of 8 holds for this default only, not for --jobs.
    int jobs = int(std::max(1u, std::min(8u, std::thread::hardware_concurrency())));
    // Options come in pairs of name and value. Unknown pairs are passed over, and so is a last
    // name without a value.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--source") source = argv[i + 1];
        else if (a == "--out") outRoot = argv[i + 1];
        else if (a == "--soundfont") soundfont = argv[i + 1];
        else if (a == "--jobs") jobs = std::max(1, std::atoi(argv[i + 1]));
    }
    // Flag 0 starts no SDL subsystem, so no display or audio device is needed.
    if (SDL_Init(0) != 0 || TTF_Init() != 0) {
        logLine(std::string("SDL start failed: ") + SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    Output out{outRoot};
    fs::create_directories(out.hd());
    fs::create_directories(out.sd());
    fs::create_directories(outRoot + "/sounds");

    std::vector<CatalogueItem> catalogue;
    std::map<int, SceneRow> scenes;
    if (!readCatalogue(source + "/items.tsv", catalogue) || !readScenes(source + "/scenes.tsv", scenes)) {
        logLine("cannot read " + source + "/items.tsv or " + source + "/scenes.tsv");
        return 1;
    }
    auto emoji = std::make_unique<Emoji>(EMOJI_FONT);
    if (!emoji->ok()) {
        logLine(std::string("cannot open ") + EMOJI_FONT);
        return 1;
    }
    int missing = 0;
    for (auto& item : catalogue) {
        item.glyph = emoji->render(item.codepoints);
        // A width of 0 marks an item without a picture. It stays in the catalogue, and the outline
        // step below skips it by the same test.
        if (item.glyph.w == 0) {
            logLine("no picture for \"" + item.label + "\" (" + item.codepoints + ")");
            ++missing;
        }
    }
    // What each picture's outline tells a player, read once for every scene.
    {
        // The shared counter hands each index to one thread, and the vector does not change size
        // meanwhile, so items can be filled in without a lock.
        std::atomic<size_t> nextItem{0};
        std::vector<std::thread> readers;
        for (int w = 0; w < jobs; ++w)
            readers.emplace_back([&] {
                for (size_t i = nextItem++; i < catalogue.size(); i = nextItem++) {
                    CatalogueItem& item = catalogue[i];
                    if (item.glyph.w == 0) continue;
                    item.legible = legibleSize(item.glyph, 80);
                    PlainShape shape = plainShapeOf(item.glyph);
                    // Either score is enough: 0.92 as a rectangle or 0.96 as an ellipse.
                    item.plain = shape.rectangle >= 0.92 || shape.ellipse >= 0.96;
                    item.silhouette = normalisedSilhouette(item.glyph);
                    // From radians to degrees: 1.5708 becomes 90.
                    item.axis = float(momentsOf(item.glyph).angle() * 180 / 3.14159265358979);
                }
            });
        // Joined before the scene workers start, so they see every item finished.
        for (auto& t : readers) t.join();
    }
    // The lambda holds emoji by reference, so glyphs must not be used after emoji is reset near
    // the end.
    Glyphs glyphs{[&](const std::string& cp) { return emoji->render(cp); }, renderText};
    Image logo = makeLogo(glyphs, 120);

    // Sounds and scenes run beside the screen pictures, which need the fonts on this thread.
    std::atomic<bool> soundsOk{true};
    std::string tmp = outRoot + "/.contentgen-tmp";
    fs::create_directories(tmp);
    // This thread and the workers use locals of main by reference. Nothing may return before the
    // joins below: destroying a thread that is still joinable ends the program.
    std::thread soundThread([&] { soundsOk = makeSounds(out, tmp, soundfont); });
    // Sized up front, so each worker writes to its own slot and no slot moves.
    std::vector<SceneResult> results(15);
    std::atomic<int> next{1};
    std::vector<std::thread> workers;
    // One job is left for this thread, which draws the screens, but there is at least one worker:
    // 8 jobs give 7, and 1 job still gives 1.
    for (int w = 0; w < std::max(1, jobs - 1); ++w)
        workers.emplace_back([&] {
            for (int n = next++; n <= 15; n = next++)
                makeScene(out, n, catalogue, scenes[n].stock, logo, results[size_t(n - 1)]);
        });
    bool ok = makeScreens(out, glyphs);
    // The call stands before "&& ok" so the icons are made even when the screens failed, and one
    // run reports as many problems as it can.
    ok = makeIcons(out, glyphs) && ok;
    for (auto& t : workers) t.join();
    soundThread.join();
    // Only after the sound thread has ended, since it keeps its raw samples here until they are
    // encoded.
    fs::remove_all(tmp);

    // Contact sheets: every background with the items of one set, at a quarter of the size.
    const char* sheetNames[3] = {"contact_sheet.png", "contact_sheet_B.png", "contact_sheet_C.png"};
    for (int set = 0; set < 3; ++set) {
        // Five columns and three rows of 256 by 150 cells, one for each of the 15 scenes.
        Image sheet(5 * 256, 3 * 150);
        for (int n = 1; n <= 15; ++n) {
            SceneResult& r = results[size_t(n - 1)];
            // A scene has one result for all three sets, so it is counted in the first pass only.
            if (set == 0) ok = ok && r.ok;
            // A scene without a background leaves its cell blank.
            if (r.background.w == 0) continue;
            // Drawn on a copy, because the next sets need the background without these items.
            Image full = r.background;
            for (auto& e : r.sets[set]) full.draw(e.img, float(e.x), float(e.y));
            // Full-size previews on request, for checking where the items ended up.
            if (const char* dir = std::getenv("CONTENTGEN_PREVIEW"))
                savePng(full, std::string(dir) + "/scene" + std::to_string(n) + char('A' + set) + ".png");
            Image small = resized(full, 256, 150);
            // Scene 7 has index 6, so it goes to column 1, row 1, at 256, 150.
            sheet.draw(small, float(((n - 1) % 5) * 256), float(((n - 1) / 5) * 150));
        }
        ok = savePng(sheet, outRoot + "/" + sheetNames[set]) && ok;
    }
    copyLicences(outRoot, soundfont);
    // The sound thread has been joined, so this value is final.
    ok = ok && soundsOk;
    // Released by hand before TTF_Quit, so that anything it holds from SDL_ttf is freed while the
    // library is still running.
    emoji.reset();
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    // Missing pictures are reported but do not change the exit code, which follows ok alone.
    if (missing) logLine(std::to_string(missing) + " catalogue entries have no picture and were left out");
    if (!ok) {
        logLine("content generation failed");
        return 1;
    }
    return 0;
}
