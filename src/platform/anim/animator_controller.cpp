/*
 * Turns controller JSON into a shared, read-only controller whose names are already resolved to
 * indices. FromJson reads the raw fields, then checks parameters before layers, because conditions
 * look parameters up, and a layer's states before its transitions. Its checks throw ContentError
 * naming the place. The field codec loads a controller through the current engine's animation
 * system.
 */
#include "platform/anim/animator_controller.h"

#include "platform/anim/animation_system.h"
#include "platform/core/engine.h"

namespace vellaby {

// The first state of that name wins; -1 when there is none.
int AnimatorController::Layer::FindState(std::string_view n) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindParameter(std::string_view n) const {
  for (size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == n) return static_cast<int>(i);
  return -1;
}

// Matches the clip's own name, not its path or its state's name. The pointer is valid while the
// controller keeps the clip.
const AnimationClip* AnimatorController::FindClip(std::string_view n) const {
  for (const Layer& l : layers_)
    for (const State& s : l.states)
      if (s.clip && s.clip->name() == n) return s.clip.get();
  return nullptr;
}

std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const Json& doc,
                                                                       const std::string& file,
                                                                       const ClipLoader& loadClip) {
  if (!doc.is_object()) throw ContentError(file + ": an animator controller must be a JSON object");
  auto c = std::make_shared<AnimatorController>();
  c->path_ = file;
  ReadFields(doc,
             [&](Fields& f) {
               f("parameters", c->parameters_);
               f("layers", c->layers_);
             },
             nullptr, file);
  for (size_t i = 0; i < c->parameters_.size(); ++i) {
    Parameter& p = c->parameters_[i];
    const std::string where = file + ": parameters[" + std::to_string(i) + "]";
    if (p.name.empty()) throw ContentError(where + ": a parameter needs a name");
    if (p.type == "bool") p.kind = ParameterType::Bool;
    else if (p.type == "trigger") p.kind = ParameterType::Trigger;
    else throw ContentError(where + ": type must be \"bool\" or \"trigger\", not \"" + p.type + "\"");
    // The search returns the first match, so a repeat gives itself away: a name at 0 and again at
    // 2 finds 0 when i is 2.
    if (c->FindParameter(p.name) != static_cast<int>(i))
      throw ContentError(where + ": the parameter \"" + p.name + "\" is declared twice");
  }
  if (c->layers_.empty()) throw ContentError(file + ": a controller needs at least one layer");
  for (size_t li = 0; li < c->layers_.size(); ++li) {
    Layer& l = c->layers_[li];
    const std::string where = file + ": layers[" + std::to_string(li) + "]";
    if (l.states.empty()) throw ContentError(where + ": a layer needs at least one state");
    for (State& s : l.states) {
      if (s.name.empty()) throw ContentError(where + ": a state needs a name");
      // A state without a clip path keeps a null clip and plays nothing.
      if (!s.clipPath.empty()) s.clip = loadClip(s.clipPath);
    }
    // With no default named, the first state is used.
    l.defaultIndex = l.defaultState.empty() ? 0 : l.FindState(l.defaultState);
    if (l.defaultIndex < 0)
      throw ContentError(where + ": the default state \"" + l.defaultState + "\" is not a state");
    for (size_t ti = 0; ti < l.transitions.size(); ++ti) {
      Transition& t = l.transitions[ti];
      const std::string tw = where + ": transitions[" + std::to_string(ti) + "]";
      t.fromIndex = t.from == "Any" ? -1 : l.FindState(t.from);
      // -1 stands for "Any" as well as for a failed search, so the name is tested again to tell
      // them apart.
      if (t.from != "Any" && t.fromIndex < 0)
        throw ContentError(tw + ": \"" + t.from + "\" is not a state");
      t.toIndex = l.FindState(t.to);
      if (t.toIndex < 0) throw ContentError(tw + ": \"" + t.to + "\" is not a state");
      // With neither, it would be ready on every advance. An exitTime of 0 is enough to pass.
      if (t.conditions.empty() && t.exitTime < 0)
        throw ContentError(tw + ": a transition needs conditions or an exitTime");
      for (Condition& cd : t.conditions) {
        // The animator uses this index on its own parameter values, which it keeps in the same
        // order.
        cd.index = c->FindParameter(cd.parameter);
        if (cd.index < 0) throw ContentError(tw + ": no parameter \"" + cd.parameter + "\"");
        if (cd.mode == "if") cd.wantTrue = true;
        else if (cd.mode == "ifNot") cd.wantTrue = false;
        else throw ContentError(tw + ": a condition's mode is \"if\" or \"ifNot\", not \"" + cd.mode + "\"");
      }
    }
  }
  return c;
}

void FieldCodec<AnimatorControllerRef>::Read(const Json& j, AnimatorControllerRef& v, Fields&) {
  // Null clears the field, matching what Write gives for an empty path.
  if (j.is_null()) {
    v = {};
    return;
  }
  if (!j.is_string()) throw Fields::FieldError("expected a controller file path, found " + Fields::TypeOf(j));
  Engine* e = Engine::TryCurrent();
  if (!e) throw Fields::FieldError("a controller needs a content folder");
  v.path = j.get<std::string>();
  try {
    v.asset = e->Service<AnimationSystem>().LoadController(v.path);
  } catch (const ContentError& ce) {
    // Passed on as a field error, keeping the text that says what was wrong in the content.
    throw Fields::FieldError(ce.what());
  }
}

Json FieldCodec<AnimatorControllerRef>::Write(const AnimatorControllerRef& v, Fields&) {
  // Only the path is written; reading it back loads the controller again or finds it in the cache.
  return v.path.empty() ? Json(nullptr) : Json(v.path);
}

}  // namespace vellaby
