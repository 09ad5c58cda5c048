/*
 * Walks a record's field list with one of two visitors: one builds a JSON tree from the fields,
 * the other fills the fields from a tree. Both keep a stack of frames whose last entry is the
 * container being worked on, so Begin and End calls must nest. A field name selects a key in the
 * current object, while a null name means the next element of the current list. A value that
 * cannot be converted raises a JsonError that starts with the path built up along the stack.
 */
#include "engine/core/JsonRecord.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/scene/Reference.h"

namespace engine {

namespace {

// Vectors, quaternions and colours are stored as objects with their component names as keys, the form
// that saved records have always had; arrays of the same length are read as well.
constexpr const char* kXY[] = {"x", "y"};
constexpr const char* kXYZ[] = {"x", "y", "z"};
constexpr const char* kXYZW[] = {"x", "y", "z", "w"};
constexpr const char* kRGBA[] = {"r", "g", "b", "a"};

// Extends an error path by one step. Join("a.b", nullptr, 2) gives "a.b[2]", and Join("", "a", 0)
// gives "a", because an empty parent must not leave a leading dot.
std::string Join(const std::string& parent, const char* name, size_t index) {
    if (!name) return parent + "[" + std::to_string(index) + "]";
    return parent.empty() ? std::string(name) : parent + "." + name;
}

// The double whose shortest text is the float's shortest text (0.1f is written as 0.1, not as
// 0.10000000149011612) whenever that double still converts back to the same float.
double FloatAsDouble(float f) {
    // The shortest text of a float fits well within 32 characters, so the error code is not looked
    // at. to_chars writes no terminator, which is why the parse is bounded by the end pointer.
    char buf[32];
    auto end = std::to_chars(buf, buf + sizeof buf, f).ptr;
    double d = 0;
    std::from_chars(buf, end, d);
    // Going through text and double rounds twice and could land on a neighbouring float. Plain
    // widening is exact, so it is the fallback when the check fails.
    return static_cast<float>(d) == f ? d : static_cast<double>(f);
}

// Builds the tree from the inside out: a container stays in its own frame until End moves it into
// its parent.
class JsonWriter final : public FieldVisitor {
public:
    // The bottom frame is the root object. Its empty path marks the top level for Join, and it has
    // no matching End.
    JsonWriter() { stack_.push_back({"", JsonValue::MakeObject()}); }
    // Moves the root out, so it is good for one call, made after the last End; a container still
    // open would be absent from the result.
    JsonValue Take() { return std::move(stack_.front().value); }

    bool IsReading() const override { return false; }
    void Value(const char* name, bool& v) override { Put(name, v); }
    void Value(const char* name, int32_t& v) override { Put(name, v); }
    void Value(const char* name, int64_t& v) override { Put(name, v); }
    void Value(const char* name, float& v) override { Put(name, Number(name, v)); }
    void Value(const char* name, double& v) override {
        // A double is stored as it is and needs just this check, while a float also passes through
        // FloatAsDouble by way of Number.
        if (!std::isfinite(v)) throw NotFinite(name);
        Put(name, v);
    }
    void Value(const char* name, std::string& v) override { Put(name, v); }
    void Value(const char* name, Vector2& v) override { Put(name, Floats(name, kXY, {v.x, v.y})); }
    void Value(const char* name, Vector3& v) override { Put(name, Floats(name, kXYZ, {v.x, v.y, v.z})); }
    void Value(const char* name, Vector4& v) override { Put(name, Floats(name, kXYZW, {v.x, v.y, v.z, v.w})); }
    void Value(const char* name, Quaternion& q) override { Put(name, Floats(name, kXYZW, {q.x, q.y, q.z, q.w})); }
    void Value(const char* name, Color& c) override { Put(name, Floats(name, kRGBA, {c.r, c.g, c.b, c.a})); }
    void Value(const char* name, Color32& c) override {
        JsonValue o = JsonValue::MakeObject();
        const uint8_t bytes[] = {c.r, c.g, c.b, c.a};
        // The cast to int stores the channel as a plain whole number from 0 to 255, the range the
        // reader accepts.
        for (int i = 0; i < 4; ++i) o.set(kRGBA[i], int(bytes[i]));
        Put(name, std::move(o));
    }
    void Reference(const char* name, ReferenceField& r) override { Put(name, r.path); }

    bool BeginRecord(const char* name) override { return Begin(name, JsonValue::MakeObject()); }
    void EndRecord() override { End(); }
    // The size is ignored here, because the array grows by one with each element put into it.
    // Returning true tells the caller to go on and visit the elements.
    bool BeginList(const char* name, size_t&) override { return Begin(name, JsonValue::MakeArray()); }
    void EndList() override { End(); }

private:
    struct Frame {
        std::string path;
        JsonValue value;
        const char* name = nullptr; // the key in the parent object; nullptr for a list element
    };
    std::vector<Frame> stack_;

