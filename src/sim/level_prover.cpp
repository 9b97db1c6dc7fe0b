#include "sim/level_prover.h"

#include <chrono>
#include <thread>

#include "platform/core/content_error.h"
#include "platform/core/engine.h"
#include "platform/core/engine_slot.h"
#include "platform/core/scene_manager.h"
#include "screens/editor_prover.h"
#include "sim/solver.h"

namespace vellaby {

namespace {

// The search's budget for a player's level, in shots simulated.
constexpr int kProofBudget = 400;
#ifndef __EMSCRIPTEN__
// A rough rate to fill the progress bar by while the search gives no count of its own.
constexpr double kShotsPerSecond = 40;
#endif

std::shared_ptr<ProofJob> StartProof(const LevelDesc& level, const std::string& contentDir) {
  auto job = std::make_shared<ProofJob>();
  auto search = [job, level, contentDir] {
    SolveOptions o;
    o.contentDir = contentDir;
    o.budget = kProofBudget;
    o.workers = 2;
    o.progressEvery = 0;
    o.minWindow = 0;
    // The bar moves with the time a search of the whole budget would take; the search ends
    // sooner when it finds a three-star win.
    std::atomic<bool> finished{false};
#ifndef __EMSCRIPTEN__
    std::thread ticker([&] {
      const auto start = std::chrono::steady_clock::now();
      while (!finished) {
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        job->progress = static_cast<float>(std::min(0.95, s * kShotsPerSecond / kProofBudget));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
#endif
    SolveResult r;
    std::string error;
    try {
      r = Solve(level, o);
    } catch (const std::exception& e) {
      error = e.what();
    }
    // Where the level starts in a run from the boot, to line the script up when it plays back.
    int levelStart = 0;
    if (r.won) try {
        LevelSim probe(contentDir, kFirstLevelScene);
        for (int f = 1; f <= kTutorialTapFrame; ++f) {
          probe.RunTo(f);
          const Scene* s = probe.engine().scenes().GetActiveScene();
          if (s && s->buildIndex == kFirstLevelScene) {
            levelStart = f;
            break;
          }
        }
      } catch (const std::exception&) {
      }
    finished = true;
#ifndef __EMSCRIPTEN__
    ticker.join();
#endif
    {
      std::lock_guard<std::mutex> lock(job->mutex);
      job->error = error;
      job->won = r.won;
      job->stars = r.won ? r.stars : 0;
      job->shots = static_cast<int>(r.plan.size());
      job->simulated = r.shots;
      job->levelStartFrame = levelStart;
      if (r.won) job->script = ScriptJson(r.plan)["events"];
      for (const Shot& s : r.plan) job->ghosts.push_back({s.aim, s.pull});
    }
    job->progress = 1;
    job->done = true;
  };
#ifdef __EMSCRIPTEN__
  search();  // a page has no threads: the search is done here
#else
  std::thread(search).detach();
#endif
  return job;
}

}  // namespace

void InstallLevelProver(Engine& engine) { EditorProverDoor::Of(engine).prove = StartProof; }

}  // namespace vellaby
