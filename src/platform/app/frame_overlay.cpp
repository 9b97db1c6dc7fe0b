#include "platform/app/frame_overlay.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "platform/render/fonts.h"
#include "platform/render/screen.h"

namespace vellaby {
namespace {

// Figures that change every frame cannot be read; a quarter second of them averaged can.
constexpr double kRefreshSeconds = 0.25;
constexpr const char* kOverlayFont = "DejaVuSansMono-Bold";

}  // namespace

FrameOverlay::FrameOverlay(Engine& engine) : engine_(engine), renderer_(engine.Service<Renderer>()) {
  engine.AddSystem(this);
  renderer_.Register(this);
}

FrameOverlay::~FrameOverlay() {
  // The renderer was made first, so it is still there.
  renderer_.Unregister(this);
  engine_.RemoveSystem(this);
}

void FrameOverlay::SetVisible(bool on) {
  if (on == visible_) return;
  visible_ = on;
  sums_ = {};
  windowStart_ = -1;
  lines_.clear();
  if (auto* physics = engine_.FindService<PhysicsWorld>()) physics->SetTimed(on);
}

void FrameOverlay::AfterInput() {
  if (InputState::Of(engine_).GetKeyDown(KeyCode::F3)) SetVisible(!visible_);
}

int FrameOverlay::layerOrder() const { return std::numeric_limits<int>::max(); }

void FrameOverlay::FrameTimed(double seconds) {
  if (!visible_) return;
  ++sums_.timedFrames;
  sums_.work += seconds;
  sums_.worst = std::max(sums_.worst, seconds);
}

void FrameOverlay::Sample(RenderBackend& backend) {
  // A screenshot draws the frame again; it is still one frame.
  const uint64_t frame = engine_.clock().frameCount();
  if (frame == sampledFrame_) return;
  sampledFrame_ = frame;
  const double now = engine_.clock().unscaledTime();
  if (windowStart_ < 0) {
    // The first quarter second starts at the end of this frame.
    windowStart_ = now;
    sums_ = {};
    return;
  }
  ++sums_.drawnFrames;
  // Every layer below this one has drawn by now; the overlay's own draws are not counted.
  sums_.draws += backend.drawCalls();
  sums_.sprites += renderer_.spritesDrawn();
  // The physics world may be made after the overlay was switched on (the first level's bodies).
  if (auto* physics = engine_.FindService<PhysicsWorld>()) {
    physics->SetTimed(true);
    sums_.physics += physics->stepSecondsThisFrame();
  }
  if (now - windowStart_ >= kRefreshSeconds) {
    Refresh();
    windowStart_ = now;
  }
}

void FrameOverlay::Refresh() {
  const Sums& s = sums_;
  const double elapsed = engine_.clock().unscaledTime() - windowStart_;
  const double drawn = std::max(1, s.drawnFrames);
  frameMs_ = s.timedFrames > 0 ? s.work / s.timedFrames * 1000.0 : 0.0;
  worstMs_ = s.worst * 1000.0;
  fps_ = elapsed > 0 ? s.drawnFrames / elapsed : 0.0;
  draws_ = static_cast<long long>(static_cast<double>(s.draws) / drawn + 0.5);
  sprites_ = static_cast<long long>(static_cast<double>(s.sprites) / drawn + 0.5);
  physicsMs_ = s.physics / drawn * 1000.0;
  lines_ = {fmt::format("frame   {:6.2f} ms   worst {:6.2f} ms   {:3.0f} fps", frameMs_, worstMs_, fps_),
            fmt::format("draws   {:6d}      sprites {:6d}", draws_, sprites_),
            fmt::format("physics {:6.2f} ms", physicsMs_)};
  sums_ = {};
}

void FrameOverlay::Draw(RenderBackend& backend) {
  if (!visible_) return;
  Sample(backend);
  if (lines_.empty()) return;
  const PixelRect view = Letterbox(engine_.screenWidth(), engine_.screenHeight());
  if (fontFile_.empty())
    fontFile_ = FontLibrary::Shared().Resolve(kOverlayFont, engine_.resources().root());
  TextRun run;
  run.fontFile = fontFile_;
  run.pixelSize = std::clamp(static_cast<int>(view.h / 40), 12, 40);
  for (const std::string& l : lines_) run.text += (run.text.empty() ? "" : "\n") + l;
  const Vec2 size = backend.TextSize(run);
  if (size.x <= 0) return;
  const float pad = static_cast<float>(run.pixelSize) * 0.5f;
  const PixelRect box{view.x + pad, view.y + view.h - pad - size.y - 2 * pad, size.x + 2 * pad,
                      size.y + 2 * pad};
  backend.FillRect(box, {0.0f, 0.0f, 0.0f, 0.62f});
  const Vec2 o{box.x + pad, box.y + pad};
  const Vec2 quad[4] = {o, {o.x + size.x, o.y}, {o.x + size.x, o.y + size.y}, {o.x, o.y + size.y}};
  backend.DrawText(run, quad, {0.85f, 1.0f, 0.75f, 1.0f});
}

Json FrameOverlay::DumpMember() const {
  return {{"visible", visible_}, {"frameMs", frameMs_}, {"worstMs", worstMs_},  {"fps", fps_},
          {"draws", draws_},     {"sprites", sprites_}, {"physicsMs", physicsMs_}};
}

}  // namespace vellaby
