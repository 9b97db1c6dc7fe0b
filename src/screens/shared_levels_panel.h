#pragma once
// Sharing from the workshop: "Share" publishes the editor's proven level under the player's
// account (services/shared_levels.h), and the workshop's "Browse" panel lists the newest shared
// levels (name, author, theme, the stars of the proof they came with). A level picked there is
// only data until it has passed here: its file is checked as an imported file is, the checker
// finds nothing wrong with it, and the solver wins it again in the background (the editor's
// prover, with its progress). Only then is "Play" offered, and the proof it plays with is the
// one found here.
//
// Sharing and browsing need a connection and a signed-in account; without either they are
// refused with a line that says which, and the workshop goes on with files alone.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/json.h"
#include "services/shared_levels.h"

namespace vellaby {

class Engine;
class GameObject;
class Image;
struct ProofJob;

/// The browse panel's state, kept by the engine so it outlives the workshop's rebuilds.
struct SharedBrowser {
  bool open = false;
  /// "closed", "listing", "listed", "refused", "proving", "ready", "rejected"
  std::string state = "closed";
  std::vector<SharedLevel> entries;
  int picked = -1;
  std::string message;  // the line the panel shows (why it was refused, what a level failed)
  std::shared_ptr<ProofJob> proof;
  Json level;           // the picked level; once ready, with the proof found here
  std::string file;     // where a ready level is written to be played
  /// What the last Share came to: "none", "refused", "sharing", "shared", "failed".
  std::string shareState = "none";
  std::string shareMessage;
  uint64_t version = 0;  // moves on every change the panel shows
  static SharedBrowser& Of(Engine& engine);
};

/// Opens the panel and reads the newest shared levels (refused offline or signed out).
void OpenSharedBrowser(Engine& engine);
void CloseSharedBrowser(Engine& engine);
/// Picks entry `index`: its file is checked and its level proven again in the background.
void PickSharedLevel(Engine& engine, int index);
/// Takes a finished proof in; each frame while the panel is open.
void PollSharedBrowser(Engine& engine);
/// Plays the picked level once it has passed. False when it has not.
bool PlaySharedLevel(Engine& engine);
/// Shares the editor's level `doc`; the line for the player is returned at once (a refusal, or
/// that it is on its way) and shown as a toast, and the outcome follows as another.
/// A level with problems the checker found (`problems`) is refused as well: it would not pass
/// on the other side.
std::string ShareLevel(Engine& engine, const Json& doc, size_t problems = 0);

/// The panel over the workshop screen `canvas`, as the state stands; `fill` is the progress
/// bar's fill, which the screen moves each frame.
GameObject* BuildSharedPanel(Engine& engine, GameObject* canvas, Image** fill);
/// The proof's progress, 0 to 1, while a picked level is proven; 1 once ready.
float SharedProgress(Engine& engine);

/// The "shared" member of the state dump: {"open", "state", "entries", "picked", "progress",
/// "message", "share": {"state", "message"}}.
Json SharedDumpMember(Engine& engine);

}  // namespace vellaby
