#include "platform/app/window.h"

#include <SDL.h>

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
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  std::unique_ptr<Window> w(new Window());
  w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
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

Window::~Window() {
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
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
            break;
          }
          case SDL_WINDOWEVENT_FOCUS_LOST: input.ReleaseAll(); break;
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
