// Templates and scene files: JSON object trees.
//
//   { "name": "Hips", "active": true, "layer": 0,
//     "position": [0, 1, 0], "rotation": [0, 0, 0, 1] or "euler": [0, 90, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "ManPart", "mass": 4.0, "parent": "Hips" } ],
//     "children": [ ... ] }
//
// An object may instead name another template ("template": "Prefabs/Goal") and override its name,
// placement and active flag. References in fields are object paths from the template's root; resource
// references are resource paths. A scene file is { "settings": { ... }, "objects": [ ... ] }.
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

#include "engine/core/JsonRecord.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {
// A component that is attached but whose fields are still unread. The json pointer leads into the
// parsed document held by the loading function, so that document has to stay alive and unchanged
// until ApplyFields has run.
struct PendingComponent {
    Component* component;
    const JsonValue* json;
    GameObject* root; // references resolve from here
};

// What one load gathers: the file name put before its errors and the components whose fields are
// still to be filled. A nested template is loaded with a context of its own, so the list holds
// just the components written in this file.
struct BuildContext {
    std::string file;
    std::vector<PendingComponent> components;
};

// "file:line: " of an error; the line is left out when unknown (0).
std::string Where(const BuildContext& ctx, int line) {
    return ctx.file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": ";
}

// Turns a problem into a ResourceError that names file, line and object. The object's path from
// the root is preferred; where that path comes out empty the object's own name stands in.
[[noreturn]] void Fail(const BuildContext& ctx, GameObject* go, GameObject* root, const std::string& what, int line) {
    std::string path = go ? go->PathFrom(root) : std::string();
    throw ResourceError(Where(ctx, line) + "object '" + (path.empty() ? (go ? go->name() : "") : path) + "': " + what);
}

// A number that a float holds: 1e308 would become infinity and poison every pose computed from it.
float ReadFloat(const JsonValue& j) {
    const double d = j.asDouble();
    // The test is negated so that NaN is refused too: a comparison with NaN is false, which makes
    // the whole condition true.
    if (!(std::fabs(d) <= std::numeric_limits<float>::max()))
        throw JsonError(j.Dump() + " is out of the range of a float", j.line());
    return static_cast<float>(d);
}

// The size error knows neither key nor line; Placement, through which ReadPlacement calls this,
// adds both.
Vector3 ReadVector3(const JsonValue& j) {
    const auto& a = j.asArray();
    if (a.size() != 3) throw JsonError("expected [x, y, z]");
    return {ReadFloat(a[0]), ReadFloat(a[1]), ReadFloat(a[2])};
}

// The list under `key`, or null when absent; anything but an array is the object's fault.
const JsonValue::Array* ListOf(const JsonValue& j, const char* key) {
    const JsonValue* v = j.find(key);
    if (!v) return nullptr;
    if (!v->isArray())
        throw JsonError(std::string("\"") + key + "\": expected an array, got " + v->typeName(), v->line());
    return &v->asArray();
}

// A placement value that cannot be read names its key.
template <class F> auto Placement(const JsonValue& j, const char* key, F read) {
    try {
        return read(j);
    } catch (const JsonError& e) {
        // Rethrown with the key in front, so a short array under "scale" reads "scale": expected
        // [x, y, z]. An error without a line takes the line of the value itself.
        throw JsonError(std::string("\"") + key + "\": " + e.what(), e.line > 0 ? e.line : j.line());
    }
}

// Absent keys leave the transform as it is. That lets an object naming a template override part of
// its placement: with just "position": [0, 1, 0] the instance keeps the template's rotation and
// scale.
void ReadPlacement(const JsonValue& j, Transform* t) {
    if (auto* p = j.find("position")) t->setLocalPosition(Placement(*p, "position", ReadVector3));
    if (auto* r = j.find("rotation")) {
        t->setLocalRotation(Placement(*r, "rotation", [](const JsonValue& v) {
            const auto& a = v.asArray();
            if (a.size() != 4) throw JsonError("expected [x, y, z, w]");
            return Quaternion(ReadFloat(a[0]), ReadFloat(a[1]), ReadFloat(a[2]), ReadFloat(a[3]));
        }));
    }
    // Applied after "rotation", so "euler" wins when an object gives both.
    if (auto* e = j.find("euler")) t->setLocalRotation(Quaternion::Euler(Placement(*e, "euler", ReadVector3)));
    if (auto* s = j.find("scale")) t->setLocalScale(Placement(*s, "scale", ReadVector3));
}

