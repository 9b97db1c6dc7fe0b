/*
 * Plays a controller's states onto an object. Enabling registers the animator with the animation
 * system and enters the default states; each Advance then moves every layer's time on, poses the
 * targets, sends the events passed and only after that looks for a transition. Events run other
 * components' code, which may call back into this animator, so Advance checks after them whether
 * its layers still stand. params_ and layers_ run parallel to the controller's own lists and are
 * rebuilt together in Rebind.
 */
#include "platform/anim/animator.h"

#include <cmath>

#include "platform/anim/animation_system.h"
#include "platform/core/sprite_key_target.h"
#include "platform/core/content_error.h"
#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace vellaby {
namespace {

MessageArg ToMessageArg(const Json& j) {
  // Must come before is_number, which is true for integers too: 3 is sent as an int, 2.5 as a
  // float.
  if (j.is_number_integer()) return j.get<int>();
  if (j.is_number()) return j.get<float>();
  if (j.is_boolean()) return j.get<bool>();
  if (j.is_string()) return j.get<std::string>();
  return {};
}

}  // namespace

void Animator::Describe(Fields& f) {
  f("controller", controller_);
  f("speed", speed_);
  f("updateMode", updateMode_);
  // Only a load from a file is checked; a copy is not checked again.
  if (f.reading() && !f.copying() && f.refs() && controller_.asset) CheckEventsLater(f);
}

void Animator::CheckEventsLater(Fields& f) {
  // A clip's events are sent as messages to this object: a name none of its components answers
  // would do nothing when the clip plays, so it is the file's mistake. The components are all
  // there once every field of the load is read.
  f.refs()->AfterFields([self = Ref<Component>(this), controller = controller_.asset,
                         where = f.where().empty() ? std::string("controller") : f.where() + ": controller"] {
    Component* animator = self.Get();
    if (!animator) return;
    GameObject* obj = animator->gameObject();
    std::set<std::pair<const AnimationClip*, std::string>> seen;
    for (const auto& layer : controller->layers())
      for (const auto& state : layer.states) {
        if (!state.clip) continue;
        const auto& events = state.clip->events();
        for (size_t i = 0; i < events.size(); ++i) {
          const std::string& name = events[i].function;
          // A clip shared by several states, or a name repeated within a clip, is checked once, so
          // the error gives the earliest time of that name.
          if (!seen.insert({state.clip.get(), name}).second) continue;
          std::string known;
          bool answered = false;
          for (const auto& component : obj->components()) {
            if (component->Answers(name)) {
              answered = true;
              break;
            }
            // The search includes the quotes, so "Fire" is not taken as already listed because
            // "ResetFire" is.
            for (const std::string& m : component->AnsweredMessages())
              if (known.find("\"" + m + "\"") == std::string::npos) known += (known.empty() ? "\"" : ", \"") + m + "\"";
          }
          if (answered) continue;
          // Events are kept sorted by time, so the time (not the place in the file) finds it.
          throw ContentError(where + ": " + state.clip->path() + ": the event \"" + name + "\" at " +
                             fmt::format("{:g}", events[i].time) + " s reaches no component of '" + obj->name + "' (" +
                             (known.empty() ? std::string("they answer no event") : "they answer " + known) + ")");
        }
      }
  });
}

void Animator::OnEnable() {
  gameObject()->world().engine().Service<AnimationSystem>().Add(this);
  // Like a freshly shown object, it starts from its default states; parameters it was given
  // before are kept.
  if (!bound_) Rebind();
  else
    for (size_t i = 0; i < layers_.size(); ++i) Enter(i, controller_.asset->layers()[i].defaultIndex);
}

void Animator::OnDisable() {
  // FindService may give null, and then there is no list to leave.
  if (auto* s = gameObject()->world().engine().FindService<AnimationSystem>()) s->Remove(this);
}

// Running this after an OnDisable does no harm, as Remove ignores an animator that is not listed.
void Animator::OnDestroy() { OnDisable(); }

void Animator::SetController(AnimatorControllerRef controller) {
  controller_ = std::move(controller);
  // While the animator is inactive the rebuild waits: the next OnEnable sees bound_ false and
  // calls Rebind.
  bound_ = false;
  if (isActiveAndEnabled()) Rebind();
}

