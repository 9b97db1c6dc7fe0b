#include "sim/solver.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "level/game_setting.h"
#include "level/level_check.h"
#include "level/level_props.h"
#include "level/shot_model.h"
#include "platform/core/content_error.h"
#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/resources.h"
#include "sim/sim_worker.h"

namespace vellaby {
namespace fs = std::filesystem;

namespace {

// After its release a shot is given this long to cut what it will.
constexpr int kSettleFrames = 110;
// The bow takes a new press once the firing animation is over (0.3 s) and the next arrow is up.
constexpr int kReloadFrames = 22;
// Rounds of aiming closer around the nearest miss when no candidate cut anything.
constexpr int kRefineRounds = 4;
// When nothing can be cut now, wait this long for the ropes to swing and aim again.
constexpr int kWaitFrames = 40;
// Shots that cut nothing but change the level, tried in turn when nothing else opens a rope.
constexpr size_t kSetupTries = 4;
// How far a named prop must have moved to count as moved by a shot (world units).
constexpr float kMovedBy = 0.2f;

/// A prop as a run leaves it: the state it reports (a bomb "exploded", a sheep "running"), or,
/// for a named prop of the level that reports nothing (a crate, a barrel), where it lies.
struct PropSeen {
  std::string key;    // the kind and the name, or "@" and the level's name for the prop
  std::string state;  // empty for a body
  bool present = true;
  Vec2 at{};
};

/// A run's outcome and its props as it left them.
struct Outcome : LevelOutcome {
  std::vector<PropSeen> props;
};

/// Whether a prop of `a` is in another state than in `b`, or a body lies elsewhere (by more
/// than kMovedBy when `moves`), or is gone.
bool PropsDiffer(const std::vector<PropSeen>& a, const std::vector<PropSeen>& b, bool moves) {
  for (const PropSeen& p : a) {
    const PropSeen* q = nullptr;
    for (const PropSeen& c : b)
      if (c.key == p.key) q = &c;
    if (!q) {
      if (!p.state.empty()) return true;  // a prop that has reported since
      continue;
    }
    if (p.state != q->state || p.present != q->present) return true;
    if (moves && p.present && (p.at - q->at).Length() > kMovedBy) return true;
  }
  for (const PropSeen& q : b) {
    bool seen = false;
    for (const PropSeen& p : a) seen = seen || p.key == q.key;
    if (!seen && !q.state.empty()) return true;
  }
  return false;
}

bool ArcherMoved(const LevelOutcome& a, const LevelOutcome& b) {
  return std::fabs(a.archerX - b.archerX) > 0.05f || std::fabs(a.archerY - b.archerY) > 0.05f;
}

struct Job {
  std::vector<Shot> plan;
  int lastFrame = 0;
  int trackFrom = -1;  // the new shot's release
};

/// The props of the run as it stands: what each reports (but the archer's companion, which comes
/// and goes by itself, and a blast, which passes), and where each named prop of `bodies` lies.
std::vector<PropSeen> PropsOf(LevelSim& sim, const std::vector<std::string>& bodies) {
  std::vector<PropSeen> out;
  for (const Json& p : sim.engine().Service<LevelProps>().Dump()) {
    const std::string kind = p.value("kind", "");
    if (kind == "CompanionBird" || kind == "Explosion2D") continue;
    out.push_back({kind + ":" + p.value("name", ""), p.value("state", ""), true, {}});
  }
  for (const std::string& name : bodies) {
    PropSeen b{"@" + name, "", false, {}};
    if (GameObject* o = sim.engine().world().Find(name)) {
      const Vec3 at = o->transform().position();
      b.present = true;
      b.at = {at.x, at.y};
    }
    out.push_back(std::move(b));
  }
  return out;
}

/// Plays one job as worker `worker`: the job's whole script from frame 0, going on from the
/// worker's latest kept moment on its way (see sim/sim_worker.h), the new shot's press kept; the
/// props of `bodies` read off the run as it ends.
Outcome Play(const LevelBoot& boot, const Job& job, int worker, const std::vector<std::string>& bodies) {
  const int forkAt = job.plan.empty() ? boot.pauseAt() : job.plan.back().pressFrame;
  Outcome o;
  static_cast<LevelOutcome&>(o) = boot.Worker(worker).Play(ScriptJson(job.plan), forkAt, job.lastFrame, job.trackFrom,
                                                            [&](LevelSim& sim) { o.props = PropsOf(sim, bodies); });
  return o;
}

/// Plays each job on one of `workers` threads; the results are in the jobs' order, whichever
/// thread finished first. A run lives and dies in the worker that plays it, one thread at a time.
std::vector<Outcome> Evaluate(const LevelBoot& boot, const std::vector<Job>& jobs, int workers,
                              const std::vector<std::string>& bodies = {}) {
  std::vector<Outcome> results(jobs.size());
  std::atomic<size_t> next{0};
  std::mutex report;
  auto work = [&](int worker) {
    for (size_t i = next++; i < jobs.size(); i = next++) {
      // A stopped search plays nothing more: each job left counts as no win.
      if (boot.stop && boot.stop->load(std::memory_order_relaxed)) {
        results[i] = Outcome{};
        results[i].state = -1;
        continue;
      }
      // A run that throws counts as no win, as a shot the game could not play; it is said, so
      // that a broken level is not taken for one without a win.
      auto failed = [&](const char* why) {
        results[i] = Outcome{};
        results[i].state = -1;
        std::lock_guard lock(report);
        fmt::print(stderr, "vellaby-solve: a simulation failed ({}); counted as no win\n", why);
      };
      try {
        results[i] = Play(boot, jobs[i], worker, bodies);
      } catch (const std::exception& e) {
        failed(e.what());
      } catch (...) {
        failed("an unknown error");
      }
    }
  };
  const size_t n = std::min(jobs.size(), static_cast<size_t>(std::max(workers, 1)));
  std::vector<std::jthread> pool;
  pool.reserve(n);
  for (size_t t = 0; t < n; ++t) pool.emplace_back(work, static_cast<int>(t));
  pool.clear();  // joins
  return results;
}

bool Won(const LevelOutcome& o) { return o.state == 2; }

/// Better first: a win, more stars, more cut down, fewer hits, more time left.
bool Better(const LevelOutcome& a, const LevelOutcome& b) {
  if (Won(a) != Won(b)) return Won(a);
  if (Won(a) && a.stars != b.stars) return a.stars > b.stars;
  if (a.rescued != b.rescued) return a.rescued > b.rescued;
  if (a.lifeLost != b.lifeLost) return a.lifeLost < b.lifeLost;
  return a.curTime > b.curTime;
}

GameSetting ReadSetting(const LevelDesc& level, const std::string& contentDir) {
  ThemeDesc theme = ReadThemeDesc(ThemeFileFor(level.file));
  GameSetting s;
  const std::string path = (fs::path(contentDir) / theme.setting).string();
  Json doc = ParseJson(Resources::ReadFile(path, theme.setting), theme.setting);
  ReadFields(doc, [&s](Fields& f) { s.Describe(f); }, nullptr, theme.setting);
  return s;
}

/// One way of ordering the candidates; the search tries them in turn.
struct Variant {
  bool lobFirst = false;
  bool reverseRopes = false;
  bool topFirst = false;
};

}  // namespace

int FirstShotFrame(const Json& opening, const std::vector<Shot>& prefix) {
  if (!prefix.empty()) return std::min(FirstShotFrame(opening), prefix.front().pressFrame);
  return FirstShotFrame(opening);
}

int FirstShotFrame(const Json& opening) {
  int last = 0;
  if (opening.is_array())
    for (const Json& e : opening) last = std::max(last, e.at("frame").get<int>());
  return std::max(kFirstShotFrame, last + 20);
}

LevelBoot::LevelBoot(const LevelDesc& level, const std::string& contentDir, const Json& opening,
                     int pauseAt, const RunStart& start, bool snapshots)
    : contentDir_(contentDir),
      buildIndex_(level.BuildIndex()),
      script_(opening.is_array() ? Json{{"events", opening}} : ScriptJson({})),
      pauseAt_(pauseAt >= 0 ? pauseAt : FirstShotFrame(opening)),
      start_(start),
      snapshots_(snapshots) {
  ThemeDesc theme = ReadThemeDesc(ThemeFileFor(level.file));
  const std::string text = SceneText(CompileLevel(level, theme, contentDir));
  std::ifstream committed(fs::path(contentDir) / level.ScenePath(), std::ios::binary);
  std::stringstream old;
  old << committed.rdbuf();
  Json list = ParseJson(Resources::ReadFile((fs::path(contentDir) / "build.json").string(), "build.json"),
                        "build.json");
  Json& scenes = list["scenes"];
  const size_t index = static_cast<size_t>(buildIndex_);
  const bool listed = index < scenes.size() && scenes[index] == level.ScenePath();
  if (!committed || old.str() != text || !listed) {
    // A level of its own (a fixture, or one not compiled yet): its scene in a temporary folder,
    // one per boot, as a process may hold more than one.
    static std::atomic<int> boots{0};
    const fs::path dir = fs::temp_directory_path() /
                         fmt::format("vellaby-solve-{}-{}", getpid(), boots++);
    fs::create_directories(dir);
    std::ofstream(dir / "scene.json") << text;
    while (scenes.size() <= index) scenes.push_back((dir / "scene.json").string());
    scenes[index] = (dir / "scene.json").string();
    std::ofstream(dir / "build.json") << list.dump(1);
    tempDir_ = dir.string();
    buildList_ = (dir / "build.json").string();
  }
}

LevelBoot::~LevelBoot() {
  workers_.clear();  // their runs first: they may read the temporary folder
  std::error_code ec;
  if (!tempDir_.empty()) fs::remove_all(tempDir_, ec);
}

SimWorker& LevelBoot::Worker(int i) const {
  std::lock_guard lock(workersMutex_);
  if (workers_.size() <= static_cast<size_t>(i)) workers_.resize(static_cast<size_t>(i) + 1);
  auto& w = workers_[static_cast<size_t>(i)];
  if (!w) w = std::make_unique<SimWorker>(*this, snapshots_);
  return *w;
}

std::unique_ptr<LevelSim> LevelBoot::Start() const {
  auto sim = std::make_unique<LevelSim>(contentDir_, buildIndex_, buildList_, &sounds_, &start_);
  sim->SetScript(script_);
  sim->RunTo(pauseAt_);
  return sim;
}

namespace {

/// Whether `o` does what `want` did: cuts as many (or wins), hurts no more, leaves the archer
/// where it left it.
bool SameEffect(const LevelOutcome& o, const LevelOutcome& want) {
  return o.state >= 0 && (o.rescued >= want.rescued || Won(o)) && o.lifeLost <= want.lifeLost &&
         std::fabs(o.archerX - want.archerX) < 0.05f && std::fabs(o.archerY - want.archerY) < 0.05f;
}

/// The names of the level's props that a shot may move without their saying so (crates,
/// barrels): the ones the level names.
std::vector<std::string> BodiesOf(const LevelDesc& level) {
  std::vector<std::string> out;
  for (const PropDesc& p : level.props)
    if (!p.name.empty()) out.push_back(p.name);
  return out;
}

/// Whether `o` changed the level from `base` (the same moment without the shot): a prop in
/// another state, a named body moved or gone, the archer elsewhere.
bool ChangesLevel(const Outcome& o, const Outcome& base) {
  return PropsDiffer(o.props, base.props, true) || ArcherMoved(o, base);
}

/// The window of `shot` after `before`: turns of `step` up to `reach` either way that do what
/// the shot itself does. A shot that cuts nothing but changes the level (a setup shot) does what
/// it does when it leaves the props in the same states and the archer where it left it; that
/// needs `bodies` and one more run, the moment without the shot. `*played` counts the shots
/// simulated.
ShotWindow WindowAround(const LevelBoot& boot, const std::vector<Shot>& before, const Shot& shot, int workers,
                        float step, float reach, int* played = nullptr, LevelOutcome* effect = nullptr,
                        const std::vector<std::string>* bodies = nullptr) {
  std::vector<Job> jobs;
  std::vector<float> turns{0};
  for (float d = step; d <= reach + 1e-3f; d += step) {
    turns.push_back(-d);
    turns.push_back(d);
  }
  for (float d : turns) {
    Job job{before, shot.ReleaseFrame() + kSettleFrames, -1};
    job.plan.push_back({shot.pressFrame, shot.aim + d, shot.pull});
    jobs.push_back(std::move(job));
  }
  if (bodies) jobs.push_back(Job{before, shot.ReleaseFrame() + kSettleFrames, -1});
  const std::vector<Outcome> got = Evaluate(boot, jobs, workers, bodies ? *bodies : std::vector<std::string>{});
  if (played) *played += static_cast<int>(jobs.size());
  const Outcome& want = got[0];
  if (effect) *effect = want;
  const size_t n = turns.size();
  const Outcome* base = bodies ? &got[n] : nullptr;
  const bool setup = base && base->state >= 0 && want.rescued <= base->rescued && !Won(want) &&
                     ChangesLevel(want, *base);
  auto same = [&](const Outcome& o) {
    if (!SameEffect(o, want)) return false;
    return !setup || (ChangesLevel(o, *base) && !PropsDiffer(o.props, want.props, false));
  };
  ShotWindow w;
  for (size_t j = 1; j + 1 < n && same(got[j]); j += 2) w.below += step;
  for (size_t j = 2; j < n && same(got[j]); j += 2) w.above += step;
  return w;
}

}  // namespace

std::vector<ShotWindow> ShotWindows(const LevelDesc& level, const SolveOptions& opt,
                                    const std::vector<Shot>& plan, float step, float reach) {
  const LevelBoot boot(level, opt.contentDir, opt.opening, plan.empty() ? -1 : FirstShotFrame(opt.opening, plan),
                       opt.start, opt.snapshots);
  const std::vector<std::string> bodies = BodiesOf(level);
  std::vector<ShotWindow> out;
  for (size_t k = 0; k < plan.size(); ++k) {
    const std::vector<Shot> before(plan.begin(), plan.begin() + static_cast<long>(k));
    out.push_back(WindowAround(boot, before, plan[k], opt.workers, step, reach, nullptr, nullptr, &bodies));
  }
  return out;
}

CentredPlan CentreShots(const LevelDesc& level, const SolveOptions& opt, std::vector<Shot> plan, float reach) {
  const LevelBoot boot(level, opt.contentDir, opt.opening, plan.empty() ? -1 : FirstShotFrame(opt.opening, plan),
                       opt.start, opt.snapshots);
  const std::vector<std::string> bodies = BodiesOf(level);
  CentredPlan out;
  for (size_t k = 0; k < plan.size(); ++k) {
    // Each shot after the ones before it as they now stand: moving a shot moves what the next
    // one meets.
    const std::vector<Shot> before(plan.begin(), plan.begin() + static_cast<long>(k));
    const ShotWindow w = WindowAround(boot, before, plan[k], opt.workers, 0.25f, reach, nullptr, nullptr, &bodies);
    plan[k].aim += (w.above - w.below) / 2;
    out.windows.push_back(WindowAround(boot, before, plan[k], opt.workers, 0.25f, reach, nullptr, nullptr, &bodies));
  }
  Job whole{plan, (plan.empty() ? boot.pauseAt() : plan.back().ReleaseFrame()) + 60 * 60, -1};
  out.outcome = Evaluate(boot, {whole}, 1)[0];
  out.plan = std::move(plan);
  return out;
}

SolveResult Solve(const LevelDesc& level, const SolveOptions& opt) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  const GameSetting setting = ReadSetting(level, opt.contentDir);
  const int arrows = level.level < static_cast<int>(setting.arrowLimits.size())
                         ? setting.arrowLimits[level.level] : 0;
  LevelBoot boot(level, opt.contentDir, opt.opening, FirstShotFrame(opt.opening, opt.prefix), opt.start,
                 opt.snapshots);
  boot.stop = opt.stop;
  ShotModel model;
  model.groundY = level.archer.y + 0.1f;
  // Teleports and helpers are aimed at by their trigger circles, the rest of the props by position.
  const std::vector<ReachProp> reachProps = ReachPropsOf(level, opt.contentDir);
  const LevelOutcome atStart = Evaluate(boot, {Job{{}, boot.pauseAt(), -1}}, 1)[0];
  const Vec2 startFeet{atStart.archerX, atStart.archerY};
  // From what the opening left: a level played part way has ropes cut, hits taken and arrows
  // spent already.
  const int shotsLeft = opt.prefix.empty() ? static_cast<int>(atStart.curArrow) : arrows;
  auto facing = [](float aim) { return aim >= -80 && aim <= 260 && (aim <= 89 || aim >= 91); };

