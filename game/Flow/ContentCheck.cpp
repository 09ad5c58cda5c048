/*
 * Walks the resource folders and turns what is wrong in them into lines of one report. Run lists
 * the paths and hands each to a Checker method for its kind; the loading steps are wrapped so that
 * an exception becomes an error line and the next file still gets its turn. Faults found on loaded
 * objects are traced back to a line by searching the JSON text. Repeated errors are dropped at the
 * end, since several checks can reach the same file.
 */
#include "game/Flow/ContentCheck.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <set>
#include <type_traits>

#include "engine/core/JsonRecord.h"
#include "engine/core/Resources.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TemplateFault.h"
#include "engine/scene/Transform.h"
#include "game/Flow/LevelTable.h"
#include "game/Level/Enemy.h"
#include "game/Level/Level.h"
#include "game/Men/Man.h"
#include "game/Overlay/OverlayContents.h"

namespace ContentCheck {

namespace {

namespace fs = std::filesystem;
using engine::JsonValue;
using engine::Resources::FindFile;

// Resource paths of the JSON files in `folder` of every root (below it too when `nested`), sorted; the
// first root that has a path is the one the game reads.
std::vector<std::string> ResourcesIn(const std::string& folder, bool nested) {
    // The set both sorts the paths and merges those that occur in more than one root, so each is
    // checked once.
    std::set<std::string> paths;
    for (const std::string& root : engine::Resources::Roots()) {
        std::error_code ec;
        const fs::path dir = fs::path(root) / folder;
        // A root need not have every folder. The error_code form reports a missing directory as
        // false instead of throwing.
        if (!fs::is_directory(dir, ec)) continue;
        auto add = [&](const fs::directory_entry& e) {
            if (!e.is_regular_file() || e.path().extension() != ".json") return;
            // The path is taken relative to the root, not the folder, and loses its extension:
            // Levels/A/B.json below a root becomes "Levels/A/B", the form the loaders take.
            paths.insert(fs::relative(e.path(), root).replace_extension().generic_string());
        };
        if (nested)
            for (const auto& e : fs::recursive_directory_iterator(dir, ec)) add(e);
        else
            for (const auto& e : fs::directory_iterator(dir, ec)) add(e);
    }
    return {paths.begin(), paths.end()};
}

// When no file is found the resource path itself stands in, so a message still names something.
std::string FileOf(const std::string& path) { return FindFile(path, {".json", ""}).value_or(path); }

// A line of 0 or less means unknown and is left out: "a.json:12: " against "a.json: ".
std::string At(const std::string& file, int line) {
    return file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": ";
}

// The line of the file that holds the value a fault is about: the object found by its names from the
// root, then its component of the fault's type, then the field; as far down as the text goes.
int LineOf(const JsonValue& json, const engine::GameObject& root, const engine::TemplateFault& fault) {
    // Names are gathered from the faulty object upwards, without the root, and then walked in
    // reverse from the root's JSON node down. A fault without an object leaves the list empty and
    // stays at the root.
    std::vector<std::string> names;
    for (const engine::GameObject* o = fault.object; o && o != &root;) {
        names.push_back(o->name());
        const engine::Transform* parent = o->transform()->parent();
        o = parent ? parent->gameObject() : nullptr;
    }
    const JsonValue* node = &json;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        const JsonValue* kids = node->find("children");
        const JsonValue* next = nullptr;
        if (kids && kids->isArray())
            for (const JsonValue& kid : kids->asArray())
                if (const JsonValue* n = kid.find("name"); n && n->isString() && n->asString() == *name) next = &kid;
        if (!next) return node->line();
        node = next;
    }
    // The field is the component's, or the object's own (its placement).
    const JsonValue* component = nullptr;
    // The first component of the matching type is taken; component stays null when the fault names
    // none or the text has none.
    if (!fault.component.empty())
        if (const JsonValue* comps = node->find("components"); comps && comps->isArray())
            for (const JsonValue& c : comps->asArray())
                if (const JsonValue* t = c.find("type"); t && t->isString() && t->asString() == fault.component) {
                    component = &c;
                    break;
                }
    // The most exact line wins: the field in the component, then the field on the object, then the
    // component, then the object. A null component is passed over.
    if (!fault.field.empty())
        for (const JsonValue* holder : {component, node})
            if (const JsonValue* v = holder ? holder->find(fault.field) : nullptr) return v->line();
    return component ? component->line() : node->line();
}

// One instance serves the whole run, so the file count, errors and notes of all checks gather in
// its report.
class Checker {
public:
    Report report;

    // Loads a template; its load error is reported and null returned.
    engine::GameObject* Load(const std::string& path) {
        // Counted before loading, so a file that fails to load is included.
        ++report.files;
        try {
            return engine::Resources::LoadTemplate(path);
        } catch (const std::exception& e) {
            report.errors.push_back(e.what());
            return nullptr;
        }
    }

