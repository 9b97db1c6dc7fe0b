// Calls wired in content (a button's onClick, a slider's onValueChanged) are checked when the
// file loads: a message no component of the target answers would do nothing when the event
// fires, so it is a content error naming the file, the object, the field and the message.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/component_registry.h"
#include "platform/core/content_error.h"
#include "platform/ui/button.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {

/// Handles "Open" from its constructor, as components do.
class Door : public Component {
  VELLABY_COMPONENT(Door)
 public:
  Door() { Listen("Open", &Door::Open); }
  void Open() { ++opened; }
  int opened = 0;
};

/// Registers its handler only in Awake, having said so from its constructor.
class LateDoor : public Component {
  VELLABY_COMPONENT(LateDoor)
 public:
  LateDoor() { ListensLater("Open"); }
  void Awake() override {
    Listen("Open", [this](const MessageArg&) { ++opened; });
  }
  int opened = 0;
};

class WiredCallsTest : public HeadlessTest {
 protected:
  WiredCallsTest() {
    engine.registry().Add<Door>();
    engine.registry().Add<LateDoor>();
  }
  /// The content error loading `json` raises, or "" when it loads.
  std::string LoadError(const std::string& json) {
    try {
      LoadSceneJson(json);
    } catch (const ContentError& e) {
      return e.what();
    }
    return "";
  }
  /// A scene with a button wired to `message` on the object `target` (whose components are
  /// `targetComponents`).
  static std::string ButtonScene(const std::string& message, const std::string& targetComponents,
                                 const std::string& target = "gate") {
    return R"({"objects": [
      {"name": "Gate", "id": "gate", "components": [)" + targetComponents + R"(]},
      {"name": "Play", "components": [{"type": "Button", "onClick": [{"target": ")" + target +
           R"(", "message": ")" + message + R"("}]}]}]})";
  }
};

TEST_F(WiredCallsTest, EachKindOfWiringIsCheckedAgainstItsTargetsHandlers) {
  const std::string prefab = WriteTemp("gate.json", R"({"name": "GateRoot", "children": [
      {"name": "Inner", "id": "inner", "components": [{"type": "Door"}]},
      {"name": "Knob", "components": [{"type": "Button", "onClick": [{"target": "inner", "message": "Open"}]}]}]})");
  const std::string badPrefab = WriteTemp("bad_gate.json", R"({"name": "BadRoot", "children": [
      {"name": "Inner", "id": "inner", "components": [{"type": "Door"}]},
      {"name": "Knob", "components": [{"type": "Button", "onClick": [{"target": "inner", "message": "Opne"}]}]}]})");
  struct Case {
    const char* what;
    std::string json;
    const char* error;  // a part of the error, or "" when the file loads
  };
  const Case cases[] = {
      {"a button to a handler on another object", ButtonScene("Open", R"({"type": "Door"})"), ""},
      {"a misspelt message", ButtonScene("Opne", R"({"type": "Door"})"),
       "object 'Play': Button: onClick[0]: unknown message \"Opne\" for 'Gate' (it answers Open)"},
      {"a handler registered in Awake", ButtonScene("Open", R"({"type": "LateDoor"})"), ""},
      {"any one of the target's components may answer",
       ButtonScene("Open", R"({"type": "Image"}, {"type": "Door"})"), ""},
      {"a target that answers nothing", ButtonScene("Open", R"({"type": "Image"})"),
       "unknown message \"Open\" for 'Gate' (it answers none)"},
      {"a misspelt target", ButtonScene("Open", R"({"type": "Door"})", "gaet"), "no object has the id \"gaet\""},
      {"a call without a target",
       R"({"objects": [{"name": "Play", "components": [{"type": "Button", "onClick": [{"message": "Open"}]}]}]})",
       "Play': Button: onClick[0]: a call needs a \"target\""},
      {"a slider's value change",
       R"({"objects": [{"name": "Gate", "id": "gate", "components": [{"type": "Door"}]},
           {"name": "Volume", "components": [{"type": "Slider", "onValueChanged": [{"target": "gate", "message": "Shut"}]}]}]})",
       "object 'Volume': Slider: onValueChanged[0]: unknown message \"Shut\" for 'Gate'"},
      {"a prefab's own wiring", R"({"objects": [{"prefab": ")" + prefab + R"("}]})", ""},
      {"a misspelling inside a prefab names the prefab file",
       R"({"objects": [{"prefab": ")" + badPrefab + R"("}]})",
       "bad_gate.json: object 'BadRoot/Knob': Button: onClick[0]: unknown message \"Opne\" for 'Inner'"},
      {"a scene's call into an object inside a prefab instance",
       R"({"objects": [{"prefab": ")" + prefab + R"(", "id": "g"},
           {"name": "Play", "components": [{"type": "Button", "onClick": [{"target": "g/inner", "message": "Shut"}]}]}]})",
       "object 'Play': Button: onClick[0]: unknown message \"Shut\" for 'Inner'"},
      {"an override rewiring a prefab's button",
       R"({"objects": [{"prefab": ")" + prefab + R"(", "id": "g", "overrides": {
           "Knob:Button": {"onClick": [{"target": "g/inner", "message": "Slam"}]}}}]})",
       "override \"Knob:Button\": onClick[0]: unknown message \"Slam\" for 'Inner'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string error = LoadError(c.json);
    if (*c.error == '\0') {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      EXPECT_NE(error.find(".json"), std::string::npos) << "names the file: " << error;
    }
  }
}

TEST_F(WiredCallsTest, AWiredCallThatPassedTheCheckReachesItsHandler) {
  LoadSceneJson(ButtonScene("Open", R"({"type": "Door"}, {"type": "LateDoor"})"));
  GameObject* gate = engine.world().Find("Gate");
  Button* play = engine.world().Find("Play")->GetComponent<Button>();
  ASSERT_NE(play, nullptr);
  play->onClick.Invoke();
  EXPECT_EQ(gate->GetComponent<Door>()->opened, 1);
  EXPECT_EQ(gate->GetComponent<LateDoor>()->opened, 1);
}

}  // namespace
}  // namespace vellaby::test
