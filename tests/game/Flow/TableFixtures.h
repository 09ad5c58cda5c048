// Level tables and records built from JSON text, as the game reads them.
#pragma once

#include <string>

#include "engine/core/JsonRecord.h"
#include "game/Flow/LevelTable.h"
#include "game/Flow/SaveData.h"

inline LevelTable TableFromJson(const std::string& json) {
    LevelTable table;
    engine::FromJsonText(json, table);
    return table;
}

inline SaveData RecordFromJson(const std::string& json) {
    SaveData data;
    engine::FromJsonText(json, data);
    return data;
}
