#pragma once
// The game window: an SDL window that resizes, toggles fullscreen with F11, and feeds the pointer
// and keys into the engine's input (y up from the bottom, as the game reads it).

#include <memory>
#include <string>

#include "platform/input/input.h"

struct SDL_Window;
struct SDL_Renderer;

namespace vellaby {

class Engine;

class Window : public InputSource {
 public:
  /// Opens the window; null with `error` set when there is no display.
  static std::unique_ptr<Window> Open(const std::string& title, int width, int height,
                                      std::string* error);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Reads the window's events into `input`; a close request asks the engine to quit.
  void Pump(uint64_t frame, InputState& input) override;
  /// Shows the frame the renderer drew (vsync paces the loop).
  void Present();
  void ToggleFullscreen();

  SDL_Window* sdlWindow() const { return window_; }
  SDL_Renderer* sdlRenderer() const { return renderer_; }
  /// The drawable size in pixels (differs from the window size on HiDPI screens).
  void DrawableSize(int& w, int& h) const;
  void SetEngine(Engine* engine) { engine_ = engine; }
  /// With a script, the window's own pointer and keys are ignored and the script's are used.
  void SetScript(InputSource* script) { script_ = script; }

 private:
  Window() = default;
  Vec2 ToScreen(int x, int y) const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  Engine* engine_ = nullptr;
  InputSource* script_ = nullptr;
};

}  // namespace vellaby
