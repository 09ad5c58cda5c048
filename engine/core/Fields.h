// Author-set fields. Every component type and settings record lists its fields once, in one
// `Fields(FieldVisitor&)` function; that one list serves template loading, cloning, saving and validation.
//
//   void Fields(FieldVisitor& v) override {
//       Base::Fields(v);
//       Field(v, "mass", mass);
//       Field(v, "settings", settings); // a record with its own Fields(FieldVisitor&)
//       Field(v, "parts", parts);       // std::vector of anything visitable
//   }
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class ReferenceField; // object, component and resource references (engine/scene/Reference.h)

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    // True when the visitor writes into the fields (loading, the target of a copy).
    virtual bool IsReading() const = 0;

    // `name` is nullptr for the elements of a list.
    virtual void Value(const char* name, bool& v) = 0;
    virtual void Value(const char* name, int32_t& v) = 0;
    virtual void Value(const char* name, int64_t& v) = 0;
    virtual void Value(const char* name, float& v) = 0;
    virtual void Value(const char* name, double& v) = 0;
    virtual void Value(const char* name, std::string& v) = 0;
    virtual void Value(const char* name, Vector2& v) = 0;
    virtual void Value(const char* name, Vector3& v) = 0;
    virtual void Value(const char* name, Vector4& v) = 0;
    virtual void Value(const char* name, Quaternion& v) = 0;
    virtual void Value(const char* name, Color& v) = 0;
    virtual void Value(const char* name, Color32& v) = 0;
    virtual void Reference(const char* name, ReferenceField& r) = 0;

    // A nested record. Returns false to skip it (absent when reading); EndRecord only follows a true.
    virtual bool BeginRecord(const char* name) = 0;
    virtual void EndRecord() = 0;
    // A list. Writing visitors get the current size; reading visitors set it (the list is resized to it).
    // Returns false to skip; EndList only follows a true.
    virtual bool BeginList(const char* name, size_t& size) = 0;
    virtual void EndList() = 0;
};

template <class T>
concept HasFields = requires(T& t, FieldVisitor& v) {
    t.Fields(v);
};

template <class T>
concept VisitorValue = requires(FieldVisitor& v, T& t) {
    v.Value("", t);
};

template <class T>
concept IsReference = std::is_base_of_v<ReferenceField, T>;

template <VisitorValue T> void Field(FieldVisitor& v, const char* name, T& value) { v.Value(name, value); }

// Enums are visited in place as their int32 storage: visitors may keep the address (copying for
// Instantiate does), so a temporary would leave them a dangling one.
template <class E>
requires std::is_enum_v<E> && std::is_same_v<std::underlying_type_t<E>, int32_t>
void Field(FieldVisitor& v, const char* name, E& value) { v.Value(name, reinterpret_cast<int32_t&>(value)); }

template <IsReference R> void Field(FieldVisitor& v, const char* name, R& ref) { v.Reference(name, ref); }

template <HasFields T> void Field(FieldVisitor& v, const char* name, T& record) {
    if (!v.BeginRecord(name)) return;
    record.Fields(v);
    v.EndRecord();
}

template <class T> void Field(FieldVisitor& v, const char* name, std::vector<T>& list) {
    size_t size = list.size();
    if (!v.BeginList(name, size)) return;
    if (v.IsReading()) list.resize(size);
    for (auto& e : list) Field(v, nullptr, e);
    v.EndList();
}

// std::vector<bool> has no element references.
inline void Field(FieldVisitor& v, const char* name, std::vector<bool>& list) {
    size_t size = list.size();
    if (!v.BeginList(name, size)) return;
    if (v.IsReading()) list.resize(size);
    for (size_t i = 0; i < list.size(); ++i) {
        bool b = list[i];
        v.Value(nullptr, b);
        list[i] = b;
    }
    v.EndList();
}

// Fixed-size arrays are lists of their length; a list of another length is an error when reading.
template <class T, size_t N> void Field(FieldVisitor& v, const char* name, T (&array)[N]) {
    size_t size = N;
    if (!v.BeginList(name, size)) return;
    for (size_t i = 0; i < N && i < size; ++i) Field(v, nullptr, array[i]);
    v.EndList();
}

} // namespace engine
