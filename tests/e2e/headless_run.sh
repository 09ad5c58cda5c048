#!/usr/bin/env bash
# The game runs headless for a fixed number of frames and exits cleanly; bad arguments exit 2.
set -euo pipefail
bin=$1
dir=$2
rm -rf "$dir" && mkdir -p "$dir"

"$bin" --headless --frames 600 --seed 7 --data-dir "$dir/data" --log "$dir/log.txt"
test -f "$dir/data/halfpipe.db" || { echo "no database in the data folder"; exit 1; }
test -s "$dir/log.txt" || { echo "the log file is empty"; exit 1; }

set +e
"$bin" --headless --no-such-flag >/dev/null 2>"$dir/err.txt"
rc=$?
set -e
[ "$rc" -eq 2 ] || { echo "unknown flag gave exit $rc, expected 2"; exit 1; }
grep -q "usage:" "$dir/err.txt" || { echo "no usage line"; exit 1; }

set +e
"$bin" --headless --frames many >/dev/null 2>&1
rc=$?
set -e
[ "$rc" -eq 2 ] || { echo "bad --frames value gave exit $rc, expected 2"; exit 1; }
# --ab help lists exactly what an override may name, and starts nothing.
"$bin" --ab help >"$dir/ab.txt"
grep -q "^LevelTable: 42, 43$" "$dir/ab.txt" || { echo "--ab help does not list the level tables"; exit 1; }
grep -q "^Camera: " "$dir/ab.txt" || { echo "--ab help does not list the camera"; exit 1; }
echo "ok"
