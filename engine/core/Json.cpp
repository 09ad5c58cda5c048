/*
 * Turns JSON text into a JsonValue tree and back. Parse streams the text through nlohmann's SAX
 * parser into JsonDomBuilder, which keeps the open containers on a stack and hands each finished
 * value to the container around it. The callbacks only record what went wrong; Parse looks at
 * those flags once the parser has stopped and throws a JsonError with line and column. Dump goes
 * the other way, walking the tree recursively and appending to one string. Between the two, the
 * typed accessors check the type tag before they return the matching field.
 */
#include "engine/core/Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

// Deeper documents are refused so that copying, comparing and printing (all recursive) stay on the stack.
constexpr int kMaxDepth = 512;

// The error carries the line the value was parsed from, or 0 when it was built in code.
JsonError TypeError(const char* expected, const JsonValue& got) {
    return JsonError(std::string("expected ") + expected + ", got " + got.typeName(), got.line());
}

// 1-based line and column (in characters, not bytes) of the byte at `offset`.
std::pair<int, int> LineColumn(const std::string& text, size_t offset) {
    offset = std::min(offset, text.size());
    int line = 1, column = 1;
    for (size_t i = 0; i < offset; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) { // UTF-8 continuation bytes belong to the previous character
            ++column;
        }
    }
    return {line, column};
}

JsonError ErrorAt(const std::string& text, size_t offset, const std::string& source, const std::string& what) {
    auto [line, column] = LineColumn(text, offset);
    std::string prefix = source.empty() ? "" : source + ":";
    return JsonError(prefix + std::to_string(line) + ":" + std::to_string(column) + ": " + what, line, column);
}

// Offset of the bracket that opens level kMaxDepth + 1 (outside strings), or npos.
size_t TooDeepOffset(const std::string& text) {
    // Runs only after the builder has refused a document, to find the place for the message.
    // Brackets inside strings do not nest, so strings are tracked, and an escaped quote must not
    // end one.
    int depth = 0;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string::npos;
}

// Hands the text to the parser byte by byte and counts what it has read, so that each value learns the
// line it is on.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    // The counter lives outside the iterator because the parser copies iterators: all copies
    // advance the same count.
    CountingIterator(const char* p, size_t* read) : p_(p), read_(read) {}
    reference operator*() const { return *p_; }
    CountingIterator& operator++() {
        ++p_;
        ++*read_;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator old = *this;
        ++*this;
        return old;
    }
    bool operator==(const CountingIterator& o) const { return p_ == o.p_; }
    bool operator!=(const CountingIterator& o) const { return p_ != o.p_; }

private:
    const char* p_;
    size_t* read_;
};

} // namespace

