// Records to and from JSON: field names as keys in declaration order; absent keys keep the values the
// record already has (its constructor defaults); unknown keys are ignored; doubles round-trip exactly.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Json.h"

namespace engine {

// Visitor pair for any Fields(FieldVisitor&) list. References are written as their path.
JsonValue FieldsToJson(const std::function<void(FieldVisitor&)>& visit);
// Throws JsonError naming the field path ("settings.pid.p: expected number, got string").
void FieldsFromJson(const JsonValue& json, const std::function<void(FieldVisitor&)>& visit);

template <HasFields T> JsonValue ToJson(T& record) {
    return FieldsToJson([&](FieldVisitor& v) { record.Fields(v); });
}
template <HasFields T> std::string ToJsonText(T& record, int indent = -1) { return ToJson(record).Dump(indent); }
template <HasFields T> void FromJson(const JsonValue& json, T& record) {
    FieldsFromJson(json, [&](FieldVisitor& v) { record.Fields(v); });
}
// Parses and overwrites what the text holds; throws JsonError (syntax with line and column).
template <HasFields T> void FromJsonText(const std::string& text, T& record, const std::string& source = "") {
    FromJson(JsonValue::Parse(text, source), record);
}

} // namespace engine
