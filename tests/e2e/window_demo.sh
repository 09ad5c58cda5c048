#!/usr/bin/env bash
# Window smoke test: the render demo in a 540×960 window under Xvfb, screenshot at 0.5 s, pixel checks.
# Arguments: the halfpipe binary and a scratch folder.
set -euo pipefail
bin="$1"
work="$2"
here="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$work"
mkdir -p "$work"
shot="$work/demo.png"
# The GL driver and D-Bus keep allocations until exit; in sanitizer builds leaks are checked by the
# headless tests, not here.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

run=("$bin" --scene Scenes/RenderDemo --window 540x960 --screenshot "$shot" --screenshot-at 0.5
     --data-dir "$work/data" --log "$work/log.txt")
if [[ -z "${DISPLAY:-}" ]]; then
    run=(xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}")
fi
if ! timeout 120 "${run[@]}"; then
    echo "FAIL: halfpipe did not exit 0"
    cat "$work/log.txt" || true
    exit 1
fi
[[ -f "$shot" ]] || { echo "FAIL: no screenshot written"; exit 1; }

python3 - "$shot" "$here" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from window_png import read_png

w, h, px = read_png(sys.argv[1])
failures = []
def check(ok, what):
    if not ok:
        failures.append(what)
lum = lambda c: 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]
near = lambda c, ref, tol=12: all(abs(a - b) <= tol for a, b in zip(c, ref))

check((w, h) == (540, 960), f"size is {w}x{h}, not 540x960")
# Sky: the main camera's clear colour (0.25, 0.45, 0.75) where nothing is drawn.
for p in [(270, 150), (30, 250), (500, 20)]:
    check(near(px(*p), (64, 115, 191)), f"clear colour expected at {p}, got {px(*p)}")
# The pillar's face towards the sun is brighter than the face turned away.
lit, away = px(230, 480), px(310, 480)
check(lum(lit) > lum(away) + 50, f"lit face {lit} not brighter than the far face {away}")
# The pillar's shadow on the ground is darker than the lit ground beside it.
shadow, ground = px(410, 555), px(480, 640)
check(lum(shadow) + 40 < lum(ground), f"shadow {shadow} not darker than the ground {ground}")
# Fog: the far pillar is paler (closer to the fog colour) than the near one's lit face.
far = px(380, 235)
check(far[0] - far[2] < lit[0] - lit[2] - 40, f"far pillar {far} is not fogged")
# Title text: white glyph pixels inside its rectangle, none in the sky below it.
inside = sum(1 for y in range(30, 110) for x in range(20, 520) if min(px(x, y)) > 220)
below = sum(1 for y in range(130, 200) for x in range(20, 520) if min(px(x, y)) > 220)
check(inside > 300, f"only {inside} text pixels in the title rectangle")
check(below == 0, f"{below} white pixels below the title")
# The render texture on its quad: the mirror camera's green background and its yellow cube.
g, y = px(440, 370), px(490, 300)
check(g[1] > g[0] + 60 and g[1] > g[2] + 40, f"mirror background not green at (440, 370): {g}")
check(y[0] > 180 and y[1] > 160 and y[2] < 120, f"mirror cube not yellow at (490, 300): {y}")
# The orange button at the bottom with its dark label.
b = px(380, 890)
check(b[0] > 200 and 100 < b[1] < 170 and b[2] < 60, f"button not orange at (380, 890): {b}")
label = sum(1 for yy in range(830, 910) for x in range(140, 400) if max(px(x, yy)) < 80)
check(label > 100, f"only {label} label pixels on the button")

if failures:
    print("FAIL:\n  " + "\n  ".join(failures))
    sys.exit(1)
print("window demo: all pixel checks passed")
PY
