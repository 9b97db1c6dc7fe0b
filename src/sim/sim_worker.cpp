#include "sim/sim_worker.h"

#include <algorithm>

#include "sim/solver.h"

namespace vellaby {
namespace {
// Moments a worker keeps at once: the end of the opening and a few presses of the round, the
// round before and the windows' delays.
constexpr size_t kMoments = 6;
}  // namespace

SimWorker::SimWorker(const LevelBoot& boot, bool snapshots) : boot_(boot) {
  if (snapshots) arena_ = RunArena::Make();
}

SimWorker::~SimWorker() {
  if (arena_ && live_) {
    RunArena::Active in(*arena_);
    delete live_;
  }
  // The kept moments go with the arena, never woken again.
}

Json SimWorker::LineOf(const Json& events, int from, int to) {
  Json line = Json::array();
  for (const Json& e : events) {
    const int f = e.at("frame").get<int>();
    if (f >= from && f < to) line.push_back(e);
  }
  return line;
}

void SimWorker::Boot() {
  // Inside the arena: the run and everything it makes are the arena's.
  if (live_) {
    delete live_;
    live_ = nullptr;
  }
  arena_->Reset();
  live_ = new LevelSim(boot_.contentDir_, boot_.buildIndex_, boot_.buildList_, &boot_.sounds_);
  live_->SetScript(boot_.script_);
  live_->RunTo(boot_.pauseAt_);
  ++counts_.boots;
}

void SimWorker::Keep(const Json& events) {
  ArenaPause outside;  // the moment's record is the worker's, not the run's
  Moment m;
  m.frame = live_->frame();
  m.line = LineOf(events, boot_.pauseAt_, m.frame);
  m.image = arena_->Save();
  m.sim = live_;
  m.lastUse = ++uses_;
  ++counts_.kept;
  counts_.imageBytes = std::max(counts_.imageBytes, m.image.size());
  if (moments_.size() >= kMoments) {
    auto oldest = std::min_element(moments_.begin(), moments_.end(),
                                   [](const Moment& a, const Moment& b) { return a.lastUse < b.lastUse; });
    *oldest = std::move(m);
  } else {
    moments_.push_back(std::move(m));
  }
}

LevelOutcome SimWorker::Play(const Json& script, int forkAt, int lastFrame, int trackFrom,
                             const std::function<void(LevelSim&)>& inspect) {
  if (!arena_) {
    std::unique_ptr<LevelSim> sim = boot_.Start();
    sim->SetScript(script);
    sim->RunUntilOutcome(lastFrame, trackFrom);
    if (inspect) inspect(*sim);
    return sim->Outcome();
  }
  const Json& events = script.at("events");
  forkAt = std::max(forkAt, boot_.pauseAt_);
  // The latest kept moment on this run's way: its script up to that moment is this one's.
  Moment* from = nullptr;
  for (Moment& m : moments_) {
    if (m.frame > forkAt || (from && m.frame <= from->frame)) continue;
    bool same = m.line.size() <= events.size();
    if (same) same = LineOf(events, boot_.pauseAt_, m.frame) == m.line;
    if (same) from = &m;
  }
  RunArena::Active in(*arena_);
  try {
    if (from) {
      arena_->Restore(from->image);
      live_ = from->sim;
      from->lastUse = ++uses_;
      ++counts_.restores;
    } else {
      live_ = nullptr;  // whatever ran here is gone with the reset
      Boot();
      Keep(events);
    }
    live_->SetScript(script);
    if (live_->frame() < forkAt) {
      live_->RunTo(forkAt);
      Keep(events);
      live_->SetScript(script);
    }
    live_->RunUntilOutcome(lastFrame, trackFrom);
    if (inspect) {
      ArenaPause outside;
      inspect(*live_);
    }
    return live_->Outcome();
  } catch (...) {
    live_ = nullptr;  // half played: never gone on from
    throw;
  }
}

}  // namespace vellaby
