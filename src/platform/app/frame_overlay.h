#pragma once
// The frame-time overlay: F3 shows, in the top-left corner of the game area, what the frames of
// the last quarter second cost: the work of a frame in milliseconds (on average and at worst,
// without the wait for the display), the draw calls and world sprites of a frame, and the
// milliseconds of its physics steps. Off by default. It draws only where pixels are drawn (a
// window, an offscreen screenshot); a headless run still takes the key, so a script and the
// state dump can check it.

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/json.h"
#include "platform/render/renderer.h"

namespace vellaby {

class FrameOverlay final : public EngineSystem, public ScreenLayer {
 public:
  /// Made as an engine service: `engine.Service<FrameOverlay>()`.
  explicit FrameOverlay(Engine& engine);
  ~FrameOverlay() override;
  FrameOverlay(const FrameOverlay&) = delete;
  FrameOverlay& operator=(const FrameOverlay&) = delete;

  bool visible() const { return visible_; }
  void SetVisible(bool on);
  /// Told by the frame loop the real seconds a frame's work took.
  void FrameTimed(double seconds);

  /// The figures as last shown, a line each; empty until a first quarter second was measured.
  const std::vector<std::string>& lines() const { return lines_; }
  /// The "overlay" member of the state dump.
  Json DumpMember() const;

  void AfterInput() override;
  int layerOrder() const override;
  void Layout() override {}
  void Draw(RenderBackend& backend) override;

 private:
  /// What the frames since the last refresh added up to.
  struct Sums {
    int timedFrames = 0;
    double work = 0, worst = 0;
    int drawnFrames = 0;
    long long draws = 0, sprites = 0;
    double physics = 0;
  };
  void Sample(RenderBackend& backend);
  void Refresh();

  Engine& engine_;
  Renderer& renderer_;
  bool visible_ = false;
  Sums sums_;
  double windowStart_ = -1;  // real time of the engine's clock; below 0 until the first sample
  uint64_t sampledFrame_ = 0;
  std::vector<std::string> lines_;
  // The figures behind the lines, for the state dump.
  double frameMs_ = 0, worstMs_ = 0, physicsMs_ = 0, fps_ = 0;
  long long draws_ = 0, sprites_ = 0;
  std::string fontFile_;
};

}  // namespace vellaby
