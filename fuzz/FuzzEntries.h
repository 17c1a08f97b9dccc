#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The readers of outside data as the fuzzers and the corpus replay test drive them: each takes
// any bytes, reads them as the game reads that kind of file, and uses what it read.
namespace fuzzentry {

using Entry = void (*)(const uint8_t* data, std::size_t size);

void localStore(const uint8_t* data, std::size_t size);
void levelList(const uint8_t* data, std::size_t size);
void languageFile(const uint8_t* data, std::size_t size);
void settings(const uint8_t* data, std::size_t size);
void sceneItems(const uint8_t* data, std::size_t size);
void atlasXml(const uint8_t* data, std::size_t size);
void particleConfig(const uint8_t* data, std::size_t size);
void textInput(const uint8_t* data, std::size_t size);
void rendererMemory(const uint8_t* data, std::size_t size);

struct Target {
    const char* name;  // also the corpus folder's name
    Entry entry;
};
const std::vector<Target>& targets();

}  // namespace fuzzentry
