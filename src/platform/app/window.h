#pragma once
// The game window: an SDL window that resizes, toggles fullscreen with F11, and feeds the pointer,
// keys and game controllers into the engine's input (y up from the bottom, as the game reads
// it). It opens where it was left (window_state.h), shows the game's own cursor over the play
// field, and can put an error in front of a player who has no terminal.

#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/app/window_state.h"
#include "platform/core/json.h"
#include "platform/input/gamepads.h"
#include "platform/input/input.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Cursor;

namespace vellaby {

class Engine;

class Window : public InputSource {
 public:
  /// Opens the window; null with `error` set when there is no display.
  static std::unique_ptr<Window> Open(const std::string& title, int width, int height,
                                      std::string* error);
  /// Opens with a remembered geometry, fitted to the displays there are now.
  static std::unique_ptr<Window> Open(const std::string& title, const WindowGeometry& geometry,
                                      std::string* error);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Reads the window's events into `input`; a close request asks the engine to quit.
  void Pump(uint64_t frame, InputState& input) override;
  /// Shows the frame the renderer drew (vsync paces the loop).
  void Present();
  void ToggleFullscreen();
  /// The geometry to remember: the last windowed size and position, and whether it is fullscreen.
  WindowGeometry Geometry() const;

  /// Loads the game's cursor from an SVG file (hot spot at its centre); false, logged, when it
  /// cannot be made (the system arrow stays).
  bool LoadCursor(const std::string& svgPath, int size);
  /// The game's cursor (over the play field) or the system arrow (over the interface).
  void ShowGameCursor(bool game);
  bool showingGameCursor() const { return gameCursorShown_; }

  /// Puts an error in a message box in front of the window (or on its own with no window).
  static void ShowError(const std::string& title, const std::string& message,
                        const Window* parent = nullptr);
  int padCount() const { return pads_.count(); }
  /// The state dump's "window" member: where the client area is, its size and the drawable's,
  /// fullscreen, and the frame the window manager put around it.
  Json DumpMember() const;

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
  void NoteWindowedGeometry();
  void SettlePlacement();
  void FollowDrawableSize();
  static std::vector<DisplayArea> Displays();
  /// How long after opening, and how often, the window is moved back to its saved place.
  static constexpr uint64_t kPlacingMs = 3000;
  static constexpr int kPlacingMoves = 3;
  /// Frames after a size change in which the renderer's viewport is set again.
  static constexpr int kRevalidateFrames = 30;
  /// Frames a window manager is given to carry out a fullscreen switch before the game does.
  static constexpr int kWindowManagerFrames = 10;
  void MatchUnmanagedWindow();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  Engine* engine_ = nullptr;
  InputSource* script_ = nullptr;
  Gamepads pads_;
  WindowGeometry windowed_;  // the last size and position out of fullscreen
  WindowGeometry asked_;     // where it was to open: the saved client area
  bool placing_ = false;
  uint64_t placeUntil_ = 0;
  int placeMoves_ = 0;
  int drawnW_ = 0, drawnH_ = 0;  // the drawable size the engine was last told
  int revalidateFrames_ = 0;
  SDL_Cursor* gameCursor_ = nullptr;
  SDL_Cursor* arrowCursor_ = nullptr;
  bool gameCursorShown_ = false;
};

}  // namespace vellaby
