#!/usr/bin/env bash
# The game scene in a 540×960 window under Xvfb: the shipped game draws a frame, and a build whose levels
# are all missing shows its error screen and keeps running until the run ends; a game whose display goes
# away under it ends with an error line.
# Arguments: the halfpipe binary and a scratch folder.
set -euo pipefail
bin="$1"
work="$2"
here="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$work"
mkdir -p "$work/content/LevelTables"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

window() { # name, extra flags...
    local name=$1
    shift
    local run=("$bin" --window 540x960 --screenshot "$work/$name.png" --screenshot-at 2 --seconds 2.5
               --data-dir "$work/data-$name" --log "$work/$name.txt" "$@")
    [[ -n "${DISPLAY:-}" ]] || run=(xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}")
    timeout 120 "${run[@]}" 2>/dev/null || { echo "FAIL: $name run did not exit 0"; exit 1; }
    [[ -f "$work/$name.png" ]] || { echo "FAIL: $name wrote no screenshot"; exit 1; }
}

window game
for t in 42 43; do
    echo '{ "rootPath": "Missing", "levelNames": ["Nowhere"], "men": [ { "name": "ManDefault", "price": 0 } ] }' \
        >"$work/content/LevelTables/$t.json"
done
window broken --content "$work/content"
grep -qF "No level could be loaded; the game shows its error screen." "$work/broken.txt" ||
    { echo "FAIL: no error-screen line in the log"; exit 1; }

# The display goes away under a running game (the X server quits): the game says so and ends, instead of
# hanging for ever in the display library's exit.
Xvfb -displayfd 3 -screen 0 1280x1024x24 3>"$work/display" >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 50); do [[ -s "$work/display" ]] && break; sleep 0.1; done
DISPLAY=":$(cat "$work/display")" "$bin" --window 540x960 --seconds 60 --data-dir "$work/data-lost" \
    --log "$work/lost.txt" 2>/dev/null &
gpid=$!
for _ in $(seq 100); do grep -q "Load Level" "$work/lost.txt" 2>/dev/null && break; sleep 0.1; done
kill "$xpid"
( sleep 20 && kill -9 "$gpid" ) >/dev/null 2>&1 &
watchdog=$!
rc=0
wait "$gpid" || rc=$?
kill "$watchdog" 2>/dev/null || true
[[ $rc == 1 ]] || { echo "FAIL: the game ended with $rc after its display went away (1 expected; 137: it hung)"; exit 1; }
grep -qF "ERROR: Window: the display connection was lost; quitting" "$work/lost.txt" ||
    { echo "FAIL: no line about the lost display in the log"; exit 1; }

python3 - "$work" "$here" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from window_png import read_png

work = sys.argv[1]
failures = []
lum = lambda c: 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]

w, h, px = read_png(f"{work}/game.png")
if (w, h) != (540, 960):
    failures.append(f"game frame is {w}x{h}")
values = {tuple(px(x, y)[:3]) for y in range(0, h, 40) for x in range(0, w, 40)}
if len(values) < 20:
    failures.append(f"the game frame is nearly uniform ({len(values)} colours)")

w, h, px = read_png(f"{work}/broken.png")
text = sum(1 for y in range(380, 580) for x in range(20, 520) if min(px(x, y)[:3]) > 200)
dark = sum(1 for y in range(0, 300, 10) for x in range(0, 540, 10) if lum(px(x, y)) < 70)
if text < 300:
    failures.append(f"only {text} message pixels on the error screen")
if dark < 0.9 * 30 * 54:
    failures.append("the error screen does not cover the frame")

if failures:
    print("FAIL:\n  " + "\n  ".join(failures))
    sys.exit(1)
print("game window: checks passed")
PY
