#!/usr/bin/env bash
# Runs the sanitizer build of the game itself: headless, the program for a few hundred frames and
# out as a window close leaves, the program stopped by SIGTERM, and the tour through the title
# screen, an Arcade level and the match-3 level; then once in a real window on an X server of its
# own, closed as a player closes it. Any sanitizer report (or a failed tour) fails.
# Usage: scripts/sanitized-game.sh SANITIZER_BUILD_DIR DATA_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="$(realpath "$1")"
DATA="$(realpath "$2")"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp"
work="$(mktemp -d)"
xvfb=""
cleanup() {
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
started=$(date +%s)
failed=0
report() {  # name, exit status, log
  if [ "$2" -ne 0 ] || grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:" "$3"; then
    echo "sanitized $1: FAILED (exit $2)"
    grep -E "ERROR|runtime error|SUMMARY|#[0-9] " "$3" | head -30
    failed=1
  else
    echo "sanitized $1: clean"
  fi
}

rc=0
"$BUILD/gloamstead" --headless --frames 400 --seed 3 --save-dir "$work/frames" --data "$DATA" \
  >"$work/frames.log" 2>&1 || rc=$?
report "program, 400 frames then closed" "$rc" "$work/frames.log"

rc=0
"$BUILD/gloamstead" --save-dir "$work/term" --data "$DATA" >"$work/term.log" 2>&1 &
pid=$!
sleep 8
kill -TERM "$pid" 2>/dev/null || true
wait "$pid" || rc=$?
report "program stopped by SIGTERM" "$rc" "$work/term.log"

rc=0
"$BUILD/tests/gloamstead_tour" "$DATA" >"$work/tour.log" 2>&1 || rc=$?
report "tour (title, a level, the match-3 level)" "$rc" "$work/tour.log"
grep -h "^tour:" "$work/tour.log" || true

# A real window: the X server picks a free display and names it once it takes connections.
window_started=$(date +%s)
Xvfb -displayfd 3 -screen 0 1024x600x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "sanitized program in a window: FAILED (the X server did not start)"
  cat "$work/xvfb.log"
  exit 1
fi
rc=0
# Slow unwinding lets the stack of Mesa's one-time allocation reach the library the leak
# suppressions name (see tests/lsan.supp).
DISPLAY=":$(cat "$work/display")" SDL_VIDEODRIVER=x11 ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0" \
  "$BUILD/gloamstead" --save-dir "$work/window" --data "$DATA" >"$work/window.log" 2>&1 &
pid=$!
sleep 6  # the title screen is up by then, also under the sanitizers
kill -TERM "$pid" 2>/dev/null || true
wait "$pid" || rc=$?
report "program in a window, closed by SIGTERM" "$rc" "$work/window.log"
kill "$xvfb" 2>/dev/null || true
wait "$xvfb" 2>/dev/null || true
xvfb=""
echo "sanitized program in a window took $(( $(date +%s) - window_started )) s"
echo "sanitized game runs took $(( $(date +%s) - started )) s"
exit "$failed"
