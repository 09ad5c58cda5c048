/*
 * Checks loading object trees from JSON and copying them with Instantiate. The fixture writes
 * files to a temporary directory and makes it the only resource root; LoadTemplate builds a
 * template from such a file, and Instantiate copies a template or a live object into the scene.
 * References within the copied tree must point into the copy, and those leading out of it must
 * stay as they are. Malformed files must give errors that lead to the exact place in the text.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Reference.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace engine {
namespace {

// A limb-like component: author-set mass, a reference to another object and to a sibling component, and a
// run-time counter that must start fresh in every copy.
class TestLimb : public Component {
    HP_COMPONENT(TestLimb)
public:
    float mass = 1.0f;
    ObjectRef target;
    ComponentRef<TestLimb> partner;
    int hits = 0; // run time only
    // The listed fields are the ones read from JSON and carried over to copies. The hit counter is
    // left out, so it starts at 0 in each copy. The names given here are the JSON keys and also
    // appear in load errors.
    void Fields(FieldVisitor& v) override {
        Field(v, "mass", mass);
        Field(v, "target", target);
        Field(v, "partner", partner);
    }
};
// Makes the type name usable in JSON; without it, loading would fail with an unknown component
// type.
HP_REGISTER_COMPONENT(TestLimb);

class InstantiateTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneManager::Reset();
        // Templates are kept outside the scenes, so they are cleared separately from the scene
        // reset.
        ClearTemplates();
        // The process id keeps test processes running at the same time out of each other's
        // directories.
        dir_ = std::filesystem::temp_directory_path() / ("hp_inst_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "Men");
        // Must be read before the roots are replaced, since teardown puts these back.
        savedRoots_ = Resources::Roots();
        // As the only root, it keeps real content from answering a load.
        Resources::SetRoots({dir_.string()});
        SceneManager::SetActiveScene(SceneManager::CreateScene("Test"));
    }
    void TearDown() override {
        SceneManager::Reset();
        ClearTemplates();
        Resources::SetRoots(savedRoots_);
        std::filesystem::remove_all(dir_);
    }
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before it is loaded. The folder must already exist; setup creates only "Men".
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
    std::filesystem::path dir_;
    std::vector<std::string> savedRoots_;
};

TEST_F(InstantiateTest, CopiesAuthorFieldsRemapsReferencesAndLeavesRunTimeFieldsFresh) {
    // Object references are written as paths from the template's root. A partner is written the
    // same way, and resolves to the TestLimb on the object found there.
    Write("Men/Pair.json", R"({ "name": "Pair", "children": [
        { "name": "A", "position": [1, 2, 3],
          "components": [ { "type": "TestLimb", "mass": 4.5, "target": "B", "partner": "B" } ] },
        { "name": "B", "components": [ { "type": "TestLimb", "mass": 2.0, "target": "" } ] } ] })");
    GameObject* tpl = Resources::LoadTemplate("Men/Pair");
    ASSERT_NE(tpl, nullptr);
    TestLimb* srcA = tpl->Find("A")->GetComponent<TestLimb>();
    // Changed on the template after loading, so a 0 in the copy shows that the counter was not
    // carried over.
    srcA->hits = 7;

    GameObject* copy = Instantiate(tpl);
    TestLimb* a = copy->Find("A")->GetComponent<TestLimb>();
    TestLimb* b = copy->Find("B")->GetComponent<TestLimb>();
    ASSERT_NE(a, srcA);
    EXPECT_FLOAT_EQ(a->mass, 4.5f);
    EXPECT_EQ(a->target.get(), copy->Find("B")); // into the copy, not the template
    EXPECT_EQ(a->partner.get(), b);
    // In the template this reference leads to the root itself, so in the copy it has to lead to
    // the copy's root.
    EXPECT_EQ(b->target.get(), copy);
    EXPECT_EQ(a->hits, 0);
    EXPECT_EQ(copy->Find("A")->transform()->localPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(srcA->target.get(), tpl->Find("B")); // the template is untouched
}

TEST_F(InstantiateTest, ReferencesOutsideTheCopiedTreeStay) {
    GameObject* outside = GameObject::Create("Outside");
    GameObject* root = GameObject::Create("Root");
    auto* limb = root->AddComponent<TestLimb>();
    // The target is not below the copied root, so it has no counterpart in the copy to point to.
    limb->target = outside;
    GameObject* copy = Instantiate(root);
    EXPECT_EQ(copy->GetComponent<TestLimb>()->target.get(), outside);
}

TEST_F(InstantiateTest, ParentPlacementKeepsLocalOrWorldPose) {
    GameObject* parent = GameObject::Create("Parent");
    parent->transform()->setPosition(Vector3(10, 0, 0));
    GameObject* original = GameObject::Create("Limb");
    original->transform()->setPosition(Vector3(1, 0, 0));

    // False keeps the local position: 1 under a parent at 10 gives a world x of 11.
    GameObject* local = Instantiate(original, parent->transform(), false);
    EXPECT_EQ(local->transform()->position(), Vector3(11, 0, 0));
    // True keeps the world position: x stays 1, which makes the local x -9 under the same parent.
    GameObject* world = Instantiate(original, parent->transform(), true);
    EXPECT_EQ(world->transform()->position(), Vector3(1, 0, 0));
    EXPECT_EQ(world->transform()->parent(), parent->transform());
}

// Every load error is a ResourceError naming the file and, where the text has one, the line of the value.
TEST_F(InstantiateTest, LoadErrorsNameFileLineObjectAndField) {
    struct Case {
        const char* text;
        const char* expected; // follows "<file>:"
    } cases[] = {
        {"{ \"name\": \"R\",\n  \"components\": [ { \"type\": \"NoSuchThing\" } ] }",
         "2: object 'R': unknown component type 'NoSuchThing'"},
        {"{ \"name\": \"R\", \"children\": [\n { \"name\": \"A\", \"components\": [ { \"type\": \"TestLimb\",\n"
         "  \"mass\": \"heavy\" } ] } ] }",
         "3: object 'A': component TestLimb: mass: expected number, got string"},
        {R"({ "name": "R", "children": [ { "name": "A", "components": [ { "type": "TestLimb", "target": "Nope" } ] } ] })",
         "1: object 'A': component TestLimb: field 'target': no object at path \"Nope\""},
        {"{ \"name\": \"R\",\n  \"children\": [ }", "2:"},
        {"{ \"name\": \"R\",\n  \"children\": { \"name\": \"A\" } }",
         "2: object 'R': \"children\": expected an array, got object"},
        {"{ \"name\": \"R\", \"components\": \"TestLimb\" }",
         "1: object 'R': \"components\": expected an array, got string"},
        {"{ \"name\": \"R\",\n\n  \"position\": [1e308, 0, 0] }",
         "3: object 'R': \"position\": 1e+308 is out of the range of a float"},
        {"{ \"name\": \"R\", \"children\": [ 5 ] }", "1: an object entry is not a JSON object"},
        {"{ \"name\": \"R\", \"components\": [ { \"type\": \"TestLimb\", \"enabled\": 1 } ] }",
         "1: object 'R': \"enabled\": expected bool, got number"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a path of its own, so none can be answered by a template loaded for an
        // earlier one.
        std::string name = "Men/Bad" + std::to_string(n++);
        Write(name + ".json", c.text);
        try {
            Resources::LoadTemplate(name);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const ResourceError& e) {
            const std::string what = e.what();
            // The error gives the full path with its extension, although the template was asked
            // for without either.
            const std::string file = (dir_ / (name + ".json")).string() + ":";
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix. The wording after the prefix is free, which lets the syntax error case check
            // just its line number, \"2:\".
            EXPECT_EQ(what.rfind(file + c.expected, 0), 0u) << what;
        }
    }
}

} // namespace
} // namespace engine
