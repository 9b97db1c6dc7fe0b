#include "platform/app/window.h"

#include <SDL.h>
#include <SDL_image.h>
#include <dlfcn.h>
#include <signal.h>

#include <vector>

#include "platform/core/engine.h"
#include "platform/core/file_reader.h"
#include "platform/core/json.h"
#include "platform/core/log.h"

// Last: it brings Xlib's macros, of which None is also a name of the game's.
#include <SDL_syswm.h>
#undef None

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
  // hasPosition stays false, so a window opened by size alone is centred.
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
  const WindowGeometry g = FitOnDisplays(asked, Displays());
  std::unique_ptr<Window> w(new Window());
  w->asked_ = asked;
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
  if (g.hasPosition && !g.fullscreen) {
    w->placing_ = true;
    w->placeUntil_ = SDL_GetTicks64() + kPlacingMs;
    w->SettlePlacement();
  }
  return w;
}

std::vector<DisplayArea> Window::Displays() {
  std::vector<DisplayArea> displays;
  for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(i, &r) == 0) displays.push_back({r.x, r.y, r.w, r.h});
  }
  return displays;
}

void Window::SettlePlacement() {
  // A window manager puts the frame, not the client area, where the window was asked to open,
  // so a window opened at its saved place would land a title bar lower every start. Once the
  // frame is known the client area is moved back to the saved place, frame and all on the
  // display; a window the player moves afterwards stays where they put it.
  if (!placing_) return;
  if (SDL_GetTicks64() > placeUntil_ || placeMoves_ >= kPlacingMoves) {
    placing_ = false;
    return;
  }
  FrameBorders frame;
  if (SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0)
    frame = {};
  const WindowGeometry want = FitOnDisplays(asked_, Displays(), frame);
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  SDL_GetWindowSize(window_, &width, &height);
  if (x == want.x && y == want.y && width == want.width && height == want.height) return;
  ++placeMoves_;
  if (width != want.width || height != want.height) SDL_SetWindowSize(window_, want.width, want.height);
  SDL_SetWindowPosition(window_, want.x, want.y);
  NoteWindowedGeometry();
}

void Window::NoteWindowedGeometry() {
  // In these states the size and position are the desktop's choice, not the player's, so the last
  // windowed values are left alone.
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
  // SDL's desktop fullscreen flag contains the plain fullscreen bit, so either mode counts as
  // fullscreen.
  g.fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  return g;
}