// Builds one object and, by recursion, everything below it, in the order object, components,
// children. Component fields are not read here: they are queued in ctx for ApplyFields, because a
// reference may point at an object that comes later in the file.
GameObject* BuildObject(const JsonValue& j, Scene* scene, Transform* parent, GameObject* root, BuildContext& ctx) {
    // `root` is where references resolve from: the template root, or the container of a scene's objects.
    if (!j.isObject()) throw ResourceError(Where(ctx, j.line()) + "an object entry is not a JSON object");
    GameObject* go = nullptr;
    if (auto* t = j.find("template")) {
        if (!t->isString())
            throw ResourceError(Where(ctx, t->line()) + "\"template\": expected a resource path, got " + t->typeName());
        GameObject* tmpl = Resources::LoadTemplate(t->asString());
        // The cached template is shared by every object that names it, so a copy goes into the
        // scene and the overrides below are written to that copy.
        go = InstantiateInScene(tmpl, scene);
        // The world pose is not kept: placement in the file is relative to the parent, so the
        // local values must survive the move.
        if (parent) go->transform()->SetParent(parent, false);
    } else {
        go = GameObject::Create("GameObject", scene);
        if (parent) go->transform()->SetParent(parent, false);
    }
    // Null is passed just for the top object of a template, which becomes the root for its whole
    // subtree. Objects of a scene file get the container instead.
    if (!root) root = go;
    const JsonValue::Array* comps = nullptr;
    const JsonValue::Array* kids = nullptr;
    // JSON errors in here know nothing of the object, so they are caught and reported with its
    // path. The name is set first, which lets errors in the later keys show the name from the
    // file. The two lists are looked up here as well, so a wrong type under "children" is reported
    // the same way.
    try {
        if (auto* n = j.find("name")) go->setName(n->asString());
        if (auto* l = j.find("layer")) go->setLayer(static_cast<int>(l->asInt()));
        ReadPlacement(j, go->transform());
        if (auto* a = j.find("active")) go->SetActive(a->asBool());
        comps = ListOf(j, "components");
        kids = ListOf(j, "children");
    } catch (const JsonError& e) { Fail(ctx, go, root, e.what(), e.line > 0 ? e.line : j.line()); }
    if (comps) {
        for (const JsonValue& cj : *comps) {
            const JsonValue* type = cj.find("type");
            if (!type || !type->isString()) Fail(ctx, go, root, "a component has no \"type\"", cj.line());
            auto c = ComponentRegistry::Create(type->asString());
            if (!c) Fail(ctx, go, root, "unknown component type '" + type->asString() + "'", type->line());
            if (auto* en = cj.find("enabled")) {
                if (!en->isBool())
                    Fail(ctx, go, root, "\"enabled\": expected bool, got " + std::string(en->typeName()), en->line());
                c->setEnabled(en->asBool());
            }
            // Attach takes over the component, so the pointer it returns is the one to keep for
            // the field pass.
            Component* raw = go->Attach(std::move(c), false);
            ctx.components.push_back({raw, &cj, root});
        }
    }
    // Children come after this object's own components, so ctx.components ends up depth first with
    // a parent's components ahead of its children's.
    if (kids)
        for (const JsonValue& kj : *kids) BuildObject(kj, scene, go->transform(), root, ctx);
    return go;
}

