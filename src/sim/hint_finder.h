#pragma once
// The search behind the level's hint button (level/hint_door.h): the level played over in
// memory from its first frame as the player fed it, with the same steps, then searched for a
// win from there. HintSearches runs each search on a thread of its own for the windowed game,
// or within the frame for a headless run, whose frames must come out the same every time.

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "level/hint_door.h"
#include "platform/core/engine.h"

namespace vellaby {

struct HintFinderOptions {
  std::string contentDir;
  int budget = 400;   // shots simulated, at most
  int workers = 2;    // simulations at once: the game keeps its own frames going meanwhile
};

/// The best next shot (and the rest of a win after it) from where `request` stands.
HintAnswer FindHint(const HintRequest& request, const HintFinderOptions& options);

/// Where the searches of one game run live; destroying it waits for any still running.
class HintSearches {
 public:
  HintSearches(HintFinderOptions options, bool background) : options_(std::move(options)), background_(background) {}
  ~HintSearches();
  HintSearches(const HintSearches&) = delete;
  HintSearches& operator=(const HintSearches&) = delete;

  std::shared_ptr<HintJob> Start(const HintRequest& request);
  /// The door for the current engine: searches here, the dialogs and texts through `door`'s
  /// other members.
  void Install(HintDoor door);

 private:
  HintFinderOptions options_;
  bool background_;
  std::vector<std::pair<std::shared_ptr<HintJob>, std::jthread>> running_;
};

}  // namespace vellaby
