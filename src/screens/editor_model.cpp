/*
 * Edits a level held as one JSON document. An edit method rounds or clamps its input, then hands
 * Apply a lambda that changes a copy; Apply compares, records whole before and after snapshots and
 * swaps the copy in. Objects are addressed by list name and index, which Entry resolves anew on
 * each use, so a handle is only good until its list shifts. SetProof alone writes the document
 * outside this path and the undo stack.
 */
#include "screens/editor_model.h"

#include <algorithm>
#include <cmath>

#include "level/level_description.h"

namespace vellaby {

namespace {

// The order here is also the order of Objects, and so decides which object Pick tries first.
const char* const kLists[] = {"ropes", "walls", "platforms", "props"};

// Two decimals: 1.234 becomes 1.23. Rounding also lets Apply see a tiny drag as no change, since
// the stored numbers come out equal.
double Round2(double v) { return std::round(v * 100.0) / 100.0; }
Json Pt(Vec2 p) { return Json::array({Round2(p.x), Round2(p.y)}); }

// A missing, short or non-numeric point yields the fallback instead of failing, so a damaged entry
// still has a position.
Vec2 ReadPt(const Json* j, Vec2 fallback = {}) {
  if (!j || !j->is_array() || j->size() < 2 || !(*j)[0].is_number() || !(*j)[1].is_number()) return fallback;
  return {(*j)[0].get<float>(), (*j)[1].get<float>()};
}

double Clamp(double v, double lo, double hi) { return std::clamp(v, lo, hi); }
Vec2 InBounds(Vec2 p) {
  const double m = kMaxLevelCoordinate;
  return {static_cast<float>(Clamp(p.x, -m, m)), static_cast<float>(Clamp(p.y, -m, m))};
}

// Any name but the first three gets the prop limit, so callers pass only names from kLists.
size_t MostOf(const std::string& list) {
  if (list == "ropes") return kMaxRopes;
  if (list == "walls") return kMaxWalls;
  if (list == "platforms") return kMaxPlatforms;
  return kMaxProps;
}

// Decided by the template path alone: it must contain "bird" and must not contain "chac". Place,
// PatrolPoint and SetPatrolPoint all rely on this one test.
bool IsBird(const Json& prop) {
  const std::string t = prop.value("template", "");
  return t.find("bird") != std::string::npos && t.find("chac") == std::string::npos;
}

}  // namespace

std::string EditorObject::Name() const {
  return list == "archer" ? "archer" : list + "[" + std::to_string(index) + "]";
}

// The comparison comes before the proof is dropped, so an edit that changes nothing keeps both the
// proof and the redo steps. Lambdas may therefore simply return when their object is gone, and the
// edit reports false.
bool EditorModel::Apply(const std::string& label, const std::function<void(Json&)>& change) {
  Json after = doc_;
  change(after);
  if (after == doc_) return false;
  // A changed level is no longer the one the solver proved.
  if (after.contains("proof") && !keepsProof_) after.erase("proof");
  undo_.push_back({label, doc_, after});
  // At 200 steps the next edit pushes the 201st and the oldest is discarded.
  if (undo_.size() > kMaxUndo) undo_.erase(undo_.begin());
  // The undone steps hold snapshots of a document this edit has just left behind, so redoing them
  // would overwrite it.
  redo_.clear();
  doc_ = std::move(after);
  ++revision_;
  return true;
}

// The snapshot is copied, not moved, because the step goes on to the redo stack whole and Redo
// needs its other half. Restoring a snapshot brings back the proof stored in it too.
bool EditorModel::Undo() {
  if (undo_.empty()) return false;
  Step s = std::move(undo_.back());
  undo_.pop_back();
  doc_ = s.before;
  redo_.push_back(std::move(s));
  ++revision_;
  return true;
}

bool EditorModel::Redo() {
  if (redo_.empty()) return false;
  Step s = std::move(redo_.back());
  redo_.pop_back();
  doc_ = s.after;
  undo_.push_back(std::move(s));
  ++revision_;
  return true;
}

// Bounds are applied before rounding. With snapping on, 1.13 is 4.52 grid steps, rounds to 5 and
// gives 1.25.
Vec2 EditorModel::Snap(Vec2 p) const {
  p = InBounds(p);
  if (!snap) return {static_cast<float>(Round2(p.x)), static_cast<float>(Round2(p.y))};
  auto s = [](double v) { return static_cast<float>(Round2(std::round(v / kGrid) * kGrid)); };
  return {s(p.x), s(p.y)};
}

// The archer is a key of the document itself, not a list entry, so its entry is the whole document
// and callers then use the "archer" key. Null means the list is absent or the index is past its
// end. The pointer goes stale once the document is replaced or its list changes.
Json* EditorModel::Entry(Json& doc, const EditorObject& o) const {
  if (o.list == "archer") return &doc;
  auto it = doc.find(o.list);
  if (it == doc.end() || !it->is_array() || o.index >= it->size()) return nullptr;
  return &(*it)[o.index];
}

// The casts only reuse the lookup above, which inserts nothing; the result is const again.
const Json* EditorModel::Entry(const EditorObject& o) const {
  return const_cast<EditorModel*>(this)->Entry(const_cast<Json&>(doc_), o);
}

// Indices are positions in the lists, so after deleting ropes[1] the former ropes[2] is found as
// ropes[1].
std::vector<EditorObject> EditorModel::Objects() const {
  std::vector<EditorObject> out{{"archer", 0}};
  for (const char* list : kLists)
    if (auto it = doc_.find(list); it != doc_.end() && it->is_array())
      for (size_t i = 0; i < it->size(); ++i) out.push_back({list, i});
  return out;
}

bool EditorModel::Exists(const EditorObject& o) const { return Entry(o) != nullptr; }

Vec2 EditorModel::PositionOf(const EditorObject& o) const {
  const Json* e = Entry(o);
  if (!e) return {};
  // The fallback equals the archer's place in EmptyLevel.
  if (o.list == "archer") return ReadPt(e->contains("archer") ? &(*e)["archer"] : nullptr, {-7.2f, -4.2f});
  if (o.list == "ropes") return ReadPt(e->contains("anchor") ? &(*e)["anchor"] : nullptr);
  if (o.list == "walls") return {e->value("x", 0.0f), e->value("bottom", 0.0f)};
  return ReadPt(e->contains("position") ? &(*e)["position"] : nullptr);
}

std::optional<EditorObject> EditorModel::Pick(Vec2 p, double radius) const {
  std::optional<EditorObject> best;
  // Starting from the radius makes it the limit: a spot exactly that far away is not picked. The
  // strict comparison below also leaves ties with the object visited first.
  double bestD = radius;
  std::vector<EditorObject> all = Objects();
  // The newest first: it is drawn on top.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    Vec2 at = PositionOf(*it);
    // A wall is picked along its height, a rope at its anchor or its character.
    std::vector<Vec2> spots{at};
    // A wall at bottom 0 with height 4 offers spots at 0, 2 and 4.
    if (it->list == "walls") {
      const int h = LengthOf(*it);
      spots.push_back({at.x, at.y + h * 0.5f});
      spots.push_back({at.x, at.y + static_cast<float>(h)});
    }
    // The second spot hangs below the anchor by the rope's scaled length plus 0.6, so longer ropes
    // are picked further down.
    if (it->list == "ropes") {
      const float drop = static_cast<float>(LengthOf(*it) * kRopeSegment * kCharacterScale);
      spots.push_back({at.x, at.y - drop - 0.6f});
    }
    for (Vec2 s : spots) {
      const double d = std::hypot(s.x - p.x, s.y - p.y);
      if (d < bestD) {
        bestD = d;
        best = *it;
      }
    }
  }
  return best;
}

