#include "sim/hint_finder.h"

#include <algorithm>
#include <set>

#include "level/arrow.h"
#include "level/level_description.h"
#include "platform/core/content_error.h"
#include "platform/core/log.h"
#include "sim/solver.h"

namespace vellaby {

namespace {

// How long a shot's flight is followed for its path, and its points at most.
constexpr int kFlightFrames = 240;
constexpr size_t kPathPoints = 400;

LevelDesc LevelAt(int buildIndex, const std::string& contentDir) {
  for (const std::string& path : FindLevelFiles(contentDir)) {
    LevelDesc d = ReadLevelDesc(path, false);
    if (d.BuildIndex() == buildIndex) return d;
  }
  throw ContentError("build index " + std::to_string(buildIndex) + " is not a level of the content");
}

/// The frame the level's scene starts in when the run boots into it.
int LevelStartFrame(const LevelDesc& level, const std::string& contentDir, const RunStart& start) {
  const LevelBoot probe(level, contentDir, Json::array(), 0, start);
  std::unique_ptr<LevelSim> sim = probe.Start();
  while (sim->levelFrame() < 0 && sim->frame() < 60 * 60) sim->RunTo(sim->frame() + 1);
  if (sim->levelFrame() < 0) throw ContentError("the level's scene never started");
  return sim->levelFrame();
}

/// Where the arrow of each shot of `plan` flies, the plan played from the boot.
std::vector<std::vector<Vec2>> Flights(const LevelBoot& boot, const std::vector<Shot>& plan) {
  std::vector<std::vector<Vec2>> out(plan.size());
  std::unique_ptr<LevelSim> sim = boot.Start();
  sim->SetScript(ScriptJson(plan));
  // Arrows of the player's own shots still in the air are not the plan's.
  std::set<const Arrow*> seen;
  for (Arrow* a : FindObjectsOfType<Arrow>())
    if (a->isFiring) seen.insert(a);
  Ref<Arrow> flying;
  size_t shot = 0;
  const int last = plan.back().ReleaseFrame() + kFlightFrames;
  while (sim->frame() < last) {
    sim->RunTo(sim->frame() + 1);
    while (shot + 1 < plan.size() && sim->frame() > plan[shot + 1].ReleaseFrame()) {
      ++shot;
      flying = {};
    }
    if (sim->frame() <= plan[shot].ReleaseFrame()) continue;
    if (!flying) {
      for (Arrow* a : FindObjectsOfType<Arrow>())
        if (a->isFiring && !seen.count(a)) {
          flying = Ref<Arrow>(a);
          seen.insert(a);
          break;
        }
    }
    Arrow* a = flying.Get();
    if (!a || !a->isFiring) continue;
    const Vec3 p = a->transform().position();
    if (out[shot].size() < kPathPoints) out[shot].push_back({p.x, p.y});
  }
  return out;
}

}  // namespace

HintAnswer FindHint(const HintRequest& request, const HintFinderOptions& options) {
  HintAnswer answer;
  try {
    const LevelDesc level = LevelAt(request.buildIndex, options.contentDir);
    RunStart start;
    start.saveText = request.saveText;
    start.tutorialPassed = request.tutorialPassed;
    start.steps = request.steps;
    start.phase = request.phase;
    // The recording counts from the level's first frame, a run from its boot.
    const int first = LevelStartFrame(level, options.contentDir, start);
    Json opening = Json::array();
    Json pointer = {{"x", 0.5}, {"y", 0.5}};
    if (request.events.is_array())
      for (Json e : request.events) {
        e["frame"] = e.at("frame").get<int>() + first;
        if (e.contains("pointer")) pointer = {{"x", e["x"]}, {"y", e["y"]}};
        opening.push_back(std::move(e));
      }
    // The pointer where it already is, in the level's last frame: the search starts after every
    // frame the level has played, not after its last event.
    opening.push_back({{"frame", first + std::max(0, static_cast<int>(request.steps.size()) - 1)},
                       {"pointer", "move"}, {"x", pointer["x"]}, {"y", pointer["y"]}});
    SolveOptions so;
    so.contentDir = options.contentDir;
    so.budget = options.budget;
    so.workers = options.workers;
    so.progressEvery = 0;
    so.opening = opening;
    so.start = start;
    const SolveResult found = Solve(level, so);
    if (!found.won || found.plan.empty()) return answer;
    const LevelBoot boot(level, options.contentDir, opening, FirstShotFrame(opening, found.plan), start);
    const std::vector<std::vector<Vec2>> paths = Flights(boot, found.plan);
    answer.found = true;
    for (size_t i = 0; i < found.plan.size(); ++i) {
      const Shot& s = found.plan[i];
      answer.plan.push_back({s.pressFrame - first, s.aim, s.pull, paths[i]});
    }
  } catch (const std::exception& e) {
    answer = {};
    answer.error = e.what();
  }
  return answer;
}

HintSearches::~HintSearches() { running_.clear(); }  // joins

std::shared_ptr<HintJob> HintSearches::Start(const HintRequest& request) {
  auto job = std::make_shared<HintJob>();
  // The searches done are let go; the others keep their threads.
  std::erase_if(running_, [](const auto& r) { return r.first->done.load(); });
  auto work = [job, request, options = options_] {
    job->answer = FindHint(request, options);
    job->done.store(true);
  };
  if (background_) {
    running_.emplace_back(job, std::jthread(work));
  } else {
    // Its own thread even so: the runs it makes are current on the thread that makes them,
    // and the game's engine must stay current on this one.
    std::jthread(work).join();
  }
  return job;
}

void HintSearches::Install(HintDoor door) {
  door.search = [this](const HintRequest& r) { return Start(r); };
  Hints::Install(std::move(door));
}

}  // namespace vellaby
