// Scene files, prefabs with overrides, copies, and scene loading.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/core/component_registry.h"
#include "platform/core/fields.h"
#include "platform/core/object_builder.h"
#include "support/headless.h"

namespace vellaby {
namespace test {
/// A text field whose reader forgets to check the kind of what it reads.
struct LooseText {
  std::string text;
};
}  // namespace test

// The specialization must sit in vellaby, where FieldCodec is declared, so the test namespace
// closes above and reopens below. It also has to come before Careless::Describe, which passes a
// LooseText to Fields.
template <>
struct FieldCodec<test::LooseText> {
  // On a value that is not a string, get throws the JSON library's own type error rather than a
  // ContentError. The loader has to turn that into a content error naming the object, component
  // and field.
  static void Read(const Json& j, test::LooseText& v, Fields&) { v.text = j.get<std::string>(); }
  static Json Write(const test::LooseText& v, Fields&) { return v.text; }
};

namespace test {
namespace {

// A plain struct with its own Describe, used as a list element. Its fields report under the
// element's index, as in items[0].count.
struct Item {
  std::string label;
  int count = 0;
  void Describe(Fields& f) {
    f("label", label);
    f("count", count);
  }
};

// Holds one field of each kind the tests read: numbers, a flag, text, a vector, a colour, lists,
// references to an object and to a component, and a prefab path.
struct Thing : Component {
  VELLABY_COMPONENT(Thing)
 public:
  float speed = 1;
  int lives = 3;
  bool on = false;
  std::string label;
  Vec3 offset;
  Color tint;
  std::vector<int> steps;
  std::vector<Item> items;
  Ref<GameObject> target;
  Ref<Thing> buddy;
  Prefab spawn;
  // Left out of Describe, so it is no field a scene file can set; it only counts calls of Awake on
  // this very instance.
  int awakeCount = 0;
  void Describe(Fields& f) override {
    f("speed", speed);
    f("lives", lives);
    f("on", on);
    f("label", label);
    f("offset", offset);
    f("tint", tint);
    f("steps", steps);
    f("items", items);
    f("target", target);
    f("buddy", buddy);
    f("spawn", spawn);
  }
  // Appending to the target's name leaves a visible trace that the reference was already resolved
  // and that this component woke. An object gains one "!" for each waking Thing that targets it,
  // so later lookups must use the changed name, such as "Marker!".
  void Awake() override {
    ++awakeCount;
    // References are resolved before anyone wakes.
    if (target) target->name += "!";
  }
};

/// A component whose field readers trust the file: what they throw must still be a content error.
struct Careless : Component {
  VELLABY_COMPONENT(Careless)
 public:
  LooseText text;
  std::vector<int> slots;
  int pick = -1;
  void Describe(Fields& f) override {
    f("text", text);
    f("pick", pick);
    // Nothing fills slots, so a pick of 0 or more makes at() throw std::out_of_range; the default
    // of -1 skips the call. It happens outside any f() call, so the expected error names the
    // component but no field. The reading() check keeps the lookup out of writing.
    if (f.reading() && pick >= 0) (void)slots.at(static_cast<size_t>(pick));
  }
};

// Wraps leaf in depth objects called "Level", so the leaf is object number depth + 1 on the way
// down. With depth 1 the result is {"name": "Level", "children": [{"name": "Leaf"}]}. In the text
// each level opens two brackets, one object and one list.
std::string NestedChildren(int depth, const std::string& leaf = R"({"name": "Leaf"})") {
  std::string s;
  for (int i = 0; i < depth; ++i) s += R"({"name": "Level", "children": [)";
  s += leaf;
  for (int i = 0; i < depth; ++i) s += "]}";
  return s;
}

class SceneTest : public HeadlessTest {
 protected:
  // MakeContent feeds the base class constructor and so runs before this object's own part exists,
  // which is why it is static. Both component types are registered here, before a test loads a
  // file that names them.
  SceneTest() : HeadlessTest(MakeContent()) {
    engine.registry().Add<Thing>();
    engine.registry().Add<Careless>();
    engine.scenes().LoadBuildList();
  }
  static std::string MakeContent() {
    namespace fs = std::filesystem;
    // The counter separates fixtures within one process and the process id separates test runs
    // side by side, so no two of them write into the same folder.
    static int n = 0;
    fs::path dir = fs::temp_directory_path() / ("vellaby-scenes-" + std::to_string(getpid()) + "-" + std::to_string(++n));
    // Creates the content folder and its prefabs folder in one go; an ofstream would not create a
    // missing folder.
    fs::create_directories(dir / "prefabs");
    // The stream is a temporary, so each file is flushed and closed by the end of the statement
    // and is complete before the engine reads it.
    auto write = [&](const char* name, const char* text) { std::ofstream(dir / name) << text; };
    // The position in this list is the build index the loading test uses: 0 is a.json, 1 b.json, 2
    // bad.json, 3 overflow.json and 4 careless.json.
    write("build.json",
          R"({"scenes": ["a.json", "b.json", "bad.json", "overflow.json", "careless.json"]})");
    write("a.json", R"({"name": "A", "objects": [{"name": "InA", "components": [{"type": "Thing"}]}]})");
    write("b.json", R"({"name": "B", "objects": [{"name": "InB"}]})");
    write("bad.json", R"({"name": "Bad", "objects": [{"name": "Broken", "components": [{"type": "Nope"}]}]})");
    // Both references name the id "tip", but target resolves to the object and buddy to the Thing
    // on it.
    write("prefabs/arrow.json", R"({
      "name": "Arrow", "id": "root",
      "components": [{"type": "Thing", "speed": 30, "target": "tip", "buddy": "tip"}],
      "children": [{"id": "tip", "name": "Tip", "position": [0.5, 0],
                    "components": [{"type": "Thing", "label": "tip"}]}]})");
    // A prefab holding an instance of another prefab, with a position of its own for the inner
    // root.
    write("prefabs/quiver.json", R"({"name": "Quiver", "children": [
      {"prefab": "prefabs/arrow.json", "id": "first", "position": [1, 0]}]})");
    // Contains itself, so building it would never end without a limit on nesting.
    write("prefabs/loop.json", R"({"name": "Loop", "children": [{"prefab": "prefabs/loop.json"}]})");
    write("overflow.json", R"({"name": "Overflow", "objects": [{"name": "Far", "position": [1e400, 0]}]})");
    write("careless.json", R"({"objects": [{"name": "C", "components": [{"type": "Careless", "text": 5}]}]})");
    // 60 levels and a leaf make 61 objects, which is within the limit of 100 when the prefab
    // stands alone but not 45 levels down in a scene.
    std::ofstream(dir / "prefabs/tall.json") << NestedChildren(60);
    return dir.string();
  }
};

