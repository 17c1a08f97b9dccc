#!/usr/bin/env bash
# Idle processor use of the game in a real window under Xvfb, for the states the player rests in:
# the game process (all its threads) and the X server beside it, over the same seconds.
#   bench/idle_cpu.sh <build dir> [display number] [seconds] [states...]
set -euo pipefail
build="${1:?build dir}"
display="${2:-93}"
seconds="${3:-10}"
source "$(dirname "$0")/xvfb.sh" "$display"
shift $(( $# < 3 ? $# : 3 ))
states=("$@")
[ ${#states[@]} -gt 0 ] || states=(Floor Title ClassicAtRest StartDialogOpen ClassicZoomed Match3 MagicLens Night)
for state in "${states[@]}"; do
  DISPLAY=":$display" GLOAM_XVFB_PID="$xvfb" "$build/bench/idle_cpu" "$state" "$seconds" 2>/dev/null
done
