// The physics step of a level-sized scene, raw Box2D against our components, and the engine's
// own frame work beside it.
//
// The reference level: 3 ropes of 15 trigger segments with a hanging body each, 20 static
// boxes, 5 dynamic props, 10 bullet arrows in flight (each re-fired every 1.5 s, staggered).
// The larger scene is ten copies of it side by side. Each is built once in a bare b2World and
// once through Rigidbody2D / colliders / HingeJoint2D, then stepped at 0.02 s: 200 steps of
// warm-up, then 1000 timed steps, best of three runs.
//
// Then whole engine frames of the level (one fixed step each) are timed without their physics
// step: what the engine itself costs around the physics. Once with the level alone
// (engine_us_per_frame, engine_overhead_ratio = that / raw step), once with the frame load of the
// engine-core benchmark beside it (objects with three components each, per-frame updates, named
// messages, 20 routines; 500 objects per level copy: engine_core_load_*).
//
// Prints: raw_box2d_us_per_step, engine_physics_us_per_step, physics_wrapper_ratio (ours / raw),
// engine_us_per_frame, engine_overhead_ratio, engine_core_load_us_per_frame,
// engine_core_load_overhead_ratio, each again with the suffix _x10 for the larger scene.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/components.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/physics/circle_collider_2d.h"
#include "platform/physics/hinge_joint_2d.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody_2d.h"

using namespace vellaby;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr float kStep = 0.02f;
constexpr int kWarmUp = 200;
constexpr int kSteps = 1000;
constexpr int kRuns = 5;
constexpr int kRopes = 3, kSegments = 15, kStaticBoxes = 20, kProps = 5, kArrows = 10;
constexpr int kRefireSteps = 75;  // 1.5 s
constexpr float kTileWidth = 60;  // copies of the level stand this far apart

// --- the level, as numbers both builders read ---

struct BoxSpec {
  Vec2 pos, size;
};
std::vector<BoxSpec> StaticBoxes(float x0) {
  std::vector<BoxSpec> out;
  out.push_back({{x0 + 0, -0.5f}, {40, 1}});  // floor
  out.push_back({{x0 - 20, 10}, {1, 20}});    // walls
  out.push_back({{x0 + 20, 10}, {1, 20}});
  for (int i = 0; out.size() < static_cast<size_t>(kStaticBoxes); ++i)
    out.push_back({{x0 - 14 + 1.6f * i, 2.0f + (i % 4) * 1.5f}, {1.0f, 0.3f}});  // ledges
  return out;
}
Vec2 RopeTop(float x0, int r) { return {x0 + 2.0f + 4.0f * r, 14}; }
Vec2 SegmentPos(float x0, int r, int s) { return RopeTop(x0, r) - Vec2{0, 0.2f + 0.4f * s}; }
Vec2 HangingPos(float x0, int r) { return RopeTop(x0, r) - Vec2{0, 0.4f * kSegments + 0.4f}; }
Vec2 PropPos(float x0, int p) { return {x0 - 14 + 1.6f * (p * 3), 4.5f + (p * 3 % 4) * 1.5f}; }
Vec2 ArrowStart(float x0, int a) { return {x0 - 18, 3.0f + 1.0f * a}; }
Vec2 ArrowVelocity(int a) { return {30.0f, 1.0f + 0.3f * a}; }
bool Refires(int step, int a) { return step % kRefireSteps == (a * kRefireSteps / kArrows) % kRefireSteps; }

// --- raw Box2D ---

/// Rigidbody2D bodies weigh their `mass` (1 kg by default) whatever their shapes; so do these.
void SetMass(b2Body* b, float mass) {
  b2MassData md;
  b->GetMassData(&md);
  const float cc = b2Dot(md.center, md.center);
  md.I = (md.I - md.mass * cc) * (mass / md.mass) + mass * cc;
  md.mass = mass;
  b->SetMassData(&md);
}

struct RawLevel {
  b2World world{{0, -9.81f}};
  std::vector<b2Body*> arrows;
};

