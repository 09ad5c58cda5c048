#!/usr/bin/env bash
# The autopilot meets the new-character offer after a cleared level. With the money for it, it buys: the log
# says so, the record has the character unlocked and in use, and the next level starts with it. Without the
# money it closes the offer by tapping empty space and play goes on. The overlay always loads.
set -euo pipefail
bin=$1
dir=$2
here="$(cd "$(dirname "$0")" && pwd)"
content="$here/../../content"
rm -rf "$dir" && mkdir -p "$dir"

# A figure for the second character of the table (a copy of the default man), and a table that sells it
# for less than the first course pays.
mkdir -p "$dir/rich/Men" "$dir/rich/LevelTables" "$dir/poor/Men"
sed 's/"name": "ManDefault"/"name": "ManDefaultCtrl2"/' "$content/Men/ManDefault.json" >"$dir/rich/Men/ManDefaultCtrl2.json"
cp "$dir/rich/Men/ManDefaultCtrl2.json" "$dir/poor/Men/"
python3 - "$content/LevelTables/42.json" "$dir/rich/LevelTables/42.json" <<'PY'
import json, sys
table = json.load(open(sys.argv[1]))
table["men"][1]["price"] = 90
json.dump(table, open(sys.argv[2], "w"), indent=1)
PY

source "$here/lib/record.sh"
fail() { echo "FAIL: $*"; exit 1; }
# The bot also goes shopping as its money grows: what the shop sold it later is not the offer's doing.
shop_sold() { grep -q "^INFO: Shop sold: $2$" "$dir/$1.log"; }

for run in rich poor; do
  "$bin" --headless --bot --seconds 900 --seed 5 --ab LevelTable=42 --content "$dir/$run" --data-dir "$dir/data-$run" \
    --log "$dir/$run.log" >/dev/null 2>&1 || fail "the $run run did not exit 0"
  log="$dir/$run.log"
  ! grep -q "loading OverlayScene failed." "$log" || fail "$run: the overlay scene did not load"
  [ "$(grep -c "^INFO: LoadScene: OverlayScene" "$log")" -eq 1 ] || fail "$run: the overlay scene was loaded more than once"
  ! grep -q "^EXCEPTION" "$log" || fail "$run: an exception reached the log"
  cleared=$(grep -c "^INFO: LevelEnd:" "$log" || true)
  [ "$cleared" -ge 5 ] || fail "$run: only $cleared courses cleared in 900 s; play stalled"
done

for run in rich poor; do
  grep -q "^INFO: Offer shown: ManDefaultCtrl2$" "$dir/$run.log" || fail "$run: ManDefaultCtrl2 was never offered"
done
grep -q "^INFO: Bought Man: ManDefaultCtrl2$" "$dir/rich.log" || fail "rich: the bot did not buy the offer"
# The purchase comes before the next level is loaded, so that level runs with the new character.
bought=$(grep -n "Bought Man: ManDefaultCtrl2" "$dir/rich.log" | head -1 | cut -d: -f1)
next=$(awk -v b="$bought" 'NR > b && /^INFO: Load Level: /{print NR; exit}' "$dir/rich.log")
[ -n "$next" ] || fail "rich: no level after the purchase"
! grep -q "Can't Load Man: ManDefaultCtrl2" "$dir/rich.log" || fail "rich: the new character did not load"
using=$(record "$dir/data-rich" '$.usingMan')
[ "$using" = "ManDefaultCtrl2" ] || shop_sold rich "$using" || fail "rich: the record does not use the new character"
[ "$(unlocked "$dir/data-rich" ManDefaultCtrl2)" = "1" ] || fail "rich: the record does not own the new character"

! grep -q "Bought Man:" "$dir/poor.log" || fail "poor: the bot bought without the money"
using=$(record "$dir/data-poor" '$.usingMan')
[ "$using" = "ManDefault" ] || shop_sold poor "$using" || fail "poor: the character in use changed"
[ "$(unlocked "$dir/data-poor" ManDefaultCtrl2)" = "0" ] || shop_sold poor ManDefaultCtrl2 ||
  fail "poor: the offered character was unlocked"
echo "ok: bought and played on in one run, declined and played on in the other"
