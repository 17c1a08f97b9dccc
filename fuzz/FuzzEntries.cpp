/*
 * Feeds arbitrary bytes to the game's own parsers and stops the process with a trap when a result
 * breaks a rule. Input that a parser refuses ends the entry quietly, or in a few entries is still
 * used further to see that refused data does no harm. One process runs many inputs in a row, so an
 * entry that points a game global at its own data or changes it puts it back before it returns.
 * The table at the end pairs each entry with its name.
 */
#include "FuzzEntries.h"

#include <pugixml.hpp>

#include "ConstClass.h"
#include "ExtendTextField.h"
#include "GameScreen.h"
#include "HOClass.h"
#include "Settings.h"
#include "TGlobalClass.h"
#include "TWindow.h"
#include "platform/app/RendererChoice.h"
#include "platform/assets/AssetManager.h"
#include "platform/core/Log.h"
#include "platform/core/Utf8.h"
#include "platform/display/Texture.h"
#include "platform/display/TextureData.h"
#include "platform/input/TextInput.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/store/LocalStore.h"

namespace fuzzentry {

namespace {

// Built from pointer and length, so zero bytes inside the input are kept and no terminator is
// needed.
std::string text(const uint8_t* data, std::size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// The readers log what they refuse; a fuzzer would drown in it.
void quiet() { platform::log::setLevel(platform::LogLevel::ERROR); }

}  // namespace

void localStore(const uint8_t* data, std::size_t size) {
    quiet();
    platform::LocalStore::Decoded decoded;
    if (!platform::LocalStore::decode(text(data, size), decoded)) return;
    // Every value read as each type the game asks for.
    for (const auto& [key, value] : decoded.values) {
        (void)value.asInt(0);
        (void)value.asBool(false);
        (void)value.asDouble(0);
        (void)value.asString("");
    }
    // What was read is written back as the store would, and reads again the same.
    const std::string again = platform::LocalStore::encode(decoded.values, decoded.generation);
    platform::LocalStore::Decoded reread;
    // Whatever decode accepted, encode must be able to write in a form that decode accepts again.
    if (!platform::LocalStore::decode(again, reread)) __builtin_trap();
    // The entry counts are compared, so a key dropped or merged on the way through encode shows up
    // here.
    if (reread.values.size() != decoded.values.size()) __builtin_trap();
}

void levelList(const uint8_t* data, std::size_t size) {
    quiet();
    pugi::xml_document doc;
    if (!platform::AssetManager::parseXml(text(data, size), doc)) return;
    std::string why;
    // Mode codes are read only from lists the validator accepted.
    if (!GameScreen::validateLevelList(doc, &why)) return;
    for (pugi::xml_node level : doc.document_element().children("level")) {
        std::string g, l;
        GameScreen::readModeCode(level.child("HOmode").text().as_string(), g, l);
        (void)TGlobalClass::getGameMode(g);
        (void)TGlobalClass::getHOMode(l);
    }
}

void languageFile(const uint8_t* data, std::size_t size) {
    quiet();
    pugi::xml_document doc;
    if (!platform::AssetManager::parseXml(text(data, size), doc)) return;
    if (!doc.child("data")) return;
    TWindow::trimLanguageValues(doc);
    // This global now points at a local document, so no early return may be added between here and
    // the reset below.
    TGlobalClass::LanguageXMLList = &doc;
    for (pugi::xml_node key : doc.child("data").children()) {
        // Comments and text nodes also count as children but are not language keys.
        if (key.type() != pugi::node_element) continue;
        const std::string value = TGlobalClass::getText(key.name());
        const std::string shown = ExtendTextField::convertLineBreaks(value);
        (void)platform::utf8::length(shown);
        (void)platform::utf8::encode(platform::utf8::decode(shown));
    }
    // The document dies with this call; a pointer left here would dangle for the next input.
    TGlobalClass::LanguageXMLList = nullptr;
}

void settings(const uint8_t* data, std::size_t size) {
    quiet();
    Settings::initSettingFrom(text(data, size));
    (void)platform::utf8::length(Settings::Name + Settings::Version + Settings::probeAddress);
    // The settings are static, so without this the next input would start from values left by this
    // one.
    Settings::resetForTests();
}

void sceneItems(const uint8_t* data, std::size_t size) {
    quiet();
    pugi::xml_document doc;
    if (!platform::AssetManager::parseXml(text(data, size), doc)) return;
    std::string why;
    // The verdict is kept instead of returning on it, because the round is built from refused
    // files too.
    const bool usable = HOClass::validateItemFile(doc, &why);
    // Read in both directions, as the round reads it whether or not the load refused it.
    for (int mode : {ConstClass::CLASSIC_MODE, ConstClass::MIRROR_MODE}) {
        // Set before the round is constructed, so that its constructor and init both run under
        // this mode.
        TGlobalClass::gameMode = mode;
        HOClass round;
        round.init(&doc);
        // The coordinate bound is a promise of the validator, so it is checked only for files it
        // accepted.
        if (usable)
            for (std::size_t i = 0; i < round.itemPosXAr.size(); ++i)
                if (round.itemPosXAr[i] < -HOClass::MAX_ITEM_COORD - 1224 ||
                    round.itemPosXAr[i] > HOClass::MAX_ITEM_COORD + 1224)
                    __builtin_trap();
    }
    TGlobalClass::gameMode = 0;
}

void atlasXml(const uint8_t* data, std::size_t size) {
    quiet();
    // Made on the first call and shared by later ones, so a run costs only the XML parse. Regions
    // in the XML may name areas beyond this 64 x 64 picture.
    static const platform::TexturePtr sheet =
        platform::Texture::fromBitmap(std::make_shared<platform::BitmapData>(64, 64, 0xFFFFFFFF), 1.0f, true);
    platform::TextureAtlas atlas(sheet, text(data, size), "fuzz.xml");
    for (const std::string& name : atlas.getNames()) {
        // Used without a null check: each name the atlas lists has to resolve to a texture.
        platform::TexturePtr t = atlas.getTexture(name);
        (void)t->width();
        (void)t->height();
    }
}

void particleConfig(const uint8_t* data, std::size_t size) {
    quiet();
    platform::ParticleConfig config;
    if (!platform::ParticleConfig::parse(text(data, size), config, nullptr, "fuzz.xml")) return;
    // An accepted config must already respect the particle cap.
    if (config.maxParticles > platform::ParticleConfig::MAX_PARTICLES) __builtin_trap();
    // Some seconds of the fire, as the title screen runs it.
    auto ps = std::make_shared<platform::ParticleSystem>(config, nullptr);
    ps->start(-1);
    // Thirty steps of 0.1 s make three simulated seconds.
    for (int f = 0; f < 30; ++f) ps->advanceTime(0.1);
    ps->stop(true);
}

void textInput(const uint8_t* data, std::size_t size) {
    quiet();
    // The first line is the allowed set, the second byte the limit, the rest typed text.
    const std::string all = text(data, size);
    const auto nl = all.find('\n');
    // At least one byte must follow the newline, as it is the limit. For "ab\n", nl is 2 and the
    // size 3, so the input is skipped.
    if (nl == std::string::npos || nl + 1 >= all.size()) return;
    platform::NativeTextInput input;
    input.setRestrict(all.substr(0, nl));
    // The cast keeps the remainder in 0 to 39 where char is signed; 'A' (65) gives 25. The check
    // below takes 0 as no limit.
    input.setMaxChars(static_cast<unsigned char>(all[nl + 1]) % 40);
    // With nothing after the limit byte, nl + 2 equals the size and substr gives an empty string
    // instead of throwing.
    const std::string typed = all.substr(nl + 2);
    // Pieces of seven bytes can cut a multi-byte UTF-8 character in two, so insertText also meets
    // broken sequences.
    for (std::size_t at = 0; at < typed.size(); at += 7) {
        input.insertText(typed.substr(at, 7));
        if (typed[at] == '\b') input.backspace();
    }
    // The limit counts characters, not bytes.
    if (input.maxChars() > 0 && platform::utf8::length(input.text()) > static_cast<std::size_t>(input.maxChars()))
        __builtin_trap();
    input.setText(typed);
}

void rendererMemory(const uint8_t* data, std::size_t size) {
    quiet();
    // The same bytes as the remembered renderer and as a probe process's answer.
    const std::string t = text(data, size);
    const auto remembered = platform::renderer::parseRemembered(t);
    // What was accepted is exactly what would be written for it.
    if (remembered && platform::renderer::format(*remembered) != t) __builtin_trap();
    platform::renderer::Facts facts;
    facts.graphicsDevice = true;
    facts.remembered = t;
    facts.probed = platform::renderer::parseProbe(t);
    (void)platform::renderer::plan(facts);
}

const std::vector<Target>& targets() {
    static const std::vector<Target> list = {
        {"local_store", localStore},   {"level_list", levelList},           {"language_file", languageFile},
        {"settings", settings},        {"scene_items", sceneItems},         {"atlas_xml", atlasXml},
        {"particle_config", particleConfig}, {"text_input", textInput},     {"renderer_memory", rendererMemory}};
    return list;
}

}  // namespace fuzzentry
