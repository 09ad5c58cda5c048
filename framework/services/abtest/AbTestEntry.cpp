/*
 * Reads typed A/B test values out of a list of strings, each expected to have the form
 * prefix_value at its test's index. Every lookup ends in one bounds-checked read and a prefix
 * check, after which the bare text is converted to a bool, int or float where needed. The
 * overloads differ in their fallback: those given an index use the caller's default, those given
 * an entry use its first listed value, and those given a pointer accept null and then return the
 * default. Nothing here changes the list.
 */
#include "framework/services/abtest/AbTestEntry.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace Pelmo::HyperCasual {

namespace {
// The result is a view into the caller's text and must not outlive it. The unsigned char casts are
// needed because isspace is undefined for negative char values.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

template <class T> std::optional<T> ParseNumber(const std::string& text) {
    std::string_view s = Trim(text);
    // from_chars does not accept a leading plus sign, so it is dropped here.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    T value{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole text must be a number in range: " +7 " gives 7, while "12px", or "1.5" read as an
    // int, gives nothing.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return value;
}
} // namespace

std::optional<std::string> AbTestValueList::GetTestGroupRawValue(int index) const {
    if (!values || index < 0 || index >= static_cast<int>(values->size())) return std::nullopt;
    return (*values)[index];
}

// With prefix "speed", the stored "speed_fast" yields "fast". The underscore is part of the
// comparison, so prefix "ad" does not match "ads_on". A stored string shorter than the head simply
// compares unequal. On failure value is cleared, so no earlier content survives.
bool AbTestValueList::TryGetTestGroupStringValue(std::string& value, int index, const std::string& prefix) const {
    std::optional<std::string> raw = GetTestGroupRawValue(index);
    std::string head = prefix + "_";
    if (!raw || raw->compare(0, head.size(), head) != 0) {
        value.clear();
        return false;
    }
    value = raw->substr(head.size());
    return true;
}

std::optional<std::string> AbTestValueList::Assigned(int index, const std::string& prefix) const {
    std::string value;
    if (TryGetTestGroupStringValue(value, index, prefix)) return value;
    return std::nullopt;
}

bool AbTestValueList::HasTestGroupValue(const AbTestEntry& entry) const {
    return Assigned(entry.index, entry.prefix).has_value();
}

std::string AbTestValueList::GetTestGroupStringValue(int index, const std::string& prefix,
                                                     const std::string& defaultValue) const {
    return Assigned(index, prefix).value_or(defaultValue);
}

// Without a matching assignment the entry's first value stands in, or an empty string when it
// lists none.
std::string AbTestValueList::GetTestGroupStringValue(const AbTestEntry& entry) const {
    return Assigned(entry.index, entry.prefix).value_or(entry.values.empty() ? std::string() : entry.values.front());
}

std::string AbTestValueList::GetTestGroupStringValue(const AbTestEntry* entry, const std::string& defaultValue) const {
    return entry ? GetTestGroupStringValue(entry->index, entry->prefix, defaultValue) : defaultValue;
}

bool AbTestValueList::GetTestGroupBoolValue(int index, const std::string& prefix, bool defaultValue) const {
    return ToBool(Assigned(index, prefix), defaultValue);
}
// The entry's first value goes through the same conversion as an assigned one, so false results
// only when the text chosen is neither "on" nor "off", or is "off" itself.
bool AbTestValueList::GetTestGroupBoolValue(const AbTestEntry& entry) const {
    return ToBool(GetTestGroupStringValue(entry), false);
}
bool AbTestValueList::GetTestGroupBoolValue(const AbTestEntry* entry, bool defaultValue) const {
    return entry ? GetTestGroupBoolValue(entry->index, entry->prefix, defaultValue) : defaultValue;
}

int AbTestValueList::GetTestGroupIntValue(int index, const std::string& prefix, int defaultValue) const {
    return ToInt(Assigned(index, prefix), defaultValue);
}
int AbTestValueList::GetTestGroupIntValue(const AbTestEntry& entry) const {
    return ToInt(GetTestGroupStringValue(entry), 0);
}
int AbTestValueList::GetTestGroupIntValue(const AbTestEntry* entry, int defaultValue) const {
    return entry ? GetTestGroupIntValue(entry->index, entry->prefix, defaultValue) : defaultValue;
}

float AbTestValueList::GetTestGroupFloatValue(int index, const std::string& prefix, float defaultValue) const {
    return ToFloat(Assigned(index, prefix), defaultValue);
}
float AbTestValueList::GetTestGroupFloatValue(const AbTestEntry& entry) const {
    return ToFloat(GetTestGroupStringValue(entry), 0.0f);
}
float AbTestValueList::GetTestGroupFloatValue(const AbTestEntry* entry, float defaultValue) const {
    return entry ? GetTestGroupFloatValue(entry->index, entry->prefix, defaultValue) : defaultValue;
}

// Only "on" and "off" are recognised, in any letter case; other text, such as "true" or "1", gives
// the default.
bool AbTestValueList::ToBool(const std::optional<std::string>& value, bool defaultValue) {
    if (!value || value->empty()) return defaultValue;
    std::string lower = *value;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "on") return true;
    if (lower == "off") return false;
    return defaultValue;
}

// An assigned value that is empty or does not parse gives the default, just as a missing one does.
int AbTestValueList::ToInt(const std::optional<std::string>& value, int defaultValue) {
    if (!value || value->empty()) return defaultValue;
    return ParseNumber<int>(*value).value_or(defaultValue);
}

float AbTestValueList::ToFloat(const std::optional<std::string>& value, float defaultValue) {
    if (!value || value->empty()) return defaultValue;
    return ParseNumber<float>(*value).value_or(defaultValue);
}

} // namespace Pelmo::HyperCasual
