#pragma once
#include <string>

#include <pugixml.hpp>

// The compiled-in settings file. Values are kept as text and read by their position in the
// file, never by element name; a value missing at its position reads as the empty text.
class Settings {
public:
    // Reads the settings the program carries.
    static void initSetting();
    // Reads settings from the given XML text (the same rules as initSetting).
    static void initSettingFrom(const std::string& xmlText);
    static void resetForTests();
    // Tests: the next initSetting reads this text instead of the compiled-in file (empty: off).
    static std::string testSource;

    // Product
    static std::string Name;
    static std::string Version;
    static std::string packageName;
    static std::string textureSize;
    static std::string embedAssets;
    static std::string encryptAssets;
    static std::string handleDeactivate;
    // Publishing
    static std::string platform;
    static std::string publisher;
    static std::string networkAds;
    static std::string externalAds;
    // Debug
    static std::string showStats;
    static std::string trainingMode;
    // Support
    static std::string devName;
    static std::string devWeb;
    static std::string devSupport;
    // Links (a fifth group after the four above): the consent window's pages and the probe address.
    static std::string termsPage;
    static std::string privacyPage;
    static std::string probeAddress;

    static pugi::xml_document settingXML;
};
