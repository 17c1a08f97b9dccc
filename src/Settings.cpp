/*
 * Loads the settings XML into static strings. initSetting picks the text, either the test source
 * or the bytes linked into the program, and hands it to initSettingFrom, which parses it and fills
 * the fields by group and index. The fields hold no useful values until one of these two has run.
 */
#include "Settings.h"

#include <cstddef>

extern "C" const unsigned char gloam_settings_xml[];
extern "C" const unsigned char gloam_settings_xml_end[];

std::string Settings::Name;
std::string Settings::Version;
std::string Settings::packageName;
std::string Settings::textureSize;
std::string Settings::embedAssets;
std::string Settings::encryptAssets;
std::string Settings::handleDeactivate;
std::string Settings::platform;
std::string Settings::publisher;
std::string Settings::networkAds;
std::string Settings::externalAds;
std::string Settings::showStats;
std::string Settings::trainingMode;
std::string Settings::devName;
std::string Settings::devWeb;
std::string Settings::devSupport;
std::string Settings::termsPage;
std::string Settings::privacyPage;
std::string Settings::probeAddress;
pugi::xml_document Settings::settingXML;
std::string Settings::testSource;

namespace {
// Counts from 0 and skips everything that isn't an element, so comments between the entries don't
// shift the positions. A null parent has no children and gives a null node, which lets the calls
// be nested unchecked.
pugi::xml_node nthElement(pugi::xml_node parent, int n) {
    int i = 0;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        if (i++ == n) return c;
    }
    return {};
}

// For example, group 1 and index 2 is the third element inside the second group, which is
// networkAds.
std::string valueAt(pugi::xml_node root, int group, int index) {
    pugi::xml_node v = nthElement(nthElement(root, group), index);
    return v ? std::string(v.text().get()) : std::string();
}
}  // namespace

void Settings::initSetting() {
    if (!testSource.empty()) {
        initSettingFrom(testSource);
        return;
    }
    // The embedded bytes have no stored length; it is the distance between the two linked symbols.
    std::size_t size = static_cast<std::size_t>(gloam_settings_xml_end - gloam_settings_xml);
    initSettingFrom(std::string(reinterpret_cast<const char*>(gloam_settings_xml), size));
}

void Settings::initSettingFrom(const std::string& xmlText) {
    settingXML.reset();
    // pugixml parses its own copy of the buffer, so the text need not outlive this call.
    settingXML.load_buffer(xmlText.data(), xmlText.size(), pugi::parse_default, pugi::encoding_utf8);
    pugi::xml_node root = nthElement(settingXML, 0);
    // Each assignment overwrites, so a second load leaves nothing from the first. The indices
    // follow the order in the file: an element inserted in the middle of a group shifts the ones
    // after it, and the numbers here must move with them.
    Name = valueAt(root, 0, 0);
    Version = valueAt(root, 0, 1);
    packageName = valueAt(root, 0, 2);
    textureSize = valueAt(root, 0, 3);
    embedAssets = valueAt(root, 0, 4);
    encryptAssets = valueAt(root, 0, 5);
    handleDeactivate = valueAt(root, 0, 6);
    platform = valueAt(root, 1, 0);
    publisher = valueAt(root, 1, 1);
    networkAds = valueAt(root, 1, 2);
    externalAds = valueAt(root, 1, 3);
    showStats = valueAt(root, 2, 0);
    trainingMode = valueAt(root, 2, 1);
    devName = valueAt(root, 3, 0);
    devWeb = valueAt(root, 3, 1);
    devSupport = valueAt(root, 3, 2);
    termsPage = valueAt(root, 4, 0);
    privacyPage = valueAt(root, 4, 1);
    probeAddress = valueAt(root, 4, 2);
}

void Settings::resetForTests() {
    // A new setting has to join this list, or its value would carry over from one test to the
    // next.
    for (std::string* s : {&Name, &Version, &packageName, &textureSize, &embedAssets, &encryptAssets,
                           &handleDeactivate, &platform, &publisher, &networkAds, &externalAds, &showStats,
                           &trainingMode, &devName, &devWeb, &devSupport, &termsPage, &privacyPage, &probeAddress})
        s->clear();
    settingXML.reset();
    testSource.clear();
}