    // For a list element the index is the number of elements already stored, so this must run
    // before the new value is added: with two elements present the path ends in "[2]".
    std::string PathOf(const char* name) const { return Join(stack_.back().path, name, stack_.back().value.size()); }
    JsonError NotFinite(const char* name) const {
        return JsonError(PathOf(name) + ": NaN and infinity cannot be written as JSON");
    }
    JsonValue Number(const char* name, float f) const {
        if (!std::isfinite(f)) throw NotFinite(name);
        return FloatAsDouble(f);
    }
    template <size_t N>
    JsonValue Floats(const char* name, const char* const (&keys)[N], std::initializer_list<float> values) const {
        JsonValue o = JsonValue::MakeObject();
        size_t i = 0;
        // Keys and values are paired by position, so the caller must list the components in key
        // order and pass no more than N of them.
        for (float f : values) o.set(keys[i++], Number(name, f));
        return o;
    }
    void Put(const char* name, JsonValue v) {
        JsonValue& top = stack_.back().value;
        if (name)
            top.set(name, std::move(v));
        else
            top.push_back(std::move(v));
    }
    bool Begin(const char* name, JsonValue container) {
        // The path is built before the push, while the parent is still the top frame that PathOf
        // looks at.
        std::string path = PathOf(name);
        stack_.push_back({std::move(path), std::move(container), name});
        return true;
    }
    void End() {
        // The frame is moved out and popped first, so that Put stores the finished container in
        // the parent and not in itself.
        Frame done = std::move(stack_.back());
        stack_.pop_back();
        Put(done.name, std::move(done.value));
    }
};

// Reads by pointer into the caller's tree, which must outlive the reader. A missing or null value
// leaves the target field untouched.
class JsonReader final : public FieldVisitor {
public:
    explicit JsonReader(const JsonValue& root) { stack_.push_back({&root, ""}); }

    bool IsReading() const override { return true; }
    void Value(const char* name, bool& v) override {
        if (const JsonValue* j = Next(name)) {
            if (!j->isBool()) throw Mismatch(name, "bool", *j);
            v = j->asBool();
        }
    }
    void Value(const char* name, int32_t& v) override {
        // The range is checked on 64 bits before the cast, so 2147483648 raises an error and does
        // not wrap to a negative number.
        if (const JsonValue* j = Next(name)) v = static_cast<int32_t>(Integer(name, *j, INT32_MIN, INT32_MAX));
    }
    void Value(const char* name, int64_t& v) override {
        if (const JsonValue* j = Next(name)) v = Integer(name, *j, INT64_MIN, INT64_MAX);
    }
    void Value(const char* name, float& v) override {
        if (const JsonValue* j = Next(name)) v = Float(name, *j);
    }
    void Value(const char* name, double& v) override {
        if (const JsonValue* j = Next(name)) {
            if (!j->isNumber()) throw Mismatch(name, "number", *j);
            v = j->asDouble();
        }
    }
    void Value(const char* name, std::string& v) override {
        if (const JsonValue* j = Next(name)) {
            if (!j->isString()) throw Mismatch(name, "string", *j);
            v = j->asString();
        }
    }
    // Passing the addresses of the components lets a partial object such as {"y": 2} change y
    // alone.
    void Value(const char* name, Vector2& v) override { Floats(name, kXY, {&v.x, &v.y}); }
    void Value(const char* name, Vector3& v) override { Floats(name, kXYZ, {&v.x, &v.y, &v.z}); }
    void Value(const char* name, Vector4& v) override { Floats(name, kXYZW, {&v.x, &v.y, &v.z, &v.w}); }
    void Value(const char* name, Quaternion& q) override { Floats(name, kXYZW, {&q.x, &q.y, &q.z, &q.w}); }
    void Value(const char* name, Color& c) override { Floats(name, kRGBA, {&c.r, &c.g, &c.b, &c.a}); }
    void Value(const char* name, Color32& c) override {
        uint8_t* bytes[] = {&c.r, &c.g, &c.b, &c.a};
        // The limits 0 and 255 are tested before narrowing, so 256 is an error and does not become
        // 0.
        Components(name, kRGBA, [&](size_t i, const char* component, const JsonValue& j) {
            *bytes[i] = static_cast<uint8_t>(Integer(component, j, 0, 255));
        });
    }
    void Reference(const char* name, ReferenceField& r) override {
        if (const JsonValue* j = Next(name)) {
            if (!j->isString()) throw Mismatch(name, "string", *j);
            // Set only when a string was found, so an absent or null reference leaves both the
            // flag and the path as they were.
            r.authored = true;
            r.path = j->asString(); // resolved against the scene by whoever loads it
        }
    }

    bool BeginRecord(const char* name) override {
        const JsonValue* j = Next(name);
        // No frame was pushed in this case, so EndRecord must not follow; it would pop the
        // parent's frame.
        if (!j) return false;
        if (!j->isObject()) throw Mismatch(name, "object", *j);
        Enter(name, j);
        return true;
    }
    void EndRecord() override { stack_.pop_back(); }
    bool BeginList(const char* name, size_t& size) override {
        const JsonValue* j = Next(name);
        if (!j) return false;
        if (!j->isArray()) throw Mismatch(name, "array", *j);
        // Tells the caller how many elements to visit; on a false return the size keeps the value
        // it came with.
        size = j->size();
        Enter(name, j);
        return true;
    }
    void EndList() override { stack_.pop_back(); }

private:
    struct Frame {
        const JsonValue* node;
        std::string path;
        size_t next = 0; // the next element of a list
    };
    std::vector<Frame> stack_;

