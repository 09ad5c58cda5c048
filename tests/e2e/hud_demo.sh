#!/usr/bin/env bash
# HUD smoke test: the HUD demo scene in a window under Xvfb at phone sizes, with pixel checks on the
# screenshots: at 1 s the running HUD (at 540×960 and 1080×1920), at 6.3 s the retry button and the
# level-complete splash. Arguments: the halfpipe binary and a scratch folder.
set -euo pipefail
bin="$1"
work="$2"
here="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$work"
mkdir -p "$work"
# The GL driver and D-Bus keep allocations until exit; leaks are checked by the headless tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

shoot() { # name size seconds
    local run=("$bin" --scene Scenes/HudDemo --window "$2" --screenshot "$work/$1.png" --screenshot-at "$3"
               --data-dir "$work/data" --log "$work/$1.log")
    if [[ -z "${DISPLAY:-}" ]]; then
        run=(xvfb-run -a -s "-screen 0 1280x2048x24" "${run[@]}")
    fi
    if ! timeout 120 "${run[@]}"; then
        echo "FAIL: halfpipe did not exit 0 ($1)"
        cat "$work/$1.log" || true
        exit 1
    fi
    [[ -f "$work/$1.png" ]] || { echo "FAIL: no screenshot written ($1)"; exit 1; }
}
shoot small 540x960 1
shoot large 1080x1920 1
shoot later 540x960 6.3
grep -q "ShowEmergencyRetry: s=" "$work/later.log" || { echo "FAIL: the retry button never came up"; exit 1; }

python3 - "$work" "$here" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from window_png import read_png

work = sys.argv[1]
failures = []
def check(ok, what):
    if not ok:
        failures.append(what)

def load(name, size):
    w, h, px = read_png(f"{work}/{name}.png")
    check((w, h) == size, f"{name}: size is {w}x{h}, not {size[0]}x{size[1]}")
    s = w / 540  # regions below are in 540×960 pixels; the canvas scales with the window
    # (the speed meter and retry button sit above the ad banner at the bottom)
    def count(x0, y0, x1, y1, pred):
        step = max(1, int(s))
        return sum(1 for y in range(int(y0 * s), int(y1 * s), step) for x in range(int(x0 * s), int(x1 * s), step)
                   if pred(px(x, y)))
    return s, px, count

white = lambda c: min(c) > 225
red = lambda c: c[0] > 190 and c[1] < 80 and c[2] < 80
gold = lambda c: c[0] > 200 and c[1] > 140 and c[2] < 90
orange = lambda c: c[0] > 200 and 100 < c[1] < 170 and c[2] < 60
retry = lambda c: c[0] > 200 and 60 < c[1] < 120 and 25 < c[2] < 80
near = lambda c, ref, tol=12: all(abs(a - b) <= tol for a, b in zip(c, ref))

for name, size in (("small", (540, 960)), ("large", (1080, 1920))):
    s, px, count = load(name, size)
    check(near(px(int(270 * s), int(250 * s)), (107, 168, 229)), f"{name}: sky colour expected mid-screen")
    check(count(80, 10, 115, 40, red) > 30, f"{name}: no red badge on the settings button")
    check(count(30, 40, 90, 90, white) > 80, f"{name}: no settings icon")
    check(count(465, 35, 515, 85, gold) > 200, f"{name}: no coin at the money counter")
    check(count(340, 35, 450, 85, white) > 150, f"{name}: no money number")
    check(count(240, 20, 300, 42, white) > 40, f"{name}: no LEVEL label")
    check(count(245, 55, 315, 118, white) > 250, f"{name}: no level number")
    check(count(190, 760, 300, 830, white) > 700, f"{name}: no speed digits")
    check(count(140, 835, 240, 850, orange) > 100, f"{name}: no speed gauge")
    check(count(100, 280, 440, 400, white) < 20, f"{name}: the level-complete splash is showing")
    check(count(120, 735, 420, 875, retry) == 0, f"{name}: the retry button is showing")

s, px, count = load("later", (540, 960))
check(count(170, 770, 370, 840, retry) > 4000, "later: the retry button is not up")
check(count(100, 280, 440, 400, white) > 2000, "later: no level-complete splash")
check(count(340, 35, 450, 85, white) > 150, "later: no money number")

if failures:
    print("FAIL:\n  " + "\n  ".join(failures))
    sys.exit(1)
print("hud demo: all pixel checks passed")
PY
