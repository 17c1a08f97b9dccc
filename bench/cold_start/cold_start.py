#!/usr/bin/python3
"""Cold start of the game in a real window: from exec to the first frame that shows the settled
title screen (the picture every later frame keeps), median over several runs, with the CPU time
spent until then and the resident memory once the title has settled. Beside it, in the same run
and measured the same way, the floor: a bare SDL window that shows one picture (bare_window.c),
with SDL's software renderer and with the renderer SDL picks by default. Needs an X display
(Xvfb :N) in DISPLAY.

    DISPLAY=:99 /usr/bin/python3 bench/cold_start/cold_start.py build/gloamstead --data /work/data [--runs 7]
"""
import argparse, os, signal, statistics, subprocess, sys, tempfile, time

here = os.path.dirname(os.path.abspath(__file__))

def sdl_flags(*what):
    return subprocess.check_output(["pkg-config", *what, "sdl2", "SDL2_image"], text=True).split()

def build_tools(tmp):
    shim = os.path.join(tmp, "present_trace.so")
    floor = os.path.join(tmp, "bare_window")
    cflags = sdl_flags("--cflags")
    subprocess.check_call(["cc", "-O2", "-shared", "-fPIC", *cflags, os.path.join(here, "present_trace.c"), "-o", shim, "-ldl"])
    subprocess.check_call(["cc", "-O2", *cflags, os.path.join(here, "bare_window.c"), "-o", floor, *sdl_flags("--libs")])
    return shim, floor

def resident_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0

def one_run(argv, shim, seconds):
    with tempfile.TemporaryDirectory() as tmp:
        trace = os.path.join(tmp, "frames.txt")
        env = dict(os.environ, LD_PRELOAD=shim, GLOAM_PRESENT_TRACE=trace)
        argv = [a.replace("{tmp}", tmp) for a in argv]
        start = time.monotonic() * 1e3
        p = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(seconds)
        rss = resident_mb(p.pid)
        p.send_signal(signal.SIGTERM)
        p.wait(timeout=20)
        frames = []
        with open(trace) as f:
            for line in f:
                ms, cpu, h = line.split()
                frames.append((float(ms) - start, float(cpu), h))
    if not frames:
        return None
    last = frames[-1][2]
    first = len(frames) - 1
    while first > 0 and frames[first - 1][2] == last:
        first -= 1
    return frames[first][0], frames[first][1], frames[0][0], len(frames), rss

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("game")
    ap.add_argument("--data", required=True)
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--seconds", type=float, default=3.0)
    a = ap.parse_args()
    data = os.path.abspath(a.data)
    with tempfile.TemporaryDirectory() as tmp:
        shim, floor = build_tools(tmp)
        picture = os.path.join(data, "graphic", "hd", "title_BG.eag")
        subjects = [
            ("game", [os.path.abspath(a.game), "--save-dir", "{tmp}/save", "--data", data]),
            ("floor, software renderer", [floor, picture, "software"]),
            ("floor, SDL's default renderer", [floor, picture]),
        ]
        runs = {name: [] for name, _ in subjects}
        # Taken in turn, so that a busy moment of the machine weighs on all of them alike.
        for i in range(a.runs):
            for name, argv in subjects:
                r = one_run(argv, shim, a.seconds)
                if r:
                    runs[name].append(r)
                    print("run %d, %s: settled %.0f ms (cpu %.0f ms), first frame %.0f ms, %d frames, %.0f MB resident" % (
                        i + 1, name, r[0], r[1], r[2], r[3], r[4]))
    if not runs["game"]:
        sys.exit("no frames were presented")
    game = statistics.median(r[0] for r in runs["game"])
    for name, _ in subjects:
        rs = runs[name]
        if not rs:
            print("%s: no frames were presented" % name)
            continue
        settled = statistics.median(r[0] for r in rs)
        print("%s: median settled %.0f ms, cpu %.0f ms, first frame %.0f ms, %.0f MB resident (of %d runs; settled %.0f-%.0f ms)%s" % (
            name, settled, statistics.median(r[1] for r in rs), statistics.median(r[2] for r in rs),
            statistics.median(r[4] for r in rs), len(rs), min(r[0] for r in rs), max(r[0] for r in rs),
            "" if name == "game" else "; game / floor %.2f" % (game / settled)))

main()
