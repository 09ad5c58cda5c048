#!/usr/bin/env python3
"""The autopilot plays each course with each named character for a number of seeds, headless.

A fresh data folder per run holds a saved record that owns and uses the character and starts at the
course; a run counts as cleared when the course ends cleared within the given game time.

    python3 tools/men/bot_courses.py BUILD/halfpipe --men ManDefaultCtrl11 ManPolygon42 --seeds 10 --seconds 120

With --times each cell also gives the mean time of the clearing attempt (from the level's start to the
goal, the banner not counted) and the number of failed attempts before the clears, summed over the seeds:
"10/10 31.2s 1f".
"""
import argparse
import concurrent.futures
import json
import os
import re
import shutil
import sqlite3
import subprocess
import tempfile

KEY = "Pelmo.HyperCasual.SystemService.SaveData"


def seed_folder(binary, work):
    """A data folder as the game leaves it after its first start."""
    base = os.path.join(work, "base")
    subprocess.run([binary, "--headless", "--frames", "2", "--seed", "1", "--data-dir", base],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return base


def prepare(base, folder, man, level):
    shutil.copytree(base, folder)
    db = sqlite3.connect(os.path.join(folder, "halfpipe.db"))
    (value,) = db.execute("SELECT value FROM player_prefs WHERE key = ?", (KEY,)).fetchone()
    record = json.loads(value)
    user = json.loads(record["userData"])
    user["levelIndex"] = level
    user["men"] = [m for m in user["men"] if m["name"] != man] + [
        {"name": man, "unlocked": True, "color": {"x": 0, "y": 0, "z": 0}, "coloringUnlocked": False,
         "colorIsSet": False}]
    user["usingMan"] = man
    record["userData"] = json.dumps(user)
    db.execute("UPDATE player_prefs SET value = ? WHERE key = ?", (json.dumps(record), KEY))
    db.commit()
    db.close()


def play(binary, base, work, man, level, seed, seconds, content):
    folder = os.path.join(work, "%s_%d_%d" % (man, level, seed))
    prepare(base, folder, man, level)
    log = folder + ".log"
    extra = ["--content", content] if content else []
    subprocess.run([binary, "--headless", "--bot", "--seconds", str(seconds), "--seed", str(seed), "--data-dir",
                    folder, "--log", log] + extra, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(log, errors="replace") as f:
        text = f.read()
    # The level-end line comes after the 3 s banner; failed attempts before the first clear are counted.
    fails, attempt = 0, None
    for kind, t in re.findall(r"^INFO: (LevelEnd|LevelFail): t=([0-9.]+)", text, re.M):
        if kind == "LevelFail":
            fails += 1
        else:
            attempt = float(t) - 3
            break
    return man, level, seed, attempt, fails


def main():
    p = argparse.ArgumentParser()
    p.add_argument("binary")
    p.add_argument("--men", nargs="+", required=True)
    p.add_argument("--levels", type=int, default=12)
    p.add_argument("--seeds", type=int, default=10)
    p.add_argument("--seconds", type=float, default=120)
    p.add_argument("--jobs", type=int, default=4)
    p.add_argument("--content", help="a resource root searched first (templates being tuned)")
    p.add_argument("--first", type=int, default=0, help="index of the first course played")
    p.add_argument("--times", action="store_true", help="also the mean clearing time and the failed attempts")
    a = p.parse_args()
    work = tempfile.mkdtemp(prefix="bot_courses_")
    base = seed_folder(a.binary, work)
    results = {}
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        runs = [pool.submit(play, a.binary, base, work, m, lv, s, a.seconds, a.content)
                for m in a.men for lv in range(a.first, a.first + a.levels) for s in range(1, a.seeds + 1)]
        for r in concurrent.futures.as_completed(runs):
            man, level, seed, attempt, fails = r.result()
            results.setdefault((man, level), []).append((attempt, fails))
    for man in a.men:
        row = []
        for lv in range(a.first, a.first + a.levels):
            runs = results[(man, lv)]
            times = [t for t, _ in runs if t is not None]
            cell = "%d/%d" % (len(times), len(runs))
            if a.times:
                mean = sum(times) / len(times) if times else 0
                cell += " %.1fs %df" % (mean, sum(f for t, f in runs if t is not None))
            row.append(cell)
        print(man.ljust(18), " | ".join(row) if a.times else " ".join(row))
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
