#include "app/game_app.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/bare_services.h"
#include "sim/components.h"
#include "sim/daily_cache.h"
#include "app/content_location.h"
#include "app/game_state_dump.h"
#include "app/scoped_install.h"
#include "app/second_game_notice.h"
#include "level/bow_manager.h"
#include "level/hint_door.h"
#include "level/hint_recorder.h"
#include "level/level_generator.h"
#include "level/level_state.h"
#include "platform/app/frame_overlay.h"
#include "platform/app/runner.h"
#include "platform/app/state_dump.h"
#include "platform/app/window.h"
#include "platform/app/window_state.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/audio/sdl_audio_backend.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/online/adjust_client.h"
#include "platform/online/analytics_events.h"
#include "platform/online/house_ads.h"
#include "platform/online/http_client.h"
#include "platform/online/online_services.h"
#include "platform/online/url_opener.h"
#include "platform/render/renderer.h"
#include "platform/render/screen.h"
#include "platform/render/sdl_backend.h"
#include "platform/storage/data_lock.h"
#include "platform/storage/pref_store.h"
#include "platform/ui/event_system.h"
#include "progress/game_constants.h"
#include "progress/game_context.h"
#include "progress/game_data.h"
#include "progress/pref_cipher.h"
#include "progress/theme_shop.h"
#include "progress/time_actions.h"
#include "screens/daily_card.h"
#include "screens/daily_gift_controller.h"
#include "screens/dialog_db.h"
#include "screens/dialogs_dump.h"
#include "screens/editor_screen.h"
#include "screens/workshop_levels.h"
#include "sim/level_prover.h"
#include "screens/loading_scene.h"
#include "screens/localize.h"
#include "screens/reward_popup_door.h"
#include "screens/screen_fader.h"
#include "screens/skin_shop_dialog.h"
#include "screens/toast.h"
#include "services/firebase_controller.h"
#include "services/house_ad_view.h"
#include "services/internet_checking.h"
#include "services/mediation_ads.h"
#include "sim/hint_finder.h"
#include "services/shared_levels.h"

