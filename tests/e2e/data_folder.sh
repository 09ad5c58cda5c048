#!/usr/bin/env bash
# The data folder as a player's machine may leave it: taken by a file, too long, used by a second game,
# read-only with a save in it, or on a disk that fills up during play. Each case either stops the start
# with exit 3 and the folder named, or plays on and says on screen that progress is not being saved; no
# level reached is lost once the disk has room again.
set -euo pipefail
bin=$1
dir=$2
if [ "${HP_IN_NAMESPACE:-}" != 1 ] && [ "$(id -u)" != 0 ] && unshare -rm true 2>/dev/null; then
  # Mounting a small disk of our own needs a mount namespace; the rest runs the same inside it.
  HP_IN_NAMESPACE=1 exec unshare -rm bash "$0" "$@"
fi
rm -rf "$dir" && mkdir -p "$dir"

expect_exit() { # code, what the message must name, then the arguments
  local code=$1 name=$2; shift 2
  set +e
  "$bin" --headless --frames 5 "$@" >/dev/null 2>"$dir/err.txt"
  local rc=$?
  set -e
  [ "$rc" -eq "$code" ] || { echo "exit $rc for $*, expected $code"; cat "$dir/err.txt"; exit 1; }
  grep -qF -- "$name" "$dir/err.txt" || { echo "the message does not name $name:"; cat "$dir/err.txt"; exit 1; }
}
stored_level() {
  sqlite3 "file:$1/halfpipe.db?immutable=1" \
    "select coalesce(json_extract(json_extract(value, '$.userData'), '$.levelIndex'), 0) from player_prefs
     where key = 'Pelmo.HyperCasual.SystemService.SaveData'"
}

# A file where the folder should be, and a path too long for the file system.
touch "$dir/a-file"
expect_exit 3 "$dir/a-file" --data-dir "$dir/a-file"
expect_exit 3 "$dir/a-file/data" --data-dir "$dir/a-file/data"
long="$dir/$(printf 'x%.0s' $(seq 1 300))"
expect_exit 3 "$long" --data-dir "$long"

# A second game on the same folder is refused; the first keeps it.
"$bin" --headless --seconds 100000 --data-dir "$dir/shared" >/dev/null 2>&1 &
first=$!
for _ in $(seq 1 100); do [ -s "$dir/shared/halfpipe.lock" ] && break; sleep 0.1; done
expect_exit 3 "the data folder $dir/shared is in use by another halfpipe (process $first)" --data-dir "$dir/shared"
kill -9 "$first"
wait "$first" 2>/dev/null || true
"$bin" --headless --frames 5 --data-dir "$dir/shared" >/dev/null 2>&1 || { echo "the lock outlived its process"; exit 1; }

# The cases below need a small disk of their own.
disk="$dir/disk"
mkdir -p "$disk"
if ! mount -t tmpfs -o size=4m tmpfs "$disk" 2>/dev/null; then
  echo "ok (read-only and full-disk cases skipped: no tmpfs can be mounted here)"
  exit 0
fi
trap 'umount "$disk" 2>/dev/null || true' EXIT

# Read-only with a save: the save is played, nothing is written, the notice says so from the start.
"$bin" --headless --bot --seconds 120 --seed 5 --data-dir "$disk/data" >/dev/null 2>&1
saved=$(stored_level "$disk/data")
[ "$saved" -ge 1 ] || { echo "the bot cleared no level to save ($saved)"; exit 1; }
mount -o remount,ro "$disk"
"$bin" --headless --bot --seconds 60 --seed 5 --data-dir "$disk/data" --log "$dir/ro.log" >/dev/null 2>&1 ||
  { echo "a read-only folder with a save did not play"; tail -5 "$dir/ro.log"; exit 1; }
grep -q "^INFO: Load Level: $saved " "$dir/ro.log" || { echo "the saved level $saved was not played"; exit 1; }
grep -q "^WARNING: SaveNotice: Progress is not being saved" "$dir/ro.log" || { echo "no notice on a read-only folder"; exit 1; }
# Read-only without a save: nothing to play from, the start stops naming the folder.
expect_exit 3 "$disk/empty" --data-dir "$disk/empty"
mount -o remount,rw "$disk"

# The disk fills during play: the notice comes up, play goes on, and once there is room again the next
# save point writes everything reached.
rm -rf "$disk/data"
"$bin" --headless --bot --seconds 900 --seed 5 --data-dir "$disk/data" --log "$dir/full.log" >/dev/null 2>&1 &
game=$!
for _ in $(seq 1 200); do grep -q "Load Level: 1 " "$dir/full.log" 2>/dev/null && break; sleep 0.05; done
dd if=/dev/zero of="$disk/filler" bs=16k 2>/dev/null || true
for _ in $(seq 1 400); do grep -q "SaveNotice: Progress could not be saved" "$dir/full.log" && break; sleep 0.05; done
grep -q "SaveNotice: Progress could not be saved" "$dir/full.log" || { echo "no notice on a full disk"; kill -9 $game; exit 1; }
rm -f "$disk/filler"
wait "$game" || { echo "the run on a full disk did not end cleanly"; exit 1; }
[ "$(grep -c "PlayerPrefs: could not save" "$dir/full.log")" -ge 1 ] || { echo "the failed save was not logged"; exit 1; }
grep -q "SaveNotice: progress is saved again" "$dir/full.log" || { echo "the notice did not go once saving worked"; exit 1; }
reached=$(grep -o "^INFO: Load Level: [0-9]*" "$dir/full.log" | tail -1 | grep -o "[0-9]*$")
[ "$(stored_level "$disk/data")" -ge "$reached" ] || { echo "level $reached was reached but $(stored_level "$disk/data") saved"; exit 1; }
echo "ok: read-only save played from level $saved; full disk recovered with level $reached saved"