// Builds our document from nlohmann's SAX events, so object members keep the order of the text.
class JsonDomBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    // Keeps a reference, so the text must outlive the builder.
    explicit JsonDomBuilder(const std::string& text) : text_(text) {}
    size_t read = 0; // bytes the parser has taken so far
    JsonValue root;
    bool failed = false;
    // Separate from `failed` because a callback that returns false stops the parser without a
    // parse_error event.
    bool tooDeep = false;
    size_t errorOffset = 0;
    std::string errorWhat;

    bool null() override { return Add(JsonValue()); }
    bool boolean(bool b) override { return Add(JsonValue(b)); }
    bool number_integer(number_integer_t i) override { return Add(JsonValue(static_cast<int64_t>(i))); }
    // nlohmann reports non-negative integers here and negative ones through number_integer; both
    // end up as Int when they fit. 9223372036854775808 is one too large and becomes a Double.
    bool number_unsigned(number_unsigned_t u) override {
        // Above the int64 range the value can only be approximated.
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return Add(JsonValue(double(u)));
        return Add(JsonValue(static_cast<int64_t>(u)));
    }
    bool number_float(number_float_t d, const string_t&) override { return Add(JsonValue(d)); }
    bool string(string_t& s) override { return Add(JsonValue(std::move(s))); }
    bool binary(binary_t&) override { return false; } // JSON text has no binary values
    bool start_object(std::size_t) override { return Open(JsonValue::MakeObject()); }
    // The key waits in key_ until the event for its value arrives.
    bool key(string_t& k) override {
        key_ = std::move(k);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(JsonValue::MakeArray()); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override {
        failed = true;
        errorOffset = position > 0 ? position - 1 : 0; // nlohmann counts the last byte read from 1
        errorWhat = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 5: syntax error ..." -> "syntax error ..."
        if (auto bracket = errorWhat.find("] "); bracket != std::string::npos) errorWhat.erase(0, bracket + 2);
        // The library's own position is cut off because ErrorAt puts line and column in front. A
        // message of another form stays as it is.
        if (errorWhat.rfind("parse error at line", 0) == 0) {
            if (auto colon = errorWhat.find(": "); colon != std::string::npos) errorWhat.erase(0, colon + 2);
        }
        return false;
    }

private:
    const std::string& text_;
    size_t lineOffset_ = 0; // the line count is carried forward: values arrive in text order
    int line_ = 1;
    std::vector<JsonValue> stack_;  // open containers; the innermost is last
    std::vector<std::string> keys_; // the key each open container goes under in its parent object
    std::string key_;

    // The line of the last byte read: a value's last byte or, for a number, the byte after it, which is
    // on the same line unless it is the line break itself (not counted here).
    int CurrentLine() {
        const size_t end = std::min(read > 0 ? read - 1 : 0, text_.size());
        for (; lineOffset_ < end; ++lineOffset_)
            if (text_[lineOffset_] == '\n') ++line_;
        return line_;
    }
    bool Add(JsonValue v) {
        // A container already got its line in Open, so closing it does not replace that with the
        // line of its closing bracket.
        if (v.line_ == 0) v.line_ = CurrentLine();
        if (stack_.empty()) {
            root = std::move(v);
        } else if (stack_.back().isArray()) {
            stack_.back().push_back(std::move(v));
        } else {
            stack_.back().set(key_, std::move(v)); // a repeated key: the last value wins
        }
        return true;
    }
    bool Open(JsonValue container) {
        // The 512th container opens with 511 on the stack; the next one finds 512 and is refused.
        if (static_cast<int>(stack_.size()) >= kMaxDepth) {
            tooDeep = true;
            return false;
        }
        // Members inside the container will overwrite key_, so it is saved. For {"a":{"b":1}}, "a"
        // is pushed here, "b" takes its place, and Close brings "a" back before the inner object
        // is added. Inside an array the saved key has no meaning and Add ignores it. keys_ and
        // stack_ grow and shrink together.
        keys_.push_back(std::move(key_));
        container.line_ = CurrentLine();
        stack_.push_back(std::move(container));
        return true;
    }
    bool Close() {
        // The container must leave the stack and its key must be restored before Add runs, because
        // Add takes the new top of the stack as the parent and files the value under key_.
        JsonValue done = std::move(stack_.back());
        stack_.pop_back();
        key_ = std::move(keys_.back());
        keys_.pop_back();
        return Add(std::move(done));
    }
};

namespace {

void AppendString(std::string& out, const std::string& s) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    // The index moves inside the loop: by one for ASCII, by the whole sequence length otherwise.
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
            }
            ++i;
            continue;
        }
        // Multi-byte UTF-8 sequences are copied as they are once checked: JSON text must be valid UTF-8.
        size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        // A length of 0 means a stray continuation byte or a lead byte (0xC0, 0xC1) that could
        // only start an overlong form. The size check must come before the loop below reads the
        // following bytes.
        if (n == 0 || c > 0xF4 || i + n > s.size()) throw JsonError("string is not valid UTF-8");
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 2, 3 or 4
        // bytes. E2 82 AC starts with 2, becomes 0x82 and ends as 0x20AC.
        uint32_t cp = c & (0x3F >> (n - 1));
        for (size_t k = 1; k < n; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) throw JsonError("string is not valid UTF-8");
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Two-byte overlong forms were already refused by their lead byte. Surrogates (0xD800 to
        // 0xDFFF) are not characters and may not appear in UTF-8.
        bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
        if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) throw JsonError("string is not valid UTF-8");
        out.append(s, i, n);
        i += n;
    }
    out += '"';
}

// Writes 3.0 as "3" from to_chars plus ".0", while 1e+300 already has an 'e' and stays as it is.
void AppendDouble(std::string& out, double d) {
    if (!std::isfinite(d)) throw JsonError("JSON cannot hold NaN or infinity");
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d); // shortest text that reads back exactly
    std::string_view text(buf, static_cast<size_t>(end - buf));
    out += text;
    // An integral double keeps a fraction so that it reads back as a double, not an integer.
    if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