bool Window::LoadCursor(const std::string& svgPath, int size) {
  std::string svg;
  if (FileRead read = ReadRegularFile(svgPath, kContentFileCap, svg); !read) {
    Log::Warning("{}: the game's cursor cannot be drawn ({}); the system arrow stays", svgPath, read.reason);
    return false;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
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
  // The frame loop calls this each frame; SDL is only touched when the choice changes. Without a
  // loaded game cursor it does nothing.
  if (!gameCursor_ || game == gameCursorShown_) return;
  gameCursorShown_ = game;
  SDL_SetCursor(game ? gameCursor_ : (arrowCursor_ ? arrowCursor_ : SDL_GetDefaultCursor()));
}

void Window::ShowError(const std::string& title, const std::string& message, const Window* parent) {
  // Before the window opens, SDL's video is brought up for the box, so that the desktop's own
  // driver draws it rather than a helper program that may not be installed.
  const bool video = !parent && SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  // The box runs a loop of its own that never reads SDL's quit event, so SDL's handlers for
  // SIGTERM and SIGINT (which only queue that event) would leave it up for ever: while it shows,
  // either signal ends the game as it would any program.
  struct sigaction plain {}, oldTerm {}, oldInt {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(SIGTERM, &plain, &oldTerm);
  sigaction(SIGINT, &plain, &oldInt);
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(),
                               parent ? parent->window_ : nullptr) != 0)
    Log::Warning("the error cannot be shown in a message box: {}", SDL_GetError());
  sigaction(SIGTERM, &oldTerm, nullptr);
  sigaction(SIGINT, &oldInt, nullptr);
  if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Window::~Window() {
  // Teardown runs from dependents to what they rest on: cursors and pads, then the renderer, then
  // its window, and the SDL subsystems last.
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
  // In a 640x360 window with 1280x720 drawable pixels both scales are 2, so the point (100, 50)
  // becomes (200, 620). A window size of zero falls back to a scale of 1 instead of dividing by
  // zero.
  float sx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
  float sy = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1.0f;
  return {static_cast<float>(x) * sx, static_cast<float>(dh) - static_cast<float>(y) * sy};
}

void Window::ToggleFullscreen() {
  bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (!full) NoteWindowedGeometry();
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (full) {
    // Back to the window it was, said outright: with no window manager to restore it, SDL
    // would keep the size the fullscreen switch gave it.
    SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
    if (windowed_.hasPosition) SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  }
  revalidateFrames_ = kRevalidateFrames;
}

void Window::Pump(uint64_t frame, InputState& input) {
  // A press or release of the pointer ends the pointer's part of a frame: the motion and buttons
  // after it stay queued for the next frame, so the frame that sees a press sees it where it
  // happened. At a low frame rate a quick drag's press and its first moves arrive together, and
  // read in one go the press would seem to start where the pointer had already gone.
  SDL_PumpEvents();
  SDL_Event e;
  bool pointerEdge = false;
  while (SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    const bool pointerEvent =
        e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEMOTION;
    if (pointerEdge && pointerEvent) break;
    if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) break;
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
        if (e.button.button == SDL_BUTTON_LEFT) {
          input.PointerDown(ToScreen(e.button.x, e.button.y));
          pointerEdge = true;
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) {
          input.PointerUp(ToScreen(e.button.x, e.button.y));
          pointerEdge = true;
        }
        break;
      case SDL_DROPFILE:
        if (e.drop.file) {
          input.DropFile(e.drop.file);
          SDL_free(e.drop.file);
        }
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
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            FollowDrawableSize();
            NoteWindowedGeometry();
            break;
          case SDL_WINDOWEVENT_MOVED:
            SettlePlacement();
            NoteWindowedGeometry();
            break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_EXPOSED: SettlePlacement(); break;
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
  // The drawable is read every frame, not only on a size event: without a window manager a
  // fullscreen switch may resize it with no event, or before the event's size is the real one,
  // and the letterbox and the pointer must follow the pixels there are.
  FollowDrawableSize();
  if (script_) {
    script_->Pump(frame, input);
    // A script's F11 is the key's: it switches the window as a player's press would.
    if (input.GetKeyDown(KeyCode::F11)) ToggleFullscreen();
  }
}

Json Window::DumpMember() const {
  int x = 0, y = 0, w = 0, h = 0, dw = 0, dh = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  SDL_GetWindowSize(window_, &w, &h);
  DrawableSize(dw, dh);
  FrameBorders frame;
  if (SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0) frame = {};
  return Json{{"x", x}, {"y", y}, {"width", w}, {"height", h}, {"drawableWidth", dw}, {"drawableHeight", dh},
              {"fullscreen", (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0},
              {"frame", Json{{"top", frame.top}, {"left", frame.left}, {"bottom", frame.bottom}, {"right", frame.right}}}};
}

void Window::FollowDrawableSize() {
  int w = 0, h = 0;
  DrawableSize(w, h);
  if (w > 0 && h > 0 && (w != drawnW_ || h != drawnH_)) {
    drawnW_ = w;
    drawnH_ = h;
    revalidateFrames_ = kRevalidateFrames;
    if (engine_) engine_->SetScreenSize(w, h);
  }
  // The renderer resets its viewport on the size event alone, and the GL driver resizes its
  // buffers only when a viewport is set after the window really has its new size; without a
  // window manager that comes after the event, and the picture stays at the old size, cut
  // off. For a while after every change the viewport is set again (twice, since setting an
  // unchanged one does nothing), so the buffers follow once the display has caught up.
  if (revalidateFrames_ > 0) {
    --revalidateFrames_;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderSetViewport(renderer_, &one);
    SDL_RenderSetViewport(renderer_, nullptr);
    if (revalidateFrames_ == kRevalidateFrames - kWindowManagerFrames) MatchUnmanagedWindow();
  }
}

#ifndef __EMSCRIPTEN__  // a page has no X display: its canvas is sized by the browser
namespace {

// The few Xlib calls the fullscreen switch needs on a display with no window manager, taken
// from the library SDL has loaded already, so that the game links no X library of its own and
// runs where there is none.
struct Xlib {
  using GetGeometry = int (*)(Display*, ::Window, ::Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);
  using TranslateCoordinates = int (*)(Display*, ::Window, ::Window, int, int, int*, int*, ::Window*);
  using QueryTree = int (*)(Display*, ::Window, ::Window*, ::Window*, ::Window**, unsigned*);
  using Free = int (*)(void*);
  using MoveResizeWindow = int (*)(Display*, ::Window, int, int, unsigned, unsigned);
  using Flush = int (*)(Display*);
  GetGeometry getGeometry = nullptr;
  TranslateCoordinates translateCoordinates = nullptr;
  QueryTree queryTree = nullptr;
  Free free = nullptr;
  MoveResizeWindow moveResizeWindow = nullptr;
  Flush flush = nullptr;

  static const Xlib* Get() {
    static const Xlib loaded = [] {
      Xlib x;
      void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
      if (!lib) return x;
      x.getGeometry = reinterpret_cast<GetGeometry>(dlsym(lib, "XGetGeometry"));
      x.translateCoordinates = reinterpret_cast<TranslateCoordinates>(dlsym(lib, "XTranslateCoordinates"));
      x.queryTree = reinterpret_cast<QueryTree>(dlsym(lib, "XQueryTree"));
      x.free = reinterpret_cast<Free>(dlsym(lib, "XFree"));
      x.moveResizeWindow = reinterpret_cast<MoveResizeWindow>(dlsym(lib, "XMoveResizeWindow"));
      x.flush = reinterpret_cast<Flush>(dlsym(lib, "XFlush"));
      return x;
    }();
    const bool all = loaded.getGeometry && loaded.translateCoordinates && loaded.queryTree && loaded.free &&
                     loaded.moveResizeWindow && loaded.flush;
    return all ? &loaded : nullptr;
  }
};

}  // namespace

void Window::MatchUnmanagedWindow() {
  // SDL switches fullscreen by asking the window manager and takes the new size as done. With
  // no window manager nobody acts: SDL draws for the display's size into a window still at the
  // old one. A window whose parent is the root (no manager framed it) and that is not where SDL
  // believes it is, a few frames after the switch, is put there here.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return;
  const Xlib* x = Xlib::Get();
  if (!x) return;
  Display* display = info.info.x11.display;
  const ::Window win = info.info.x11.window;
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!x->queryTree(display, win, &root, &parent, &children, &count)) return;
  if (children) x->free(children);
  if (parent != root) return;  // a window manager holds it
  ::Window ignored = 0;
  int gx = 0, gy = 0, rx = 0, ry = 0;
  unsigned gw = 0, gh = 0, border = 0, depth = 0;
  if (!x->getGeometry(display, win, &ignored, &gx, &gy, &gw, &gh, &border, &depth)) return;
  if (!x->translateCoordinates(display, win, root, 0, 0, &rx, &ry, &ignored)) return;
  int wx = 0, wy = 0, ww = 0, wh = 0;
  SDL_GetWindowPosition(window_, &wx, &wy);
  SDL_GetWindowSize(window_, &ww, &wh);
  if (ww <= 0 || wh <= 0) return;
  if (rx == wx && ry == wy && static_cast<int>(gw) == ww && static_cast<int>(gh) == wh) return;
  Log::Info("no window manager moved the window: it is put at {},{} {}x{} itself", wx, wy, ww, wh);
  x->moveResizeWindow(display, win, wx, wy, static_cast<unsigned>(ww), static_cast<unsigned>(wh));
  x->flush(display);
  revalidateFrames_ = kRevalidateFrames - kWindowManagerFrames - 1;  // the buffers follow again
}
#else
void Window::MatchUnmanagedWindow() {}
#endif

void Window::Present() { SDL_RenderPresent(renderer_); }

}  // namespace vellaby