TEST_F(SceneTest, FieldsOfEveryKindLoadAndReferencesResolveBeforeAwake) {
  // The hero comes first and refers to the villain further down, so references can only be
  // resolved once all objects of the file exist.
  LoadSceneJson(R"({"name": "Fields", "objects": [
    {"id": "hero", "name": "Hero", "tag": "Body", "static": true, "position": [1, 2], "rotation": 30,
     "scale": 2, "components": [{"type": "Thing", "speed": 2.5, "lives": 7, "on": true,
       "label": "hi", "offset": [1, 2, 3], "tint": "#ff000080", "steps": [1, 2, 3],
       "items": [{"label": "a", "count": 2}, {"label": "b"}], "target": "villain",
       "buddy": "villain", "spawn": "prefabs/arrow.json"}]},
    {"id": "villain", "name": "Villain", "active": false, "components": [{"type": "Thing", "enabled": false}]}
  ]})");
  GameObject* hero = engine.world().Find("Hero");
  ASSERT_NE(hero, nullptr);
  auto* t = hero->GetComponent<Thing>();
  EXPECT_EQ(hero->tag, "Body");
  EXPECT_TRUE(hero->isStatic);
  // A position with two numbers leaves z at 0, a single rotation number turns about z, and a
  // single scale number applies to all three axes.
  EXPECT_EQ(hero->transform().localPosition(), Vec3(1, 2, 0));
  EXPECT_EQ(hero->transform().localEulerAngles().z, 30);
  EXPECT_EQ(hero->transform().localScale(), Vec3(2, 2, 2));
  EXPECT_EQ(t->speed, 2.5f);
  EXPECT_EQ(t->lives, 7);
  EXPECT_TRUE(t->on);
  EXPECT_EQ(t->offset, Vec3(1, 2, 3));
  // The last two digits of the tint are alpha: hexadecimal 80 is 128, and 128 / 255 is about
  // 0.502.
  EXPECT_NEAR(t->tint.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(t->steps, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(t->items.size(), 2u);
  EXPECT_EQ(t->items[1].label, "b");
  EXPECT_EQ(t->spawn.path, "prefabs/arrow.json");
  ASSERT_TRUE(t->target);
  // The "!" comes from the hero's Awake; the villain is inactive and never wakes.
  EXPECT_EQ(t->target->name, "Villain!");
  ASSERT_TRUE(t->buddy);
  EXPECT_FALSE(t->buddy->enabled());
  EXPECT_FALSE(t->buddy->gameObject()->activeSelf());
  EXPECT_EQ(t->buddy->awakeCount, 0) << "inactive objects do not wake";
}

TEST_F(SceneTest, BadFilesNameTheFileObjectAndField) {
  // The message is a substring to look for, so a case spells out only the part that tells its
  // error apart.
  struct Case {
    std::string json;
    const char* message;
  };
  // The fields follow a comma after the type, so they must not be empty or the text is no longer
  // valid JSON.
  auto thing = [](const std::string& fields) {
    return R"({"objects": [{"name": "X", "components": [{"type": "Thing", )" + fields + "}]}]}";
  };
  // Takes whole component entries, which allows other types than Thing and several components on
  // one object.
  auto component = [](const std::string& entries) {
    return R"({"objects": [{"name": "X", "components": [)" + entries + "]}]}";
  };
  // The large numbers fail at different stages. 1e400 is beyond a double and is caught in the
  // text, with line and column. 1e39 fits a double but not a float, whose maximum is about 3.4e38,
  // so the field reports it. 18446744073709551615 is 2^64 - 1, far beyond the int in lives.
  const Case cases[] = {
      {R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})",
       "object 'X': unknown component type 'Nope'"},
      {R"({"objects": [{"name": "X", "components": [{"type": "Thing", "sped": 1}]}]})",
       "object 'X': Thing: unknown field 'sped'"},
      {R"({"objects": [{"name": "X", "components": [{"type": "Thing", "lives": 1.5}]}]})",
       "object 'X': Thing: lives: expected a whole number"},
      {R"({"objects": [{"name": "X", "components": [{"type": "Thing", "items": [{"count": "two"}]}]}]})",
       "object 'X': Thing: items[0].count: expected a whole number"},
      {R"({"objects": [{"name": "X", "components": [{"type": "Thing", "target": "ghost"}]}]})",
       "no object has the id \"ghost\""},
      {R"({"objects": [{"name": "X", "colour": 1}]})", "object 'X': unknown member \"colour\""},
      {R"({"objects": [{"name": "X", "prefab": "prefabs/none.json"}]})", "prefabs/none.json: file not found"},
      {R"({"objects": [{"prefab": "prefabs/loop.json"}]})", "nest too deep"},
      {R"({"objects": [{"name": "X", "prefab": "prefabs/arrow.json", "overrides": {"Tip:Thing": {"nope": 1}}}]})",
       "override \"Tip:Thing\": unknown field 'nope'"},
      {R"({"objects": [ {"name": "X", )", "not valid JSON"},
      // Values of the wrong kind where a reader does not check, and references only copies make.
      {thing(R"("target": {"$copy": 5})"), "Thing: target: a reference must be an object id"},
      {thing(R"("target": {"$copy": [0, -1]})"), "Thing: target: a reference must be an object id"},
      {thing(R"("target": {"$handle": [1, 1]})"), "Thing: target: a reference must be an object id"},
      {component(R"({"type": "Careless", "text": 5})"), "object 'X': Careless: text: type must be string"},
      {component(R"({"type": "Careless", "pick": 3})"), "object 'X': Careless: vector"},
      // Numbers no field can hold.
      {R"({"objects": [{"name": "X", "position": [1e400, 0]}]})", "1:41: the number 1e400 is too large"},
      {R"({"objects": [{"name": "X", "position": [1e39, 0]}]})", "object 'X': \"position\": the number 1e+39 is too large"},
      {R"({"objects": [{"name": "X", "rotation": -1e300}]})", "object 'X': \"rotation\": the number"},
      {thing(R"("speed": 1e39)"), "Thing: speed: the number 1e+39 is too large"},
      {thing(R"("offset": [0, 1e39])"), "Thing: offset: the number"},
      {thing(R"("lives": 1e300)"), "Thing: lives: number 1e+300 is out of range"},
      {thing(R"("lives": 18446744073709551615)"), "Thing: lives: number 18446744073709551615 is out of range"},
      {thing(R"("steps": [1, 2.5e10])"), "Thing: steps[1]: number"},
      // Values that make no sense.
      {thing(R"("tint": "#-1-1-1")"), "Thing: tint: expected a colour as \"#rrggbb\""},
      {thing(R"("tint": "# fffff")"), "Thing: tint: expected a colour"},
      {thing(R"("tint": [1, 0, 2])"), "Thing: tint: colour components go from 0 to 1"},
      {thing(R"("tint": [-0.5, 0, 0])"), "Thing: tint: colour components go from 0 to 1"},
      {component(R"({"type": "Camera", "orthographicSize": 0})"), "Camera: orthographicSize: must be above 0"},
      {component(R"({"type": "Camera", "orthographicSize": -5})"), "Camera: orthographicSize: must be above 0"},
      {component(R"({"type": "BoxCollider2D", "size": [2, -1]})"), "BoxCollider2D: size: width and height must not be negative"},
      {component(R"({"type": "Rigidbody2D"}, {"type": "Rigidbody2D", "mass": 2})"),
       "Rigidbody2D: the object has another Rigidbody2D"},
      {component(R"({"type": "Rigidbody2D", "bodyType": 3})"), "Rigidbody2D: bodyType: number 3 is not one of the 3 values"},
      // Depth: in the text, in one file's children, and through prefab instances.
      {R"({"objects": [)" + NestedChildren(20000) + "]}", "nested more than 256 lists or objects deep"},
      {R"({"objects": [)" + NestedChildren(100) + "]}", "object 'Leaf': objects nest more than 100 deep"},
      {R"({"objects": [)" + NestedChildren(45, R"({"prefab": "prefabs/tall.json"})") + "]}",
       "prefabs/tall.json: object 'Level': objects nest more than 100 deep"},
  };
  // The depth cases reach three separate checks. 20000 levels open over 40000 brackets and fail
  // the limit of 256 in the text. 100 levels open only 203, so the text passes and the leaf fails
  // as object 101. 45 scene levels above the 61 objects of tall.json make 106, so the limit is
  // passed at a "Level" inside the prefab.
  for (const Case& c : cases) {
    // Counted anew for each case, so one case that leaves objects behind does not make the
    // following ones fail too.
    size_t before = engine.world().objectCount();
    try {
      LoadSceneJson(c.json);
      // Reached only when nothing was thrown. The text is cut because the deepest case runs to
      // about 660,000 characters.
      ADD_FAILURE() << "loaded: " << c.json.substr(0, 200);
    } catch (const ContentError& e) {
      // Only ContentError is caught. An exception of another type, such as those Careless
      // provokes, would escape the loop and fail the test if the loader let it through.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << "message: " << e.what() << "\nexpected: " << c.message;
      EXPECT_NE(std::string(e.what()).find(".json"), std::string::npos) << "names the file";
    }
    // No frame runs in between, so objects built before the error must already be gone when the
    // load throws.
    EXPECT_EQ(engine.world().objectCount(), before) << "a bad file leaves nothing behind";
  }
}

TEST_F(SceneTest, PrefabInstancesTakeOverridesAndExposeInnerIds) {
  // An override key is a component of the instance's root ("Thing"), an object inside it ("Tip"),
  // or a component of that object ("Tip:Thing"). An override may refer to ids of the scene, here
  // "marker", and the scene reaches an inner id through the instance's own, as in "a1/tip".
  LoadSceneJson(R"({"objects": [
    {"prefab": "prefabs/arrow.json", "id": "a1", "name": "Arrow1", "position": [3, 0],
     "overrides": {"Thing": {"speed": 50, "target": "marker"}, "Tip:Thing": {"label": "sharp"},
                   "Tip": {"position": [0.75, 0]}}},
    {"prefab": "prefabs/quiver.json"},
    {"id": "marker", "name": "Marker", "components": [{"type": "Thing", "target": "a1/tip"}]}
  ]})");
  GameObject* a = engine.world().Find("Arrow1");
  ASSERT_NE(a, nullptr);
  auto* thing = a->GetComponent<Thing>();
  EXPECT_EQ(thing->speed, 50);
  EXPECT_EQ(thing->target->name, "Marker!");
  EXPECT_EQ(thing->buddy->label, "sharp") << "the prefab's own reference points into the instance";
  // Tip carries a single "!", from the marker's Thing. The arrow's own Thing now targets the
  // marker instead, which is why that one is called "Marker!".
  EXPECT_EQ(a->transform().Find("Tip!")->localPosition().x, 0.75f);
  EXPECT_EQ(engine.world().Find("Marker!")->GetComponent<Thing>()->target->name, "Tip!");
  // This instance gives no name, so it keeps the one from the prefab file.
  GameObject* quiver = engine.world().Find("Quiver");
  ASSERT_NE(quiver, nullptr);
  EXPECT_EQ(quiver->transform().Find("Arrow")->localPosition().x, 1);
}

TEST_F(SceneTest, InstantiateCopiesAndRemapsReferencesIntoTheCopy) {
  GameObject* outside = Spawn("Outside");
  GameObject* root = Spawn("Root");
  root->transform().SetLocalPosition({4, 5, 0});
  GameObject* child = Spawn("Child", root);
  auto* rootThing = root->AddComponent<Thing>();
  auto* childThing = child->AddComponent<Thing>();
  // Set after both components were added, so the originals had no target to rename. The references
  // cross between root and child in both directions, and a copy has to remap them all.
  rootThing->buddy = childThing;
  rootThing->tint = {2, -1, 0, 1};  // a tween overshooting: a copy keeps what the game holds
  rootThing->target = outside;
  childThing->target = root;
  childThing->lives = 9;

  GameObject* copy = Instantiate(root);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, root);
  EXPECT_EQ(copy->transform().position(), Vec3(4, 5, 0));
  auto* copyThing = copy->GetComponent<Thing>();
  // The copied child is still called "Child" because only buddy points at it, and Awake renames
  // just the target.
  GameObject* copyChild = &copy->transform().Find("Child")->gameObject();
  // Pointers are compared rather than names, since original and copy look alike and only identity
  // shows which one the reference reached.
  EXPECT_EQ(copyThing->buddy.Get(), copyChild->GetComponent<Thing>()) << "inside: into the copy";
  EXPECT_EQ(copyChild->GetComponent<Thing>()->target.Get(), copy);
  EXPECT_EQ(copyThing->target.Get(), outside) << "outside: unchanged";
  EXPECT_EQ(copyChild->GetComponent<Thing>()->lives, 9);
  EXPECT_EQ(copyThing->awakeCount, 1);
  // A file may not hold these components, as colours there go from 0 to 1, so a copy must not run
  // into that check or clamp the values.
  EXPECT_EQ(copyThing->tint, rootThing->tint);

  GameObject* fromPrefab = Instantiate(Prefab{"prefabs/arrow.json"}, {1, 1, 0}, {0, 0, 45}, outside);
  EXPECT_EQ(fromPrefab->parent(), outside);
  EXPECT_NEAR(fromPrefab->transform().eulerAngles().z, 45, 1e-4);
  EXPECT_EQ(fromPrefab->GetComponent<Thing>()->buddy->label, "tip");
  EXPECT_THROW(Instantiate(Prefab{"prefabs/none.json"}), ContentError);
}

