/*
 * Checks how plain structs are written to JSON text and read back. A struct lists its members once
 * in a Fields method, and that one list serves both directions, including nested structs and
 * vectors of structs. Reading changes an existing object in place, so what the text leaves out
 * keeps its value. The later tests pin down error messages and the line numbers carried by parsed
 * values.
 */
#include <cfloat>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/JsonRecord.h"

namespace engine {
namespace {

struct Pid {
    // Non-zero p makes it visible whether a missing key keeps the default or is zeroed.
    float p = 1, i = 0, d = 0;
    void Fields(FieldVisitor& v) {
        Field(v, "p", p);
        Field(v, "i", i);
        Field(v, "d", d);
    }
};

struct Record {
    int level = 3;
    double money = 0;
    std::string name = "man";
    Pid pid;
    std::vector<int> unlocked;
    std::vector<Pid> gains;
    void Fields(FieldVisitor& v) {
        Field(v, "level", level);
        Field(v, "money", money);
        Field(v, "name", name);
        Field(v, "pid", pid);
        Field(v, "unlocked", unlocked);
        Field(v, "gains", gains);
    }
};

TEST(JsonRecord, KeysFollowDeclarationOrder) {
    Record r;
    r.unlocked = {1, 2};
    EXPECT_EQ(ToJsonText(r),
              R"({"level":3,"money":0.0,"name":"man","pid":{"p":1.0,"i":0.0,"d":0.0},"unlocked":[1,2],"gains":[]})");
}

TEST(JsonRecord, AbsentKeysKeepDefaultsUnknownKeysIgnored) {
    Record r;
    // Covers a partly given nested struct, an unknown key with nested content to be skipped, and a
    // list element with missing fields.
    FromJsonText(R"({"money": 12.5, "pid": {"d": 2}, "bogus": [1, {"x": 2}], "gains": [{"p": 3}]})", r);
    EXPECT_EQ(r.level, 3);
    EXPECT_EQ(r.money, 12.5);
    EXPECT_EQ(r.pid.p, 1.0f);
    EXPECT_EQ(r.pid.d, 2.0f);
    ASSERT_EQ(r.gains.size(), 1u);
    EXPECT_EQ(r.gains[0].p, 3.0f);
    EXPECT_EQ(r.gains[0].d, 0.0f); // a new list element starts from its own defaults
}

TEST(JsonRecord, DoublesRoundTripExactly) {
    // The extremes are the largest double and the smallest denormal; 0.1 and 1/3 have no exact
    // binary form, so too few printed digits would change them.
    for (double value : {DBL_MAX, 0.1, 1.0 / 3.0, 5e-324, -2.5e15, 123456789.123456789}) {
        Record r, back;
        r.money = value;
        FromJsonText(ToJsonText(r), back);
        EXPECT_EQ(back.money, value) << ToJsonText(r);
    }
}

TEST(JsonRecord, ErrorsNameTheFieldOrThePlace) {
    Record r;
    try {
        FromJsonText(R"({"pid": {"p": "fast"}})", r);
        // Reached when nothing was thrown, which would otherwise let the test pass unnoticed.
        FAIL();
    } catch (const JsonError& e) { EXPECT_NE(std::string(e.what()).find("pid.p"), std::string::npos) << e.what(); }
    try {
        // The doubled comma sits on the second line of the text, which is where the line number in
        // the message comes from.
        FromJsonText("{\n \"level\": 1,,\n}", r, "save.json");
        FAIL();
    } catch (const JsonError& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("save.json"), std::string::npos) << what;
        EXPECT_NE(what.find("save.json:2:"), std::string::npos) << what; // file:line:column
    }
}

// Parsed values know their line, and a field of the wrong type reports the line of its value.
TEST(JsonRecord, ValuesKeepTheirLineAndFieldErrorsCarryIt) {
    const std::string text = "{\n  \"level\": 4,\n  \"gains\": [\n    {\"p\": 2},\n    {\"p\":\n \"fast\"}\n  ],\n"
                             "  \"name\": \"x\"\n}";
    const JsonValue json = JsonValue::Parse(text);
    EXPECT_EQ(json.line(), 1);
    EXPECT_EQ(json.find("level")->line(), 2);
    EXPECT_EQ(json.find("gains")->line(), 3);
    EXPECT_EQ((*json.find("gains"))[0].line(), 4);
    EXPECT_EQ(json.find("name")->line(), 8);
    EXPECT_EQ(JsonValue(5).line(), 0);
    Record r;
    try {
        FromJson(json, r);
        FAIL();
    } catch (const JsonError& e) {
        EXPECT_EQ(e.line, 6) << e.what();
        EXPECT_EQ(std::string(e.what()), "gains[1].p: expected number, got string");
    }
}

} // namespace
} // namespace engine