// Points every reference of a component at its target once the whole tree exists.
class Resolver final : public FieldVisitor {
public:
    // The error string belongs to the caller, which reads it after the visit; empty means that
    // every reference was resolved or skipped.
    Resolver(GameObject* root, std::string& error) : root_(root), error_(error) {}
    bool IsReading() const override { return false; }
    // Plain values were already filled by FieldsFromJson in the first pass of ApplyFields, so this
    // visitor leaves them untouched.
    void Value(const char*, bool&) override {}
    void Value(const char*, int32_t&) override {}
    void Value(const char*, int64_t&) override {}
    void Value(const char*, float&) override {}
    void Value(const char*, double&) override {}
    void Value(const char*, std::string&) override {}
    void Value(const char*, Vector2&) override {}
    void Value(const char*, Vector3&) override {}
    void Value(const char*, Vector4&) override {}
    void Value(const char*, Quaternion&) override {}
    void Value(const char*, Color&) override {}
    void Value(const char*, Color32&) override {}
    // An empty path means different things by kind: for a resource it is no resource, for an
    // object reference it is the root itself. So "" gives root_, "-" gives none, and "Hips/Spine"
    // is looked up below root_. A reference not marked as authored is left alone.
    void Reference(const char* name, ReferenceField& r) override {
        if (!r.authored || (r.path.empty() && r.kind() == ReferenceField::Kind::Resource)) return;
        if (r.kind() == ReferenceField::Kind::Resource) {
            try {
                // A resource that fails to load is turned into a field error here, so that the
                // final message also names the object and component using it.
                r.SetResourceErased(Resources::LoadErased(r.resourceType(), r.path));
            } catch (const std::exception& e) { Error(name, e.what()); }
            return;
        }
        if (r.path == "-") return; // explicitly none
        GameObject* node = r.path.empty() ? root_ : root_->Find(r.path);
        if (!node) return Error(name, "no object at path \"" + r.path + "\"");
        if (!r.ResolveOn(node)) Error(name, "object \"" + r.path + "\" lacks the referenced component");
    }
    // The stack holds the names of the records and lists being visited, with "[]" for an unnamed
    // element. Each Begin needs its matching End, or later errors would show a wrong field path.
    bool BeginRecord(const char* name) override {
        stack_.push_back(name ? name : "[]");
        return true;
    }
    void EndRecord() override { stack_.pop_back(); }
    bool BeginList(const char* name, size_t&) override {
        stack_.push_back(name ? name : "[]");
        return true;
    }
    void EndList() override { stack_.pop_back(); }

private:
    void Error(const char* name, const std::string& what) {
        // The visit goes on after a failure, but the first error is the one kept.
        if (!error_.empty()) return;
        std::string field;
        // Joins the open names with dots: a list "limbs" holding an unnamed record with the field
        // "parent" gives limbs.[].parent.
        for (auto& s : stack_) field += s + ".";
        field += name ? name : "[]";
        error_ = "field '" + field + "': " + what;
    }
    GameObject* root_;
    std::string& error_;
    std::vector<std::string> stack_;
};

// Fills the queued components in two passes: first the values and reference paths from JSON for
// all of them, then the references. By the time any reference is resolved, the whole tree stands
// and every component has its fields read. Call it once, after the last BuildObject of the load.
void ApplyFields(BuildContext& ctx) {
    for (auto& pc : ctx.components) {
        GameObject* go = pc.component->gameObject();
        try {
            FieldsFromJson(*pc.json, [&](FieldVisitor& v) { pc.component->Fields(v); });
        } catch (const JsonError& e) {
            Fail(ctx, go, pc.root, std::string("component ") + pc.component->TypeName() + ": " + e.what(),
                 e.line > 0 ? e.line : pc.json->line());
        }
    }
    for (auto& pc : ctx.components) {
        std::string error;
        Resolver resolver(pc.root, error);
        pc.component->Fields(resolver);
        if (!error.empty())
            Fail(ctx, pc.component->gameObject(), pc.root,
                 std::string("component ") + pc.component->TypeName() + ": " + error, pc.json->line());
    }
}

// Loaded templates by resource path. The handles let LoadTemplate notice an entry whose object is
// gone and load it anew.
std::unordered_map<std::string, Handle<GameObject>>& Templates() {
    static std::unordered_map<std::string, Handle<GameObject>> t;
    return t;
}

std::string FileOf(const std::string& path) {
    auto file = Resources::FindFile(path, {".json", ""});
    if (!file) throw ResourceError("resource not found: \"" + path + "\"");
    return *file;
}
} // namespace