namespace vellaby {
namespace fs = std::filesystem;

namespace {

// A windowed run may have been started from the desktop's launcher, with no terminal to read.
bool g_windowedRun = false;

void Complain(const std::string& line) {
  fmt::print(stderr, "vellaby: {}\n", line);
  if (g_windowedRun) Window::ShowError("Vellaby", line);
}

// The line for a terminal as it always reads, and a box in the player's words for a window.
void Complain(const std::string& line, const std::string& boxTitle, const std::string& boxText) {
  fmt::print(stderr, "vellaby: {}\n", line);
  if (g_windowedRun) Window::ShowError(boxTitle, boxText);
}

// A time the timed rewards can stamp and show: from 1970 to the last second of the year 9999.
bool IsClockTime(double seconds) {
  constexpr double kYear10000 = 253402300800.0;  // 10000-01-01T00:00:00Z
  return std::isfinite(seconds) && seconds >= 0 && seconds < kYear10000;
}

template <class T>
bool ParseNumber(const std::string& text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return (fs::path(xdg) / "vellaby").string();
  if (const char* home = std::getenv("HOME"); home && *home)
    return (fs::path(home) / ".local" / "share" / "vellaby").string();
  return "vellaby-data";
}

std::string DefaultContentDir(const char* argv0) {
  (void)argv0;  // the running executable is read from the system, not from argv[0]
  return FindContent().dir;
}

std::optional<int> ParseCommandLine(int argc, char** argv, AppOptions& out) {
  CLI::App app{"Vellaby: an archery puzzle game. Draw the bow, cut the ropes, rescue them all.",
               "vellaby"};
  std::string scene, frames, seed, now;
  bool version = false;
  app.add_flag("--version", version, "Print the version and the content folder in use, then stop");
  app.add_flag("--headless", out.headless, "Run without a window or sound, at a fixed frame step");
  app.add_option("--data-dir", out.dataDir, "Folder of the player's data (default: $XDG_DATA_HOME/vellaby)");
  app.add_option("--content", out.contentDir, "The content folder");
  app.add_option("--scene", scene, "Boot as usual, then go to build index N instead of the menu");
  app.add_option("--scene-file", out.sceneFile, "Load one scene file directly, without the boot");
  app.add_option("--play-level", out.playLevel, "Boot as usual, then play a level file (a player's level or one of content/levels)");
  app.add_option("--input", out.inputFile, "Scripted pointer and key events by frame (JSON)");
  app.add_option("--frames", frames, "Stop after N frames");
  app.add_flag("--until-outcome", out.untilOutcome,
               "Stop once the level is won or lost and its dialog shows (at most --frames, or 3 minutes of game time)");
  app.add_option("--dump-state", out.dumpState, "Write a JSON snapshot of the game's state at the end");
  app.add_option("--seed", seed, "The random seed");
  app.add_option("--now", now,
                 "The local clock in seconds since 1970 at the first frame; it then runs with the game's clock");
  app.add_option("--screenshot", out.screenshot, "Write a PNG of the last frame (windowed or offscreen)");
  app.add_option("--date", out.date, "The daily level's day, YYYY-MM-DD (default: today's, UTC)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    fmt::print("{}", app.help());
    return 0;
  } catch (const CLI::ParseError& e) {
    Complain(std::string(e.what()) + " (see vellaby --help)");
    return 2;
  }
  // An empty value is never what was meant: `--data-dir ""` would otherwise fall back to the
  // player's real folder and `--frames ""` run for ever. Flags take no value and are skipped.
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_type_size_max() == 0 || option->count() == 0) continue;
    for (const std::string& value : option->results())
      if (value.empty()) {
        Complain(option->get_name() + ": an empty value (give one, or leave the option out)");
        return 2;
      }
  }
  if (version) {
    ContentLocation where = FindContent();
    if (!out.contentDir.empty()) where = {out.contentDir, "--content", {out.contentDir}};
    fmt::print("vellaby {}\n", VELLABY_VERSION);
    if (where.dir.empty()) fmt::print("content: none found (looked in {})\n", fmt::join(where.tried, ", "));
    else fmt::print("content: {} ({})\n", where.dir, where.source);
    return 0;
  }
  if (!frames.empty() && (!ParseNumber(frames, out.frames) || out.frames < 0)) {
    Complain("--frames: '" + frames + "' is not a whole number of frames");
    return 2;
  }
  if (!seed.empty() && !ParseNumber(seed, out.seed)) {
    Complain("--seed: '" + seed + "' is not a whole number from 0");
    return 2;
  }
  if (!now.empty()) {
    double v = 0;
    if (!ParseNumber(now, v) || std::isnan(v) || v < 0) {
      Complain("--now: '" + now + "' is not a number of seconds from 0");
      return 2;
    }
    if (!IsClockTime(v)) {
      Complain("--now: '" + now + "' is not a time a clock can show (seconds before the year 10000)");
      return 2;
    }
    out.now = v;
  }
  if (!out.date.empty() && !IsDailyDate(out.date)) {
    Complain("--date: '" + out.date + "' is not a date (YYYY-MM-DD)");
    return 2;
  }
  if (!scene.empty()) {
    int n = 0;
    if (!ParseNumber(scene, n) || n < 0) {
      Complain("--scene: '" + scene + "' is not a build index");
      return 2;
    }
    out.scene = n;
  }
  if (out.scene && !out.sceneFile.empty()) {
    Complain("--scene and --scene-file cannot be used together");
    return 2;
  }
  if (!out.playLevel.empty() && (out.scene || !out.sceneFile.empty())) {
    Complain("--play-level cannot be used with --scene or --scene-file");
    return 2;
  }
  if (out.contentDir.empty()) {
    ContentLocation where = FindContent();
    if (where.dir.empty()) {
      Complain(fmt::format("no content folder found (looked in {}); give one with --content DIR",
                           fmt::join(where.tried, ", ")));
      return 2;
    }
    out.contentDir = where.dir;
  }
  if (out.dataDir.empty()) out.dataDir = DefaultDataDir();
  return std::nullopt;
}

namespace {
int RunGame(const AppOptions& opt);
}  // namespace

