#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs them all at once, each for FUZZ_SECONDS (30 by default). The kept corpus and the generated
# content (level list, language file, scenes, atlases, the fire) are the seeds; new
# inputs go to a scratch folder, never into the repository. Any finding fails the run: its input
# is left in build-fuzz/findings/ to be added to fuzz/corpus/<target>/ once mended.
# Usage: scripts/fuzz.sh DATA_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
DATA="$(realpath "$1")"
SECONDS_EACH="${FUZZ_SECONDS:-30}"
TARGETS=(local_store level_list language_file settings scene_items atlas_xml particle_config text_input renderer_memory)
export CC=clang CXX=clang++
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOAMSTEAD_FUZZ=ON -DGLOAMSTEAD_TESTS=OFF \
  -DGLOAMSTEAD_BENCH=OFF -DGLOAMSTEAD_DATA_DIR="$DATA" >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target $(printf 'fuzz_%s ' "${TARGETS[@]}")

work="build-fuzz/run"
rm -rf "$work" build-fuzz/findings
mkdir -p "$work" build-fuzz/findings
for t in "${TARGETS[@]}"; do mkdir -p "$work/$t" "$work/seed-$t"; done
cp "$DATA/arcade.xml" "$work/seed-level_list/"
cp "$DATA/English.xml" "$work/seed-language_file/"
cp data/settings.xml "$work/seed-settings/"
cp "$DATA/graphic/hd/HO1_data_A.xml" "$DATA/graphic/hd/HO7_data_B.xml" "$work/seed-scene_items/"
cp "$DATA/graphic/hd/window.xml" "$DATA/graphic/hd/HO1_A.xml" "$work/seed-atlas_xml/"
cp "$DATA/FireConfig.xml" "$DATA/FireConfig.pex" "$work/seed-particle_config/"

started=$(date +%s)
pids=()
for t in "${TARGETS[@]}"; do
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "build-fuzz/fuzz/fuzz_$t" "$work/$t" "fuzz/corpus/$t" "$work/seed-$t" -max_total_time="$SECONDS_EACH" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$t-" \
    >"$work/$t.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!TARGETS[@]}"; do
  t="${TARGETS[$i]}"
  if wait "${pids[$i]}"; then result="no finding"; else result="FINDING"; failed=1; fi
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$work/$t.log" | awk '{print $2}' || true)
  echo "fuzz $t: ${SECONDS_EACH} s, ${runs:-?} runs, $result"
  if [ "$result" = FINDING ]; then grep -E "ERROR|runtime error|SUMMARY|deadly|Test unit written" "$work/$t.log" | head -20; fi
done
echo "fuzzing took $(( $(date +%s) - started )) s"
exit "$failed"