// Tries base1, base2 and so on against the ids of all four lists, so an id is unique across the
// level and a number freed by a deletion is used again.
std::string EditorModel::FreshId(const std::string& base) const {
  for (int n = 1;; ++n) {
    const std::string id = base + std::to_string(n);
    bool used = false;
    for (const char* list : kLists)
      if (auto it = doc_.find(list); it != doc_.end() && it->is_array())
        for (const Json& e : *it)
          if (e.is_object() && e.value("id", "") == id) used = true;
    if (!used) return id;
  }
}

std::optional<EditorObject> EditorModel::Place(const PaletteItem& item, Vec2 at) {
  at = Snap(at);
  Json entry;
  std::string list;
  if (item.kind == "rope") {
    list = "ropes";
    // A palette item without a character gets an id starting with "rope" but hangs a "girl".
    entry = {{"id", FreshId(item.character.empty() ? "rope" : item.character)},
             {"character", item.character.empty() ? "girl" : item.character},
             {"anchor", Pt(at)},
             {"length", 6}};
  } else if (item.kind == "wall") {
    list = "walls";
    entry = {{"name", FreshId("Wall ")}, {"x", Round2(at.x)}, {"bottom", Round2(at.y)}, {"height", 3}};
  } else if (item.kind == "platform") {
    list = "platforms";
    entry = {{"name", FreshId("Platform ")}, {"position", Pt(at)}, {"tiles", 2}};
  } else if (item.kind == "prop") {
    list = "props";
    entry = {{"template", item.templatePath}, {"id", FreshId("prop")}, {"position", Pt(at)}};
    // Patrol points are offsets from the bird: one placed at (3, 1) patrols between (1, 1) and (5,
    // 1).
    if (IsBird(entry))
      entry["overrides"] = {{"pos1", {{"position", Json::array({-2.0, 0.0})}}},
                            {"pos2", {{"position", Json::array({2.0, 0.0})}}}};
  } else {
    return std::nullopt;
  }
  // The contains test must come first, because indexing a missing key would insert a null into the
  // document outside Apply. The count is also the index the new entry will get; a list that is not
  // an array counts as 0 and is replaced by an empty one below.
  const size_t count = doc_.contains(list) && doc_[list].is_array() ? doc_[list].size() : 0;
  if (count >= MostOf(list)) return std::nullopt;
  if (!Apply("place " + item.kind, [&](Json& d) {
        if (!d.contains(list) || !d[list].is_array()) d[list] = Json::array();
        d[list].push_back(entry);
      }))
    return std::nullopt;
  return EditorObject{list, count};
}