// A negative indent writes nothing at all; an indent of 0 still breaks the line but adds no
// spaces.
void Newline(std::string& out, int indent, int depth) {
    if (indent < 0) return;
    out += '\n';
    out.append(static_cast<size_t>(indent) * depth, ' ');
}

void AppendValue(std::string& out, const JsonValue& v, int indent, int depth) {
    switch (v.type()) {
    case JsonValue::Type::Null:
        out += "null";
        break;
    case JsonValue::Type::Bool:
        out += v.asBool() ? "true" : "false";
        break;
    case JsonValue::Type::Int:
        out += std::to_string(v.asInt());
        break;
    case JsonValue::Type::Double:
        AppendDouble(out, v.asDouble());
        break;
    case JsonValue::Type::String:
        AppendString(out, v.asString());
        break;
    case JsonValue::Type::Array: {
        const auto& a = v.asArray();
        out += '[';
        for (size_t i = 0; i < a.size(); ++i) {
            if (i) out += ',';
            Newline(out, indent, depth + 1);
            AppendValue(out, a[i], indent, depth + 1);
        }
        // The closing bracket goes on its own line at the depth of the container; an empty one
        // stays "[]".
        if (!a.empty()) Newline(out, indent, depth);
        out += ']';
        break;
    }
    case JsonValue::Type::Object: {
        const auto& o = v.asObject();
        out += '{';
        for (size_t i = 0; i < o.size(); ++i) {
            if (i) out += ',';
            Newline(out, indent, depth + 1);
            AppendString(out, o[i].first);
            out += indent < 0 ? ":" : ": ";
            AppendValue(out, o[i].second, indent, depth + 1);
        }
        if (!o.empty()) Newline(out, indent, depth);
        out += '}';
        break;
    }
    }
}

} // namespace

const char* JsonValue::typeName() const {
    // Int and Double share a name because JSON itself has only one number type.
    switch (type_) {
    case Type::Null:
        return "null";
    case Type::Bool:
        return "bool";
    case Type::Int:
    case Type::Double:
        return "number";
    case Type::String:
        return "string";
    case Type::Array:
        return "array";
    case Type::Object:
        return "object";
    }
    return "null";
}

bool JsonValue::asBool() const {
    if (type_ != Type::Bool) throw TypeError("bool", *this);
    return bool_;
}

int64_t JsonValue::asInt() const {
    if (type_ == Type::Int) return int_;
    if (type_ == Type::Double) {
        // 2^63 itself is out of range; every integral double below it converts exactly.
        if (std::trunc(double_) == double_ && double_ >= -9223372036854775808.0 && double_ < 9223372036854775808.0)
            return static_cast<int64_t>(double_);
        // 3.0 was returned as 3 above; 3.5 ends here with its text in the message. For NaN or
        // infinity Dump throws its own JsonError first.
        throw JsonError("expected integer, got " + Dump());
    }
    throw TypeError("integer", *this);
}

double JsonValue::asDouble() const {
    if (type_ == Type::Double) return double_;
    // Ints beyond 2^53 in magnitude may be rounded to the nearest double.
    if (type_ == Type::Int) return static_cast<double>(int_);
    throw TypeError("number", *this);
}

const std::string& JsonValue::asString() const {
    if (type_ != Type::String) throw TypeError("string", *this);
    return string_;
}

const JsonValue::Array& JsonValue::asArray() const {
    if (type_ != Type::Array) throw TypeError("array", *this);
    return array_;
}

// Null is refused here too; only push_back turns it into an array.
JsonValue::Array& JsonValue::asArray() {
    if (type_ != Type::Array) throw TypeError("array", *this);
    return array_;
}

const JsonValue::Object& JsonValue::asObject() const {
    if (type_ != Type::Object) throw TypeError("object", *this);
    return object_;
}

JsonValue::Object& JsonValue::asObject() {
    if (type_ != Type::Object) throw TypeError("object", *this);
    return object_;
}

// A linear search in insertion order. The pointer is good only until members are added to or
// erased from this object.
const JsonValue* JsonValue::find(const std::string& key) const {
    if (type_ != Type::Object) return nullptr;
    for (const auto& m : object_)
        if (m.first == key) return &m.second;
    return nullptr;
}

