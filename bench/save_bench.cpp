// The save a level end makes and the read at start-up, with five full profiles. A save runs on
// the frame that ends a level: that frame pays for encoding both stores and handing them to the
// store's writer thread (BM_SaveFiveFullProfiles); the writer then writes, syncs and renames the
// files (BM_SaveFiveFullProfilesToDisk: the whole save, handed over and waited for).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "platform/store/LocalStore.h"

namespace {

IntListPtr items(int count, int from) {
    auto l = std::make_shared<IntList>();
    for (int i = 0; i < count; ++i) l->push_back(from + i);
    return l;
}

// Five profiles deep into every mode: pools and lists as long as play makes them.
void fillFiveProfiles() {
    TSaveGame::init();
    for (int n = 0; n < TSaveGame::SLOTS; ++n) {
        TSaveGame::usedSlot[n] = true;
        TSaveGame::playerName[n] = "Player " + std::to_string(n);
        TSaveGame::currentLevelArcade[n] = 140;
        TSaveGame::starEarned[n] = 300;
        auto survival = std::make_shared<PoolList>();
        for (int s = 0; s < 15; ++s) survival->push_back(items(50, s * 100));
        TSaveGame::unusedItemAr[n] = survival;
        for (auto* pools : {&TSaveGame::unusedItemArClassic, &TSaveGame::unusedItemArMirror,
                            &TSaveGame::unusedItemArMagicLens, &TSaveGame::unusedItemArNegative,
                            &TSaveGame::unusedItemArHalfBaked, &TSaveGame::unusedItemArNight,
                            &TSaveGame::unusedItemArMystery})
            (*pools)[n] = items(50, 0);
        for (auto* lists : {&TSaveGame::listedItemArArcade, &TSaveGame::listedItemArClassic,
                            &TSaveGame::listedItemArSurvival, &TSaveGame::listedItemArMirror,
                            &TSaveGame::listedItemArMagicLens, &TSaveGame::listedItemArNegative,
                            &TSaveGame::listedItemArHalfBaked, &TSaveGame::listedItemArNight,
                            &TSaveGame::listedItemArMystery})
            (*lists)[n] = items(12, 3);
        TSaveGame::tileTypeMatch3[n] = IntList(64, 4);
    }
    TSaveGame::lastPlayer = 1;
    TSaveGame::loadPlayer(0);
}

std::string freshFolder() {
    char tmpl[] = "/tmp/gloam-savebench-XXXXXX";
    if (!mkdtemp(tmpl)) return {};
    platform::LocalStore::resetForTests();
    platform::LocalStore::setSaveDir(tmpl);
    TGlobalClass::resetForTests();
    TSaveGame::resetForTests();
    return tmpl;
}

void BM_SaveFiveFullProfiles(benchmark::State& state) {
    const std::string dir = freshFolder();
    fillFiveProfiles();
    for (auto _ : state) {
        ++TSaveGame::currentPlayer.scoreArcade;
        TSaveGame::save();
    }
    TSaveGame::resetForTests();
    platform::LocalStore::resetForTests();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveFiveFullProfiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveFiveFullProfilesToDisk(benchmark::State& state) {
    const std::string dir = freshFolder();
    fillFiveProfiles();
    for (auto _ : state) {
        ++TSaveGame::currentPlayer.scoreArcade;
        TSaveGame::save();
        platform::LocalStore::waitForWrites();
    }
    TSaveGame::resetForTests();
    platform::LocalStore::resetForTests();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveFiveFullProfilesToDisk)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadFiveFullProfilesAtStartUp(benchmark::State& state) {
    const std::string dir = freshFolder();
    fillFiveProfiles();
    for (auto _ : state) {
        platform::LocalStore::closeAll();
        TSaveGame::resetForTests();
        TSaveGame::init();
        TSaveGame::loadAll();
    }
    TSaveGame::resetForTests();
    platform::LocalStore::resetForTests();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ReadFiveFullProfilesAtStartUp)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
