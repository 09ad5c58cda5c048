// Our JSON document: null, bool, number, string, array and object with keys kept in insertion order.
// Numbers keep whether they were written as integers; doubles print with the shortest text that reads back
// to the same value, so 1.7976931348623157e308 survives a round trip.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class JsonError : public std::runtime_error {
public:
    JsonError(const std::string& what, int line = 0, int column = 0) :
        std::runtime_error(what), line(line), column(column) {}
    int line;   // 1-based, 0 when unknown
    int column; // 1-based, 0 when unknown
};

class JsonValue {
public:
    enum class Type { Null, Bool, Int, Double, String, Array, Object };
    using Array = std::vector<JsonValue>;
    using Member = std::pair<std::string, JsonValue>;
    using Object = std::vector<Member>;

    JsonValue() = default;
    JsonValue(std::nullptr_t) {}
    JsonValue(bool b) : type_(Type::Bool), bool_(b) {}
    JsonValue(int i) : type_(Type::Int), int_(i) {}
    JsonValue(int64_t i) : type_(Type::Int), int_(i) {}
    JsonValue(uint32_t i) : type_(Type::Int), int_(i) {}
    JsonValue(double d) : type_(Type::Double), double_(d) {}
    JsonValue(float f) : type_(Type::Double), double_(f) {}
    JsonValue(const char* s) : type_(Type::String), string_(s) {}
    JsonValue(std::string s) : type_(Type::String), string_(std::move(s)) {}
    static JsonValue MakeArray() {
        JsonValue v;
        v.type_ = Type::Array;
        return v;
    }
    static JsonValue MakeObject() {
        JsonValue v;
        v.type_ = Type::Object;
        return v;
    }

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isBool() const { return type_ == Type::Bool; }
    bool isNumber() const { return type_ == Type::Int || type_ == Type::Double; }
    bool isInt() const { return type_ == Type::Int; }
    bool isString() const { return type_ == Type::String; }
    bool isArray() const { return type_ == Type::Array; }
    bool isObject() const { return type_ == Type::Object; }
    const char* typeName() const;

    // Typed reads throw JsonError naming the expected type when the value has another type.
    bool asBool() const;
    int64_t asInt() const;   // an integral double is accepted
    double asDouble() const; // ints convert
    const std::string& asString() const;
    const Array& asArray() const;
    Array& asArray();
    const Object& asObject() const;
    Object& asObject();

    // Object access. find returns nullptr when absent (or when this is not an object).
    const JsonValue* find(const std::string& key) const;
    JsonValue* find(const std::string& key);
    // Sets or replaces a member, keeping the first insertion position. Turns null into an object.
    JsonValue& set(const std::string& key, JsonValue value);
    JsonValue& operator[](const std::string& key); // inserts null when absent
    bool erase(const std::string& key);
    // Array access.
    void push_back(JsonValue v);
    size_t size() const; // array or object size, 0 otherwise
    const JsonValue& operator[](size_t i) const { return asArray().at(i); }

    bool operator==(const JsonValue& o) const;

    // The 1-based line of the text where a parsed value starts (its opening bracket for arrays and
    // objects); 0 for values not read from text. Not part of the value: == ignores it.
    int line() const { return line_; }

    // Parse throws JsonError with line and column. `source` names the file for the message.
    static JsonValue Parse(const std::string& text, const std::string& source = "");
    // Compact when indent < 0, else pretty with that many spaces.
    std::string Dump(int indent = -1) const;

private:
    friend class JsonDomBuilder;
    Type type_ = Type::Null;
    int line_ = 0;
    bool bool_ = false;
    int64_t int_ = 0;
    double double_ = 0;
    std::string string_;
    Array array_;
    Object object_;
};

} // namespace engine
