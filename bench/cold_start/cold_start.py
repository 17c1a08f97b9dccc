#!/usr/bin/python3
"""Cold start of the game in a real window: from exec to the first frame that shows the settled
title screen (the picture every later frame keeps), median over several runs, with the CPU time
spent until then. Needs an X display (Xvfb :N) in DISPLAY.

    DISPLAY=:99 /usr/bin/python3 bench/cold_start/cold_start.py build/gloamstead --data /work/data [--runs 7]
"""
import argparse, os, signal, statistics, subprocess, sys, tempfile, time

here = os.path.dirname(os.path.abspath(__file__))

def build_shim(out):
    cflags = subprocess.check_output(["sdl2-config", "--cflags"], text=True).split()
    subprocess.check_call(["cc", "-O2", "-shared", "-fPIC", *cflags, os.path.join(here, "present_trace.c"), "-o", out, "-ldl"])

def one_run(game, data, shim, seconds):
    with tempfile.TemporaryDirectory() as tmp:
        trace = os.path.join(tmp, "frames.txt")
        env = dict(os.environ, LD_PRELOAD=shim, GLOAM_PRESENT_TRACE=trace)
        start = time.monotonic() * 1e3
        p = subprocess.Popen([game, "--save-dir", os.path.join(tmp, "save"), "--data", data], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(seconds)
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
    return frames[first][0], frames[first][1], frames[0][0], len(frames)

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("game")
    ap.add_argument("--data", required=True)
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--seconds", type=float, default=3.0)
    a = ap.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        shim = os.path.join(tmp, "present_trace.so")
        build_shim(shim)
        runs = []
        for i in range(a.runs):
            r = one_run(os.path.abspath(a.game), a.data, shim, a.seconds)
            if r:
                runs.append(r)
                print("run %d: settled %.0f ms (cpu %.0f ms), first frame %.0f ms, %d frames" % (i + 1, r[0], r[1], r[2], r[3]))
    if not runs:
        sys.exit("no frames were presented")
    print("median settled %.0f ms, cpu %.0f ms, first frame %.0f ms (of %d runs; worst %.0f ms)" % (
        statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs),
        statistics.median(r[2] for r in runs), len(runs), max(r[0] for r in runs)))

main()
