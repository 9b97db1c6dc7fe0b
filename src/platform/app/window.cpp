#include "platform/app/window.h"

#include <SDL.h>
#include <SDL_image.h>

#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace vellaby {
namespace {

KeyCode FromSdl(SDL_Keycode k) {
  switch (k) {
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_AC_BACK: return KeyCode::Escape;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_F3: return KeyCode::F3;
    case SDLK_F11: return KeyCode::F11;
    case SDLK_PAUSE: return KeyCode::Pause;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    default: break;
  }
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
  return KeyCode::None;
}

}  // namespace

std::unique_ptr<Window> Window::Open(const std::string& title, int width, int height,
                                     std::string* error) {
  WindowGeometry g;
  g.width = width;
  g.height = height;
  return Open(title, g, error);
}

std::unique_ptr<Window> Window::Open(const std::string& title, const WindowGeometry& asked,
                                     std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  // Controllers are a bonus: without them the game still plays with the pointer and keys.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    Log::Warning("no game controllers: {}", SDL_GetError());
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  std::vector<DisplayArea> displays;
  for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(i, &r) == 0) displays.push_back({r.x, r.y, r.w, r.h});
  }
  const WindowGeometry g = FitOnDisplays(asked, displays);
  std::unique_ptr<Window> w(new Window());
  w->windowed_ = g;
  w->windowed_.fullscreen = false;
  const int x = g.hasPosition ? g.x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
  const int y = g.hasPosition ? g.y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (g.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w->window_ = SDL_CreateWindow(title.c_str(), x, y, g.width, g.height, flags);
  if (!w->window_) {
    if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!w->renderer_) {
    if (error) *error = std::string("cannot draw in the window: ") + SDL_GetError();
    return nullptr;
  }
  return w;
}

void Window::NoteWindowedGeometry() {
  const Uint32 f = SDL_GetWindowFlags(window_);
  if (f & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MINIMIZED |
           SDL_WINDOW_MAXIMIZED))
    return;
  SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
  SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  windowed_.hasPosition = true;
}

WindowGeometry Window::Geometry() const {
  // Without a window manager no move is ever reported: where the window is now is read here.
  const_cast<Window*>(this)->NoteWindowedGeometry();
  WindowGeometry g = windowed_;
  g.fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  return g;
}

bool Window::LoadCursor(const std::string& svgPath, int size) {
  SDL_RWops* rw = SDL_RWFromFile(svgPath.c_str(), "rb");
  SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, size, size) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!s) {
    Log::Warning("{}: the game's cursor cannot be drawn ({}); the system arrow stays", svgPath,
                 SDL_GetError());
    return false;
  }
  SDL_Cursor* c = SDL_CreateColorCursor(s, s->w / 2, s->h / 2);
  SDL_FreeSurface(s);
  if (!c) {
    Log::Warning("the game's cursor cannot be made: {}", SDL_GetError());
    return false;
  }
  if (gameCursor_) SDL_FreeCursor(gameCursor_);
  gameCursor_ = c;
  if (!arrowCursor_) arrowCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  gameCursorShown_ = false;
  ShowGameCursor(true);
  return true;
}

void Window::ShowGameCursor(bool game) {
  if (!gameCursor_ || game == gameCursorShown_) return;
  gameCursorShown_ = game;
  SDL_SetCursor(game ? gameCursor_ : (arrowCursor_ ? arrowCursor_ : SDL_GetDefaultCursor()));
}

void Window::ShowError(const std::string& title, const std::string& message, const Window* parent) {
  // Before the window opens, SDL's video is brought up for the box, so that the desktop's own
  // driver draws it rather than a helper program that may not be installed.
  const bool video = !parent && SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(),
                               parent ? parent->window_ : nullptr) != 0)
    Log::Warning("the error cannot be shown in a message box: {}", SDL_GetError());
  if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Window::~Window() {
  if (gameCursor_) {
    SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_FreeCursor(gameCursor_);
  }
  if (arrowCursor_) SDL_FreeCursor(arrowCursor_);
  pads_.CloseAll();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::DrawableSize(int& w, int& h) const { SDL_GetRendererOutputSize(renderer_, &w, &h); }

Vec2 Window::ToScreen(int x, int y) const {
  // Events come in window points; the game works in drawable pixels with y up.
  int ww, wh, dw, dh;
  SDL_GetWindowSize(window_, &ww, &wh);
  DrawableSize(dw, dh);
  float sx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
  float sy = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1.0f;
  return {static_cast<float>(x) * sx, static_cast<float>(dh) - static_cast<float>(y) * sy};
}

void Window::ToggleFullscreen() {
  bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void Window::Pump(uint64_t frame, InputState& input) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // Under a script the window's own keys that only change the view (fullscreen, the frame-time
    // overlay) still work; everything the game reads comes from the script.
    const bool key = e.type == SDL_KEYDOWN || e.type == SDL_KEYUP;
    const bool viewKey = key && (e.key.keysym.sym == SDLK_F11 || e.key.keysym.sym == SDLK_F3);
    // Under a script the controllers still come and go, but their buttons are the script's.
    if (pads_.Handle(e, input, script_ == nullptr)) continue;
    if (script_ && (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP ||
                    e.type == SDL_MOUSEMOTION || (key && !viewKey)))
      continue;
    switch (e.type) {
      case SDL_QUIT:
        if (engine_) engine_->RequestQuit();
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) input.PointerDown(ToScreen(e.button.x, e.button.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) input.PointerUp(ToScreen(e.button.x, e.button.y));
        break;
      case SDL_MOUSEMOTION: input.PointerMove(ToScreen(e.motion.x, e.motion.y)); break;
      case SDL_KEYDOWN:
        if (e.key.repeat) break;
        if (e.key.keysym.sym == SDLK_F11) ToggleFullscreen();
        input.KeyDown(FromSdl(e.key.keysym.sym));
        break;
      case SDL_KEYUP: input.KeyUp(FromSdl(e.key.keysym.sym)); break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED: {
            int w, h;
            DrawableSize(w, h);
            if (engine_) engine_->SetScreenSize(w, h);
            NoteWindowedGeometry();
            break;
          }
          case SDL_WINDOWEVENT_MOVED: NoteWindowedGeometry(); break;
          // Under a script the focus is the script's too, so a run does not pause on its own.
          case SDL_WINDOWEVENT_FOCUS_LOST:
            if (script_) input.ReleaseAll();
            else input.FocusLost();
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            if (engine_) engine_->SetApplicationPaused(true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
            if (engine_) engine_->SetApplicationPaused(false);
            break;
          default: break;
        }
        break;
      default: break;
    }
  }
  if (script_) script_->Pump(frame, input);
}

void Window::Present() { SDL_RenderPresent(renderer_); }

}  // namespace vellaby