// Returns the one cached tree for the path, not a copy, so a caller that wants to change it must
// instantiate it first. The pointer is good until ClearTemplates or another destruction of the
// tree.
GameObject* Resources::LoadTemplate(const std::string& path) {
    auto& cache = Templates();
    if (auto it = cache.find(path); it != cache.end() && it->second) return it->second.get();
    JsonValue json = LoadJson(path);
    BuildContext ctx{FileOf(path), {}};
    Scene* store = SceneManager::TemplateStore();
    GameObject* root = nullptr;
    try {
        root = BuildObject(json, store, nullptr, nullptr, ctx);
        ApplyFields(ctx);
    } catch (...) {
        if (root) SceneManager::DestroyNow(root);
        throw;
    }
    // Stored after ApplyFields has succeeded, so a template with a bad field is not handed out
    // later from the cache.
    cache[path] = Handle<GameObject>(root);
    return root;
}

// Destroys each tree still alive before dropping the handles that lead to them. Pointers obtained
// from LoadTemplate must not be used afterwards.
void ClearTemplates() {
    for (auto& [k, h] : Templates())
        if (h) SceneManager::DestroyNow(h.get());
    Templates().clear();
}

namespace {
// The objects of a scene file built under one container in the template store, so references may cross
// between root objects (paths start at a root object's name). The caller owns the container.
GameObject* BuildSceneObjects(const std::string& path, const JsonValue& json) {
    BuildContext ctx{FileOf(path), {}};
    GameObject* container = GameObject::Create(path, SceneManager::TemplateStore());
    try {
        const JsonValue* objects = json.find("objects");
        if (objects && !objects->isArray())
            throw ResourceError(Where(ctx, objects->line()) + "\"objects\": expected an array, got " +
                                objects->typeName());
        // A file without "objects" is valid and yields an empty container.
        if (objects)
            for (const JsonValue& oj : objects->asArray())
                BuildObject(oj, SceneManager::TemplateStore(), container->transform(), container, ctx);
        ApplyFields(ctx);
    } catch (...) {
        // Everything built so far hangs below the container, so destroying it removes the
        // half-built scene as well.
        SceneManager::DestroyNow(container);
        throw;
    }
    return container;
}

// The result refers either into json or to a static empty object, so json has to outlive its use.
const JsonValue& SettingsOf(const std::string& path, const JsonValue& json) {
    static const JsonValue none = JsonValue::MakeObject();
    const JsonValue* settings = json.find("settings");
    if (!settings) return none;
    if (!settings->isObject())
        throw ResourceError(FileOf(path) + ":" + std::to_string(settings->line()) +
                            ": \"settings\": expected an object, got " + settings->typeName());
    return *settings;
}
} // namespace

Scene* SceneManager::LoadScene(const std::string& path, bool additive) {
    JsonValue json = Resources::LoadJson(path);
    // Checked before anything is unloaded: wrong settings throw while the current scenes are still
    // in place.
    const JsonValue& settings = SettingsOf(path, json);
    if (!additive) {
        // The pointers are gathered first because unloading changes the list that scenes()
        // returns.
        std::vector<Scene*> old;
        for (auto& s : scenes()) old.push_back(s.get());
        for (Scene* s : old) UnloadScene(s);
    }
    Scene* scene = CreateScene(path);
    scene->settings = settings;
    GameObject* container = nullptr;
    try {
        container = BuildSceneObjects(path, json);
    } catch (...) {
        UnloadScene(scene);
        throw;
    }
    // Copied in as a whole and unwrapped.
    GameObject* copy = InstantiateInScene(container, scene);
    DestroyNow(container);
    // A copy of the child list, since each SetParent below removes an entry from the original.
    std::vector<Transform*> roots = copy->transform()->children();
    // The container was never moved, so keeping the local values keeps the world pose too. Roots
    // are appended one by one, which preserves the order of the file.
    for (Transform* t : roots) t->SetParent(nullptr, false);
    // Destroyed once it is empty; any earlier and the scene's objects would go with it.
    DestroyNow(copy);
    return scene;
}

// Runs the same checks as LoadScene by building all objects in the template store and throwing
// them away, so loaded scenes stay untouched. The settings are returned as a copy because the
// parsed document ends with this function.
JsonValue SceneManager::CheckScene(const std::string& path) {
    JsonValue json = Resources::LoadJson(path);
    JsonValue settings = SettingsOf(path, json);
    DestroyNow(BuildSceneObjects(path, json));
    return settings;
}

} // namespace engine