int RunApp(const AppOptions& opt) {
  g_windowedRun = !opt.headless;
  try {
    return RunGame(opt);
  } catch (const std::exception& e) {
    Log::Error("the game stopped: {}", e.what());
    Complain(std::string("the game stopped: ") + e.what());
    return 3;
  }
}

namespace {

// What one run holds, declared in the order it is set up. Members go in the reverse order, so
// whichever step ends the run, each install is undone, last made first, while what it points at
// is still alive. Read bottom-up, the declarations are the teardown: the world (routines, the
// game's services, the scenes' objects) while the store is still open, since OnDestroy handlers
// may save; then the installs; the sound device while SDL is still up (the window goes after
// it); the store detached and saved; the log closed.
struct GameRun {
  explicit GameRun(const EngineOptions& eo)
      : engine(eo), world([this] {
          engine.routines().Clear();
          GameContext::Of(engine).DestroyAll();
          engine.world().DestroyAllNow();
        }) {}

  Engine engine;
  std::unique_ptr<ScriptedInput> script;
  std::unique_ptr<DataLock> lock;
  std::unique_ptr<PrefStore> prefs;
  std::unique_ptr<Window> window;
  ScopedInstall logFile;
  ScopedInstall prefsAttached;
  ScopedInstall soundDevice;
  DesktopUrlOpener desktopUrls;  // only a windowed run hands addresses to the desktop
  std::unique_ptr<HouseAds> houseAds;
  std::unique_ptr<AdjustClient> adjust;
  ScopedInstall input;
  ScopedInstall urls;
  ScopedInstall drawing;
  ScopedInstall ads;
  ScopedInstall analytics;
  ScopedInstall rewardPopup;
  ScopedInstall toastDoor;
  ScopedInstall saveFailedDoor;
  std::unique_ptr<HintSearches> hints;  // waits for a search still running as it goes
  ScopedInstall hintDoor;
  ScopedInstall dailyMaker;  // stops the day's level being made, and waits for its worker
  ScopedInstall levelScenes;
  ScopedInstall sceneFailures;
  ScopedInstall playLevel;
  std::optional<std::string> sceneFailure;  // the first scene that could not load
  ScopedInstall world;
};

/// Stops with a code, or nothing to go on.
using Step = std::optional<int>;

Step CheckContentFolder(const AppOptions& opt) {
  std::error_code ec;
  if (!fs::is_directory(opt.contentDir, ec)) {
    Complain("--content: " + opt.contentDir + " is not a folder");
    return 2;
  }
  if (!fs::is_regular_file(fs::path(opt.contentDir) / "build.json", ec)) {
    Complain("--content: " + opt.contentDir + " has no build.json (is it the content folder?)");
    return 2;
  }
  return std::nullopt;
}

// Everything the run will read is checked before the player's data is opened.
Step CheckContent(GameRun& run, const AppOptions& opt) {
  Engine& engine = run.engine;
  std::error_code ec;
  try {
    engine.scenes().LoadBuildList("build.json");
    if (opt.scene) {
      int n = *opt.scene;
      if (n >= engine.scenes().sceneCountInBuildSettings())
        throw ContentError("--scene: there is no scene with build index " + std::to_string(n) +
                           " (the build list has " +
                           std::to_string(engine.scenes().sceneCountInBuildSettings()) + ")");
      if (n == GameConstants::DATA_TRANSFER_SCENE)
        throw ContentError("--scene: build index 1 is the data-transfer scene, which the boot loads itself");
    }
    if (!opt.inputFile.empty())
      run.script = std::make_unique<ScriptedInput>(ScriptedInput::FromFile(opt.inputFile));
    if (!opt.playLevel.empty()) {
      LevelFileCheck level = CheckLevelPath(opt.playLevel, opt.contentDir);
      if (!level.ok) throw ContentError("--play-level: " + level.line);
    }
    if (!opt.sceneFile.empty()) {
      std::string path = fs::absolute(opt.sceneFile, ec).string();
      if (!fs::is_regular_file(path, ec)) throw ContentError(opt.sceneFile + ": file not found");
      engine.scenes().CheckSceneFile(path);
    } else {
      engine.scenes().CheckSceneFile(engine.scenes().ScenePath(GameConstants::LOADING_SCENE));
      // The scene asked for loads after the boot, when a mistake could only be logged.
      if (opt.scene && *opt.scene != GameConstants::LOADING_SCENE)
        engine.scenes().CheckSceneFile(engine.scenes().ScenePath(*opt.scene));
    }
    (void)PrefSalts::Current();  // every encrypted read and write needs the salts
  } catch (const ContentError& e) {
    Complain(e.what());
    return 2;
  }
  return std::nullopt;
}

Step OpenPlayerData(GameRun& run, const AppOptions& opt) {
  std::error_code ec;
  fs::create_directories(opt.dataDir, ec);
  if (!fs::is_directory(opt.dataDir, ec)) {
    Complain("--data-dir: cannot create the folder " + opt.dataDir);
    return 2;
  }
  // One game at a time on a folder: two would each save the record they read at start.
  std::string storeError;
  DataLock::Failure lockFailure;
  run.lock = DataLock::Acquire(opt.dataDir, &storeError, &lockFailure);
  if (!run.lock) {
    const bool held = lockFailure == DataLock::Failure::Held;
    const std::string line = storeError + (held ? "; close that game first" : "");
    if (held && g_windowedRun) {
      const SecondGameNotice notice = MakeSecondGameNotice(run.engine, opt.dataDir);
      Complain(line, notice.title, notice.message);
    } else {
      Complain(line);
    }
    return 1;
  }
  run.prefs = PrefStore::Open((fs::path(opt.dataDir) / "prefs.db").string(), &storeError);
  if (!run.prefs) {
    Complain(storeError);
    return 1;
  }
  if (!Log::OpenFile((fs::path(opt.dataDir) / "vellaby.log").string()))
    Log::Warning("{}: cannot be written as a log (not a regular file, or not writable); the game "
                 "logs to the terminal only",
                 (fs::path(opt.dataDir) / "vellaby.log").string());
  run.logFile = ScopedInstall([] { Log::OpenFile(""); });
  if (!storeError.empty()) Log::Error("{}", storeError);
  run.engine.SetPrefs(run.prefs.get());
  run.prefsAttached = ScopedInstall([&run] {
    run.engine.SetPrefs(nullptr);
    run.prefs->Save();
  });
  return std::nullopt;
}

Step OpenWindow(GameRun& run, const AppOptions& opt) {
  Engine& engine = run.engine;
  if (opt.headless) {
    InputState::Of(engine).SetSource(run.script.get());
    run.input = ScopedInstall([&engine] { InputState::Of(engine).SetSource(nullptr); });
    return std::nullopt;
  }
  std::string error;
  run.window = Window::Open("Vellaby", LoadWindowGeometry(WindowStatePath(opt.dataDir)), &error);
  if (!run.window) {
    g_windowedRun = false;  // no display to show a message box on either
    Complain(error + " (try --headless)");
    return 1;
  }
  run.window->LoadCursor((fs::path(opt.contentDir) / "sprites/ui/cursor.svg").string(), 32);
  run.window->SetEngine(&engine);
  run.urls = InstallScoped<UrlOpener>(&run.desktopUrls);
  run.window->SetScript(run.script.get());
  int w, h;
  run.window->DrawableSize(w, h);
  engine.SetScreenSize(w, h);
  InputState::Of(engine).SetSource(run.window.get());
  run.input = ScopedInstall([&engine] { InputState::Of(engine).SetSource(nullptr); });
  return std::nullopt;
}

// Drawing: into the window, or offscreen in software when a headless run wants a screenshot;
// otherwise the null renderer, which still lays the widgets out. A window's backend draws with
// the window's own renderer, so it goes back to the null one before the window closes.
Step SetUpDrawing(GameRun& run, const AppOptions& opt) {
  Renderer& renderer = run.engine.Service<Renderer>();
  if (run.window) {
    renderer.SetBackend(std::make_unique<SdlBackend>(run.window->sdlRenderer()));
  } else if (!opt.screenshot.empty()) {
    std::string error;
    auto offscreen = SdlBackend::Offscreen(run.engine.screenWidth(), run.engine.screenHeight(), &error);
    if (!offscreen) {
      Complain(error);
      return 1;
    }
    renderer.SetBackend(std::move(offscreen));
    // Only the last frame is written: drawing the others offscreen in software is all waste.
    renderer.SetDrawsEveryFrame(false);
  } else {
    return std::nullopt;
  }
  run.drawing = ScopedInstall([&renderer] {
    renderer.SetBackend(nullptr);
    renderer.SetDrawsEveryFrame(true);
  });
  return std::nullopt;
}

// A sound device only when there is a window; headless runs keep the null backend, which records
// what played.
void OpenSound(GameRun& run, const AppOptions& opt) {
  if (opt.headless) return;
  AudioSystem& audio = run.engine.Service<AudioSystem>();
  std::string audioError;
  if (auto device = SdlAudioBackend::Open(&audioError)) {
    audio.SetBackend(std::move(device));
    run.soundDevice = ScopedInstall([&audio] { audio.SetBackend(std::make_unique<NullAudioBackend>()); });
  } else {
    Log::Warning("{} (the game plays silently)", audioError);
  }
}

// The house-ad provider unless the settings say "none" (every load then fails), and the
// analytics client only once an app token is configured.
Step InstallAdsAndAnalytics(GameRun& run, const AppOptions& opt) {
  Engine& engine = run.engine;
  try {
    HouseAdSettings adSettings = HouseAdSettings::Load(engine, "config/house_ads.json");
    if (adSettings.provider == "house") {
      run.houseAds = std::make_unique<HouseAds>(engine, std::move(adSettings), opt.seed);
      HouseAdView::Present(*run.houseAds, Prefab{"prefabs/ads/house_ad_card.json"});
      run.ads = InstallScoped<AdMediation>(run.houseAds.get());
    }
    AdjustSettings adjustSettings =
        AdjustSettings::FromJson(engine.resources().LoadJson("config/adjust.json"), "config/adjust.json");
    if (!adjustSettings.appToken.empty()) {
      // The one HTTP client of the online services: one worker, one set of connections.
      run.adjust = std::make_unique<AdjustClient>(engine.Service<OnlineServices>().Http(),
                                                  std::move(adjustSettings), AdjustClient::DeviceId(PrefStore::Of(engine)));
      run.analytics = InstallScoped<AnalyticsEvents>(run.adjust.get());
    }
  } catch (const ContentError& e) {
    Complain(e.what());
    return 2;
  }
  return std::nullopt;
}

// The doors lower folders open into the screens: the reward popup, and the offline warning on the
// toast strip once the boot scene has made it.
void InstallDoors(GameRun& run) {
  InstallRewardPopupDoor();
  InstallTextDoors();
  run.rewardPopup = ScopedInstall([] { MediationAds::InstallRewardPopup(nullptr); });
  InternetChecking::InstallToastDoor([](const std::string& message, float seconds) {
    if (Toast* toast = Toast::Find())
      toast->ShowMessage(Localized(InternetChecking::kOfflineMessageKey, message), seconds);
    else Log::Info("toast: {}", message);
  });
  run.toastDoor = ScopedInstall([] { InternetChecking::InstallToastDoor(nullptr); });
  // A save the disk would not take: told on the strip, in the player's language.
  GameData::InstallSaveFailedDoor([](const std::string& key, const std::string& fallback) {
    Toast* toast = Toast::Find();
    if (toast) toast->ShowMessage(key.empty() ? fallback : Localized(key, fallback), GameData::kToastSeconds);
    return toast != nullptr;
  });
  run.saveFailedDoor = ScopedInstall([] { GameData::InstallSaveFailedDoor(nullptr); });
}

// The level's hint button: what the level is fed is recorded as it plays, and the search over
// it runs beside the frames in a window, within them in a headless run (whose frames must come
// out the same every time).
void InstallHints(GameRun& run, const AppOptions& opt) {
  HintRecorder::Of(run.engine).Wrap();
  HintFinderOptions options;
  options.contentDir = opt.contentDir;
  run.hints = std::make_unique<HintSearches>(options, !opt.headless);
  HintDoor door;
  door.showOutOfCoins = [] {
    if (DialogDB::HasInstance()) DialogDB::Ins()->Show(DialogType::OutOfResource, ShowType::STACK);
  };
  door.text = [](const std::string& key, const std::string& fallback) { return Localized(key, fallback); };
  run.hints->Install(std::move(door));
  run.hintDoor = ScopedInstall([] { Hints::Install({}); });
}

// A boot straight into a level plays that level, as choosing it in the level list would, and
// so does each level it leads on to (the win dialog's next level): each plays and records as
// the level of its own theme, whichever theme is current.
void PlayLevelsFromBoot(GameRun& run, const AppOptions& opt) {
  if (!opt.scene || *opt.scene < GameConstants::GAME_PLAY_SCENE) return;
  SceneManager& scenes = run.engine.scenes();
  int id = scenes.AddSceneLoaded([](const Scene& s, LoadSceneMode) {
    if (s.buildIndex >= GameConstants::GAME_PLAY_SCENE) LevelState::PlayLevelScene(s.buildIndex);
  });
  run.levelScenes = ScopedInstall([&scenes, id] { scenes.RemoveSceneLoaded(id); });
}

// The workshop: the player's level files, the solver behind the editor's Prove, and a level file
// from the command line played once the boot reaches the home screen.
void SetUpWorkshop(GameRun& run, const AppOptions& opt) {
  WorkshopFolder::Of(run.engine).dir = (fs::path(opt.dataDir) / "levels").string();
  InstallLevelProver(run.engine);
  EditorProverDoor::Of(run.engine).waitForResult = opt.headless;
  if (opt.playLevel.empty()) return;
  SceneManager& scenes = run.engine.scenes();
  std::error_code ec;
  const std::string file = fs::absolute(opt.playLevel, ec).string();
  auto done = std::make_shared<bool>(false);
  int id = scenes.AddSceneLoaded([&run, file, done](const Scene& s, LoadSceneMode) {
    if (*done || s.buildIndex != GameConstants::MAIN_MENU_SCENE) return;
    *done = true;
    std::string error;
    if (!PlayLevelFile(run.engine, file, &error)) {
      Log::Error("--play-level: {}", error);
      run.engine.RequestQuit();
    }
  });
  run.playLevel = ScopedInstall([&scenes, id] { scenes.RemoveSceneLoaded(id); });
}

// A scene the game asked for and could not load leaves it nowhere to go (a boot stuck on its
// full bar, a button that does nothing): the run stops at the end of that frame. The scene
// manager has written the error line; a window also shows it.
void StopOnSceneFailure(GameRun& run) {
  SceneManager& scenes = run.engine.scenes();
  int id = scenes.AddLoadFailed([&run](int, const std::string& error) {
    if (!run.sceneFailure) run.sceneFailure = error;
    run.engine.RequestQuit();
  });
  run.sceneFailures = ScopedInstall([&scenes, id] { scenes.RemoveLoadFailed(id); });
}

int PlayFrames(GameRun& run, const AppOptions& opt, FrameOverlay& overlay) {
  Engine& engine = run.engine;
  std::error_code ec;
  try {
    if (!opt.sceneFile.empty()) {
      engine.scenes().LoadSceneFileNow(fs::absolute(opt.sceneFile, ec).string());
      MakeBareServices(engine);
    } else {
      if (opt.scene && *opt.scene != GameConstants::LOADING_SCENE) LoadingScene::SetTargetScene(engine, *opt.scene);
      engine.scenes().LoadSceneNow(GameConstants::LOADING_SCENE);
    }
    RunSettings rs;
    rs.frames = opt.frames;
    // Headless frames are a fixed step, so the first one reads exactly the time asked for.
    if (opt.now) TimeActions::SetClockStart(*opt.now, opt.headless ? rs.headlessStep : 0.0);
    if (run.window) rs.frameTimed = [&overlay](double seconds) { overlay.FrameTimed(seconds); };
    if (opt.untilOutcome) {
      // A cap of 3 minutes at the headless step, so a level that never ends cannot hold a run.
      if (rs.frames < 0) rs.frames = static_cast<long long>(180.0 / rs.headlessStep);
      rs.stopWhen = [] { return LevelState::OutcomeShowing(); };
    }
    RunFrames(engine, rs, run.window.get());
  } catch (const ContentError& e) {
    Log::Error("{}", e.what());
    if (run.window) Window::ShowError("Vellaby", e.what(), run.window.get());
    return 1;
  }
  if (run.sceneFailure) {
    if (run.window) Window::ShowError("Vellaby", "scene not loaded: " + *run.sceneFailure, run.window.get());
    return 2;
  }
  return 0;
}

// What the run leaves behind: the window's place, the screenshot and the state dump.
int WriteOutputs(GameRun& run, const AppOptions& opt, const StateDump& dump) {
  int code = 0;
  if (run.window) {
    std::string error;
    if (!SaveWindowGeometry(WindowStatePath(opt.dataDir), run.window->Geometry(), &error))
      Log::Warning("{}", error);
  }
  if (!opt.screenshot.empty()) {
    std::string error;
    if (!run.engine.Service<Renderer>().SaveScreenshot(opt.screenshot, &error)) {
      Complain(error);
      code = 1;
    }
  }
  if (!opt.dumpState.empty()) {
    std::string error;
    if (!dump.WriteFile(opt.dumpState, &error)) {
      Complain(error);
      code = 1;
    }
  }
  return code;
}

int RunGame(const AppOptions& opt) {
  if (Step stop = CheckContentFolder(opt)) return *stop;

  EngineOptions eo;
  eo.contentDir = opt.contentDir;
  eo.seed = opt.seed;
#ifdef __EMSCRIPTEN__
  // In a page the frames run after this call has returned to the browser, and the run is never
  // taken down (the tab closing ends it): it lives on the heap.
  GameRun& run = *new GameRun(eo);
#else
  GameRun run(eo);
#endif
  RegisterComponents(run.engine.registry());

  for (auto step : {CheckContent, OpenPlayerData, OpenWindow, SetUpDrawing})
    if (Step stop = step(run, opt)) return *stop;
  OpenSound(run, opt);
  if (Step stop = InstallAdsAndAnalytics(run, opt)) return *stop;
  InstallDoors(run);
  InstallHints(run, opt);
  StartDailyLevel(run.engine, {opt.date, opt.dataDir, opt.contentDir, opt.headless});
  run.dailyMaker = ScopedInstall([&run] { StopDailyLevel(run.engine); });

  // Made in headless runs too, so that a script's F3 shows in the dump.
  FrameOverlay& overlay = run.engine.Service<FrameOverlay>();
#ifdef __EMSCRIPTEN__
  StateDump& dump = *new StateDump;
#else
  StateDump dump;
#endif
  AddGameDumpMembers(dump, run.engine, overlay);
  dump.Add("daily", [&run] { return DailyDumpMember(run.engine); });
  dump.Add("sharedLevels", [&run] { return SharedLevels::DumpMember(run.engine); });
  if (run.window)
    dump.Add("window", [&run] {
      Json member = run.window->DumpMember();
      const PixelRect v = Letterbox(run.engine.screenWidth(), run.engine.screenHeight());
      member["screen"] = Json::array({run.engine.screenWidth(), run.engine.screenHeight()});
      member["viewport"] = Json::array({v.x, v.y, v.w, v.h});
      return member;
    });
#ifdef __EMSCRIPTEN__
  // The page has no files to leave behind: its tests read the same dump from the page itself.
  EM_ASM({ Module.vellabyStateDump = $0; }, &dump);
#endif
  PlayLevelsFromBoot(run, opt);
  SetUpWorkshop(run, opt);
  StopOnSceneFailure(run);

  int code = PlayFrames(run, opt, overlay);
  if (WriteOutputs(run, opt, dump) != 0) code = 1;
  // Here rather than at scope exit, so that a handler that throws while the world goes stops
  // the run as any other throw does; the rest is undone as `run` goes.
  run.world.Undo();
  return code;
}

}  // namespace

}  // namespace vellaby
