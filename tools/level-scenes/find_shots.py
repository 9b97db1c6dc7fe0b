#!/usr/bin/env python3
"""Plays a level headless with scripted shots and prints how it ended, to find a level's win
script. A shot is FRAME:ANGLE:PULL (the arrow's launch angle in degrees, the pull from 0 to 0.5
of full power); a sweep ANGLE may be a range A0..A1/STEP, and so may PULL. Examples:

    python3 tools/level-scenes/find_shots.py --scene 6 230:30:0.45 400:20..40/1:0.5
    python3 tools/level-scenes/find_shots.py --scene 6 230:30:0.45 --write content/replays/x.json

The script taps the dialogs' buttons at frames 150 and 200 (the topic book, then the first-run
tutorial under it) before the shots, as a new player's win scripts must.
"""
import argparse
import concurrent.futures
import itertools
import json
import math
import os
import subprocess
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
BINARY = os.path.join(ROOT, "build", "vellaby")


def events(shots, taps=(150, 200)):
    ev = []
    for f in taps:
        ev.append({"frame": f, "pointer": "down", "x": 0.5, "y": 0.3})
        ev.append({"frame": f + 2, "pointer": "up", "x": 0.5, "y": 0.3})
    for frame, angle, pull in shots:
        # The aim is opposite to the drag, and the pull is the drag's length times 1.5.
        length = pull / 1.5
        ex = 0.5 - math.cos(math.radians(angle)) * length
        ey = 0.5 - math.sin(math.radians(angle)) * length
        ev.append({"frame": frame, "pointer": "down", "x": 0.5, "y": 0.5})
        for k in range(1, 6):
            ev.append({"frame": frame + 2 * k, "pointer": "move",
                       "x": round(0.5 + (ex - 0.5) * k / 5, 4), "y": round(0.5 + (ey - 0.5) * k / 5, 4)})
        ev.append({"frame": frame + 14, "pointer": "up", "x": round(ex, 4), "y": round(ey, 4)})
    return {"events": ev}


def play(scene, shots, frames=None, screenshot=None):
    with tempfile.TemporaryDirectory() as d:
        script = os.path.join(d, "in.json")
        with open(script, "w") as f:
            json.dump(events(shots), f)
        cmd = [BINARY, "--headless", "--data-dir", os.path.join(d, "data"), "--scene", str(scene),
               "--input", script, "--dump-state", os.path.join(d, "s.json")]
        cmd += ["--frames", str(frames)] if frames else ["--until-outcome"]
        if screenshot:
            cmd += ["--screenshot", screenshot]
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        with open(os.path.join(d, "s.json")) as f:
            return json.load(f)


def span(text):
    if ".." not in text:
        return [float(text)]
    lo, rest = text.split("..")
    hi, step = rest.split("/") if "/" in rest else (rest, "1")
    lo, hi, step = float(lo), float(hi), float(step)
    n = int(round((hi - lo) / step))
    return [round(lo + i * step, 4) for i in range(n + 1)]


def summary(d):
    lv = d["level"]
    props = ",".join("%s=%s" % (p["name"], p["state"]) for p in lv.get("props", []))
    return "%s stars %d frame %d vics %d lost %g arrows %g %s" % (
        lv["state"], lv["stars"], d["scene"]["frame"], lv["curVics"], lv["lostLifes"], lv["curArrow"], props)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--scene", type=int, required=True)
    ap.add_argument("--frames", type=int)
    ap.add_argument("--write")
    ap.add_argument("--screenshot", help="the last frame of a single run, as a PNG")
    ap.add_argument("shots", nargs="+")
    a = ap.parse_args()
    options = []
    for s in a.shots:
        f, ang, pull = s.split(":")
        options.append([(int(f), x, y) for x in span(ang) for y in span(pull)])
    combos = list(itertools.product(*options))
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        for combo, d in zip(combos, pool.map(lambda c: play(a.scene, c, a.frames, a.screenshot), combos)):
            print(" ".join("%d:%g:%g" % s for s in combo), "->", summary(d))
    if a.write and len(combos) == 1:
        with open(a.write, "w") as f:
            json.dump(events(combos[0]), f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
