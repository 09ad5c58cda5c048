#!/usr/bin/env bash
# A hundred runs killed with SIGKILL at random moments restart with a readable record whose level index
# never goes back (every save is committed before the game goes on), and no kill leaves the data folder
# locked against the next start.
set -euo pipefail
bin=$1
dir=$2
rm -rf "$dir" && mkdir -p "$dir"
RANDOM=42 # the same moments on every run of this test
kills=${HP_KILLS:-100}

level_index() {
  sqlite3 "$dir/data/halfpipe.db" \
    "select coalesce(json_extract(json_extract(value, '$.userData'), '$.levelIndex'), 0) from player_prefs
     where key = 'Pelmo.HyperCasual.SystemService.SaveData'" 2>/dev/null || echo 0
}

last=0
for i in $(seq 1 "$kills"); do
  "$bin" --headless --bot --seconds 100000 --seed 3 --data-dir "$dir/data" >/dev/null 2>&1 &
  pid=$!
  sleep "$((RANDOM % 23 + 2))e-1"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null || true

  set +e
  "$bin" --headless --frames 2 --seed 3 --data-dir "$dir/data" --log "$dir/restart$i.log" >/dev/null 2>&1
  rc=$?
  set -e
  [ "$rc" -eq 0 ] || { echo "restart $i after a kill exited $rc:"; tail -3 "$dir/restart$i.log"; exit 1; }
  if grep -q "Unreadable\|EXCEPTION\|in use by another" "$dir/restart$i.log"; then
    echo "restart $i found a damaged record or a stale lock:"
    grep "Unreadable\|EXCEPTION\|in use by another" "$dir/restart$i.log"
    exit 1
  fi
  now=$(level_index)
  [ "${now:-0}" -ge "$last" ] || { echo "restart $i: level index went back from $last to $now"; exit 1; }
  last=${now:-0}
  rm -f "$dir/restart$i.log"
done
echo "ok: $kills kills, level index reached $last"
