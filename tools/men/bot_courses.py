#!/usr/bin/env python3
"""The autopilot plays each course with each named character for a number of seeds, headless.

A fresh data folder per run holds a saved record that owns and uses the character and starts at the
course; a run counts as cleared when the course ends cleared within the given game time.

    python3 tools/men/bot_courses.py BUILD/halfpipe --men ManDefaultCtrl11 ManPolygon42 --seeds 10 --seconds 120
    python3 tools/men/bot_courses.py BUILD/halfpipe --men ManDefaultCtrl25 --first 12 --levels 12   # the last twelve
"""
import argparse
import concurrent.futures
import json
import os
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
    return man, level, seed, "LevelEnd:" in text


def main():
    p = argparse.ArgumentParser()
    p.add_argument("binary")
    p.add_argument("--men", nargs="+", required=True)
    p.add_argument("--first", type=int, default=0, help="the first course's index in the level table")
    p.add_argument("--levels", type=int, default=24, help="how many courses from the first")
    p.add_argument("--seeds", type=int, default=10)
    p.add_argument("--seconds", type=float, default=120)
    p.add_argument("--jobs", type=int, default=4)
    p.add_argument("--content", help="a resource root searched first (templates being tuned)")
    a = p.parse_args()
    work = tempfile.mkdtemp(prefix="bot_courses_")
    base = seed_folder(a.binary, work)
    courses = range(a.first, a.first + a.levels)
    results = {}
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        runs = [pool.submit(play, a.binary, base, work, m, lv, s, a.seconds, a.content)
                for m in a.men for lv in courses for s in range(1, a.seeds + 1)]
        for r in concurrent.futures.as_completed(runs):
            man, level, seed, cleared = r.result()
            results.setdefault((man, level), []).append(cleared)
    for man in a.men:
        row = ["%d/%d" % (sum(results[(man, lv)]), len(results[(man, lv)])) for lv in courses]
        print(man.ljust(18), " ".join(row))
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
