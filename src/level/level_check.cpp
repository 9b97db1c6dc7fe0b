#include "level/level_check.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <regex>

#include "level/game_setting.h"
#include "level/icicle.h"
#include "platform/core/content_error.h"
#include "platform/core/engine.h"
#include "platform/core/object_builder.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/render/screen.h"

namespace vellaby {
namespace fs = std::filesystem;

// Empty parts leave no separator behind: an entry with just a file and a text reads "file: text".
std::string LevelProblem::Line() const {
  std::string s;
  for (const std::string* part : {&file, &object, &what})
    if (!part->empty()) s += (s.empty() ? "" : ": ") + *part;
  return s;
}

// Searches by brute force and stops at the first hit. The first pass costs up to 5 pulls times 697
// aims, 3485 traces, so a rope that cannot be reached is the slow case.
bool RopeReachable(const ShotModel& m, const LevelDesc& level, size_t rope) {
  // Every aim the archer can take facing the ropes, at a few pulls from the weakest that shoots
  // to the strongest that counts; a quarter degree apart is finer than a rope piece at 20 units.
  for (float pull : {m.maxPull, 0.4f, 0.3f, 0.2f, m.minPull + 0.01f})
    for (float aim = -85; aim <= 89; aim += 0.25f) {
      FlightEnd e = TraceShot(m, level, aim, pull);
      if (e.rope == static_cast<int>(rope)) return true;
    }
  // Another rope in the way may be cut first; try again with each of the others gone.
  std::vector<bool> cut(level.ropes.size(), true);
  // The rope asked about stays in place; the entries left true are the ropes taken away.
  cut[rope] = false;
  for (float pull : {m.maxPull, 0.35f, 0.2f})
    for (float aim = -85; aim <= 89; aim += 0.25f)
      if (TraceShot(m, level, aim, pull, cut).rope == static_cast<int>(rope)) return true;
  return false;
}

namespace {

constexpr float kDeg = 3.14159265f / 180.0f;

// A missing key, a value that is no number and a j that is no object all give the fallback, so the
// null that ComponentOf may return can be passed straight in.
float Number(const Json& j, const char* key, float fallback) {
  return j.is_object() && j.contains(key) && j[key].is_number() ? j[key].get<float>() : fallback;
}

/// A component of a prefab as its template writes it, with the prop's overrides for it laid over.
Json ComponentOf(const Json& prefab, const Json& overrides, const std::string& type) {
  Json c;
  if (prefab.contains("components"))
    for (const Json& each : prefab["components"])
      if (each.value("type", "") == type) c = each;
  // Overrides change a component the template has but do not add one, so null tells the caller
  // that the type is absent. If the template lists the type twice, the later entry is used.
  if (c.is_null()) return c;
  if (overrides.is_object() && overrides.contains(type) && overrides[type].is_object())
    for (auto it = overrides[type].begin(); it != overrides[type].end(); ++it) c[it.key()] = it.value();
  return c;
}

/// What one flight meets: every rope and helper it crosses, and the teleport or the wall,
/// platform or ground that ends it.
struct Flight {
  std::vector<int> ropes, helpers;
  int teleport = -1;
};

/// `width` is how far to either side of the path a rope piece counts as crossed, past its own
/// half width: an arrow's 0.1, a falling icicle's half width.
Flight Fly(const ShotModel& m, const std::vector<RopeGeometry>& ropes, const std::vector<Box>& solid,
           const std::vector<ReachProp>& props, Vec2 p, Vec2 vel, int skipProp, float width = 0.1f) {
  Flight f;
  std::vector<bool> crossed(ropes.size()), struck(props.size());
  const float dt = 0.004f;
  for (float t = 0; t < 4.0f; t += dt) {
    for (size_t i = 0; i < ropes.size(); ++i) {
      if (crossed[i]) continue;
      const RopeGeometry& g = ropes[i];
      for (Vec2 c : g.segmentCentres) {
        Vec2 d = p - c;
        if (std::fabs(d.x) <= g.segmentHalfWidth + width && std::fabs(d.y) <= g.segmentHalfLength) {
          crossed[i] = true;
          f.ropes.push_back(static_cast<int>(i));
          break;
        }
      }
    }
    for (size_t i = 0; i < props.size(); ++i) {
      if (static_cast<int>(i) == skipProp || struck[i]) continue;
      const Vec2 d = p - props[i].centre;
      if (props[i].kind == ReachProp::Icicle) {
        if (std::fabs(d.x) > props[i].half.x + width || std::fabs(d.y) > props[i].half.y) continue;
      } else if (d.x * d.x + d.y * d.y > props[i].radius * props[i].radius) {
        continue;
      }
      struck[i] = true;
      if (props[i].kind == ReachProp::Teleport) {
        f.teleport = static_cast<int>(i);
        return f;
      }
      f.helpers.push_back(static_cast<int>(i));
      if (props[i].kind == ReachProp::Icicle) return f;  // the arrow sticks in it
    }
    for (const Box& b : solid)
      if (b.Contains(p)) return f;
    if (p.y < m.groundY || std::fabs(p.x) > 14) return f;
    p = p + vel * dt;
    vel.y += m.gravity * dt;
  }
  return f;
}

}  // namespace

std::vector<ReachProp> ReachPropsOf(const LevelDesc& level, const std::string& contentDir) {
  std::vector<ReachProp> out;
  for (size_t i = 0; i < level.props.size(); ++i) {
    const PropDesc& p = level.props[i];
    Json prefab;
    try {
      const std::string path = (fs::path(contentDir) / p.templatePath).string();
      prefab = ParseJson(Resources::ReadFile(path, p.templatePath), p.templatePath);
    } catch (const ContentError&) {
      continue;  // a missing template is a problem of its own
    }
    Vec2 at{Number(prefab, "x", 0), 0};
    if (prefab.contains("position") && prefab["position"].is_array() && prefab["position"].size() >= 2)
      at = {prefab["position"][0].get<float>(), prefab["position"][1].get<float>()};
    if (p.position.is_array() && p.position.size() >= 2) at = {p.position[0].get<float>(), p.position[1].get<float>()};
    float scale = 1;
    if (p.scale.is_number()) scale = p.scale.get<float>();
    else if (p.scale.is_array() && !p.scale.empty()) scale = std::fabs(p.scale[0].get<float>());
    const float rotation = p.rotation.is_number() ? p.rotation.get<float>() : Number(prefab, "rotation", 0);
    const Json circle = ComponentOf(prefab, p.overrides, "CircleCollider2D");
    ReachProp r;
    r.prop = i;
    r.at = at;
    r.radius = Number(circle, "radius", 0.5f) * scale;
    r.centre = at;
    if (circle.contains("offset") && circle["offset"].is_array() && circle["offset"].size() >= 2)
      r.centre = at + Vec2{circle["offset"][0].get<float>(), circle["offset"][1].get<float>()} * scale;
    if (!ComponentOf(prefab, p.overrides, "ArrowTeleport").is_null()) {
      r.kind = ReachProp::Teleport;
      out.push_back(r);
      continue;
    }
    if (!ComponentOf(prefab, p.overrides, "Icicle").is_null()) {
      const Json box = ComponentOf(prefab, p.overrides, "BoxCollider2D");
      r.kind = ReachProp::Icicle;
      r.half = Vec2{0.15f, 0.45f} * scale;
      if (box.contains("size") && box["size"].is_array() && box["size"].size() >= 2 && box["size"][0].is_number())
        r.half = Vec2{std::fabs(box["size"][0].get<float>()), std::fabs(box["size"][1].get<float>())} * (scale / 2);
      r.centre = at;
      if (box.contains("offset") && box["offset"].is_array() && box["offset"].size() >= 2 && box["offset"][0].is_number())
        r.centre = at + Vec2{box["offset"][0].get<float>(), box["offset"][1].get<float>()} * scale;
      r.radius = std::max(r.half.x, r.half.y);
      r.at = r.centre;
      out.push_back(r);
      continue;
    }
    Json helper = ComponentOf(prefab, p.overrides, "ArrowHelper");
    if (helper.is_null()) {
      helper = ComponentOf(prefab, p.overrides, "DoubleArrowHelper");
      r.both = true;
    }
    if (helper.is_null()) continue;
    r.kind = ReachProp::Helper;
    r.facing = rotation;
    r.turns = helper.value("rotate", false);
    // The helper's arrow takes its force for one physics step, as the bow's does.
    ShotModel m;
    r.speed = Number(helper, "fireForce", 850) / m.arrowMass * m.fixedStep;
    out.push_back(r);
  }
  return out;
}

Reach ReachOf(const ShotModel& m, const LevelDesc& level, const std::vector<ReachProp>& props) {
  std::vector<RopeGeometry> ropes;
  for (const RopeDesc& r : level.ropes) ropes.push_back(GeometryOf(r));
  std::vector<Box> solid;
  for (const WallDesc& w : level.walls) solid.push_back(BoxOf(w));
  for (const PlatformDesc& p : level.platforms) solid.push_back(BoxOf(p));
  Reach reach;
  reach.ropes.assign(ropes.size(), false);
  reach.props.assign(props.size(), false);
  std::vector<bool> used(props.size(), false);  // its own flights traced already
  auto take = [&](const Flight& f, std::vector<bool>& ropesOut) {
    for (int r : f.ropes) ropesOut[static_cast<size_t>(r)] = true;
    for (int h : f.helpers) reach.props[static_cast<size_t>(h)] = true;
    if (f.teleport >= 0) reach.props[static_cast<size_t>(f.teleport)] = true;
  };
  // The bow from some feet: every aim either way the archer can face, at a few pulls from the
  // weakest that shoots to the strongest that counts; a quarter degree is finer than a rope
  // piece at 20 units.
  auto bow = [&](Vec2 feet, std::vector<bool>& ropesOut) {
    for (float pull : {m.maxPull, 0.4f, 0.3f, 0.2f, m.minPull + 0.01f}) {
      const float v = m.Speed(pull);
      for (float aim = -85; aim <= 265; aim += 0.25f) {
        if (aim > 89 && aim < 91) continue;
        // Facing the other way the archer is drawn mirrored: the bow hand's offset turns over.
        Vec2 from = m.LaunchPoint(feet, aim);
        if (std::cos(aim * kDeg) < 0) {
          from = m.LaunchPoint(feet, 180 - aim);
          from.x = 2 * feet.x - from.x;
        }
        take(Fly(m, ropes, solid, props, from, {v * std::cos(aim * kDeg), v * std::sin(aim * kDeg)}, -1),
             ropesOut);
      }
    }
  };
  bow(level.archer, reach.ropes);
  reach.direct = reach.ropes;
  for (bool more = true; more;) {
    more = false;
    for (size_t i = 0; i < props.size(); ++i) {
      if (!reach.props[i] || used[i]) continue;
      used[i] = more = true;
      const ReachProp& p = props[i];
      if (p.kind == ReachProp::Teleport) {
        bow(p.at, reach.ropes);
        continue;
      }
      if (p.kind == ReachProp::Icicle) {
        // It drops from where it hangs, its tip first; a teleport does not take falling ice.
        Flight fall = Fly(m, ropes, solid, props, p.centre - Vec2{0, p.half.y}, {0, 0}, static_cast<int>(i), p.half.x);
        fall.teleport = -1;
        take(fall, reach.ropes);
        continue;
      }
      std::vector<float> aims;
      if (p.turns)
        for (float a = 0; a < 360; a += 0.5f) aims.push_back(a);
      else {
        aims.push_back(p.facing);
        if (p.both) aims.push_back(p.facing + 180);
      }
      for (float a : aims)
        take(Fly(m, ropes, solid, props, p.at, {p.speed * std::cos(a * kDeg), p.speed * std::sin(a * kDeg)},
                 static_cast<int>(i)),
             reach.ropes);
    }
  }
  return reach;
}

namespace {

Vec2 PointOf(const Json& j, const char* key, Vec2 fallback) {
  if (!j.is_object() || !j.contains(key) || !j[key].is_array() || j[key].size() < 2) return fallback;
  return {j[key][0].get<float>(), j[key][1].get<float>()};
}

}  // namespace

LevelView ViewOf(const ThemeDesc& theme, const std::string& contentDir) {
  LevelView view;
  // The game area is 16:9 whatever the window; the camera's half height is its orthographic size.
  const float aspect = kDesignWidth / kDesignHeight;
  float half = 5.0f;
  Vec2 eye{};
  if (theme.doc.contains("scenery") && theme.doc["scenery"].is_array())
    for (const Json& o : theme.doc["scenery"]) {
      if (!o.contains("components")) continue;
      for (const Json& c : o["components"])
        if (c.value("type", "") == "Camera") {
          half = Number(c, "orthographicSize", half);
          eye = PointOf(o, "position", eye);
        }
    }
  view.camera = {eye, {half * aspect, half}};
  const std::string hud = theme.doc.value("hud", "");
  if (hud.empty()) return view;
  const Json prefab = ParseJson(Resources::ReadFile((fs::path(contentDir) / hud).string(), hud), hud);
  Vec2 reference{kDesignWidth, kDesignHeight};
  if (prefab.contains("components"))
    for (const Json& c : prefab["components"])
      if (c.value("type", "") == "Canvas") reference = PointOf(c, "referenceResolution", reference);
  // The canvas covers the game area: canvas units map onto the camera's view, y up.
  const Vec2 perUnit{2 * half * aspect / reference.x, 2 * half / reference.y};
  if (!prefab.contains("children")) return view;
  for (const Json& child : prefab["children"]) {
    if (!child.value("active", true) || !child.contains("components")) continue;
    for (const Json& c : child["components"]) {
      if (c.value("type", "") != "RectTransform") continue;
      const Vec2 aMin = PointOf(c, "anchorMin", {0.5f, 0.5f}), aMax = PointOf(c, "anchorMax", {0.5f, 0.5f});
      const Vec2 pivot = PointOf(c, "pivot", {0.5f, 0.5f});
      const Vec2 size = PointOf(c, "sizeDelta", {100, 100});
      const Vec2 pos = PointOf(c, "anchoredPosition", {});
      // The rectangle is the anchor box grown by sizeDelta; its pivot sits at anchoredPosition
      // from the pivot's point of the box. Canvas origin at the bottom left here.
      const Vec2 boxMin{aMin.x * reference.x, aMin.y * reference.y};
      const Vec2 boxMax{aMax.x * reference.x, aMax.y * reference.y};
      const Vec2 rectSize{boxMax.x - boxMin.x + size.x, boxMax.y - boxMin.y + size.y};
      const Vec2 pivotAt{boxMin.x + (boxMax.x - boxMin.x) * pivot.x + pos.x,
                         boxMin.y + (boxMax.y - boxMin.y) * pivot.y + pos.y};
      const Vec2 centre{pivotAt.x + (0.5f - pivot.x) * rectSize.x - reference.x / 2,
                        pivotAt.y + (0.5f - pivot.y) * rectSize.y - reference.y / 2};
      const float grow = LevelView::kHudClearance;
      view.widgets.push_back({child.value("name", std::string("widget")),
                              {{eye.x + centre.x * perUnit.x, eye.y + centre.y * perUnit.y},
                               {rectSize.x * perUnit.x / 2 + grow, rectSize.y * perUnit.y / 2 + grow}}});
    }
  }
  return view;
}

CharacterBoxes BoxesOf(const RopeDesc& r) {
  // The sizes of the pictures the compiler hangs on a character (rope_anchor.svg 64x60 drawn
  // 0.2 above the anchor, lifebar_back.svg 110x40 drawn 0.42 above the hands), at 100 pixels a
  // unit and the characters' scale.
  const float s = static_cast<float>(kCharacterScale);
  CharacterBoxes b;
  b.anchor = {r.anchor + Vec2{0, 0.1998f * s}, {0.32f * s, 0.30f * s}};
  const RopeGeometry g = GeometryOf(r);
  for (Vec2 c : g.segmentCentres)
    b.rope.push_back({c, {static_cast<float>(g.segmentHalfWidth), static_cast<float>(g.segmentHalfLength)}});
  b.character.push_back({g.bodyCentre, g.bodyHalfSize});
  const float hands = r.anchor.y - s * static_cast<float>(kRopeSegment) * r.length;
  b.character.push_back({{r.anchor.x, hands + 0.42f * s}, {0.55f * s, 0.20f * s}});
  return b;
}

namespace {

bool Inside(const Box& outer, const Box& inner) {
  return std::abs(inner.centre.x - outer.centre.x) + inner.half.x <= outer.half.x &&
         std::abs(inner.centre.y - outer.centre.y) + inner.half.y <= outer.half.y;
}

/// A ring, rope or character the player cannot see whole: under a HUD widget or past the edge
/// of the camera's view.
void CheckInView(const std::string& name, const RopeDesc& r, const LevelView& view,
                 const std::function<void(const std::string&, const std::string&)>& problem) {
  const CharacterBoxes b = BoxesOf(r);
  const std::pair<const char*, std::vector<Box>> parts[] = {
      {"its anchor", {b.anchor}}, {"its rope", b.rope}, {"its character", b.character}};
  for (const auto& [what, boxes] : parts) {
    for (const LevelView::Widget& w : view.widgets)
      if (std::any_of(boxes.begin(), boxes.end(), [&](const Box& x) { return x.Overlaps(w.box); }))
        problem(name, std::string(what) + " is under the HUD's " + w.name);
    if (!std::all_of(boxes.begin(), boxes.end(), [&](const Box& x) { return Inside(view.camera, x); }))
      problem(name, std::string(what) + " is outside the camera's view");
  }
}

std::string RopeName(size_t i, const RopeDesc& r) {
  return "ropes[" + std::to_string(i) + "] (" + r.id + ")";
}

void CheckSetting(const LevelDesc& level, const ThemeDesc& theme, const std::string& contentDir,
                  std::vector<LevelProblem>& out) {
  const std::string path = (fs::path(contentDir) / theme.setting).string();
  auto problem = [&](const std::string& object, const std::string& what) {
    out.push_back({theme.setting, object, what});
  };
  GameSetting s;
  try {
    Json doc = level.limits ? LevelSettingJson(level, theme, contentDir)
                            : ParseJson(Resources::ReadFile(path, theme.setting), theme.setting);
    ReadFields(doc, [&s](Fields& f) { s.Describe(f); }, nullptr, theme.setting);
  } catch (const ContentError& e) {
    out.push_back({theme.file, "setting", e.what()});
    return;
  }
  if (static_cast<int>(s.arrowLimits.size()) <= level.level)
    problem("arrowLimits", "has no arrow limit for level " + std::to_string(level.level) + " (" +
                               level.file + "); it lists " + std::to_string(s.arrowLimits.size()));
  else if (s.arrowLimits[level.level] < 1)
    problem("arrowLimits[" + std::to_string(level.level) + "]",
            "gives level " + std::to_string(level.level) + " no arrows (" +
                std::to_string(s.arrowLimits[level.level]) + ")");
  if (s.goals.empty()) problem("goals", "is empty: a win would always rate one star");
  // The first goal met decides the stars, so the table must go from the hardest to the easiest.
  for (size_t i = 1; i < s.goals.size(); ++i) {
    const Goal& a = s.goals[i - 1];
    const Goal& b = s.goals[i];
    if (b.stars >= a.stars || b.lifeRate > a.lifeRate || b.timeRequire < a.timeRequire)
      problem("goals[" + std::to_string(i) + "]",
              "is out of order: each goal must give fewer stars and ask no more than the one before "
              "(stars " + std::to_string(a.stars) + " then " + std::to_string(b.stars) + ")");
  }
  if (!(s.timeLimit > 0)) problem("timeLimit", "is not above 0");
  if (s.victimLife < 1) problem("victimLife", "is not at least 1");
  for (size_t i = 0; i < s.goals.size(); ++i) {
    const Goal& g = s.goals[i];
    const std::string at = "goals[" + std::to_string(i) + "].";
    if (g.stars < 1 || g.stars > 3) problem(at + "stars", "is not 1 to 3");
    if (!(g.lifeRate >= 0 && g.lifeRate <= 1)) problem(at + "lifeRate", "is not 0 to 1");
    if (!(g.timeRequire >= 0 && g.timeRequire <= 1)) problem(at + "timeRequire", "is not 0 to 1");
  }
}

/// The fields of the level's own props that have bounds the loader does not know of.
template <class Problem>
void CheckPropFields(const std::string& name, const PropDesc& p, const std::string& contentDir, Problem& problem) {
  Json prefab;
  try {
    prefab = ParseJson(Resources::ReadFile((fs::path(contentDir) / p.templatePath).string(), p.templatePath),
                       p.templatePath);
  } catch (const ContentError&) {
    return;  // the loader's check names it
  }
  const Json icicle = ComponentOf(prefab, p.overrides, "Icicle");
  if (!icicle.is_null() && icicle.contains("hitsToBreak")) {
    const Json& h = icicle["hitsToBreak"];
    if (!h.is_number_integer() || h.get<int64_t>() < 1 || h.get<int64_t>() > Icicle::kMaxHits)
      problem(name, "Icicle.hitsToBreak " + h.dump() + " is not a whole number from 1 to " +
                        std::to_string(Icicle::kMaxHits));
  }
}

}  // namespace

std::vector<LevelProblem> CheckLevel(const LevelDesc& level, const ThemeDesc& theme,
                                     const std::string& contentDir, const ShotModel& model,
                                     bool traceShots) {
  std::vector<LevelProblem> out;
  auto problem = [&](const std::string& object, const std::string& what) {
    out.push_back({level.file, object, what});
  };
  std::error_code ec;
  // The tools find a level by its file name, the game by the numbers inside it.
  std::smatch m;
  const std::string path = fs::path(level.file).generic_string();
  static const std::regex place(".*theme_([0-9]{1,4})/level_([0-9]{1,4})\\.json");
  if (std::regex_match(path, m, place) &&
      (std::stoi(m[1]) != level.theme || std::stoi(m[2]) != level.level))
    problem("theme, level", "say " + std::to_string(level.theme) + ", " + std::to_string(level.level) +
                                " but the file is level " + std::string(m[2]) + " of theme " + std::string(m[1]));
  if (level.ropes.empty()) problem("ropes", "the level has no rope to cut");
  std::vector<Box> solid;
  std::vector<std::string> solidNames;
  for (size_t i = 0; i < level.walls.size(); ++i) {
    solid.push_back(BoxOf(level.walls[i]));
    solidNames.push_back("wall " + level.walls[i].name);
  }
  for (size_t i = 0; i < level.platforms.size(); ++i) {
    solid.push_back(BoxOf(level.platforms[i]));
    solidNames.push_back("platform " + level.platforms[i].name);
  }
  const std::string chars = theme.doc.value("characterSprites", "");
  for (size_t i = 0; i < level.ropes.size(); ++i) {
    const RopeDesc& r = level.ropes[i];
    if (r.character.empty()) {
      problem(RopeName(i, r), "has no character hanging from it");
      continue;
    }
    if (!fs::is_regular_file(fs::path(contentDir) / (chars + r.character + "_body.svg"), ec))
      problem(RopeName(i, r), "character \"" + r.character + "\" has no sprites (" + chars +
                                  r.character + "_body.svg)");
    const RopeGeometry g = GeometryOf(r);
    const Box body{g.bodyCentre, g.bodyHalfSize};
    for (size_t w = 0; w < solid.size(); ++w) {
      if (body.Overlaps(solid[w])) problem(RopeName(i, r), "its character overlaps the " + solidNames[w]);
      for (Vec2 c : g.segmentCentres)
        if (solid[w].Contains(c)) {
          problem(RopeName(i, r), "its rope runs through the " + solidNames[w]);
          break;
        }
    }
    if (body.centre.y - body.half.y < model.groundY)
      problem(RopeName(i, r), "its character hangs into the ground");
  }
  // Every ring, rope and character in plain sight: not under the HUD, not off the screen.
  try {
    const LevelView view = ViewOf(theme, contentDir);
    for (size_t i = 0; i < level.ropes.size(); ++i) CheckInView(RopeName(i, level.ropes[i]), level.ropes[i], view, problem);
  } catch (const ContentError& e) {
    out.push_back({theme.file, "hud", e.what()});
  }
  // Reachable straight from the bow, or through a teleport or a helper the bow reaches.
  const Reach reach = traceShots ? ReachOf(model, level, ReachPropsOf(level, contentDir)) : Reach{};
  for (size_t i = 0; traceShots && i < level.ropes.size(); ++i)
    if (!level.ropes[i].character.empty() && !reach.ropes[i])
      problem(RopeName(i, level.ropes[i]),
              "no shot the bow can make reaches its rope, directly or through a teleport or a helper");
  for (size_t i = 0; i < level.props.size(); ++i) {
    const PropDesc& p = level.props[i];
    const std::string name = "props[" + std::to_string(i) + "]" + (p.id.empty() ? "" : " (" + p.id + ")");
    if (!fs::is_regular_file(fs::path(contentDir) / p.templatePath, ec)) {
      problem(name, "template \"" + p.templatePath + "\" is missing");
      continue;
    }
    CheckPropFields(name, p, contentDir, problem);
  }
  CheckSetting(level, theme, contentDir, out);
  return out;
}

void BuildSceneAsleep(Engine& engine, const Json& scene, const std::string& file) {
  ObjectBuilder builder(engine, 0);
  try {
    if (scene.contains("objects"))
      for (const Json& d : scene["objects"]) builder.BuildFromFile(d, file, nullptr);
    builder.LoadFields();
  } catch (const ContentError&) {
    builder.Discard();
    throw;
  } catch (const Json::exception& e) {
    // A value read without its kind checked: the loader's content error, as the game gives it.
    builder.Discard();
    throw ContentError(file + ": " + Fields::JsonReason(e));
  } catch (const std::exception& e) {
    builder.Discard();
    throw ContentError(file + ": " + e.what());
  }
  builder.Discard();
}

std::vector<LevelProblem> CheckLevelLoads(const LevelDesc& level, const ThemeDesc& theme,
                                          const std::string& contentDir, Engine& engine) {
  try {
    BuildSceneAsleep(engine, CompileLevel(level, theme, contentDir), level.file);
  } catch (const ContentError& e) {
    // The message names the level file, then the object and the field; a fault inside a prop's
    // template names the template instead, so the prop that uses it goes before it.
    const std::string what = e.what();
    if (what.rfind(level.file + ":", 0) == 0) return {{"", "", what}};
    for (size_t i = 0; i < level.props.size(); ++i) {
      const PropDesc& p = level.props[i];
      if (what.rfind(p.templatePath + ":", 0) == 0)
        return {{level.file, "props[" + std::to_string(i) + "]" + (p.id.empty() ? "" : " (" + p.id + ")"), what}};
    }
    return {{level.file, "", what}};
  }
  return {};
}

std::vector<LevelProblem> CheckLevelFile(const std::string& levelPath, const std::string& contentDir,
                                         const ShotModel& model, Engine* engine, bool traceShots) {
  try {
    LevelDesc level = ReadLevelDesc(levelPath, /*strict=*/false);
    ThemeDesc theme = ReadThemeDesc(ThemeFileFor(levelPath));
    std::vector<LevelProblem> out = CheckLevel(level, theme, contentDir, model, traceShots);
    // A level without ropes, or with a missing template, is already a problem of its own; the
    // compiler would only say it again.
    const bool compiles = !level.ropes.empty() &&
                          std::none_of(out.begin(), out.end(), [](const LevelProblem& p) {
                            return p.what.find("is missing") != std::string::npos ||
                                   p.what.find("has no character") != std::string::npos ||
                                   p.what.find("has no sprites") != std::string::npos;
                          });
    if (engine && compiles)
      for (LevelProblem& p : CheckLevelLoads(level, theme, contentDir, *engine)) out.push_back(std::move(p));
    return out;
  } catch (const ContentError& e) {
    return {{"", "", e.what()}};  // the message names the file and the entry
  }
}

bool OutsideShippedBuild(int buildIndex, const std::string& scenePath, const std::string& contentDir) {
  if (buildIndex < 0) return true;
  try {
    const Json doc = ParseJson(Resources::ReadFile((fs::path(contentDir) / "build.json").string(), "build.json"),
                               "build.json");
    const Json& scenes = doc.at("scenes");
    if (static_cast<size_t>(buildIndex) >= scenes.size() || !scenes[buildIndex].is_string()) return true;
    std::error_code ec;
    const fs::path shipped = fs::weakly_canonical(fs::path(contentDir) / scenes[buildIndex].get<std::string>(), ec);
    const fs::path loaded = fs::weakly_canonical(fs::path(contentDir) / scenePath, ec);
    return shipped != loaded;
  } catch (const std::exception&) {
    return true;
  }
}

int LogLevelProblems(int buildIndex, const std::string& contentDir, bool traceShots,
                     const std::string& sceneName) {
  for (const std::string& file : FindLevelFiles(contentDir)) {
    try {
      const LevelDesc d = ReadLevelDesc(file, false);
      if (buildIndex >= 0 ? d.BuildIndex() != buildIndex : sceneName.empty() || d.SceneName() != sceneName)
        continue;
    } catch (const ContentError& e) {
      continue;  // another level's fault; its own load reports it
    }
    // The running game's loader built the scene already; its own checks need no second build.
    const std::vector<LevelProblem> found = CheckLevelFile(file, contentDir, {}, nullptr, traceShots);
    for (const LevelProblem& p : found) Log::Warning("level check: {}", p.Line());
    return static_cast<int>(found.size());
  }
  return 0;
}

}  // namespace vellaby