std::unique_ptr<RawLevel> BuildRaw(int tiles) {
  auto lv = std::make_unique<RawLevel>();
  b2World& w = lv->world;
  b2BodyDef groundDef;
  b2Body* ground = w.CreateBody(&groundDef);
  for (int t = 0; t < tiles; ++t) {
    const float x0 = t * kTileWidth;
    for (const BoxSpec& b : StaticBoxes(x0)) {
      b2BodyDef d;
      d.position = {b.pos.x, b.pos.y};
      b2PolygonShape s;
      s.SetAsBox(b.size.x / 2, b.size.y / 2);
      w.CreateBody(&d)->CreateFixture(&s, 1);
    }
    for (int r = 0; r < kRopes; ++r) {
      b2Body* above = ground;
      b2Vec2 anchor{RopeTop(x0, r).x, RopeTop(x0, r).y};
      for (int s = 0; s <= kSegments; ++s) {
        const bool last = s == kSegments;
        b2BodyDef d;
        d.type = b2_dynamicBody;
        Vec2 p = last ? HangingPos(x0, r) : SegmentPos(x0, r, s);
        d.position = {p.x, p.y};
        b2Body* body = w.CreateBody(&d);
        b2FixtureDef fd;
        b2PolygonShape box;
        b2CircleShape circle;
        if (last) {
          circle.m_radius = 0.4f;
          fd.shape = &circle;
        } else {
          box.SetAsBox(0.05f, 0.2f);
          fd.shape = &box;
          fd.isSensor = true;
        }
        fd.density = 1;
        body->CreateFixture(&fd);
        SetMass(body, 1);
        b2RevoluteJointDef j;
        j.Initialize(above, body, anchor);
        w.CreateJoint(&j);
        above = body;
        anchor = {p.x, p.y - 0.2f};
      }
    }
    for (int p = 0; p < kProps; ++p) {
      b2BodyDef d;
      d.type = b2_dynamicBody;
      d.position = {PropPos(x0, p).x, PropPos(x0, p).y};
      b2PolygonShape s;
      s.SetAsBox(0.3f, 0.3f);
      b2Body* b = w.CreateBody(&d);
      b->CreateFixture(&s, 1);
      SetMass(b, 1);
    }
    for (int a = 0; a < kArrows; ++a) {
      b2BodyDef d;
      d.type = b2_dynamicBody;
      d.bullet = true;
      d.position = {ArrowStart(x0, a).x, ArrowStart(x0, a).y};
      b2PolygonShape s;
      s.SetAsBox(0.3f, 0.025f);
      b2Body* b = w.CreateBody(&d);
      b->CreateFixture(&s, 1);
      SetMass(b, 1);
      lv->arrows.push_back(b);
    }
  }
  return lv;
}

void StepRaw(RawLevel& lv, int step) {
  for (size_t i = 0; i < lv.arrows.size(); ++i) {
    const int a = static_cast<int>(i) % kArrows;
    if (!Refires(step, a)) continue;
    b2Body* b = lv.arrows[i];
    const float x0 = static_cast<float>(i / kArrows) * kTileWidth;
    b->SetTransform({ArrowStart(x0, a).x, ArrowStart(x0, a).y}, 0);
    b->SetLinearVelocity({ArrowVelocity(a).x, ArrowVelocity(a).y});
    b->SetAngularVelocity(0);
    b->SetAwake(true);
  }
  lv.world.Step(kStep, 8, 3);
}

// --- the same level through our components ---

struct EngineLevel {
  std::vector<Rigidbody2D*> arrows;
};