  const std::vector<std::string> bodies = BodiesOf(level);

  SolveResult best;
  LevelOutcome bestOutcome;
  bestOutcome.state = -1;
  auto progress = [&](const char* what) {
    if (opt.progressEvery > 0)
      fmt::print(stderr, "vellaby-solve: {}: {} shots, {} of {} down, best {} star(s){}\n",
                 fs::path(level.file).filename().string(), best.shots, best.bestRescued,
                 level.ropes.size(), best.stars, what);
  };
  int lastReport = 0;

  // The rounds' runs by their script: a later pass of the search replays the rounds of an earlier
  // one up to where it goes another way, and those runs are not played twice.
  std::map<std::string, Outcome> memo;
  auto keyOf = [](const Job& job) {
    std::string k = fmt::format("{}/{}", job.lastFrame, job.trackFrom);
    for (const Shot& s : job.plan) k += fmt::format(" {}:{:a}:{:a}", s.pressFrame, s.aim, s.pull);
    return k;
  };
  // Plays the jobs not played before; only those count as simulated.
  auto evaluate = [&](const std::vector<Job>& jobs, int workers) {
    std::vector<Outcome> got(jobs.size());
    std::vector<Job> fresh;
    std::vector<size_t> at;
    for (size_t j = 0; j < jobs.size(); ++j) {
      auto it = memo.find(keyOf(jobs[j]));
      if (it != memo.end()) {
        got[j] = it->second;
      } else {
        fresh.push_back(jobs[j]);
        at.push_back(j);
      }
    }
    const std::vector<Outcome> played = Evaluate(boot, fresh, workers, bodies);
    best.shots += static_cast<int>(fresh.size());
    for (size_t j = 0; j < played.size(); ++j) {
      best.frames += played[j].frames - FirstShotFrame(opt.opening, opt.prefix);
      got[at[j]] = played[j];
      memo.emplace(keyOf(fresh[j]), played[j]);
    }
    return got;
  };

