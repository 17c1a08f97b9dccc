// Inputs that once crashed a reader of outside data, replayed through the same entry points the
// fuzzers drive: each must be read (or refused) without a fault, in this build and the sanitizer
// build alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "FuzzEntries.h"
#include "TGlobalClass.h"
#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace {

TEST(FuzzCorpus, EveryKeptInputIsReadWithoutAFault) {
    int replayed = 0;
    for (const auto& target : fuzzentry::targets()) {
        const fs::path folder = fs::path(GLOAM_FUZZ_CORPUS_DIR) / target.name;
        ASSERT_TRUE(fs::is_directory(folder)) << folder;
        int inFolder = 0;
        for (const auto& file : fs::directory_iterator(folder)) {
            std::ifstream in(file.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            const std::string input = bytes.str();
            SCOPED_TRACE(file.path().string());
            target.entry(reinterpret_cast<const uint8_t*>(input.data()), input.size());
            ++inFolder;
        }
        EXPECT_GT(inFolder, 0) << target.name << " keeps no input";
        replayed += inFolder;
    }
    EXPECT_GE(replayed, 8);
    TGlobalClass::resetForTests();
    platform::log::resetForTests();
}

}  // namespace
