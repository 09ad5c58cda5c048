#!/usr/bin/env bash
# halfpipe --check-content passes the shipped content and finds each fault of a set of damaged files: one
# line for each, naming the file and the line of the fault, and a failing exit.
set -euo pipefail
bin=$1
dir=$2
rm -rf "$dir" && mkdir -p "$dir"
content=$(cd "$(dirname "$0")/../../content" && pwd)

"$bin" --check-content >"$dir/shipped.out" 2>"$dir/shipped.err" || {
  echo "the shipped content does not pass:"; cat "$dir/shipped.err"; exit 1; }

# name | damaged file | sed expression applied to the shipped file | what the one error line holds ("@" stands
# for the number of the line the damage changed)
cases=(
  "flat section|Levels/Level01.json|0,/\"sectorAngle\": 180.0/s//\"sectorAngle\": 0/|Level01.json:@: RouteTerrain \"Terrain\": point \"Point00\": sectorAngle 0"
  "absurd mesh|Levels/Level03.json|s/\"xMeshGridCount\": 48/\"xMeshGridCount\": 2147483647/|Level03.json:@: RouteTerrain \"Terrain\": xMeshGridCount 2147483647"
  "children not a list|Levels/Level02.json|3s/\"children\": \[/\"children\": 7, \"x\": [/|Level02.json:@: object 'Level02': \"children\": expected an array, got number"
  "no goal|Levels/Level03.json|s/{ \"name\": \"Goal\"/{ \"name\": \"Goal\", \"active\": false/|Level03.json:1: Level \"Level03\" lacks a Goal"
  "syntax|Levels/Level04.json|2s/\$/,,/|Level04.json:@:"
  "far point|Levels/Level01.json|s/\"position\": \[0.0, 0.0, 35\]/\"position\": [0.0, 1e308, 35]/|Level01.json:@: object 'Terrain/Point01': \"position\": 1e+308 is out of the range of a float"
  "point far off|Levels/Level01.json|s/\"position\": \[0.0, 0.0, 35\]/\"position\": [0.0, 3e7, 35]/|Level01.json:@: RouteTerrain \"Terrain\": point \"Point01\": position 3e+07 is beyond 1e+06"
  "damaged character|Men/ManDefault.json|s/\"settings\": {/\"settings\": 5, \"x\": {/|ManDefault.json:@: object 'ManDefault': component ManDefault: settings: expected object, got number"
  "enemy field|Enemies/Rival.json|s/\"materials\": \[[^]]*\]/\"materials\": \"skin\"/|Rival.json:@: object 'Rival': component Enemy: materials: expected array, got string"
  "fog as text|Scenes/Game.json|s/\"fogDensity\": [0-9.]*/\"fogDensity\": \"thick\"/|Game.json:@: settings.fogDensity: expected number, got string"
  "ambient too short|Scenes/Game.json|s/\"ambientLight\": \[[^]]*\]/\"ambientLight\": [1]/|Game.json:@: settings.ambientLight:"
  "no physics rate|LevelTables/42.json|s/\"physicsFps\": 240/\"physicsFps\": 0/|42.json:@: physicsFps 0 is outside 60..480"
  "missing level|LevelTables/42.json|s/\"Level05\"/\"Level55\"/|42.json:@: levelNames[7]: no level \"Levels/Level55\""
  "shop reference|SettingsScenes/SettingsScene18.json|s,\"Canvas/Level/Selection/Prev/Icon\",\"Canvas/Nope\",|SettingsScene18.json:@: object 'Canvas/Level/Selection/Prev': component Button: field 'targetGraphic': no object at path \"Canvas/Nope\""
)
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r name file expr expected <<<"$c"
  n=$((n + 1))
  root="$dir/case$n"
  mkdir -p "$root/$(dirname "$file")"
  sed -e "$expr" "$content/$file" >"$root/$file"
  cmp -s "$content/$file" "$root/$file" && { echo "$name: the damage did not apply"; exit 1; }
  changed=$(diff "$content/$file" "$root/$file" | head -1 | sed 's/[^0-9].*//' || true)
  expected=${expected//@/$changed}
  set +e
  "$bin" --check-content "$root" >"$root/out" 2>"$root/err"
  rc=$?
  set -e
  [ "$rc" -ne 0 ] || { echo "$name: passed the check"; exit 1; }
  [ "$(wc -l <"$root/err")" -eq 1 ] || { echo "$name: expected one error line:"; cat "$root/err"; exit 1; }
  grep -qF -- "$root/$file" "$root/err" || { echo "$name: the file is not named:"; cat "$root/err"; exit 1; }
  grep -qF -- "$expected" "$root/err" || { echo "$name: expected \"$expected\" in:"; cat "$root/err"; exit 1; }
done
echo "ok: shipped content clean, $n damaged files found"