EngineLevel BuildEngineLevel(Engine& e, int tiles) {
  EngineLevel lv;
  World& w = e.world();
  for (int t = 0; t < tiles; ++t) {
    const float x0 = t * kTileWidth;
    GameObject* level = w.Create("Level");
    for (const BoxSpec& b : StaticBoxes(x0)) {
      GameObject* o = w.Create("Box", level);
      o->isStatic = true;
      o->transform().SetPosition(b.pos);
      o->AddComponent<BoxCollider2D>()->SetSize(b.size);
    }
    for (int r = 0; r < kRopes; ++r) {
      // The content layout: segments two levels below the character's root.
      GameObject* character = w.Create("Character", level);
      GameObject* rope = w.Create("Rope", character);
      Rigidbody2D* above = nullptr;
      for (int s = 0; s <= kSegments; ++s) {
        const bool last = s == kSegments;
        GameObject* o = w.Create(last ? "Body" : "Segment", last ? character : rope);
        o->tag = last ? "Body" : "Rope";
        o->transform().SetPosition(last ? HangingPos(x0, r) : SegmentPos(x0, r, s));
        auto* rb = o->AddComponent<Rigidbody2D>();
        if (last) {
          o->AddComponent<CircleCollider2D>()->SetRadius(0.4f);
        } else {
          auto* c = o->AddComponent<BoxCollider2D>();
          c->SetSize({0.1f, 0.4f});
          c->SetIsTrigger(true);
        }
        auto* h = o->AddComponent<HingeJoint2D>();
        h->SetAnchor({0, last ? 0.4f : 0.2f});
        h->SetConnectedBody(above);
        above = rb;
      }
    }
    for (int p = 0; p < kProps; ++p) {
      GameObject* o = w.Create("Prop", level);
      o->transform().SetPosition(PropPos(x0, p));
      o->AddComponent<Rigidbody2D>();
      o->AddComponent<BoxCollider2D>()->SetSize({0.6f, 0.6f});
    }
    for (int a = 0; a < kArrows; ++a) {
      GameObject* o = w.Create("Arrow");
      o->tag = "Arrow";
      o->transform().SetPosition(ArrowStart(x0, a));
      auto* rb = o->AddComponent<Rigidbody2D>();
      rb->SetCollisionDetectionMode(CollisionDetectionMode2D::Continuous);
      o->AddComponent<BoxCollider2D>()->SetSize({0.6f, 0.05f});
      lv.arrows.push_back(rb);
    }
  }
  e.Service<PhysicsWorld>().Flush();
  return lv;
}

void RefireEngine(EngineLevel& lv, int step) {
  for (size_t i = 0; i < lv.arrows.size(); ++i) {
    const int a = static_cast<int>(i) % kArrows;
    if (!Refires(step, a)) continue;
    Rigidbody2D* rb = lv.arrows[i];
    const float x0 = static_cast<float>(i / kArrows) * kTileWidth;
    rb->transform().SetPosition(ArrowStart(x0, a));
    rb->transform().SetEulerAngles({0, 0, 0});
    rb->SetVelocity(ArrowVelocity(a));
    rb->SetAngularVelocity(0);
  }
}

// --- the engine-core frame load ---

class Spinner final : public Component {
  VELLABY_COMPONENT(Spinner)
 public:
  void Update() override {
    Vec3 e = transform().localEulerAngles();
    transform().SetLocalEulerAngles({e.x, e.y, e.z + 30 * Time::deltaTime()});
  }
};
class Pinger final : public Component {
  VELLABY_COMPONENT(Pinger)
 public:
  void Update() override {
    if (++n_ % 4 == 0) SendMessage(gameObject(), "Ping", n_);
  }

 private:
  int n_ = 0;
};
class Ponger final : public Component {
  VELLABY_COMPONENT(Ponger)
 public:
  Ponger() { Listen("Ping", [this](const MessageArg& a) { sum += std::get<int>(a); }); }
  void LateUpdate() override { benchmark::DoNotOptimize(sum); }
  int sum = 0;
};
class Ticker final : public Component {
  VELLABY_COMPONENT(Ticker)
 public:
  void Start() override { StartRoutine(Tick()); }
  Routine Tick() {
    for (;;) {
      co_await WaitSeconds(0.05f);
      ++ticks;
    }
  }
  int ticks = 0;
};

void BuildFrameLoad(Engine& e, int objects) {
  for (int i = 0; i < objects; ++i) {
    GameObject* o = e.world().Create("Thing");
    o->AddComponent<Spinner>();
    o->AddComponent<Pinger>();
    o->AddComponent<Ponger>();
    if (i < 20) o->AddComponent<Ticker>();
  }
}

/// Times what runs between its two halves in the fixed step: the physics system sits between.
struct StepTimer final : EngineSystem {
  SteadyClock::time_point* start;
  double* total;
  bool begin;
  StepTimer(SteadyClock::time_point* s, double* t, bool b) : start(s), total(t), begin(b) {}
  void FixedStep(float) override {
    if (begin) *start = SteadyClock::now();
    else *total += std::chrono::duration<double, std::micro>(SteadyClock::now() - *start).count();
  }
};