// The target is snapped before the edit, so a drag that stays within one grid cell adds no undo
// step once the object is on the grid.
bool EditorModel::Move(const EditorObject& o, Vec2 to) {
  to = Snap(to);
  return Apply("move " + o.Name(), [&](Json& d) {
    Json* e = Entry(d, o);
    if (!e) return;
    if (o.list == "archer") (*e)["archer"] = Pt(to);
    else if (o.list == "ropes") (*e)["anchor"] = Pt(to);
    else if (o.list == "walls") {
      (*e)["x"] = Round2(to.x);
      (*e)["bottom"] = Round2(to.y);
    } else (*e)["position"] = Pt(to);
  });
}

bool EditorModel::Rotate(const EditorObject& o, double degrees) {
  if (o.list != "props") return false;
  return Apply("rotate " + o.Name(), [&](Json& d) {
    Json* e = Entry(d, o);
    if (!e) return;
    double r = (*e).contains("rotation") && (*e)["rotation"].is_number() ? (*e)["rotation"].get<double>() : 0;
    // fmod keeps the sign, hence the correction: 350 plus 20 gives 10, and 10 minus 20 gives -10,
    // then 350.
    r = std::fmod(r + degrees, 360.0);
    if (r < 0) r += 360;
    (*e)["rotation"] = Round2(r);
  });
}

bool EditorModel::Delete(const EditorObject& o) {
  if (o.list == "archer") return false;  // a level always has its archer
  return Apply("delete " + o.Name(), [&](Json& d) {
    // An index past the end leaves the copy unchanged, so Apply returns false.
    if (Entry(d, o)) d[o.list].erase(o.index);
  });
}

std::optional<EditorObject> EditorModel::Duplicate(const EditorObject& o) {
  const Json* e = Entry(o);
  if (!e || o.list == "archer") return std::nullopt;
  const size_t count = doc_[o.list].size();
  if (count >= MostOf(o.list)) return std::nullopt;
  // Copied by value because Apply replaces the document that the pointer looks into.
  Json copy = *e;
  if (copy.contains("id")) copy["id"] = FreshId(o.list == "ropes" ? copy.value("character", "rope") : "prop");
  if (o.list == "walls") copy["name"] = FreshId("Wall ");
  if (o.list == "platforms") copy["name"] = FreshId("Platform ");
  // The copy stands a step to the right, so both are seen.
  const Vec2 at = PositionOf(o);
  // Bounded but not snapped, so an off-grid original keeps its offset: x 1.1 gives 2.1. At the
  // right bound the step is cut short.
  const Vec2 to = InBounds({at.x + 1.0f, at.y});
  if (o.list == "ropes") copy["anchor"] = Pt(to);
  else if (o.list == "walls") copy["x"] = Round2(to.x);
  else copy["position"] = Pt(to);
  if (!Apply("duplicate " + o.Name(), [&](Json& d) { d[o.list].push_back(copy); })) return std::nullopt;
  return EditorObject{o.list, count};
}

// Props, the archer and missing objects have no length and give 0.
int EditorModel::LengthOf(const EditorObject& o) const {
  const Json* e = Entry(o);
  if (!e) return 0;
  if (o.list == "ropes") return e->value("length", 0);
  if (o.list == "walls") return e->value("height", 0);
  if (o.list == "platforms") return e->value("tiles", 0);
  return 0;
}

bool EditorModel::SetLength(const EditorObject& o, int length) {
  // The key doubles as the test for what can be resized; props and the archer have none.
  const char* key = o.list == "ropes" ? "length" : o.list == "walls" ? "height" : o.list == "platforms" ? "tiles" : nullptr;
  if (!key) return false;
  const int most = o.list == "ropes" ? kMaxRopePieces : o.list == "walls" ? kMaxWallBricks : kMaxPlatformPlanks;
  length = std::clamp(length, 1, most);
  return Apply(std::string("resize ") + o.Name(), [&](Json& d) {
    if (Json* e = Entry(d, o)) (*e)[key] = length;
  });
}