    // The value for a field or the next list element; nullptr when absent or null (the field keeps its value).
    const JsonValue* Next(const char* name) {
        Frame& f = stack_.back();
        const JsonValue* j = nullptr;
        if (name)
            j = f.node->find(name);
        else if (f.next < f.node->size())
            j = &f.node->asArray()[f.next];
        // The counter moves on for null elements too, so they use up their position, and PathOf
        // can name the element just read as next - 1.
        if (!name) ++f.next;
        return j && !j->isNull() ? j : nullptr;
    }
    // Path of the value Next just returned.
    std::string PathOf(const char* name) const {
        const Frame& f = stack_.back();
        // With a name, Join ignores the index, so it does not matter that next - 1 wraps around
        // when next is 0.
        return Join(f.path, name, f.next - 1);
    }
    // Call right after Next: PathOf reads the parent's counter, and it is evaluated before the new
    // frame goes on the stack.
    void Enter(const char* name, const JsonValue* j) { stack_.push_back({j, PathOf(name)}); }

    // The errors carry the line of the offending value, for files that want to point at it.
    JsonError Mismatch(const char* name, const char* expected, const JsonValue& got) const {
        return JsonError(PathOf(name) + ": expected " + expected + ", got " + got.typeName(), got.line());
    }
    JsonError Invalid(const char* name, const std::string& what, const JsonValue& at) const {
        return JsonError(PathOf(name) + ": " + what, at.line());
    }

    // Returns a whole number within lo and hi, both included.
    int64_t Integer(const char* name, const JsonValue& j, int64_t lo, int64_t hi) const {
        if (!j.isNumber()) throw Mismatch(name, "integer", j);
        int64_t i = 0;
        try {
            // A number such as 1.5 makes asInt throw; that error is replaced by one that carries
            // the field path.
            i = j.asInt(); // integral doubles are accepted
        } catch (const JsonError&) { throw Invalid(name, "expected integer, got " + j.Dump(), j); }
        if (i < lo || i > hi) {
            throw Invalid(name, j.Dump() + " is out of range " + std::to_string(lo) + ".." + std::to_string(hi), j);
        }
        return i;
    }
    float Float(const char* name, const JsonValue& j) const {
        if (!j.isNumber()) throw Mismatch(name, "number", j);
        double d = j.asDouble();
        // A value too large for a float, such as 1e39, turns into infinity and is rejected below.
        // One too small, such as 1e-60, becomes 0 and is accepted.
        auto f = static_cast<float>(d);
        if (std::isinf(f)) throw Invalid(name, j.Dump() + " is out of the range of a float", j);
        return f;
    }

    // Reads a vector-like value given as an object (absent components keep their values) or as an array
    // of exactly as many numbers. `read` gets the component index, the name to report and its value.
    template <size_t N, class Read> void Components(const char* name, const char* const (&keys)[N], Read read) {
        const JsonValue* j = Next(name);
        if (!j) return;
        // Component errors are reported as "field.x" or "field[0]": enter the value as a frame of its own.
        Enter(name, j);
        if (j->isObject()) {
            for (size_t i = 0; i < N; ++i) {
                if (const JsonValue* c = Next(keys[i])) read(i, keys[i], *c);
            }
        } else if (j->isArray() && j->size() == N) {
            for (size_t i = 0; i < N; ++i) {
                // A null element skips the assignment but not the position: [1, null, 3] sets
                // components 0 and 2 and keeps component 1.
                if (const JsonValue* c = Next(nullptr)) read(i, nullptr, *c);
            }
        } else {
            // The component frame is removed first, so that the message names the field itself and
            // not something inside it.
            stack_.pop_back();
            if (j->isArray()) {
                throw Invalid(name, "expected " + std::to_string(N) + " components, got " + std::to_string(j->size()),
                              *j);
            }
            throw Mismatch(name, "object", *j);
        }
        stack_.pop_back();
    }
    template <size_t N> void Floats(const char* name, const char* const (&keys)[N], std::initializer_list<float*> out) {
        // The component name is null for array input, which makes an error in Float end in "[0]"
        // rather than ".x".
        Components(name, keys,
                   [&](size_t i, const char* component, const JsonValue& c) { *out.begin()[i] = Float(component, c); });
    }
};

} // namespace

JsonValue FieldsToJson(const std::function<void(FieldVisitor&)>& visit) {
    JsonWriter writer;
    visit(writer);
    return writer.Take();
}

void FieldsFromJson(const JsonValue& json, const std::function<void(FieldVisitor&)>& visit) {
    // The reader looks up top-level fields by key, so the root has to be an object before the
    // visit starts.
    if (!json.isObject()) throw JsonError(std::string("expected object, got ") + json.typeName());
    JsonReader reader(json);
    // Fields are assigned as they are visited, so an exception part way leaves the earlier ones
    // already changed.
    visit(reader);
}

} // namespace engine