/// Microseconds per whole frame (one fixed step each) less the time inside the physics step,
/// with `load` objects of the engine-core frame load beside the level.
double FrameWithoutPhysics(int tiles, int load) {
  EngineOptions eo;
  eo.contentDir = VELLABY_SOURCE_CONTENT;
  Engine e(eo);
  RegisterComponents(e.registry());
  SteadyClock::time_point start;
  double inPhysics = 0;
  StepTimer before(&start, &inPhysics, true), after(&start, &inPhysics, false);
  e.AddSystem(&before);  // the physics world adds itself when the level is built
  EngineLevel lv = BuildEngineLevel(e, tiles);
  e.AddSystem(&after);
  BuildFrameLoad(e, load);
  for (int i = 0; i < kWarmUp; ++i) {
    RefireEngine(lv, i);
    e.Frame(kStep);
  }
  inPhysics = 0;
  auto t0 = SteadyClock::now();
  for (int i = kWarmUp; i < kWarmUp + kSteps; ++i) {
    RefireEngine(lv, i);
    e.Frame(kStep);
  }
  double total = std::chrono::duration<double, std::micro>(SteadyClock::now() - t0).count();
  e.RemoveSystem(&before);
  e.RemoveSystem(&after);
  return (total - inPhysics) / kSteps;
}

struct Figures {
  double raw, ours, frame, frameCore;
};

Figures Measure(int tiles) {
  Figures best{1e300, 1e300, 1e300, 1e300};
  for (int run = 0; run < kRuns; ++run) {
    {
      auto lv = BuildRaw(tiles);
      for (int i = 0; i < kWarmUp; ++i) StepRaw(*lv, i);
      auto t0 = SteadyClock::now();
      for (int i = kWarmUp; i < kWarmUp + kSteps; ++i) StepRaw(*lv, i);
      double us = std::chrono::duration<double, std::micro>(SteadyClock::now() - t0).count() / kSteps;
      benchmark::DoNotOptimize(lv->world.GetBodyList()->GetPosition());
      best.raw = std::min(best.raw, us);
    }
    {
      EngineOptions eo;
      eo.contentDir = VELLABY_SOURCE_CONTENT;
      Engine e(eo);
      RegisterComponents(e.registry());
      EngineLevel lv = BuildEngineLevel(e, tiles);
      PhysicsWorld& physics = e.Service<PhysicsWorld>();
      for (int i = 0; i < kWarmUp; ++i) {
        RefireEngine(lv, i);
        physics.FixedStep(kStep);
      }
      auto t0 = SteadyClock::now();
      for (int i = kWarmUp; i < kWarmUp + kSteps; ++i) {
        RefireEngine(lv, i);
        physics.FixedStep(kStep);
      }
      double us = std::chrono::duration<double, std::micro>(SteadyClock::now() - t0).count() / kSteps;
      best.ours = std::min(best.ours, us);
    }
    best.frame = std::min(best.frame, FrameWithoutPhysics(tiles, 0));
    best.frameCore = std::min(best.frameCore, FrameWithoutPhysics(tiles, 500 * tiles));
  }
  return best;
}

void Print(const Figures& f, const std::string& suffix) {
  fmt::print("raw_box2d_us_per_step{}={:.2f}\n", suffix, f.raw);
  fmt::print("engine_physics_us_per_step{}={:.2f}\n", suffix, f.ours);
  fmt::print("physics_wrapper_ratio{}={:.3f}\n", suffix, f.ours / f.raw);
  fmt::print("engine_us_per_frame{}={:.2f}\n", suffix, f.frame);
  fmt::print("engine_overhead_ratio{}={:.3f}\n", suffix, f.frame / f.raw);
  fmt::print("engine_core_load_us_per_frame{}={:.2f}\n", suffix, f.frameCore);
  fmt::print("engine_core_load_overhead_ratio{}={:.3f}\n", suffix, f.frameCore / f.raw);
}

}  // namespace

int main() {
  Log::SetStderrLevel(LogLevel::Warning);
  Print(Measure(1), "");
  Print(Measure(10), "_x10");
  return 0;
}
