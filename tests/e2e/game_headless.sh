#!/usr/bin/env bash
# The game scene starts headless in the documented order, leaves the settings record with the game's own
# record inside it and the analytics events in the data folder, and takes a camera mode from --ab.
set -euo pipefail
bin=$1
dir=$2
rm -rf "$dir" && mkdir -p "$dir"
db="$dir/data/halfpipe.db"
fail() { echo "$1"; exit 1; }

"$bin" --headless --frames 600 --seed 7 --data-dir "$dir/data" --log "$dir/log.txt" 2>/dev/null
test -f "$db" || fail "no database in the data folder"

# Start-up order: services and A/B groups, then the table's free items, then the first level (or its
# failure when the course is missing).
line() { grep -n -m1 -F "$1" "$dir/log.txt" | cut -d: -f1; }
ab=$(line "[Active AB Tests]")
level=$(line "Load Level: 0" || true)
[ -n "$level" ] || level=$(line "LevelLoadFailure: 0")
[ -n "$ab" ] && [ -n "$level" ] || fail "start-up lines missing"
[ "$ab" -lt "$level" ] || fail "the level was loaded before the services started"

record=$(sqlite3 "$db" "SELECT value FROM player_prefs WHERE key = 'Pelmo.HyperCasual.SystemService.SaveData'")
[ -n "$record" ] || fail "no settings record"
user=$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])["userData"])' "$record")
python3 - "$user" <<'PY' || fail "the game's record is not the expected one: $user"
import json, sys
d = json.loads(sys.argv[1])
assert d["usingMan"], "a character is in use"
assert any(m["name"] == d["usingMan"] and m["unlocked"] for m in d["men"]), "the character in use is owned"
assert isinstance(d["levelIndex"], int)
PY
events=$(sqlite3 "$db" "SELECT name FROM analytics_events")
for e in zq_first_open zq_session_start; do
    grep -qx "$e" <<<"$events" || fail "analytics event $e missing"
done

# A second run on the same folder keeps the progress.
before=$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])["levelIndex"])' "$user")
"$bin" --headless --frames 120 --seed 8 --data-dir "$dir/data" --log "$dir/log2.txt" --ab Camera=28 2>/dev/null
grep -qF "Camera version for this run: 28" "$dir/log2.txt" || fail "--ab Camera=28 not taken"
record=$(sqlite3 "$db" "SELECT value FROM player_prefs WHERE key = 'Pelmo.HyperCasual.SystemService.SaveData'")
after=$(python3 -c 'import json,sys; print(json.loads(json.loads(sys.argv[1])["userData"])["levelIndex"])' "$record")
[ "$after" -ge "$before" ] || fail "the level index went back from $before to $after"
echo "ok"
