// Finding components by type, the per-frame hooks a class overrides, and setting a component up
// before its first hook.
#include <gtest/gtest.h>

#include <functional>

#include "support/headless.h"

namespace vellaby::test {
namespace {

struct IHurt {
  virtual ~IHurt() = default;
  virtual int Hurt() const = 0;
};

/// A base without the macro, as Graphic or Collider2D are.
class Shape : public Component {
 public:
  int sides = 0;
};

class Circle : public Shape {
  VELLABY_COMPONENT(Circle)
};

class Square : public Shape, public IHurt {
  VELLABY_COMPONENT(Square)
 public:
  int Hurt() const override { return 4; }
};

/// The interface comes before Component, so its part does not start where Component's does.
class Spiky : public IHurt, public Component {
  VELLABY_COMPONENT(Spiky)
 public:
  int Hurt() const override { return 9; }
};

/// A subclass that does not declare itself: it is found as what it is all the same.
class Cube : public Square {
 public:
  int Hurt() const override { return 6; }
};

using ComponentTest = HeadlessTest;

TEST_F(ComponentTest, LookupsFindEveryClassDerivedFromTheTypeAskedFor) {
  // Two objects with the same classes in other orders: what one learns holds for the other.
  GameObject* a = Spawn("a");
  auto* circle = a->AddComponent<Circle>();
  auto* spiky = a->AddComponent<Spiky>();
  auto* square = a->AddComponent<Square>();
  auto* cube = a->AddComponent<Cube>();
  GameObject* b = Spawn("b");
  auto* cube2 = b->AddComponent<Cube>();
  auto* spiky2 = b->AddComponent<Spiky>();

  for (int pass = 0; pass < 2; ++pass) {  // the second pass reads the cached answers
    EXPECT_EQ(a->GetComponent<Shape>(), circle);
    EXPECT_EQ(a->GetComponents<Shape>(), (std::vector<Shape*>{circle, square, cube}));
    EXPECT_EQ(a->GetComponent<Square>(), square);
    EXPECT_EQ(a->GetComponent<Cube>(), cube);
    EXPECT_EQ(a->GetComponents<IHurt>(),
              (std::vector<IHurt*>{static_cast<IHurt*>(spiky), static_cast<IHurt*>(square),
                                   static_cast<IHurt*>(cube)}));
    std::vector<int> hurts;
    for (IHurt* h : a->GetComponents<IHurt>()) hurts.push_back(h->Hurt());
    EXPECT_EQ(hurts, (std::vector<int>{9, 4, 6}));
    EXPECT_EQ(b->GetComponent<Square>(), cube2) << "a Cube is a Square";
    EXPECT_EQ(b->GetComponent<IHurt>(), static_cast<IHurt*>(cube2));
    EXPECT_EQ(b->GetComponent<Spiky>(), spiky2);
    EXPECT_EQ(b->GetComponent<Circle>(), nullptr);
    EXPECT_EQ(b->GetComponent<Component>(), cube2);
  }
  EXPECT_EQ(FindObjectsOfType<IHurt>().size(), 5u);
  EXPECT_EQ(FindObjectOfType<Cube>(), cube);

  Destroy(square);
  EXPECT_EQ(a->GetComponents<IHurt>(),
            (std::vector<IHurt*>{static_cast<IHurt*>(spiky), static_cast<IHurt*>(cube)}));
  EXPECT_EQ(a->GetComponent<Square>(), cube) << "the one marked for destruction is passed over";
}

// --- hooks ---

std::vector<std::string>* g_trace = nullptr;
void Trace(const std::string& s) {
  if (g_trace) g_trace->push_back(s);
}

class Updater : public Component {
  VELLABY_COMPONENT(Updater)
 public:
  void Update() override { Trace(name() + ".Update"); }
};

class Later : public Component {
  VELLABY_COMPONENT(Later)
 public:
  void LateUpdate() override { Trace(name() + ".LateUpdate"); }
};

/// Overrides a hook its declared base does not, without declaring itself.
class Unmarked : public Later {
 public:
  void Update() override { Trace(name() + ".Update"); }
};

/// The override sits in a base without the macro.
class Stepper : public Component {
 public:
  void FixedUpdate() override { Trace(name() + ".FixedUpdate"); }
};
class Walker : public Stepper {
  VELLABY_COMPONENT(Walker)
};

/// Switches another object off from its Update.
class Switcher : public Component {
  VELLABY_COMPONENT(Switcher)
 public:
  Ref<GameObject> target;
  void Update() override {
    Trace(name() + ".Update");
    if (target) target->SetActive(false);
  }
};

class HookTest : public HeadlessTest {
 protected:
  HookTest() { g_trace = &trace; }
  ~HookTest() override { g_trace = nullptr; }
  std::vector<std::string> trace;
};

TEST_F(HookTest, EachHookReachesTheClassesThatOverrideItInCreationOrder) {
  Spawn("a")->AddComponent<Updater>();
  Spawn("b")->AddComponent<Later>();
  Spawn("c")->AddComponent<Unmarked>();
  Spawn("d")->AddComponent<Walker>();
  Spawn("e")->AddComponent<Updater>();
  engine.clock().SetFixedDeltaTime(0.02f);
  Frame(0.02);  // Start
  trace.clear();
  Frame(0.02);
  EXPECT_EQ(trace, (std::vector<std::string>{"d.FixedUpdate", "a.Update", "c.Update", "e.Update",
                                             "b.LateUpdate", "c.LateUpdate"}));
}

TEST_F(HookTest, AnObjectSwitchedOffByAnEarlierHookIsSkippedThisFrame) {
  GameObject* parent = Spawn("parent");
  auto* switcher = Spawn("s")->AddComponent<Switcher>();
  Spawn("u", Spawn("mid", parent))->AddComponent<Updater>();
  Frame();
  trace.clear();
  switcher->target = parent;
  Frame();
  EXPECT_EQ(trace, (std::vector<std::string>{"s.Update"}));
}

// --- setting up before the first hook ---

class Speedy : public Component {
  VELLABY_COMPONENT(Speedy)
 public:
  float speed = 1;
  float speedAtAwake = -1;
  float speedAtEnable = -1;
  void Awake() override { speedAtAwake = speed; }
  void OnEnable() override { speedAtEnable = speed; }
};

class TakesCallback : public Component {
  VELLABY_COMPONENT(TakesCallback)
 public:
  explicit TakesCallback(std::function<void()> f) : callback(std::move(f)) {}
  std::function<void()> callback;
};

TEST_F(ComponentTest, FieldsSetBeforeTheFirstHookAreWhatAwakeSees) {
  GameObject* o = Spawn("o");
  bool attachedAsleep = false;
  auto* s = o->AddComponent<Speedy>([&](Speedy& sp) {
    sp.speed = 3;
    attachedAsleep = sp.gameObject() == o && !sp.awoken();
  });
  EXPECT_TRUE(attachedAsleep);
  EXPECT_EQ(s->speedAtAwake, 3);
  EXPECT_EQ(s->speedAtEnable, 3);

  // On an inactive object the component waits for activation, as any other would.
  GameObject* off = Spawn("off");
  off->SetActive(false);
  auto* late = off->AddComponent<Speedy>([](Speedy& sp) { sp.speed = 5; });
  EXPECT_FALSE(late->awoken());
  off->SetActive(true);
  EXPECT_EQ(late->speedAtAwake, 5);

  // A callable a constructor takes is still a constructor argument.
  int called = 0;
  auto* t = o->AddComponent<TakesCallback>([&] { ++called; });
  t->callback();
  EXPECT_EQ(called, 1);
}

}  // namespace
}  // namespace vellaby::test