    // Reads one level table and checks what it refers to. A table that cannot be parsed or
    // converted ends here with one error; otherwise all later checks run, so several faults can
    // show up in one pass.
    void LevelTableAt(const std::string& path) {
        ++report.files;
        const std::string file = FileOf(path);
        JsonValue json;
        LevelTable table;
        try {
            json = engine::Resources::LoadJson(path);
            engine::FromJson(json, table);
        } catch (const engine::JsonError& e) {
            return report.errors.push_back(At(file, e.line) + e.what());
        } catch (const std::exception& e) { return report.errors.push_back(e.what()); }
        // Gives 0 when the list is missing or shorter than i, and At then prints the file without
        // a line.
        auto lineOf = [&](const char* key, size_t i) {
            const JsonValue* list = json.find(key);
            return list && list->isArray() && i < list->size() ? (*list)[i].line() : 0;
        };
        if (table.LevelNames().empty())
            report.errors.push_back(At(file, json.line()) + "levelNames: the table lists no levels");
        for (size_t i = 0; i < table.LevelNames().size(); ++i) {
            const std::string level = table.LevelPath(static_cast<int>(i));
            // Only the presence of the file is tested here; LevelAt examines the contents when Run
            // reaches the Levels folder.
            if (!FindFile(level, {".json", ""}))
                report.errors.push_back(At(file, lineOf("levelNames", i)) + "levelNames[" + std::to_string(i) +
                                        "]: no level \"" + level + "\"");
        }
        for (size_t i = 0; i < table.Men().size(); ++i) {
            const std::string man = "Men/" + table.Men()[i].Name();
            // A note and not an error, because the game can play another character in its place.
            if (!FindFile(man, {".json", ""}))
                report.notes.push_back(At(file, lineOf("men", i)) + "men[" + std::to_string(i) +
                                       "].name: no character template \"" + man + "\" yet");
        }
        // The screens the table opens: a missing one is skipped in play, so only a broken one is an error.
        auto screen = [&](const std::string& folder, const std::string& name, const char* key, auto* kind) {
            using T = std::remove_pointer_t<decltype(kind)>;
            const std::string path = folder + name;
            // An empty name means the table uses no such screen, so there is nothing to look for.
            if (name.empty()) return;
            if (!FindFile(path, {".json", ""})) {
                const JsonValue* v = json.find(key);
                report.notes.push_back(At(file, v ? v->line() : 0) + key + ": no screen \"" + path + "\"");
                return;
            }
            HolderAt<T>(path, "the screen template holds no screen component on its root");
        };
        // The null pointer only carries the component type into the generic lambda and is never
        // dereferenced.
        screen("SettingsScenes/", table.SettingsSceneName(), "settingsSceneName", static_cast<SettingsScene*>(nullptr));
        screen("OfferScenes/", table.OfferSceneName(), "offerSceneName", static_cast<OfferScene*>(nullptr));
        const int fps = table.PhysicsFps();
        // Both ends are allowed: 60 and 480 pass, 59 and 481 are errors.
        if (fps < 60 || fps > 480) {
            const JsonValue* v = json.find("physicsFps");
            report.errors.push_back(At(file, v ? v->line() : 0) + "physicsFps " + std::to_string(fps) +
                                    " is outside 60..480");
        }
    }

    // The level's own rules run on the loaded template, which is then matched to its text. The
    // JSON is read a second time only when there are faults, and only to find their lines, so a
    // failure of that read is swallowed and adds no error.
    void LevelAt(const std::string& path) {
        engine::GameObject* root = Load(path);
        if (!root) return;
        const std::vector<engine::TemplateFault> faults = Level::CheckTemplate(*root);
        if (faults.empty()) return;
        const std::string file = FileOf(path);
        JsonValue json;
        try {
            json = engine::Resources::LoadJson(path);
        } catch (const std::exception&) {}
        for (const engine::TemplateFault& fault : faults)
            report.errors.push_back(At(file, LineOf(json, *root, fault)) + fault.message);
    }

    template <class T> void HolderAt(const std::string& path, const char* what) {
        engine::GameObject* root = Load(path);
        if (root && !root->GetComponent<T>())
            report.errors.push_back(At(FileOf(path), 1) + "object '" + root->name() + "': " + what);
    }

    // Checks the scene's settings and then builds RenderSettings from them. The first exception
    // ends the check, so a scene yields at most one error per run.
    void SceneAt(const std::string& path) {
        ++report.files;
        try {
            engine::Scene settingsOnly(path);
            settingsOnly.settings = engine::SceneManager::CheckScene(path);
            engine::RenderSettings check(settingsOnly);
        } catch (const std::exception& e) { report.errors.push_back(e.what()); }
    }
};

} // namespace

Report Run() {
    // Only Levels is searched below its top folder; templates deeper inside the other folders are
    // not visited.
    Checker check;
    for (const std::string& path : ResourcesIn("LevelTables", false)) check.LevelTableAt(path);
    for (const std::string& path : ResourcesIn("Levels", true)) check.LevelAt(path);
    for (const std::string& path : ResourcesIn("Men", false))
        check.HolderAt<Man>(path, "a character template holds no character component");
    for (const std::string& path : ResourcesIn("Enemies", false))
        check.HolderAt<Enemy>(path, "an enemy template holds no Enemy component");
    for (const std::string& path : ResourcesIn("Scenes", false)) check.SceneAt(path);
    // Every template of the screens loads, the parts they instantiate (rows, buttons) included.
    for (const char* folder : {"SettingsScenes", "OfferScenes"})
        for (const std::string& path : ResourcesIn(folder, false)) check.Load(path);
    // A file that several tables name is reported once.
    std::vector<std::string>& errors = check.report.errors;
    // insert reports false for a text already seen, so the first of equal errors stays and the
    // order is kept. The set is captured by reference, which matters because remove_if may copy
    // its predicate. Notes are not filtered.
    std::set<std::string> seen;
    errors.erase(
        std::remove_if(errors.begin(), errors.end(), [&](const std::string& e) { return !seen.insert(e).second; }),
        errors.end());
    // The move is needed: returning a member of a local object would otherwise copy it.
    return std::move(check.report);
}

} // namespace ContentCheck
