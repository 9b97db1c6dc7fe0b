#pragma once
// HintRecorder: what the level in play has been fed since its scene started, so that a search
// can play the same level to the same point: each frame's step (a window's frames vary) and the
// pointer, key and controller events, in the form of an input script. It stands between the
// engine's input and the real source (the window or a script), passes everything through and
// writes down what changed; the level's HUD starts a new recording when the level loads.

#include <array>

#include "platform/core/engine.h"
#include "platform/core/json.h"
#include "platform/input/input.h"

namespace vellaby {

class HintRecorder : public EngineSystem, public InputSource {
 public:
  explicit HintRecorder(Engine& engine) : engine_(engine) {}
  ~HintRecorder() override;
  static HintRecorder& Of(Engine& engine) { return engine.Service<HintRecorder>(); }

  /// Puts the recorder between the engine's input and its source as it is now.
  void Wrap();
  /// Gives the input its own source back.
  void Unwrap();
  bool wrapped() const { return wrapped_; }

  /// Starts a new recording from the next frame on (called as a level's scene loads).
  void Restart();
  bool recording() const { return recording_; }
  /// The events, frames counted from the first frame after Restart.
  const Json& events() const { return events_; }
  const std::vector<double>& steps() const { return steps_; }
  /// The fixed-step accumulator at Restart.
  double phase() const { return phase_; }
  /// Frames recorded.
  int frames() const { return static_cast<int>(steps_.size()); }
  /// The pointer as last seen, in fractions of the window.
  Vec2 pointer() const { return lastPointer_; }

  void Pump(uint64_t frame, InputState& input) override;

 private:
  void Note(InputState& input);
  Json At(const char* what, Vec2 fraction) const;

  Engine& engine_;
  InputSource* inner_ = nullptr;
  bool wrapped_ = false;
  bool recording_ = false;
  Json events_ = Json::array();
  std::vector<double> steps_;
  double phase_ = 0;
  double lastTime_ = 0;
  Vec2 lastPointer_{};
  std::array<float, static_cast<size_t>(PadAxis::Count)> axes_{};
  int pads_ = 0;
};

}  // namespace vellaby
