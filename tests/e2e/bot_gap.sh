#!/usr/bin/env bash
# The autopilot at a level gap of 3 units (a straight course with one hole in the road, the road at the same
# height on both sides). The walking man cannot yet jump it: he drops in and hangs on the far lip, where no
# fall ends the run. The emergency retry button comes up, and the autopilot must take it, as a player would,
# so that a long run never stalls there: every seed either clears the course or starts it again after the
# button showed. The clears are reported.
set -euo pipefail
bin=$1
dir=$2
here="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$dir" && mkdir -p "$dir"

seeds=$(seq 1 4)
pids=()
for seed in $seeds; do
  "$bin" --headless --bot --seconds 60 --seed "$seed" --ab LevelTable=42 --content "$here/gap_course" \
    --data-dir "$dir/data-$seed" --log "$dir/seed$seed.log" >/dev/null 2>&1 &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || { echo "FAIL: a run did not exit 0"; exit 1; }; done

cleared=0
for seed in $seeds; do
  log="$dir/seed$seed.log"
  grep -q "^INFO: Load Level: 0 LevelGap" "$log" || { echo "FAIL: seed $seed did not load the gap course"; exit 1; }
  ! grep -q "^EXCEPTION" "$log" || { echo "FAIL: seed $seed: an exception reached the log"; exit 1; }
  if grep -q "^INFO: LevelEnd:" "$log"; then
    cleared=$((cleared + 1))
  elif ! awk '/^INFO: ShowEmergencyRetry/ {shown = 1} shown && /^INFO: Load Level: 0 LevelGap/ {again = 1}
      END {exit !again}' "$log"; then
    echo "FAIL: seed $seed neither cleared the gap nor took the emergency retry: the run stalled"
    exit 1
  fi
done
echo "ok: every run cleared the gap or took the emergency retry; cleared in $cleared of 4 seeds"
