# Reading the saved game record of a data folder (its SQLite file), for the e2e scripts: source it.
record() { # data folder, JSON path in the game record
  sqlite3 "$1/halfpipe.db" "select json_extract(json_extract(value, '$.userData'), '$2') from player_prefs
    where key = 'Pelmo.HyperCasual.SystemService.SaveData'"
}
unlocked() { # data folder, character
  sqlite3 "$1/halfpipe.db" "select json_extract(m.value, '$.unlocked') from player_prefs,
    json_each(json_extract(json_extract(player_prefs.value, '$.userData'), '$.men')) m
    where player_prefs.key = 'Pelmo.HyperCasual.SystemService.SaveData' and json_extract(m.value, '$.name') = '$2'"
}
item_unlocked() { # data folder, item
  sqlite3 "$1/halfpipe.db" "select json_extract(i.value, '$.unlocked') from player_prefs,
    json_each(json_extract(json_extract(player_prefs.value, '$.userData'), '$.items')) i
    where player_prefs.key = 'Pelmo.HyperCasual.SystemService.SaveData' and json_extract(i.value, '$.name') = '$2'"
}
