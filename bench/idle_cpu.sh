#!/usr/bin/env bash
# Idle processor use of the game in a real window under Xvfb, for the states the player rests in:
# the game process (all its threads) and the X server beside it, over the same seconds.
#   bench/idle_cpu.sh <build dir> [display number] [seconds] [states...]
set -euo pipefail
build="${1:?build dir}"
display="${2:-93}"
seconds="${3:-10}"
Xvfb ":$display" -screen 0 1024x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -S "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
shift $(( $# < 3 ? $# : 3 ))
states=("$@")
[ ${#states[@]} -gt 0 ] || states=(Floor Title ClassicAtRest StartDialogOpen ClassicZoomed Match3 MagicLens Night)
for state in "${states[@]}"; do
  DISPLAY=":$display" GLOAM_XVFB_PID="$xvfb" "$build/bench/idle_cpu" "$state" "$seconds" 2>/dev/null
done