void Animator::Rebind() {
  params_.clear();
  layers_.clear();
  bound_ = true;
  // Tells an Advance that is still running, with an event of its own having led here, that the
  // layers it was walking are gone.
  ++generation_;
  if (!controller_.asset) return;
  // One entry per parameter in the controller's order, so the index from FindParameter fits. Only
  // a Bool takes its default; a trigger starts unset.
  for (const auto& p : controller_.asset->parameters())
    params_.push_back(p.kind == AnimatorController::ParameterType::Bool && p.defaultValue);
  layers_.resize(controller_.asset->layers().size());
  for (size_t i = 0; i < layers_.size(); ++i) Enter(i, controller_.asset->layers()[i].defaultIndex);
}

int Animator::Param(std::string_view name) const {
  int i = controller_.asset ? controller_.asset->FindParameter(name) : -1;
  // Warns once per name, since callers may ask every frame. Without a controller every name counts
  // as unknown.
  if (i < 0 && warned_.insert(std::string(name)).second)
    Log::Warning("Animator on '{}': there is no parameter \"{}\"", gameObject()->name, name);
  return i;
}

void Animator::SetBool(std::string_view name, bool value) {
  if (int i = Param(name); i >= 0) params_[static_cast<size_t>(i)] = value;
}

bool Animator::GetBool(std::string_view name) const {
  int i = Param(name);
  return i >= 0 && params_[static_cast<size_t>(i)];
}

// A trigger is stored as a bool that stays set until a transition uses it up in Advance or
// ResetTrigger clears it.
void Animator::SetTrigger(std::string_view name) { SetBool(name, true); }
void Animator::ResetTrigger(std::string_view name) { SetBool(name, false); }

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  AnimatorStateInfo info;
  if (!controller_.asset || layer < 0 || static_cast<size_t>(layer) >= layers_.size()) return info;
  const LayerState& ls = layers_[static_cast<size_t>(layer)];
  const auto& st = controller_.asset->layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(ls.state)];
  info.name = st.name;
  if (st.clip) {
    info.length = st.clip->length();
    info.loop = st.clip->loop();
  }
  // Not clamped: 0.9 s into a 0.6 s clip gives 1.5, looping or not. A state without a clip, or
  // with one of length 0, counts as finished.
  info.normalizedTime = info.length > 0 ? ls.time / info.length : 1.0f;
  return info;
}

float Animator::GetClipLength(std::string_view clipName) const {
  const AnimationClip* c = controller_.asset ? controller_.asset->FindClip(clipName) : nullptr;
  if (!c) {
    // The prefix keeps clip names apart from parameter names, which share the same set.
    if (warned_.insert("clip:" + std::string(clipName)).second)
      Log::Warning("Animator on '{}': there is no clip \"{}\"", gameObject()->name, clipName);
    return 0;
  }
  return c->length();
}

void Animator::Play(std::string_view state, int layer) {
  if (!controller_.asset || layer < 0 || static_cast<size_t>(layer) >= layers_.size()) return;
  int s = controller_.asset->layers()[static_cast<size_t>(layer)].FindState(state);
  if (s < 0) {
    Log::Warning("Animator on '{}': there is no state \"{}\"", gameObject()->name, state);
    return;
  }
  // Naming the current state is allowed and starts it over.
  Enter(static_cast<size_t>(layer), s);
}

void Animator::Enter(size_t layer, int state) {
  LayerState& ls = layers_[layer];
  ls.state = state;
  ls.time = 0;
  // Makes events at time 0 due on the next advance, and tells an Advance in progress that one of
  // its events has already chosen a state.
  ls.fresh = true;
  // Forgetting the sprites sent so far makes the pose below send them again, even if the new state
  // starts with the same one.
  ls.shownSprites.clear();
  Pose(layer, 0);
}

