#!/usr/bin/env bash
# The scripted play session (pan_session) in a real window under Xvfb, for each scene kind.
#   bench/pan_session.sh <build dir> [display number] [seconds]
set -euo pipefail
build="${1:?build dir}"
display="${2:-94}"
seconds="${3:-20}"
Xvfb ":$display" -screen 0 1024x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -S "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
for mode in Classic Mirrored Night MagicLens; do
  DISPLAY=":$display" "$build/bench/pan_session" "$mode" "$seconds" 2>/dev/null
done