  // Where a search stands: the shots so far and what they left.
  struct State {
    std::vector<Shot> plan;
    uint32_t mask = 0;
    int rescued = 0, lifeLost = 0;
    int press = 0;
    // Where the archer stands: a teleport moves it, and the aims go from there.
    LevelDesc here;
    Vec2 standAt;  // as the game has it
  };
  struct Setup {
    Shot shot;
    Outcome outcome;
  };
  struct Round {
    bool found = false;
    Shot shot;
    Outcome outcome;
    // Shots of a round that found no cut which cut nothing, hurt no one and changed the level.
    std::vector<Setup> setups;
  };
  auto take = [&](State& st, const Shot& shot, const LevelOutcome& o) {
    st.plan.push_back(shot);
    st.mask = o.rescuedMask;
    st.rescued = o.rescued;
    st.lifeLost = o.lifeLost;
    st.standAt = {o.archerX, o.archerY};
    st.here.archer = level.archer + (st.standAt - startFeet);
    st.press = std::max(shot.ReleaseFrame() + kReloadFrames, shot.pressFrame + opt.paceFrames);
  };

  Variant v;
  // One round: the candidates from where `st` stands, played until one cuts cleanly.
  auto playRound = [&](const State& st, int waits) {
    Round result;
    const std::vector<Shot>& plan = st.plan;
    const LevelDesc& here = st.here;
    const int press = st.press, rescued = st.rescued, lifeLost = st.lifeLost;
    const Vec2 standAt = st.standAt;
    // Candidates: each rope still up, each of its pieces but the one at the hands, the arcs
    // through it at three pulls, then small turns of each aim.
    std::vector<Shot> cands[3];
    std::vector<size_t> order;
    for (size_t i = 0; i < level.ropes.size(); ++i) order.push_back(i);
    if (v.reverseRopes) std::reverse(order.begin(), order.end());
    std::vector<bool> cut(level.ropes.size());
    for (size_t i = 0; i < cut.size(); ++i) cut[i] = (st.mask >> i) & 1u;
    for (size_t i : order) {
      if (cut[i]) continue;
      const RopeGeometry g = GeometryOf(level.ropes[i]);
      const int n = static_cast<int>(g.segmentCentres.size());
      std::vector<int> pieces;
      for (int k = 0; k < std::max(1, n - 1); ++k) pieces.push_back(k);
      // The middle of the rope swings least away from an aim at rest and is furthest from the body.
      std::stable_sort(pieces.begin(), pieces.end(), [&](int a, int b) {
        if (v.topFirst) return a < b;
        return std::abs(a - n / 2) < std::abs(b - n / 2);
      });
      for (int k : pieces)
        for (float pull : {0.5f, 0.4f, 0.3f}) {
          std::vector<float> aims = AimsThrough(model, here.archer, g.segmentCentres[k], pull);
          if (v.lobFirst) std::reverse(aims.begin(), aims.end());
          for (float aim : aims) {
            if (!facing(aim)) continue;
            FlightEnd e = TraceShot(model, here, aim, pull, cut);
            if (e.blocked) continue;
            cands[0].push_back({press, aim, pull});
            for (float d : {-0.5f, 0.5f}) cands[1].push_back({press, aim + d, pull});
            for (float d : {-1.2f, 1.2f}) cands[2].push_back({press, aim + d, pull});
          }
        }
    }
    // Props come after the ropes: a bomb, a teleport or a helper may bring a rope down
    // that no arrow of the archer's can reach.
    std::vector<Shot> atProps;
    for (size_t i = 0; i < level.props.size(); ++i) {
      const PropDesc& p = level.props[i];
      if (!p.position.is_array() || p.position.size() < 2 || !p.position[0].is_number()) continue;
      Vec2 at{p.position[0].get<float>(), p.position[1].get<float>()};
      for (const ReachProp& r : reachProps)
        if (r.prop == i) at = r.centre;
      for (float pull : {0.5f, 0.35f})
        for (float aim : AimsThrough(model, here.archer, at, pull))
          if (facing(aim)) atProps.push_back({press, aim, pull});
    }
    std::vector<Shot> all;
    for (auto& c : cands) all.insert(all.end(), c.begin(), c.end());
    all.insert(all.end(), atProps.begin(), atProps.end());
    std::vector<Shot> sweep;
    if ((all.empty() || waits >= 1) && level.ropes.size() > static_cast<size_t>(rescued)) {
      // The model sees no way, or its ways have failed: sweep the aims so the simulation can tell.
      bool behind = false;  // a rope the archer must turn round for
      for (size_t i = 0; i < level.ropes.size(); ++i)
        if (!cut[i] && level.ropes[i].anchor.x < here.archer.x) behind = true;
      for (float aim = -30; aim <= 80; aim += 2.5f)
        for (float pull : {0.5f, 0.3f}) {
          sweep.push_back({press, aim, pull});
          if (behind) sweep.push_back({press, 180 - aim, pull});
        }
      all.insert(all.end(), sweep.begin(), sweep.end());
    }
    // Try them a batch at a time; a clean cut ends the round.
    // The batch is the same whatever the number of workers, so that --workers changes how fast
    // the search goes and never which shots it tries.
    constexpr size_t batch = 8;
    int pick = -1;
    LevelOutcome pickOutcome;
    Shot pickShot;
    // A shot that cuts nothing but moves the archer (a teleport) is kept for when nothing cuts.
    int moved = -1;
    LevelOutcome movedOutcome;
    Shot movedShot;
    Shot nearest;
    float nearestMiss = 1e9f;
    // The shots that cut nothing and hurt no one: which of them changed the level is told once
    // the round has found no cut, against the same moment without a shot.
    std::vector<Setup> quiet;
    auto play = [&](const std::vector<Shot>& shots) {
      std::vector<Job> jobs;
      for (const Shot& shot : shots) {
        if (best.shots + static_cast<int>(jobs.size()) >= opt.budget) break;
        Job job{plan, shot.ReleaseFrame() + kSettleFrames, shot.ReleaseFrame()};
        job.plan.push_back(shot);
        jobs.push_back(std::move(job));
      }
      std::vector<Outcome> got = evaluate(jobs, opt.workers);
      for (size_t j = 0; j < got.size(); ++j) {
        if (got[j].state < 0) continue;
        if (got[j].miss < nearestMiss) {
          nearestMiss = got[j].miss;
          nearest = shots[j];
        }
        const bool moves = std::fabs(got[j].archerX - standAt.x) > 0.05f ||
                           std::fabs(got[j].archerY - standAt.y) > 0.05f;
        if (moves && got[j].lifeLost == lifeLost && got[j].rescued >= rescued && moved < 0) {
          moved = 1;
          movedOutcome = got[j];
          movedShot = shots[j];
        }
        if (got[j].rescued <= rescued && got[j].lifeLost == lifeLost && got[j].state == 1)
          quiet.push_back({shots[j], got[j]});
        if (got[j].rescued <= rescued && !Won(got[j])) continue;
        if (pick < 0 || Better(got[j], pickOutcome)) {
          pick = 1;
          pickOutcome = got[j];
          pickShot = shots[j];
        }
      }
      if (best.shots - lastReport >= opt.progressEvery && opt.progressEvery > 0) {
        lastReport = best.shots;
        progress("");
      }
    };
    for (size_t from = 0; from < all.size() && best.shots < opt.budget; from += batch) {
      play(std::vector<Shot>(all.begin() + static_cast<long>(from),
                             all.begin() + static_cast<long>(std::min(all.size(), from + batch))));
      if (pick >= 0 && pickOutcome.lifeLost == lifeLost && !opt.exhaustive) break;
    }
    // Nothing cut: the geometry was close but not close enough (a swinging rope, a prop in
    // the way). Aim again around the nearest pass, finer each round.
    float step = 0.8f;
    for (int r = 0; pick < 0 && nearestMiss < 3.0f && r < kRefineRounds && best.shots < opt.budget; ++r) {
      const Shot seed = nearest;
      const float before = nearestMiss;
      std::vector<Shot> around;
      for (float d : {-step, step, -2 * step, 2 * step}) around.push_back({press, seed.aim + d, seed.pull});
      for (float dp : {-0.04f, 0.04f})
        around.push_back({press, seed.aim, std::clamp(seed.pull + dp, 0.12f, 0.5f)});
      play(around);
      if (nearestMiss >= before) step *= 0.4f;
    }
    if (pick < 0 && moved >= 0) {
      pick = moved;
      pickOutcome = movedOutcome;
      pickShot = movedShot;
    }
    if (pick < 0) {
      if (!quiet.empty() && best.shots < opt.budget) {
        // Every shot of the round pressed at `press`, so one run without a shot tells them all
        // what the level would have been doing anyway (a sheep that runs on, a bird that flies).
        const Outcome base = evaluate({Job{plan, Shot{press, 0, 0.5f}.ReleaseFrame() + kSettleFrames, -1}}, 1)[0];
        for (const Setup& q : quiet) {
          if (base.state < 0 || !ChangesLevel(q.outcome, base)) continue;
          // One of each kind of change: the same props in the same states, the archer in the same place.
          bool known = false;
          for (const Setup& s : result.setups)
            known = known || (!PropsDiffer(q.outcome.props, s.outcome.props, false) && !ArcherMoved(q.outcome, s.outcome));
          if (!known) result.setups.push_back(q);
        }
      }
      return result;
    }
    if (opt.minWindow > 0 && !opt.exhaustive && (pickOutcome.rescued > rescued || Won(pickOutcome))) {
      // A shot a player can make: when the pick's window of aims is narrow (a crow or the
      // sails close by at that moment), try the other clean shots now and a little later,
      // keep the widest, and aim it at the middle of its window.
      struct Choice {
        Shot shot;
        LevelOutcome outcome;
        ShotWindow window;
      };
      auto better = [&](const Choice& a, const Choice& b) {
        const float wa = std::min(a.window.Width(), opt.minWindow), wb = std::min(b.window.Width(), opt.minWindow);
        if (wa != wb) return wa > wb;
        if (a.outcome.rescued != b.outcome.rescued) return a.outcome.rescued > b.outcome.rescued;
        return a.window.Width() > b.window.Width();
      };
      Choice chosen{pickShot, pickOutcome, WindowAround(boot, plan, pickShot, opt.workers, 0.25f, 4.0f, &best.shots)};
      std::vector<Shot> base = cands[0];
      base.insert(base.end(), atProps.begin(), atProps.end());
      // The sweep's aims, when the round came to it, are the ones near the pick.
      std::vector<Shot> near = sweep;
      std::stable_sort(near.begin(), near.end(), [&](const Shot& a, const Shot& b) {
        return std::fabs(a.aim - pickShot.aim) + (a.pull != pickShot.pull) * 10 <
               std::fabs(b.aim - pickShot.aim) + (b.pull != pickShot.pull) * 10;
      });
      base.insert(base.begin(), near.begin(), near.begin() + static_cast<long>(std::min<size_t>(near.size(), 16)));
      // And the pick's own aim at other pulls: a softer or harder arc past what is in the way.
      for (float dp : {-0.1f, -0.05f, 0.05f, 0.1f, -0.15f, 0.15f})
        for (float d : {0.0f, -1.5f, 1.5f}) {
          const float pull = pickShot.pull + dp;
          if (pull >= 0.15f && pull <= 0.5f + 1e-4f) base.insert(base.begin(), {press, pickShot.aim + d, pull});
        }
      for (int delay : {0, 12, 24, 36, 48, 64}) {
        if (chosen.window.Width() >= opt.minWindow || best.shots >= opt.budget) break;
        std::vector<Job> jobs;
        std::vector<Shot> tried;
        for (const Shot& c : base) {
          if (jobs.size() >= 64) break;
          Shot s = c;
          s.pressFrame = press + delay;
          if (delay == 0 && std::fabs(s.aim - pickShot.aim) < 0.01f && s.pull == pickShot.pull) continue;
          Job job{plan, s.ReleaseFrame() + kSettleFrames, -1};
          job.plan.push_back(s);
          jobs.push_back(std::move(job));
          tried.push_back(s);
        }
        const std::vector<Outcome> got = Evaluate(boot, jobs, opt.workers);
        best.shots += static_cast<int>(jobs.size());
        std::vector<size_t> clean;
        for (size_t j = 0; j < got.size(); ++j)
          if (got[j].state >= 0 && got[j].lifeLost == lifeLost && (got[j].rescued > rescued || Won(got[j])))
            clean.push_back(j);
        std::stable_sort(clean.begin(), clean.end(),
                         [&](size_t a, size_t b) { return Better(got[a], got[b]); });
        for (size_t n = 0; n < clean.size() && n < 4; ++n) {
          Choice c{tried[clean[n]], got[clean[n]], {}};
          c.window = WindowAround(boot, plan, c.shot, opt.workers, 0.25f, 4.0f, &best.shots);
          if (better(c, chosen)) chosen = c;
        }
      }
      Shot centred = chosen.shot;
      centred.aim += (chosen.window.above - chosen.window.below) / 2;
      Job centredJob{plan, centred.ReleaseFrame() + kSettleFrames, centred.ReleaseFrame()};
      centredJob.plan.push_back(centred);
      const LevelOutcome atCentre = Evaluate(boot, {centredJob}, 1)[0];
      ++best.shots;
      if (SameEffect(atCentre, chosen.outcome) && atCentre.lifeLost == chosen.outcome.lifeLost) {
        chosen.shot = centred;
        chosen.outcome = atCentre;
      }
      if (opt.progressEvery > 0)
        fmt::print(stderr, "vellaby-solve: shot {}: window {:.2f} degrees (aim {:.2f} at frame {})\n",
                   plan.size() + 1, chosen.window.Width(), chosen.shot.aim, chosen.shot.pressFrame);
      pickShot = chosen.shot;
      pickOutcome = chosen.outcome;
    }
    result.found = true;
    result.shot = pickShot;
    static_cast<LevelOutcome&>(result.outcome) = pickOutcome;
    return result;
  };