void Animator::Advance(float dt) {
  if (!controller_.asset || !(dt > 0)) return;  // at time scale 0 nothing moves, nothing fires
  Ref<Animator> self(this);
  // A Rebind during an event clears layers_ and leaves `ls` below referring to nothing; comparing
  // this number afterwards reveals it.
  const int generation = generation_;
  const auto& layers = controller_.asset->layers();
  // Layers go in order and share params_, so a trigger used up by layer 0 is already unset when
  // layer 1 looks at it.
  for (size_t li = 0; li < layers_.size(); ++li) {
    LayerState& ls = layers_[li];
    const auto& layer = layers[li];
    const auto& st = layer.states[static_cast<size_t>(ls.state)];
    // Taken before the time moves and before events run, as an event may call Enter and reset
    // both.
    const float before = ls.time;
    const bool fresh = ls.fresh;
    ls.fresh = false;
    ls.time += dt * speed_ * st.speed;
    if (st.clip) {
      Pose(li, ls.time);
      // An event may have switched the animator off, sent it elsewhere or destroyed it.
      if (FireEvents(*st.clip, before, ls.time, fresh) ? !self || !isActiveAndEnabled() || generation != generation_
                                                       : generation != generation_)
        return;
      if (ls.fresh) continue;  // an event chose the next state itself
    }
    const float length = st.clip ? st.clip->length() : 0;
    const float normalized = length > 0 ? ls.time / length : 1.0f;
    auto ready = [&](const AnimatorController::Transition& t) {
      // A negative exit time means no waiting. With 0.5 on a 0.6 s clip the transition opens 0.3 s
      // in; a looping clip counts on past 1, so 2 waits for two rounds.
      if (t.exitTime >= 0 && normalized < t.exitTime) return false;
      for (const auto& c : t.conditions)
        if (params_[static_cast<size_t>(c.index)] != c.wantTrue) return false;
      return true;
    };
    const AnimatorController::Transition* chosen = nullptr;
    // Transitions from any state (fromIndex below 0) go first, and the first one ready in list
    // order wins. They skip the current state, or a bool left on would restart it at every
    // advance.
    for (const auto& t : layer.transitions)
      if (t.fromIndex < 0 && t.toIndex != ls.state && ready(t)) {
        chosen = &t;
        break;
      }
    if (!chosen)
      for (const auto& t : layer.transitions)
        if (t.fromIndex == ls.state && ready(t)) {
          chosen = &t;
          break;
        }
    if (!chosen) continue;
    // Triggers are used up by the transition they let through.
    for (const auto& c : chosen->conditions)
      if (controller_.asset->parameters()[static_cast<size_t>(c.index)].kind ==
          AnimatorController::ParameterType::Trigger)
        params_[static_cast<size_t>(c.index)] = false;
    // The new state starts at 0 without the time left over, and a layer takes at most one
    // transition per advance.
    Enter(li, chosen->toIndex);
  }
}

// Events fire in the span after t0 up to and including t1, so steps that meet neither miss nor
// repeat one: 0.28 to 0.32 fires an event at 0.3, and the step from 0.32 does not. fromStart
// includes t0 itself, which is how an event at time 0 gets its turn.
bool Animator::FireEvents(const AnimationClip& clip, float t0, float t1, bool fromStart) {
  const auto& events = clip.events();
  if (events.empty() || t1 <= t0) return false;
  Ref<Animator> self(this);
  bool fired = false;
  auto fire = [&](const AnimationEvent& e) {
    fired = true;
    SendMessage(gameObject(), e.function, ToMessageArg(e.arg.value));
    // False drops the remaining events of this step, once the animator is destroyed or switched
    // off. A mere change of state does not stop them.
    return self && isActiveAndEnabled();
  };
  const float L = clip.length();
  if (!clip.loop() || !(L > 0)) {
    // Capped at the end, so a clip that has run out has an empty span and its last events do not
    // fire again.
    const float hi = std::min(t1, L);
    for (const auto& e : events)
      if ((fromStart ? e.time >= t0 : e.time > t0) && e.time <= hi)
        if (!fire(e)) return true;
    return fired;
  }
  // Counts the rounds the step touches. With L = 1, going from 0.9 to 2.2 covers 0.9 to 1, then 0
  // to 1, then 0 to 0.2, so an event at 0.1 fires twice.
  const double c0 = std::floor(t0 / L), c1 = std::floor(t1 / L);
  // A very long step goes round at most a few times; events do not pile up beyond that.
  for (double c = c0; c <= c1 && c < c0 + 4; ++c) {
    const float base = static_cast<float>(c * L);
    const bool first = c == c0;
    const float lo = first ? t0 - base : 0.0f;
    const float hi = std::min(t1 - base, L);
    // Later rounds include their start, or an event at time 0 would be lost on every lap.
    const bool inclusive = first ? fromStart : true;
    for (const auto& e : events)
      if ((inclusive ? e.time >= lo : e.time > lo) && e.time <= hi)
        if (!fire(e)) return true;
  }
  return fired;
}

