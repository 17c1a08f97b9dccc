#!/usr/bin/env bash
# Sets up, builds and runs every test: once in a plain build, once under AddressSanitizer and
# UndefinedBehaviorSanitizer. Then the sanitizer build of the game itself plays headless, and the
# fuzzers run against every reader of outside data; a report from either fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --test
JOBS="$(nproc)"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$JOBS"
ctest --test-dir build --output-on-failure -j"$JOBS" --timeout 600
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DGLOAMSTEAD_SANITIZE=ON -DGLOAMSTEAD_BENCH=OFF -DGLOAMSTEAD_DATA_DIR="$PWD/build/data"
cmake --build build-asan -j"$JOBS"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
  ctest --test-dir build-asan --output-on-failure -j"$JOBS" --timeout 900
bash scripts/sanitized-game.sh build-asan build/data
bash scripts/fuzz.sh build/data
