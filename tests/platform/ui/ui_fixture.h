#pragma once
// Widgets built in code for the UI tests, and a pointer and keys the test works by hand.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "support/headless.h"

namespace vellaby::test {

/// Pointer events for the next frame, fed as the frame reads its input.
class HandPointer : public InputSource {
 public:
  void Pump(uint64_t, InputState& in) override {
    auto steps = std::move(next_);
    next_.clear();
    for (auto& s : steps) s(in);
  }
  void Down(Vec2 p) { next_.push_back([p](InputState& in) { in.PointerDown(p); }); }
  void Move(Vec2 p) { next_.push_back([p](InputState& in) { in.PointerMove(p); }); }
  void Up(Vec2 p) { next_.push_back([p](InputState& in) { in.PointerUp(p); }); }
  /// A key pressed this frame (and let go the next time anything is fed).
  void Key(KeyCode k) {
    next_.push_back([k](InputState& in) {
      in.KeyUp(k);
      in.KeyDown(k);
    });
  }

 private:
  std::vector<std::function<void(InputState&)>> next_;
};

class UiTest : public HeadlessTest {
 protected:
  UiTest() { InputState::Of(engine).SetSource(&pointer); }
  ~UiTest() override { InputState::Of(engine).SetSource(nullptr); }

  void SetWindow(int w, int h) { engine.SetScreenSize(w, h); }

  GameObject* MakeCanvas(const std::string& name = "Canvas", int order = 0) {
    GameObject* c = Spawn(name);
    c->AddComponent<Canvas>()->sortingOrder = order;
    return c;
  }

  /// A widget under `parent` with the given rect.
  GameObject* Widget(GameObject* parent, const std::string& name, Vec2 amin, Vec2 amax, Vec2 pos,
                     Vec2 size, Vec2 pivot = {0.5f, 0.5f}) {
    GameObject* o = Spawn(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->SetPivot(pivot);
    rt->SetAnchors(amin, amax);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return o;
  }
  GameObject* Box(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size) {
    return Widget(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
  }

  /// A click (down, then up a frame later) at drawable pixels.
  void Click(Vec2 p) {
    pointer.Down(p);
    Frame();
    pointer.Up(p);
    Frame();
  }

  static Vec2 Corner(GameObject* o, int i) {
    Vec2 q[4];
    o->GetComponent<RectTransform>()->ScreenCorners(q);
    return q[i];
  }

  HandPointer pointer;
};

}  // namespace vellaby::test
