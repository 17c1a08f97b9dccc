/*
 * Hands out asset paths one at a time: each getter passes its own list and cursor to take, which
 * returns the next name with its folder in front. start and startSkeleton set those folders. The
 * state is all static, so lists and cursors live on until reset clears them, and reset leaves the
 * folders alone. Each list advances on its own, so sound files and sound names stay paired only if
 * getSounds and getSoundsName are called equally often.
 */
#include "vorn/assetPath.h"

#include "vorn/Global.h"
#include "vorn/maxCrypto.h"

namespace vorn {

std::string assetPath::graphicsPath;
std::string assetPath::soundsPath;
std::string assetPath::skeletonPath;
std::vector<std::string> assetPath::imageAr;
std::vector<std::string> assetPath::xmlAr;
std::vector<std::string> assetPath::soundAr;
std::vector<std::string> assetPath::soundNameAr;
std::vector<std::string> assetPath::skeletonAr;
std::vector<std::string> assetPath::skeletonXmlAr;
std::vector<std::string> assetPath::skeletonTextureAr;
int assetPath::imageArCnt = 0;
int assetPath::xmlArCnt = 0;
int assetPath::soundArCnt = 0;
int assetPath::soundNameArCnt = 0;
int assetPath::skeletonArCnt = 0;
int assetPath::skeletonXmlArCnt = 0;
int assetPath::skeletonTextureArCnt = 0;

void assetPath::start(const std::string& graphics, const std::string& sounds) {
    graphicsPath = graphics;
    soundsPath = sounds;
}

void assetPath::startSkeleton(const std::string& skeleton) { skeletonPath = skeleton; }

void assetPath::reset() {
    // The cursors must go back together with the lists: one left at 3 would skip the first three
    // names of the next list.
    imageArCnt = xmlArCnt = soundArCnt = soundNameArCnt = 0;
    skeletonArCnt = skeletonXmlArCnt = skeletonTextureArCnt = 0;
    imageAr.clear();
    xmlAr.clear();
    soundAr.clear();
    soundNameAr.clear();
    skeletonAr.clear();
    skeletonXmlAr.clear();
    skeletonTextureAr.clear();
}

void assetPath::resetForTests() {
    reset();
    graphicsPath.clear();
    soundsPath.clear();
    skeletonPath.clear();
}

namespace {
// One getter: advance the cursor, swap in the encrypted extension when asked, add the folder.
std::string take(const std::vector<std::string>& list, int& cursor, const std::string& prefix,
                 const char* encryptedExt) {
    // An exhausted list yields the empty text without the folder, and the cursor stays where it
    // is.
    if (cursor < 0 || cursor >= static_cast<int>(list.size())) return {};
    std::string name = list[cursor++];
    // With encryption on and the graphics folder "gfx/", "hero.png" comes out as
    // "gfx/hero.QuillmoorI". The folder is joined as it stands, so it has to end with its own
    // separator.
    if (encryptedExt && Global::getInstance()->assetEncrypt) name = maxCrypto::StripExt(name) + encryptedExt;
    return prefix + name;
}
}  // namespace

std::string assetPath::getSounds() { return take(soundAr, soundArCnt, soundsPath, ".QuillmoorS"); }
std::string assetPath::soundFile(const std::string& name) {
    int cursor = 0;
    return take({name}, cursor, soundsPath, ".QuillmoorS");
}
std::string assetPath::getSoundsName() { return take(soundNameAr, soundNameArCnt, "", nullptr); }
std::string assetPath::getGraphics() { return take(imageAr, imageArCnt, graphicsPath, ".QuillmoorI"); }
std::string assetPath::getXml() { return take(xmlAr, xmlArCnt, graphicsPath, ".QuillmoorX"); }
std::string assetPath::getSkeleton() { return take(skeletonAr, skeletonArCnt, skeletonPath, ".QuillmoorSk"); }
std::string assetPath::getSkeletonXml() {
    return take(skeletonXmlAr, skeletonXmlArCnt, skeletonPath, ".QuillmoorSkX");
}
std::string assetPath::getSkeletonTextureXml() {
    return take(skeletonTextureAr, skeletonTextureArCnt, skeletonPath, ".QuillmoorSkTX");
}

}  // namespace vorn