TEST_F(SceneTest, SingleAdditiveAsyncLoadsAndPersistentObjects) {
  std::vector<std::string> loadedEvents;
  engine.scenes().AddSceneLoaded([&](const Scene& s, LoadSceneMode) { loadedEvents.push_back(s.name); });
  // Loads within the call, so InA exists without a frame in between.
  engine.scenes().LoadSceneNow(0);
  GameObject* keeper = Spawn("Keeper");
  // Only the parent is marked; Kid has to survive the later load as its child.
  DontDestroyOnLoad(keeper);
  GameObject* kid = Spawn("Kid", keeper);

  auto op = engine.scenes().LoadSceneAsync(1, LoadSceneMode::Additive);
  Frame();
  EXPECT_FALSE(op->isDone()) << "an asynchronous load leaves this frame undisturbed";
  Frame();
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(op->succeeded());
  // A and B. Keeping an object across loads does not add to this count.
  EXPECT_EQ(engine.scenes().loadedScenes().size(), 2u);
  EXPECT_EQ(engine.scenes().GetActiveScene()->name, "A") << "additive loads do not take over";
  EXPECT_NE(engine.world().Find("InA"), nullptr);
  EXPECT_NE(engine.world().Find("InB"), nullptr);

  // Without a mode the load replaces what is there, including the B loaded additively before.
  engine.scenes().LoadScene(1);
  EXPECT_EQ(engine.scenes().GetActiveScene()->name, "A") << "a load waits for the end of the frame";
  Frame();
  EXPECT_EQ(engine.scenes().GetActiveScene()->name, "B");
  EXPECT_EQ(engine.world().Find("InA"), nullptr);
  EXPECT_NE(engine.world().Find("InB"), nullptr);
  EXPECT_NE(engine.world().Find("Keeper"), nullptr);
  EXPECT_EQ(kid->parent(), keeper);
  // One entry for each finished load: A at once, B additively, then B again on its own.
  EXPECT_EQ(loadedEvents, (std::vector<std::string>{"A", "B", "B"}));

  engine.scenes().LoadScene(2);  // a broken scene leaves the running one in place
  Frame();
  EXPECT_EQ(engine.scenes().GetActiveScene()->name, "B");
  // The error ends up in the log instead of leaving Frame as an exception.
  EXPECT_TRUE(log.Contains("unknown component type 'Nope'"));
  for (int broken : {3, 4}) {  // an overflowing number; a value of the wrong kind
    engine.scenes().LoadScene(broken);
    Frame();
    EXPECT_EQ(engine.scenes().GetActiveScene()->name, "B") << broken;
  }
  // Column 63, counted from 1, is where 1e400 starts in the single line of overflow.json.
  EXPECT_TRUE(log.Contains("overflow.json:1:63: the number 1e400 is too large"));
  EXPECT_TRUE(log.Contains("careless.json: object 'C': Careless: text:"));
  // The build list ends at index 4.
  engine.scenes().LoadScene(7);
  Frame();
  EXPECT_TRUE(log.Contains("no scene with build index 7"));
}

}  // namespace
}  // namespace test
}  // namespace vellaby
