#!/usr/bin/env bash
# Runs killed with SIGKILL at random moments restart with a readable record whose level index never goes
# back: every save is committed before the game goes on.
set -euo pipefail
bin=$1
dir=$2
rm -rf "$dir" && mkdir -p "$dir"
RANDOM=42 # the same moments on every run of this test

level_index() {
  sqlite3 "$dir/data/halfpipe.db" \
    "select coalesce(json_extract(json_extract(value, '$.userData'), '$.levelIndex'), 0) from player_prefs
     where key = 'Pelmo.HyperCasual.SystemService.SaveData'" 2>/dev/null || echo 0
}

last=0
for i in $(seq 1 10); do
  "$bin" --headless --bot --seconds 100000 --seed 3 --data-dir "$dir/data" >/dev/null 2>&1 &
  pid=$!
  sleep "$((RANDOM % 25 + 5))e-1"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null || true

  "$bin" --headless --frames 2 --seed 3 --data-dir "$dir/data" --log "$dir/restart$i.log" >/dev/null 2>&1
  if grep -q "Unreadable\|EXCEPTION" "$dir/restart$i.log"; then
    echo "restart $i found a damaged record:"
    grep "Unreadable\|EXCEPTION" "$dir/restart$i.log"
    exit 1
  fi
  now=$(level_index)
  [ "${now:-0}" -ge "$last" ] || { echo "restart $i: level index went back from $last to $now"; exit 1; }
  last=${now:-0}
done
echo "ok: ten kills, level index reached $last"