  // The next shot from `st`: a round now, then after waiting for the ropes to swing; and when
  // none cuts, each kind of setup shot those rounds met (a sheep startled, a bomb set off, a bird
  // brought down), kept only when the search from after it finds a cut. On success `st` holds
  // the setup shots taken and `out` the cut.
  std::function<bool(State&, Round&, int)> next = [&](State& st, Round& out, int setupsLeft) {
    std::vector<Setup> setups;
    State waited = st;
    for (int waits = 0;; ++waits) {
      if (static_cast<int>(waited.plan.size()) >= shotsLeft || best.shots >= opt.budget) return false;
      Round r = playRound(waited, waits);
      if (r.found) {
        out = std::move(r);
        st = std::move(waited);
        return true;
      }
      for (Setup& s : r.setups) {
        bool known = false;
        for (const Setup& k : setups)
          known = known || (!PropsDiffer(s.outcome.props, k.outcome.props, false) && !ArcherMoved(s.outcome, k.outcome));
        if (!known) setups.push_back(std::move(s));
      }
      if (waits >= opt.maxWaits) break;
      waited.press += kWaitFrames;
    }
    if (setupsLeft <= 0 || static_cast<int>(st.plan.size()) + 2 > shotsLeft) return false;
    for (size_t k = 0; k < setups.size() && k < kSetupTries && best.shots < opt.budget; ++k) {
      State after = st;
      take(after, setups[k].shot, setups[k].outcome);
      if (next(after, out, setupsLeft - 1)) {
        if (opt.progressEvery > 0)
          fmt::print(stderr, "vellaby-solve: shot {} cuts nothing but opens a rope (aim {:.2f} at frame {})\n",
                     st.plan.size() + 1, setups[k].shot.aim, setups[k].shot.pressFrame);
        st = std::move(after);
        return true;
      }
    }
    return false;
  };

