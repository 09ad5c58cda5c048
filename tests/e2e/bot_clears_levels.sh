#!/usr/bin/env bash
# The autopilot plays the real game headless through the pointer path: it clears the first courses, and a
# second run resumes at the saved level.
set -euo pipefail
bin=$1
dir=$2
rm -rf "$dir" && mkdir -p "$dir"

"$bin" --headless --bot --seconds 330 --seed 5 --data-dir "$dir/data" --log "$dir/run1.log" >/dev/null 2>&1
cleared=$(grep -c "^INFO: LevelEnd:" "$dir/run1.log" || true)
[ "$cleared" -ge 3 ] || { echo "the autopilot cleared $cleared courses in 330 s, expected at least 3"; exit 1; }
last=$(grep -o "Load Level: [0-9]*" "$dir/run1.log" | tail -1 | grep -o "[0-9]*$")

"$bin" --headless --bot --frames 60 --seed 5 --data-dir "$dir/data" --log "$dir/run2.log" >/dev/null 2>&1
grep -q "Load Level: $last " "$dir/run2.log" || { echo "the second run did not resume at level $last"; exit 1; }
echo "ok: $cleared courses cleared, resumed at level $last"
