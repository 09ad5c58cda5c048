#!/usr/bin/env bash
# The autopilot at a level gap of 3 units (a straight course with one hole in the road, the road at the same
# height on both sides). A skilled player crosses it: he sprints from far enough before the lip to be at the
# walking man's full speed there, and makes the far side. The autopilot must clear the course in at least 8
# of 10 seeds within a minute of game time. A seed that misses it must not have stalled: he fell and started
# again, or hung on the far lip and took the emergency retry, as a player would.
set -euo pipefail
bin=$1
dir=$2
here="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$dir" && mkdir -p "$dir"

seeds=$(seq 1 10)
run() {
  "$bin" --headless --bot --seconds 60 --seed "$1" --ab LevelTable=42 --content "$here/gap_course" \
    --data-dir "$dir/data-$1" --log "$dir/seed$1.log" >/dev/null 2>&1
}
# Two waves of five runs side by side.
for wave in "1 2 3 4 5" "6 7 8 9 10"; do
  pids=()
  for seed in $wave; do
    run "$seed" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || { echo "FAIL: a run did not exit 0"; exit 1; }; done
done

cleared=0
missed=""
for seed in $seeds; do
  log="$dir/seed$seed.log"
  grep -q "^INFO: Load Level: 0 LevelGap" "$log" || { echo "FAIL: seed $seed did not load the gap course"; exit 1; }
  ! grep -q "^EXCEPTION" "$log" || { echo "FAIL: seed $seed: an exception reached the log"; exit 1; }
  if grep -q "^INFO: LevelEnd:" "$log"; then
    cleared=$((cleared + 1))
    continue
  fi
  missed="$missed $seed"
  # Not cleared: the course must have been started again (after a fall, or by the emergency retry).
  [ "$(grep -c "^INFO: Load Level: 0 LevelGap" "$log")" -gt 1 ] || [ "$(grep -c "^INFO: LevelStart:" "$log")" -gt 0 ] ||
    { echo "FAIL: seed $seed neither cleared the gap nor started again: the run stalled"; exit 1; }
done
if [ "$cleared" -lt 8 ]; then
  echo "FAIL: the autopilot cleared the gap in $cleared of 10 seeds (missed:$missed), at least 8 wanted"
  exit 1
fi
echo "ok: the autopilot cleared the 3-unit gap in $cleared of 10 seeds"
