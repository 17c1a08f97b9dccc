#!/usr/bin/env bash
# The scripted play session (pan_session) in a real window under Xvfb, for each scene kind.
#   bench/pan_session.sh <build dir> [display number] [seconds]
set -euo pipefail
build="${1:?build dir}"
display="${2:-94}"
seconds="${3:-20}"
source "$(dirname "$0")/xvfb.sh" "$display"
for mode in Classic Mirrored Night MagicLens; do
  DISPLAY=":$display" "$build/bench/pan_session" "$mode" "$seconds" 2>/dev/null
done