bool EditorModel::SetCharacter(const EditorObject& o, const std::string& character) {
  if (o.list != "ropes" || character.empty()) return false;
  return Apply("character " + o.Name(), [&](Json& d) {
    if (Json* e = Entry(d, o)) (*e)["character"] = character;
  });
}

// Starts from the same offsets of 2 to either side that Place writes, and lets a stored override
// replace them. Any value but 0 means the second point.
std::optional<Vec2> EditorModel::PatrolPoint(const EditorObject& o, int which) const {
  const Json* e = Entry(o);
  if (!e || o.list != "props" || !IsBird(*e)) return std::nullopt;
  const char* key = which == 0 ? "pos1" : "pos2";
  Vec2 rel = which == 0 ? Vec2{-2, 0} : Vec2{2, 0};
  if (e->contains("overrides") && (*e)["overrides"].contains(key))
    rel = ReadPt(&(*e)["overrides"][key]["position"], rel);
  const Vec2 at = PositionOf(o);
  return Vec2{at.x + rel.x, at.y + rel.y};
}

bool EditorModel::SetPatrolPoint(const EditorObject& o, int which, Vec2 world) {
  // Used as a guard: it is empty unless the object exists and is a bird.
  if (!PatrolPoint(o, which)) return false;
  // Snapping happens in world units before the bird's position is taken off, so the point lies on
  // the grid even if the bird does not: bird at x 1.1, point at 3, stored offset 1.9. Moving the
  // bird carries its points along.
  world = Snap(world);
  const Vec2 at = PositionOf(o);
  const char* key = which == 0 ? "pos1" : "pos2";
  return Apply(std::string("patrol ") + o.Name(), [&](Json& d) {
    Json* e = Entry(d, o);
    if (!e) return;
    (*e)["overrides"][key]["position"] = Pt({world.x - at.x, world.y - at.y});
  });
}

// Out-of-range values are clamped, not refused: 0 becomes 1.
bool EditorModel::SetArrows(int arrows) {
  arrows = std::clamp(arrows, 1, kMaxLevelArrows);
  return Apply("arrows", [&](Json& d) { d["limits"]["arrows"] = arrows; });
}

bool EditorModel::SetTimeLimit(double seconds) {
  seconds = std::clamp(seconds, 5.0, kMaxLevelSeconds);
  return Apply("time limit", [&](Json& d) { d["limits"]["timeLimit"] = Round2(seconds); });
}

bool EditorModel::SetGoalTime(int stars, double share) {
  share = Round2(std::clamp(share, 0.05, 1.0));
  return Apply("goal", [&](Json& d) {
    Json& goals = d["limits"]["goals"];
    if (!goals.is_array()) return;
    for (Json& g : goals)
      if (g.value("stars", 0) == stars) g["timeRequire"] = share;
  });
}

// Leaves the undo and redo stacks alone but still raises the revision, so whoever compares
// revisions sees a change.
void EditorModel::SetProof(Json proof) {
  if (proof.is_null()) doc_.erase("proof");
  else doc_["proof"] = std::move(proof);
  ++revision_;
}

void EditorModel::SetName(const std::string& name) {
  // The flag must be up only during this Apply; left set, later edits would keep a proof for a
  // level that has changed.
  keepsProof_ = true;
  Apply("name", [&](Json& d) { d["name"] = name.substr(0, kMaxLevelText); });
  keepsProof_ = false;
}

// Each goal's timeRequire is a share of the time limit: three stars at 0.5 of 35 seconds allow
// 17.5 seconds.
Json EditorModel::EmptyLevel(int theme, const std::string& name, const std::string& author) {
  Json d;
  d["theme"] = theme;
  d["level"] = 0;
  d["name"] = name;
  d["author"] = author;
  d["archer"] = Json::array({-7.2, -4.2});
  d["ropes"] = Json::array();
  d["walls"] = Json::array();
  d["platforms"] = Json::array();
  d["props"] = Json::array();
  d["limits"] = {{"arrows", 5},
                 {"timeLimit", 35},
                 {"goals", Json::array({{{"stars", 3}, {"lifeRate", 1.0}, {"timeRequire", 0.5}},
                                        {{"stars", 2}, {"lifeRate", 0.5}, {"timeRequire", 0.8}},
                                        {{"stars", 1}, {"lifeRate", 0.0}, {"timeRequire", 1.0}}})}};
  return d;
}

}  // namespace vellaby
