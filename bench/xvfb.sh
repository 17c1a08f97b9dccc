# Sourced by the real-window benchmarks: starts Xvfb on display $1 (the window's size) and stops
# it when the script exits; its pid is left in $xvfb.
Xvfb ":$1" -screen 0 1024x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -S "/tmp/.X11-unix/X$1" ] && break; sleep 0.1; done
