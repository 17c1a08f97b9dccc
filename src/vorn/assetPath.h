#pragma once
#include <string>
#include <vector>

namespace vorn {

// The current screen's lists of asset file names, each with a read cursor. The getters hand
// the names out with their folder in front, and the empty text past the end.
class assetPath {
public:
    static std::string graphicsPath;
    static std::string soundsPath;
    static std::string skeletonPath;

    static std::vector<std::string> imageAr;
    static std::vector<std::string> xmlAr;
    static std::vector<std::string> soundAr;
    static std::vector<std::string> soundNameAr;
    static std::vector<std::string> skeletonAr;
    static std::vector<std::string> skeletonXmlAr;
    static std::vector<std::string> skeletonTextureAr;

    static int imageArCnt;
    static int xmlArCnt;
    static int soundArCnt;
    static int soundNameArCnt;
    static int skeletonArCnt;
    static int skeletonXmlArCnt;
    static int skeletonTextureArCnt;

    static void start(const std::string& graphics, const std::string& sounds);
    static void startSkeleton(const std::string& skeleton);
    static void reset();
    // Back to the start of a run: folders forgotten as well.
    static void resetForTests();

    static std::string getSounds();
    // The path getSounds gives for the sound file `name`, without moving any cursor.
    static std::string soundFile(const std::string& name);
    static std::string getSoundsName();
    static std::string getGraphics();
    static std::string getXml();
    static std::string getSkeleton();
    static std::string getSkeletonXml();
    static std::string getSkeletonTextureXml();
};

}  // namespace vorn

using vorn::assetPath;