  const Variant variants[] = {{false, false, false}, {true, false, false}, {false, true, true},
                              {true, true, true}, {false, false, true}};
  // First the orderings as they are; only when none wins with three stars, again with setup shots.
  for (int setups : {0, 1})
  for (const Variant& variant : variants) {
    if (best.shots >= opt.budget || (best.stars >= 3 && !opt.exhaustive)) break;
    v = variant;
    State st;
    st.press = FirstShotFrame(opt.opening) + opt.paceFrames;
    st.mask = atStart.rescuedMask;
    st.rescued = atStart.rescued;
    st.lifeLost = atStart.lifeLost;
    st.here = level;
    st.standAt = startFeet;
    if (!opt.prefix.empty()) {
      st.plan = opt.prefix;
      const LevelOutcome o =
          Evaluate(boot, {Job{st.plan, st.plan.back().ReleaseFrame() + kSettleFrames, -1}}, 1)[0];
      ++best.shots;
      st.mask = o.rescuedMask;
      st.rescued = o.rescued;
      st.lifeLost = o.lifeLost;
      st.standAt = {o.archerX, o.archerY};
      st.here.archer = level.archer + (st.standAt - startFeet);
      st.press = std::max(st.plan.back().ReleaseFrame() + kReloadFrames,
                          st.plan.back().pressFrame + opt.paceFrames);
    }
    while (static_cast<int>(st.plan.size()) < shotsLeft && best.shots < opt.budget) {
      Round r;
      if (!next(st, r, setups)) break;
      take(st, r.shot, r.outcome);
      LevelOutcome pickOutcome = r.outcome;
      best.bestRescued = std::max(best.bestRescued, st.rescued);
      if (st.rescued >= static_cast<int>(level.ropes.size()) && !Won(pickOutcome)) {
        // Everyone is down but the win has not been called yet: let it run to the end.
        Job job{st.plan, st.plan.back().ReleaseFrame() + 60 * 60};
        pickOutcome = Evaluate(boot, {job}, 1)[0];
        ++best.shots;
      }
      if (Won(pickOutcome)) {
        if (bestOutcome.state < 0 || Better(pickOutcome, bestOutcome)) {
          bestOutcome = pickOutcome;
          best.won = true;
          best.stars = pickOutcome.stars;
          best.timeLeft = pickOutcome.curTime;
          best.plan = st.plan;
          progress(" (a win)");
        }
        break;
      }
    }
  }
  (void)setting;
  best.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return best;
}

}  // namespace vellaby
