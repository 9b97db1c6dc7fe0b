/*
 * Runs the sharing of levels and the browse panel as a small state machine kept in one
 * SharedBrowser per engine. Opening goes through "listing" to "listed"; picking an entry checks
 * it, starts a background proof in "proving", and polling ends that in "ready" or "rejected".
 * Playing needs "ready" and closes the panel. Each step sets the state and message and then moves
 * `version`, which tells the screen that the panel has changed, and BuildSharedPanel draws
 * whatever the state holds at that moment. Sharing keeps its own state and message, so it does not
 * disturb the browsing.
 */
#include "screens/shared_levels_panel.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include <fmt/format.h>

#include "level/level_check.h"
#include "level/shot_model.h"
#include "platform/core/engine.h"
#include "platform/core/engine_slot.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/online/online_services.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "progress/theme_shop.h"
#include "screens/editor_prover.h"
#include "screens/editor_screen.h"
#include "screens/localize.h"
#include "screens/toast.h"
#include "screens/workshop_levels.h"

namespace vellaby {
namespace fs = std::filesystem;

SharedBrowser& SharedBrowser::Of(Engine& engine) { return SlotOf<SharedBrowser>(engine); }

namespace {

constexpr float kToastSeconds = 3.0f;
constexpr size_t kShownEntries = 9;  // one per digit key

std::string T(const std::string& key, const std::string& fallback) { return Localized(key, fallback); }

void Say(const std::string& line) {
  if (Toast::HasInstance()) Toast::Ins()->ShowMessage(line, kToastSeconds);
  Log::Info("shared levels: {}", line);
}

// Called after the fields are set, so whoever sees the new version also finds the new state and
// message.
void Changed(SharedBrowser& b) { ++b.version; }

bool Online(Engine& e) {
  // A `reachable` function placed in the engine's slot decides instead of the online service.
  if (const auto& door = SlotOf<SharedLevelsAccountDoor>(e).reachable) return door();
  return e.Service<OnlineServices>().Reach().IsReachable();
}

// Why the account cannot share or browse now, or empty when it can.
std::string Refusal(Engine& e, std::optional<SharedLevels::Account>* account) {
  // The connection is tested before the account, so a player who is both offline and signed out is
  // told about the connection. `account` is written once the connection is there, and holds a
  // value when the returned line is empty.
  if (!Online(e)) return T("shared_offline", "Sharing levels needs an internet connection.");
  *account = SharedLevels::SignedInAccount(e);
  if (!*account) return T("shared_sign_in", "Sign in to share and browse levels.");
  return "";
}

std::string ThemeName(int theme) {
  const auto* shop = ThemeShop::Find();
  // The index comes from the shared level and may name a theme this shop does not have; index 40
  // in a shop of 12 then reads "Theme 40".
  if (shop && theme >= 0 && theme < static_cast<int>(shop->items.size()))
    return LocalizedName("theme", shop->items[static_cast<size_t>(theme)].name);
  return "Theme " + std::to_string(theme);
}

// Three stars give "***"; zero or less gives "-", which also keeps a negative count from turning
// into a huge string length.
std::string Stars(int n) { return n > 0 ? std::string(static_cast<size_t>(n), '*') : "-"; }

void Reject(SharedBrowser& b, const std::string& why) {
  b.state = "rejected";
  b.message = LocalizedFormat("shared_rejected", "This level did not pass: {0}", why);
  // Dropping the proof makes later polls return at once and SharedProgress fall back to 0.
  b.proof.reset();
  Log::Warning("shared levels: {} refused: {}", b.picked >= 0 && b.picked < static_cast<int>(b.entries.size())
                                                     ? b.entries[static_cast<size_t>(b.picked)].id
                                                     : std::string("?"),
               why);
  Changed(b);
}

// --- widgets ---------------------------------------------------------------------------------

RectTransform* Place(GameObject* o, Vec2 anchor, Vec2 pos, Vec2 size) {
  auto* rt = o->GetComponent<RectTransform>();
  if (!rt) rt = o->AddComponent<RectTransform>();
  rt->SetAnchors(anchor, anchor);
  rt->SetPivot({0.5f, 0.5f});
  rt->SetAnchoredPosition(pos);
  rt->SetSizeDelta(size);
  return rt;
}

Image* Rect(GameObject* parent, const std::string& name, Color c, Vec2 pos, Vec2 size, Vec2 anchor = {0.5f, 0.5f}) {
  GameObject* o = CreateObject(name, parent);
  Place(o, anchor, pos, size);
  // Plain rectangles let the pointer through by default; the panel's background turns this on
  // again for itself.
  auto* img = o->AddComponent<Image>([](Image& i) { i.raycastTarget = false; });
  img->SetColor(c);
  return img;
}

Text* Label(GameObject* parent, const std::string& name, const std::string& text, int size, Vec2 pos, Vec2 box,
            TextAnchor align = TextAnchor::MiddleCenter, Color c = Color{1, 0.96f, 0.85f, 1}) {
  GameObject* o = CreateObject(name, parent);
  Place(o, {0.5f, 0.5f}, pos, box);
  auto* t = o->AddComponent<Text>([size, align](Text& x) {
    x.fontSize = size;
    x.alignment = align;
    x.raycastTarget = false;
    x.fit = true;
  });
  t->SetColor(c);
  t->SetText(text);
  return t;
}

GameObject* ButtonAt(GameObject* parent, const std::string& name, const std::string& label, Vec2 pos, Vec2 size,
                     std::function<void()> onClick, Color back, TextAnchor align = TextAnchor::MiddleCenter) {
  GameObject* o = CreateObject(name, parent);
  Place(o, {0.5f, 0.5f}, pos, size);
  o->AddComponent<Image>()->SetColor(back);
  o->AddComponent<Button>()->onClick.AddListener(std::move(onClick));
  // The label is 24 units narrower than the button, which leaves a margin of 12 on each side for
  // left-aligned rows.
  Label(o, "Label", label, 26, {0, 0}, {size.x - 24, size.y}, align);
  return o;
}

}  // namespace

// Clears the last visit's entries, pick and proof before anything can fail, so a refused opening
// shows its message over an empty list. The listing arrives later through the callback.
void OpenSharedBrowser(Engine& e) {
  SharedBrowser& b = SharedBrowser::Of(e);
  b.open = true;
  b.entries.clear();
  b.picked = -1;
  b.proof.reset();
  b.level = nullptr;
  std::optional<SharedLevels::Account> account;
  const std::string why = Refusal(e, &account);
  if (!why.empty()) {
    b.state = "refused";
    b.message = why;
    Say(why);
    Changed(b);
    return;
  }
  b.state = "listing";
  b.message = T("shared_loading", "Reading the shared levels...");
  Changed(b);
  // The callback keeps the engine and looks the browser up again, rather than holding on to the
  // local reference or the account.
  Engine* ep = &e;
  SharedLevels::Browse(*account, [ep](bool ok, const std::vector<SharedLevel>& levels, const std::string& error) {
    SharedBrowser& sb = SharedBrowser::Of(*ep);
    if (sb.state != "listing") return;  // closed meanwhile
    if (!ok) {
      sb.state = "refused";
      sb.message = LocalizedFormat("shared_read_failed", "The shared levels could not be read: {0}", error);
    } else {
      sb.state = "listed";
      sb.entries = levels;
      sb.message = levels.empty() ? T("shared_none", "No shared levels yet.") : "";
    }
    Log::Info("shared levels: {} listed", levels.size());
    Changed(sb);
  });
}

void CloseSharedBrowser(Engine& e) {
  SharedBrowser& b = SharedBrowser::Of(e);
  b.open = false;
  b.state = "closed";
  b.proof.reset();  // a search still running finishes on its own; its result is not wanted
  Changed(b);
}

void PickSharedLevel(Engine& e, int index) {
  SharedBrowser& b = SharedBrowser::Of(e);
  // Picks are taken from "listed", "ready" and "rejected". One made while a proof runs is ignored,
  // so there is a single proof to follow at a time.
  if (!b.open || b.state == "listing" || b.state == "proving" || b.state == "refused") return;
  if (index < 0 || index >= static_cast<int>(b.entries.size())) return;
  b.picked = index;
  const SharedLevel& s = b.entries[static_cast<size_t>(index)];
  // From here on `b.level` is the level being tried, replacing one that may have been ready
  // before.
  b.level = SharedLevels::LevelOf(s);
  const std::string content = e.resources().root();
  // The file first, as an import reads it; then the checker; then the solver, which must win it
  // again: the proof it came with counts for nothing.
  const LevelFileCheck c = CheckLevelText(LevelFileText(b.level), "shared level " + s.id, content);
  if (!c.ok) return Reject(b, c.line);
  try {
    const ThemeDesc theme = ReadThemeDesc(ThemeFileFor(c.desc.file));
    const std::vector<LevelProblem> problems = CheckLevel(c.desc, theme, content, ShotModel{}, true);
    // The first problem stands for all of them; it is prefixed with its object when it names one,
    // as in "object: what".
    if (!problems.empty())
      return Reject(b, (problems.front().object.empty() ? "" : problems.front().object + ": ") + problems.front().what);
  } catch (const std::exception& ex) {
    // A theme file that cannot be read, or a check that throws, counts as a failed level and does
    // not escape to the caller.
    return Reject(b, ex.what());
  }
  auto& door = EditorProverDoor::Of(e);
  if (!door.prove) return Reject(b, T("editor_no_prover", "This build cannot prove levels."));
  b.proof = door.prove(c.desc, content);
  b.state = "proving";
  b.message = T("shared_proving", "Checking and proving the level...");
  Log::Info("shared levels: proving {}", s.id);
  Changed(b);
  // With `waitForResult` set the call blocks, looking every 5 ms, and the poll below takes the
  // result in before returning. Otherwise that poll normally finds the job unfinished and a later
  // one does the work.
  if (door.waitForResult)
    while (!b.proof->done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  PollSharedBrowser(e);
}

void PollSharedBrowser(Engine& e) {
  SharedBrowser& b = SharedBrowser::Of(e);
  if (!b.proof || !b.proof->done) return;
  // Moving the job out leaves `b.proof` empty, so a result is handled once. The local pointer is
  // declared before the lock, so it is released after it and the mutex outlives its guard.
  std::shared_ptr<ProofJob> job = std::move(b.proof);
  std::lock_guard<std::mutex> lock(job->mutex);
  if (!job->error.empty()) return Reject(b, job->error);
  if (!job->won) return Reject(b, T("editor_unsolvable", "The solver found no win."));
  // Overwrites any proof the level came with, so the file written below carries the stars, shots
  // and script found here.
  b.level["proof"] = {{"stars", job->stars}, {"shots", job->shots}, {"script", job->script}};
  const SharedLevel& s = b.entries[static_cast<size_t>(b.picked)];
  // Kept beside the player's levels, not among them: it is someone else's.
  const std::string& levels = WorkshopFolder::Of(e).dir;
  // The shared folder is a sibling of the levels folder: "data/levels" gives "data/shared". With
  // no folder set, it is "shared" under the system's temporary directory.
  const fs::path dir = (levels.empty() ? fs::temp_directory_path() / "vellaby-levels" : fs::path(levels)).parent_path() / "shared";
  b.file = (dir / (s.id + ".json")).string();
  std::error_code ec;
  // The error code keeps this call from throwing; a folder that could not be made shows up as a
  // failed write below, which rejects the level.
  fs::create_directories(dir, ec);
  std::string error;
  if (!WriteFileAtomic(b.file, LevelFileText(b.level), &error)) return Reject(b, error);
  // Set after the file has been written, because PlaySharedLevel takes "ready" to mean that
  // `b.file` can be played.
  b.state = "ready";
  b.message = LocalizedFormat("shared_ready", "Proven again ({0}): ready to play.", Stars(job->stars));
  Log::Info("shared levels: {} proven again, {} star(s)", s.id, job->stars);
  Changed(b);
}

bool PlaySharedLevel(Engine& e) {
  SharedBrowser& b = SharedBrowser::Of(e);
  if (b.state != "ready") return false;
  std::string error;
  const std::string file = b.file;
  // The panel is closed before the level starts, so it stays closed even if starting fails, and a
  // second call returns false at the state test.
  b.open = false;
  b.state = "closed";
  Changed(b);
  if (!PlayLevelFile(e, file, &error)) {
    Log::Warning("shared levels: {}", error);
    return false;
  }
  Log::Info("shared levels: playing {}", file);
  return true;
}

// Refusals go from the level to the world outside: no proof with at least one star, then open
// problems, then connection and account. Each one sets the share state, shows a toast and returns
// the same line.
std::string ShareLevel(Engine& e, const Json& doc, size_t problems) {
  SharedBrowser& b = SharedBrowser::Of(e);
  auto refuse = [&](const std::string& why) {
    b.shareState = "refused";
    b.shareMessage = why;
    Say(why);
    Changed(b);
    return why;
  };
  const auto proof = doc.find("proof");
  if (proof == doc.end() || !proof->is_object() || proof->value("stars", 0) < 1)
    return refuse(T("editor_share_prove_first", "Prove the level before sharing it."));
  if (problems > 0) return refuse(T("editor_share_problems", "Fix the problems the checker found before sharing."));
  std::optional<SharedLevels::Account> account;
  if (const std::string why = Refusal(e, &account); !why.empty()) return refuse(why);
  b.shareState = "sharing";
  b.shareMessage = T("editor_sharing", "Sharing...");
  Changed(b);
  // Milliseconds since the system clock's epoch, passed on as a double.
  const double now =
      std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
  Engine* ep = &e;
  SharedLevels::Share(*account, doc, now, [ep](bool ok, const std::string& idOrWhy) {
    SharedBrowser& sb = SharedBrowser::Of(*ep);
    sb.shareState = ok ? "shared" : "failed";
    sb.shareMessage = ok ? LocalizedFormat("editor_shared", "Shared as {0}", idOrWhy)
                         : LocalizedFormat("editor_share_failed", "The level could not be shared: {0}", idOrWhy);
    Say(sb.shareMessage);
    // The editor's own message line is updated too, so the outcome is still there once the toast
    // has gone.
    EditorSession::Of(*ep).message = sb.shareMessage;
    Changed(sb);
  });
  return b.shareMessage;
}

float SharedProgress(Engine& e) {
  SharedBrowser& b = SharedBrowser::Of(e);
  // A running proof reports its own progress, read atomically because the prover works on another
  // thread. Once the proof has been taken in, the state alone decides between 1 and 0.
  if (b.proof) return b.proof->progress.load();
  return b.state == "ready" ? 1.0f : 0.0f;
}

GameObject* BuildSharedPanel(Engine& e, GameObject* canvas, Image** fill) {
  SharedBrowser& b = SharedBrowser::Of(e);
  // Cleared first, so a caller that gets no panel is not left with a pointer to an old bar.
  if (fill) *fill = nullptr;
  if (!b.open || !canvas) return nullptr;
  GameObject* panel = Rect(canvas, "Shared Panel", {0.04f, 0.07f, 0.11f, 1}, {0, -10}, {1500, 860})->gameObject();
  // The panel takes the pointer over what is under it.
  panel->GetComponent<Image>()->raycastTarget = true;
  Label(panel, "Title", T("shared_title", "Shared levels"), 52, {0, 380}, {1200, 70});
  Label(panel, "Columns",
        fmt::format("{}   ·   {}   ·   {}   ·   {}", T("shared_col_level", "Level"), T("shared_col_author", "Author"),
                    T("shared_col_theme", "Theme"), T("shared_col_stars", "Stars")),
        24, {0, 320}, {1300, 36}, TextAnchor::MiddleCenter, Color{0.75f, 0.8f, 0.88f, 1});
  Engine* ep = &e;
  // Rows are 62 apart and 54 high, starting at y 265; the ninth sits at 265 - 62 * 8 = -231, just
  // above the message at -305. Entries past the ninth are not drawn.
  for (size_t i = 0; i < b.entries.size() && i < kShownEntries; ++i) {
    const SharedLevel& s = b.entries[i];
    const std::string line =
        fmt::format("{}.  {}   ·   {}   ·   {}   ·   {}", i + 1, s.description.value("name", std::string("?")), s.name,
                    ThemeName(s.description.value("theme", 0)), Stars(s.proof.value("stars", 0)));
    const bool picked = static_cast<int>(i) == b.picked;
    ButtonAt(panel, "Shared " + std::to_string(i), line, {0, 265.0f - 62.0f * static_cast<float>(i)}, {1300, 54},
             [ep, i] { PickSharedLevel(*ep, static_cast<int>(i)); },
             picked ? Color{0.25f, 0.5f, 0.32f, 0.98f} : Color{0.16f, 0.28f, 0.44f, 0.95f}, TextAnchor::MiddleLeft);
  }
  Label(panel, "Message", b.message, 28, {0, -305}, {1300, 44});
  Rect(panel, "Progress", {0.2f, 0.2f, 0.25f, 1}, {0, -350}, {900, 18});
  Image* f = Rect(panel, "Progress Fill", {0.35f, 0.8f, 0.4f, 1}, {-450, -350}, {900 * SharedProgress(e), 18});
  // The bar's track is 900 wide and centred, so its left end is at x -450. With the pivot on its
  // left edge the fill grows rightwards from there; progress 0.4 makes it 360 wide.
  f->rectTransform()->SetPivot({0, 0.5f});
  if (fill) *fill = f;
  if (b.state == "ready")
    ButtonAt(panel, "Play Shared", T("shared_play", "Play"), {-170, -400}, {300, 60}, [ep] { PlaySharedLevel(*ep); },
             Color{0.2f, 0.6f, 0.3f, 0.98f});
  ButtonAt(panel, "Close Shared", T("shared_close", "Close"), {170, -400}, {300, 60}, [ep] { CloseSharedBrowser(*ep); },
           Color{0.4f, 0.22f, 0.2f, 0.95f});
  Label(panel, "Keys", T("shared_keys", "1-9: pick a level  ·  P: play  ·  Esc: close"), 20, {560, -400}, {360, 50},
        TextAnchor::MiddleCenter, Color{0.7f, 0.74f, 0.8f, 1});
  return panel;
}

Json SharedDumpMember(Engine& e) {
  SharedBrowser& b = SharedBrowser::Of(e);
  Json entries = Json::array();
  for (const SharedLevel& s : b.entries)
    entries.push_back({{"id", s.id},
                       {"name", s.description.value("name", std::string())},
                       {"author", s.name},
                       {"theme", s.description.value("theme", 0)},
                       {"stars", s.proof.value("stars", 0)}});
  Json picked = nullptr;
  if (b.picked >= 0 && b.picked < static_cast<int>(b.entries.size())) {
    picked = {{"id", b.entries[static_cast<size_t>(b.picked)].id}};
    // The proof is listed when the state is "ready", since before that `b.level` may still hold
    // the one it arrived with.
    if (b.level.is_object() && b.state == "ready")
      picked["proof"] = {{"stars", b.level["proof"].value("stars", 0)}, {"shots", b.level["proof"].value("shots", 0)}};
  }
  return {{"open", b.open},       {"state", b.state},     {"entries", entries},
          {"picked", picked},     {"progress", SharedProgress(e)}, {"message", b.message},
          {"share", {{"state", b.shareState}, {"message", b.shareMessage}}}};
}

}  // namespace vellaby
