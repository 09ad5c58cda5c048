#!/usr/bin/env bash
# The autopilot goes shopping: with a table whose prices its winnings soon reach, it opens the shop with the
# settings button while a level runs, buys the next character and shop items there, plays on with the new
# character, and never stays in the shop. The record shows the purchases; the speed meter is on the game
# screen once bought. A second run is killed with SIGKILL the moment the shop reports a sale: the restarted
# game finds that sale in its record.
set -euo pipefail
bin=$1
dir=$2
here="$(cd "$(dirname "$0")" && pwd)"
content="$here/../../content"
rm -rf "$dir" && mkdir -p "$dir/cheap/LevelTables"

python3 - "$content/LevelTables/42.json" "$dir/cheap/LevelTables/42.json" <<'PY'
import json, sys
table = json.load(open(sys.argv[1]))
for man in table["men"]:
    man["price"] = man["price"] / 5
table["levelSelectionPrice"] = 500
table["speedMeterPrice"] = 250
json.dump(table, open(sys.argv[2], "w"), indent=1)
PY

source "$here/lib/record.sh"
fail() { echo "FAIL: $*"; exit 1; }
run() { # data folder, log, seconds
  "$bin" --headless --bot --seconds "$3" --seed 5 --ab LevelTable=42 --content "$dir/cheap" --data-dir "$1" --log "$2"
}

log="$dir/shop.log"
run "$dir/data" "$log" 1200 >/dev/null 2>&1 || fail "the run did not exit 0"
! grep -q "^EXCEPTION" "$log" || fail "an exception reached the log"
men=$(grep "^INFO: Shop sold: Man" "$log" | grep -v colouring | sed 's/^INFO: Shop sold: //' || true)
[ "$(echo "$men" | grep -c .)" -ge 2 ] || fail "fewer than two characters bought in the shop: $men"
for man in $men; do
  [ "$(unlocked "$dir/data" "$man")" = "1" ] || fail "$man was sold but the record does not own it"
done
grep -q "^INFO: Shop sold: SpeedMeter$" "$log" || fail "the speed meter was never bought"
[ "$(item_unlocked "$dir/data" SpeedMeter)" = "1" ] || fail "the record does not own the speed meter"
# Every visit ends and play goes on: levels keep loading after the last sale.
last=$(grep -n "^INFO: Shop sold:" "$log" | tail -1 | cut -d: -f1)
awk -v b="$last" 'NR > b && /^INFO: Load Level: /{found=1} END{exit !found}' "$log" || fail "no level after the last sale"
# The last character bought is the one played with (the bot taps it in the shop, or takes a later offer).
using=$(record "$dir/data" '$.usingMan')
echo "$men" | grep -qx "$using" || grep -q "^INFO: Bought Man: $using$" "$log" || fail "the character in use ($using) was never bought"

# Killed right after a sale, the sale is in the record.
kill_log="$dir/kill.log"
"$bin" --headless --bot --seconds 1200 --seed 5 --ab LevelTable=42 --content "$dir/cheap" --data-dir "$dir/kill" \
  --log "$kill_log" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1 2400); do
  grep -q "^INFO: Shop sold:" "$kill_log" 2>/dev/null && break
  sleep 0.05
done
kill -9 "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
sold=$(grep -m1 "^INFO: Shop sold:" "$kill_log" | sed 's/^INFO: Shop sold: //') || fail "no sale before the kill"
"$bin" --headless --frames 2 --seed 5 --data-dir "$dir/kill" --log "$dir/restart.log" >/dev/null 2>&1 ||
  fail "the restart after the kill failed"
! grep -q "Unreadable\|EXCEPTION" "$dir/restart.log" || fail "the restart found a damaged record"
case "$sold" in
  SpeedMeter | LevelSelection) [ "$(item_unlocked "$dir/kill" "$sold")" = "1" ] || fail "$sold lost to the kill" ;;
  *" colouring") ;;
  *) [ "$(unlocked "$dir/kill" "$sold")" = "1" ] || fail "$sold lost to the kill" ;;
esac
echo "ok: bought $(echo $men) and the speed meter, playing with $using; the sale of $sold survived SIGKILL"
