#!/usr/bin/env bash
# How reliably the autopilot clears given courses: each course is played alone, headless, once per seed,
# through a level table that lists only that course. A course counts as cleared in a run when the bot
# reaches its goal within the time limit.
#   tools/botruns/clear_rate.sh [-s SEEDS] [-t SECONDS] COURSE...      (e.g. Hazard01 Hazard02)
# Prints one line per course ("Hazard01 9/10 cleared, mean 48.2 s, launches 31, cuts 12, pillars 0") and
# exits 1 when a course was cleared in fewer than 7 of 10 runs (scaled to the number of seeds).
set -euo pipefail
seeds=10
limit=120
while getopts "s:t:" opt; do
  case $opt in
    s) seeds=$OPTARG ;;
    t) limit=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { echo "usage: $0 [-s SEEDS] [-t SECONDS] COURSE..." >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=${HALFPIPE:-$root/build/halfpipe}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for course in "$@"; do
  mkdir -p "$work/$course/LevelTables"
  for table in 42 43; do
    python3 - "$root/content/LevelTables/$table.json" "$course" >"$work/$course/LevelTables/$table.json" <<'PY'
import json, sys
table = json.load(open(sys.argv[1]))
table["levelNames"] = [sys.argv[2]]
print(json.dumps(table, ensure_ascii=False, indent=2))
PY
  done
  cleared=0 total=0 launches=0 cuts=0 pillars=0
  for seed in $(seq 1 "$seeds"); do
    log="$work/$course/run$seed.log"
    # A little longer than the limit: the level's first frames come after the start-up.
    "$bin" --headless --bot --seconds $((limit + 5)) --seed "$seed" --data-dir "$work/$course/data$seed" \
      --content "$work/$course" --log "$log" >/dev/null 2>&1 || { echo "$course seed $seed: exit $?"; status=1; }
    if grep -q "^EXCEPTION" "$log"; then echo "$course seed $seed: exception"; status=1; fi
    # The first clear: the last level end before the level index moves on to 1.
    end=$(awk '/^INFO: LevelEnd: t=/ { sub(/.*t=/, ""); sub(/ .*/, ""); last = $0 }
               /^INFO: Load Level: 1 / { print last; exit }' "$log")
    if [ -n "$end" ] && python3 -c "import sys; sys.exit(0 if float('$end') <= $limit else 1)"; then
      cleared=$((cleared + 1))
      total=$(python3 -c "print($total + $end)")
    fi
    launches=$((launches + $(grep -c "\" launched \"" "$log" || true)))
    cuts=$((cuts + $(grep -c "\" cut at level " "$log" || true)))
    pillars=$((pillars + $(grep -c "^INFO: Pillar \".*\" rises" "$log" || true)))
  done
  mean=$(python3 -c "print(f'{($total / $cleared) if $cleared else 0:.1f}')")
  echo "$course $cleared/$seeds cleared, mean $mean s, launches $launches, cuts $cuts, pillars $pillars"
  [ $((cleared * 10)) -ge $((seeds * 7)) ] || status=1
done
exit $status
