// One A/B test and the stored assignment. A stored value is the test's prefix, '_' and the drawn value
// ("Light_31"); its position in the list is the test index; a position no test claimed holds "".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Pelmo::HyperCasual {

struct AbTestEntry {
    int index = 0;                   // 0-99: position in the stored list
    std::string prefix;              // the test's name and the prefix of its stored values
    std::vector<std::string> values; // candidates; the first one is the default

    static AbTestEntry CreateBool(int index, std::string prefix) { return {index, std::move(prefix), {"on", "off"}}; }
};

class AbTestValueList {
public:
    explicit AbTestValueList(std::optional<std::vector<std::string>> values) : values(std::move(values)) {}

    // The stored string at `index`; nothing when the list is absent or shorter.
    std::optional<std::string> GetTestGroupRawValue(int index) const;
    // True with the text after "<prefix>_" when the stored string at `index` starts with it.
    bool TryGetTestGroupStringValue(std::string& value, int index, const std::string& prefix) const;
    bool HasTestGroupValue(const AbTestEntry& entry) const;

    std::string GetTestGroupStringValue(int index, const std::string& prefix, const std::string& defaultValue) const;
    // The assigned value, else the entry's first value.
    std::string GetTestGroupStringValue(const AbTestEntry& entry) const;
    // The assigned value, else `defaultValue` (also for no entry).
    std::string GetTestGroupStringValue(const AbTestEntry* entry, const std::string& defaultValue) const;

    bool GetTestGroupBoolValue(int index, const std::string& prefix, bool defaultValue) const;
    bool GetTestGroupBoolValue(const AbTestEntry& entry) const;
    bool GetTestGroupBoolValue(const AbTestEntry* entry, bool defaultValue) const;
    int GetTestGroupIntValue(int index, const std::string& prefix, int defaultValue) const;
    int GetTestGroupIntValue(const AbTestEntry& entry) const;
    int GetTestGroupIntValue(const AbTestEntry* entry, int defaultValue) const;
    float GetTestGroupFloatValue(int index, const std::string& prefix, float defaultValue) const;
    float GetTestGroupFloatValue(const AbTestEntry& entry) const;
    float GetTestGroupFloatValue(const AbTestEntry* entry, float defaultValue) const;

    // Empty or absent gives the default; "on"/"off" in any case give true/false; anything else the default.
    static bool ToBool(const std::optional<std::string>& value, bool defaultValue);
    // A decimal integer (surrounding spaces and a sign allowed), else the default.
    static int ToInt(const std::optional<std::string>& value, int defaultValue);
    static float ToFloat(const std::optional<std::string>& value, float defaultValue);

    const std::optional<std::vector<std::string>>& Values() const { return values; }

private:
    std::optional<std::vector<std::string>> values;
    std::optional<std::string> Assigned(int index, const std::string& prefix) const;
};

} // namespace Pelmo::HyperCasual