JsonValue* JsonValue::find(const std::string& key) {
    // Casting const away is fine here because this overload runs only on a non-const object.
    return const_cast<JsonValue*>(static_cast<const JsonValue*>(this)->find(key));
}

JsonValue& JsonValue::set(const std::string& key, JsonValue value) {
    // The type changes first so that asObject below accepts the value. Any other type finds no
    // member and makes asObject throw.
    if (type_ == Type::Null) type_ = Type::Object;
    // The member keeps its place but takes everything else from the new value, its line included.
    if (JsonValue* existing = find(key)) return *existing = std::move(value);
    asObject().emplace_back(key, std::move(value));
    return object_.back().second;
}

JsonValue& JsonValue::operator[](const std::string& key) {
    // The returned reference may dangle once another member is added, since the members live in a
    // vector.
    if (JsonValue* existing = find(key)) return *existing;
    return set(key, JsonValue());
}

bool JsonValue::erase(const std::string& key) {
    if (type_ != Type::Object) return false;
    // The members that remain keep their order.
    return std::erase_if(object_, [&](const Member& m) { return m.first == key; }) > 0;
}

void JsonValue::push_back(JsonValue v) {
    if (type_ == Type::Null) type_ = Type::Array;
    asArray().push_back(std::move(v));
}

size_t JsonValue::size() const {
    if (type_ == Type::Array) return array_.size();
    if (type_ == Type::Object) return object_.size();
    return 0;
}

bool JsonValue::operator==(const JsonValue& o) const {
    // Numbers compare by value whether written as integers or not.
    if (isNumber() && o.isNumber()) {
        // Two ints are compared as ints, since doubles could make different large values look
        // equal.
        if (type_ == Type::Int && o.type_ == Type::Int) return int_ == o.int_;
        if (type_ == Type::Double && o.type_ == Type::Double) return double_ == o.double_;
        const JsonValue& d = type_ == Type::Double ? *this : o;
        const JsonValue& i = type_ == Type::Int ? *this : o;
        // The double is converted to an integer, not the reverse: 9007199254740993 as a double
        // rounds to 9007199254740992.0 and would wrongly equal it. The range is checked before the
        // cast, which is undefined outside it.
        return std::trunc(d.double_) == d.double_ && d.double_ >= -9223372036854775808.0 &&
               d.double_ < 9223372036854775808.0 && static_cast<int64_t>(d.double_) == i.int_;
    }
    // This must follow the number case, or an Int 1 would differ from a Double 1.0.
    if (type_ != o.type_) return false;
    switch (type_) {
    case Type::Null:
        return true;
    case Type::Bool:
        return bool_ == o.bool_;
    case Type::String:
        return string_ == o.string_;
    case Type::Array:
        return array_ == o.array_;
    case Type::Object:
        // Members compare as a set: JSON gives their order no meaning.
        if (object_.size() != o.object_.size()) return false;
        // With equal sizes and unique keys, finding each member in the other object is enough, so
        // {"a":1,"b":2} equals {"b":2,"a":1}.
        for (const auto& [key, value] : object_) {
            const JsonValue* other = o.find(key);
            if (!other || !(*other == value)) return false;
        }
        return true;
    default:
        return false;
    }
}

JsonValue JsonValue::Parse(const std::string& text, const std::string& source) {
    JsonDomBuilder builder(text);
    // The result is not needed because the builder's flags tell why parsing stopped. The final
    // true makes anything but whitespace after the document an error.
    nlohmann::json::sax_parse(CountingIterator(text.data(), &builder.read),
                              CountingIterator(text.data() + text.size(), &builder.read), &builder,
                              nlohmann::json::input_format_t::json, true);
    if (builder.tooDeep) {
        throw ErrorAt(text, TooDeepOffset(text), source,
                      "nesting deeper than " + std::to_string(kMaxDepth) + " arrays and objects");
    }
    if (builder.failed) throw ErrorAt(text, builder.errorOffset, source, builder.errorWhat);
    // A member of a local is not moved implicitly; without std::move the whole tree would be
    // copied.
    return std::move(builder.root);
}

// Throws JsonError if a string or key is not valid UTF-8 or a double is not finite; no partial
// text is returned.
std::string JsonValue::Dump(int indent) const {
    std::string out;
    AppendValue(out, *this, indent, 0);
    return out;
}

} // namespace engine
