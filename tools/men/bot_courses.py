#!/usr/bin/env python3
"""The autopilot plays each course with each named character for a number of seeds, headless.

A fresh data folder per run holds a saved record that owns and uses the character and starts at the
course (its place in the shipped level table, so the rival is the one that course has); a run counts as
cleared when the course ends cleared within the given game time, start-up included.

    python3 tools/men/bot_courses.py BUILD/halfpipe --men ManDefaultCtrl11 ManPolygon42 --seeds 10 --seconds 120
    python3 tools/men/bot_courses.py BUILD/halfpipe --men ManDefaultCtrl7 --courses Level06 Hazard04 --detail

Prints one row per course and a column per character ("9/10"); a run that is not cleared is told apart as
"d" (the man died at least once before the time ran out: fell, crashed or was cut) or "s" (he stayed alive
but did not reach the goal in time), e.g. "7/10 d2 s1". With --detail every failed run is listed with its
seed and log, and the logs are kept. With --times each cell also gives the mean time of the clearing attempt
(from the level's start to the goal, the 3 s banner not counted): "10/10 31.2s".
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
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def course_names(content):
    for root in ([content] if content else []) + [os.path.join(ROOT, "content")]:
        path = os.path.join(root, "LevelTables", "42.json")
        if os.path.exists(path):
            with open(path) as f:
                return json.load(f)["levelNames"]
    raise SystemExit("no level table LevelTables/42.json")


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


def play(binary, base, work, man, course, level, seed, seconds, content):
    """Plays one run; returns (failure kind or "", clearing attempt's time or None, log path)."""
    folder = os.path.join(work, "%s_%s_%d" % (man, course, seed))
    prepare(base, folder, man, level)
    log = folder + ".log"
    extra = ["--content", content] if content else []
    subprocess.run([binary, "--headless", "--bot", "--seconds", str(seconds), "--seed", str(seed), "--data-dir",
                    folder, "--log", log] + extra, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(log, errors="replace") as f:
        lines = f.read().splitlines()
    # Only what happens on this course counts: the first level end or the failures before it.
    attempt, failures = None, 0
    for line in lines:
        end = re.match(r"INFO: LevelEnd: t=([0-9.]+)", line)
        if end:
            attempt = float(end.group(1)) - 3
            break
        if line.startswith("INFO: LevelFail:"):
            failures += 1
    shutil.rmtree(folder)
    return "" if attempt is not None else ("d" if failures else "s"), attempt, log


def main():
    p = argparse.ArgumentParser()
    p.add_argument("binary")
    p.add_argument("--men", nargs="+", required=True)
    p.add_argument("--courses", nargs="+", help="course names (default: every course of the level table)")
    p.add_argument("--levels", type=int, help="only the first LEVELS courses of the level table")
    p.add_argument("--seeds", type=int, default=10)
    p.add_argument("--first-seed", type=int, default=1)
    p.add_argument("--seconds", type=float, default=120)
    p.add_argument("--jobs", type=int, default=4)
    p.add_argument("--content", help="a resource root searched first (templates being tuned)")
    p.add_argument("--detail", action="store_true", help="list every failed run and keep its log")
    p.add_argument("--times", action="store_true", help="also the mean time of the clearing attempts")
    a = p.parse_args()
    table = course_names(a.content)
    courses = a.courses or table[: a.levels or len(table)]
    unknown = [c for c in courses if c not in table]
    if unknown:
        raise SystemExit("not in the level table: " + " ".join(unknown))
    work = tempfile.mkdtemp(prefix="bot_courses_")
    base = seed_folder(a.binary, work)
    results = {}
    failed = []
    seeds = range(a.first_seed, a.first_seed + a.seeds)
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        runs = {pool.submit(play, a.binary, base, work, m, c, table.index(c), s, a.seconds, a.content): (m, c, s)
                for m in a.men for c in courses for s in seeds}
        for r in concurrent.futures.as_completed(runs):
            man, course, seed = runs[r]
            kind, attempt, log = r.result()
            results.setdefault((man, course), []).append((kind, attempt))
            if kind:
                failed.append((man, course, seed, kind, log))
            elif not a.detail:
                os.remove(log)
    print("course".ljust(10), " ".join(m.ljust(18) for m in a.men))
    for course in courses:
        cells = []
        for man in a.men:
            kinds = [k for k, _ in results[(man, course)]]
            times = [t for _, t in results[(man, course)] if t is not None]
            cell = "%d/%d" % (kinds.count(""), len(kinds))
            if a.times and times:
                cell += " %.1fs" % (sum(times) / len(times))
            for k in "ds":
                if kinds.count(k):
                    cell += " %s%d" % (k, kinds.count(k))
            cells.append(cell.ljust(18))
        print(course.ljust(10), " ".join(cells))
    if a.detail:
        for man, course, seed, kind, log in sorted(failed):
            print("%s %s seed %d: %s  %s" % (man, course, seed, "died" if kind == "d" else "too slow", log))
    else:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