const std::vector<Transform*>& Animator::Targets(LayerState& ls, const AnimationClip& clip) {
  const uint64_t revision = gameObject()->world().hierarchyRevision();
  // The cached pointers hold only for this clip and this hierarchy revision; after either changes
  // they may point at the wrong objects or at destroyed ones.
  if (ls.boundClip == &clip && ls.boundRevision == revision) return ls.targets;
  ls.targets.clear();
  auto find = [this](const std::string& path) { return path.empty() ? &transform() : transform().Find(path); };
  // A path that finds nothing still adds its null, which keeps each place in the list matched to
  // its track.
  for (const auto& cv : clip.curves()) ls.targets.push_back(find(cv.path));
  for (const auto& track : clip.sprites()) ls.targets.push_back(find(track.path));
  ls.boundClip = &clip;
  ls.boundRevision = revision;
  return ls.targets;
}

void Animator::Pose(size_t layer, float t) {
  const auto& st = controller_.asset->layers()[layer].states[static_cast<size_t>(layers_[layer].state)];
  if (!st.clip) return;
  const AnimationClip& clip = *st.clip;
  const float L = clip.length();
  // At 1.5 s a looping 0.6 s clip shows its 0.3 s pose, while one that does not loop holds its
  // end.
  const float at = clip.loop() && L > 0 ? std::fmod(t, L) : std::min(t, L);
  LayerState& ls = layers_[layer];
  const std::vector<Transform*>& targets = Targets(ls, clip);
  size_t next = 0;
  for (const auto& cv : clip.curves()) {
    // The index moves on before any skip, so a missing target does not shift the ones after it.
    Transform* target = targets[next++];
    if (!target) continue;
    const Vec3 v = cv.Evaluate(at);
    // The first key decides for the whole curve whether z is animated; otherwise the target keeps
    // its own z.
    const int dims = cv.keys.front().value.dims;
    switch (cv.kind) {
      case AnimationClip::Property::Position: {
        Vec3 p = target->localPosition();
        target->SetLocalPosition({v.x, v.y, dims >= 3 ? v.z : p.z});
        break;
      }
      case AnimationClip::Property::Rotation: {
        Vec3 e = target->localEulerAngles();
        // The angle is the curve's first number, applied about z; x and y keep their values.
        target->SetLocalEulerAngles({e.x, e.y, v.x});
        break;
      }
      case AnimationClip::Property::Scale: {
        Vec3 s = target->localScale();
        // A lone number scales x and y alike: 2 gives (2, 2) and leaves z as it was.
        target->SetLocalScale(dims == 1 ? Vec3{v.x, v.x, s.z} : Vec3{v.x, v.y, dims >= 3 ? v.z : s.z});
        break;
      }
    }
  }
  auto& shown = ls.shownSprites;
  next = clip.curves().size();
  for (const auto& track : clip.sprites()) {
    Transform* target = targets[next++];
    const std::string& sprite = track.At(at);
    auto& last = shown[&track];
    // A sprite is sent only when it changes, so what another component sets in between stays until
    // the next different key.
    if (sprite.empty() || sprite == last) continue;
    // Tested before `last` is set, so a target that turns up later still receives the current
    // sprite.
    if (!target) continue;
    last = sprite;
    for (auto& c : target->gameObject().components())
      if (auto* sink = dynamic_cast<SpriteKeyTarget*>(c.get())) sink->SetAnimatedSprite(sprite);
  }
}

}  // namespace vellaby
