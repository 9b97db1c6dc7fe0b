/*
 * Turns a level file into a checked LevelDesc, and a LevelDesc plus its theme into the JSON scene
 * the game loads. Reading goes through Fields readers that stop at the first mistake with a
 * message naming the file and the entry; compiling then builds scene objects from the checked
 * values, the theme's document and prop templates. Numbers that reach the scene are often kept
 * twice, as a value to calculate with and as the JSON the author wrote. The geometry functions at
 * the end repeat the sizes used by the scene builders as plain boxes, so the two must change
 * together.
 */
#include "level/level_description.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>

#include <fmt/format.h>

#include "platform/core/content_error.h"
#include "platform/core/fields.h"
#include "platform/core/resources.h"

namespace vellaby {
namespace fs = std::filesystem;

namespace {

// --- reading ---------------------------------------------------------------------------------

// A level file's mistakes read "<file>: <entry> <what>": `ropes[0] (girl) has no "length"`.
const FieldWording kLevelWording = {
    [](const std::string& key, const std::string& kind, const std::string& message) {
      return kind.empty() ? "\"" + key + "\": " + message : "\"" + key + "\" is not " + kind;
    },
    [](const std::string& key) { return "has no \"" + key + "\""; },
    // An unknown key is most likely a misspelt one; say so rather than drop it.
    [](const std::string& key) { return "has an unknown key \"" + key + "\""; },
    " ",
};

/// The reader of one object of a level file: the level itself or an entry of one of its lists.
Fields EntryReader(const std::string& file, const Json& obj, const std::string& where) {
  Fields f(Fields::Mode::Read, const_cast<Json&>(obj), nullptr, file + ": " + where);
  f.SetWording(kLevelWording);
  // The wording is set before this test, so a list entry that is, say, a bare number is already
  // reported in the level file's style.
  if (!obj.is_object()) f.Fail("is not an object");
  return f;
}

template <class T>
T Need(Fields& f, const char* key) {
  T v{};
  f.Need(key, v);
  return v;
}

// The by-value fallback doubles as the storage: the reader overwrites it when the key is present
// and leaves it alone when it is not.
template <class T>
T Optional(Fields& f, const char* key, T fallback) {
  f(key, fallback);
  return fallback;
}

/// A text member, at most kMaxLevelText characters (a comment kMaxLevelComment).
std::string Text(Fields& f, const char* key, bool required) {
  std::string s;
  if (required) f.Need(key, s);
  else f(key, s);
  // The length is counted in bytes, so a UTF-8 letter outside ASCII uses up more than one of the
  // allowed characters.
  const size_t most = std::string_view(key) == "comment" ? kMaxLevelComment : kMaxLevelText;
  if (s.size() > most)
    f.Fail("\"" + std::string(key) + "\" is longer than " + std::to_string(most) + " characters");
  return s;
}

// The test is written as "not within" rather than "outside" because every comparison with NaN is
// false: a NaN fails here, whereas abs(v) > limit would let it through. The limits themselves are
// allowed.
void CheckCoordinate(Fields& f, const std::string& what, double v) {
  if (!(std::abs(v) <= kMaxLevelCoordinate))
    f.Fail(fmt::format("{} {:g} is outside -{:g} to {:g}", what, v, kMaxLevelCoordinate, kMaxLevelCoordinate));
}

/// A point [x, y] inside the level's bounds; `raw` keeps it as written.
Vec2 Point(Fields& f, const char* key, Json* raw, std::optional<Vec2> fallback = std::nullopt) {
  Vec2 p = fallback.value_or(Vec2{});
  // Without the key, the fallback is also written to `raw`, so CompileLevel has a position to put
  // in the scene either way.
  if (!f.Has(key) && fallback) {
    *raw = Json::array({fallback->x, fallback->y});
    return p;
  }
  // A missing key without a fallback fails here, which is why the Member call after it can be
  // dereferenced.
  f.Need(key, p);
  *raw = *f.Member(key);
  CheckCoordinate(f, "\"" + std::string(key) + "\" x", p.x);
  CheckCoordinate(f, "\"" + std::string(key) + "\" y", p.y);
  return p;
}

/// A whole number from `least` to `most`; the message names the bound.
int Count(Fields& f, const char* key, int least, int most, const char* unit) {
  // Both bounds are allowed, so callers pass the last valid number: kMaxThemes - 1 for a theme
  // index that starts at 0.
  const int n = Need<int>(f, key);
  if (n < least || n > most)
    f.Fail("\"" + std::string(key) + "\" " + std::to_string(n) + " is not " + std::to_string(least) + " to " +
           std::to_string(most) + " " + unit);
  return n;
}

/// One of the level's lists, at most `most` entries long.
const Json& ListOf(Fields& f, const char* key, size_t most) {
  // A missing list reads as an empty one. The result is a reference, either to this static array
  // or into the document being read, so the document has to outlive its use.
  static const Json empty = Json::array();
  const Json* j = f.Member(key);
  if (!j) return empty;
  if (!j->is_array()) f.Fail(std::string("\"") + key + "\" is not a list");
  if (j->size() > most)
    f.Fail(std::string("\"") + key + "\" has " + std::to_string(j->size()) + " entries; a level holds at most " +
           std::to_string(most));
  return *j;
}

/// The entry's own name for messages: its id or name when that is a text.
std::string Named(const Json& entry, const char* key, const std::string& fallback) {
  // This runs before the entry has been checked, because the name is needed for the entry's own
  // error messages. It therefore copes with an entry of any shape: one that is no object, or whose
  // name is no text, yields an empty name, and an overlong name is cut so that the message stays
  // short.
  if (!entry.is_object()) return "";
  auto it = entry.find(key);
  if (it == entry.end()) return fallback;
  if (!it->is_string()) return "";
  std::string s = it->get<std::string>();
  return s.size() > kMaxLevelText ? s.substr(0, kMaxLevelText) + "..." : s;
}

// Index 1 of "ropes" with the id "farmer" gives `ropes[1] (farmer)`; an empty id gives just
// `ropes[1]`. Indexes count from 0, as in the file's list.
std::string EntryName(const char* list, size_t i, const std::string& id) {
  std::string s = std::string(list) + "[" + std::to_string(i) + "]";
  if (!id.empty()) s += " (" + id + ")";
  return s;
}

Json ReadDoc(const std::string& path) {
  return ParseJson(Resources::ReadFile(path, path), path);
}

// --- writing: the scene pieces -------------------------------------------------------------

Json P(Json x, Json y) { return Json::array({std::move(x), std::move(y)}); }

// Builds a scene object with one SpriteRenderer. The components are a list even for that one, so a
// caller can append more, as the hearts in Character do with ToggleSprite, or add an id and
// children afterwards.
Json Sprite(const std::string& name, const std::string& path, int order, Json pos = P(0, 0)) {
  Json o;
  o["name"] = name;
  o["position"] = std::move(pos);
  o["components"] = Json::array({Json{{"type", "SpriteRenderer"}, {"sprite", path}, {"sortingOrder", order}}});
  return o;
}

// Lays the theme's ground tiles in a row under one static object. With firstTileX -10, tileStep
// 2.5 and 3 tiles they stand at x -10, -7.5 and -5. The keys are read with at(), which throws when
// one is missing; "name" alone has a default.
Json Ground(const Json& g) {
  const std::string sprite = g.at("sprite").get<std::string>();
  const int tiles = g.at("tiles").get<int>();
  const double first = g.at("firstTileX").get<double>(), step = g.at("tileStep").get<double>();
  Json children = Json::array();
  for (int i = 0; i < tiles; ++i)
    children.push_back(Sprite("tile" + std::to_string(i), sprite, 0, P(first + step * i, g.at("tileY"))));
  Json collider = {{"type", "BoxCollider2D"}};
  // The collider's members come from the theme and are copied after "type", so its size and offset
  // are the theme's choice and need not follow from the tile row.
  for (auto it = g.at("collider").begin(); it != g.at("collider").end(); ++it) collider[it.key()] = it.value();
  Json o;
  o["name"] = g.value("name", "Ground");
  o["static"] = true;
  o["position"] = P(0, g.at("y"));
  o["components"] = Json::array({collider});
  o["children"] = std::move(children);
  return o;
}

// The object's origin is the middle of the wall's bottom edge and each brick is one unit high. A
// height of 3 puts bricks at 0.5, 1.5 and 2.5 and gives one 1 by 3 collider centred at 1.5.
// BoxOf(WallDesc) assumes the same layout.
Json Wall(const WallDesc& w, const std::string& brick) {
  Json bricks = Json::array();
  for (int i = 0; i < w.height; ++i)
    bricks.push_back(Sprite("brick" + std::to_string(i), brick, 0, P(0, 0.5 + i)));
  Json o;
  o["name"] = w.name;
  o["static"] = true;
  o["position"] = P(w.xJson, w.bottomJson);
  o["components"] = Json::array({Json{{"type", "BoxCollider2D"},
                                      {"size", P(1, w.height)},
                                      {"offset", P(0, w.height / 2.0)}}});
  o["children"] = std::move(bricks);
  return o;
}

// Planks are 1.28 wide and centred on the platform's position. Three tiles stand at x -1.28, 0 and
// 1.28 under one collider 3.84 wide and 0.36 high; BoxOf(PlatformDesc) holds half of those sizes.
Json Platform(const PlatformDesc& p, const std::string& plank) {
  Json parts = Json::array();
  for (int i = 0; i < p.tiles; ++i)
    parts.push_back(Sprite("plank" + std::to_string(i), plank, 0,
                           P(-(p.tiles - 1) * 0.64 + 1.28 * i, 0)));
  Json o;
  o["name"] = p.name;
  o["static"] = true;
  o["position"] = p.positionJson;
  o["components"] = Json::array({Json{{"type", "BoxCollider2D"}, {"size", P(1.28 * p.tiles, 0.36)}}});
  o["children"] = std::move(parts);
  return o;
}

std::string Capitalised(std::string s) {
  // The cast to unsigned char is required: toupper and tolower are undefined for a negative char,
  // which a byte above 127 can be.
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  for (size_t i = 1; i < s.size(); ++i)
    s[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
  return s;
}

/// A character hanging from `length` hinged rope pieces below a ring at its anchor.
Json Character(const RopeDesc& r, const std::string& dir) {
  // Every id in this subtree starts with the rope's id, and the joints and scripts find their
  // targets by those ids. That is why two ropes of a level may not share an id.
  const std::string& cid = r.id;
  const std::string& kind = r.character;
  const int n = r.length;
  Json segs = Json::array();
  for (int k = 0; k < n; ++k) {
    Json hinge = {{"type", "HingeJoint2D"}, {"anchor", P(0, 0)}};
    // Each piece hangs from the one above it. The first has none above and names no connected
    // body, so the chain starts at the ring.
    if (k > 0) hinge["connectedBody"] = cid + "_seg" + std::to_string(k - 1);
    Json seg;
    seg["id"] = cid + "_seg" + std::to_string(k);
    seg["name"] = "seg" + std::to_string(k);
    seg["tag"] = "Rope";
    // A piece's origin is its top end, where its hinge sits; its box and picture are shifted down
    // by half a piece. Piece k therefore starts exactly where piece k - 1 ends.
    seg["position"] = P(0, -kRopeSegment * k);
    seg["components"] = Json::array(
        {Json{{"type", "Rigidbody2D"}, {"mass", 0.15}, {"angularDrag", 0.6}, {"drag", 0.1}},
         Json{{"type", "BoxCollider2D"}, {"isTrigger", true}, {"size", P(0.14, kRopeSegment)},
              {"offset", P(0, -kRopeSegment / 2)}},
         hinge});
    seg["children"] = Json::array({Sprite("sprite", dir + "rope_segment.svg", 20, P(0, -kRopeSegment / 2))});
    segs.push_back(std::move(seg));
  }
  // The lower end of the last piece, where the hands hold on: with 4 pieces, 4 * kRopeSegment
  // below the anchor, before scaling.
  const double handsY = -kRopeSegment * n;
  Json hearts = Json::array();
  // The hearts stand at x -0.32, 0 and 0.32 on the life bar. Their ids are listed in the same
  // order in "lifeUis" below, so a different number of hearts has to be changed in both places.
  for (int i = 0; i < 3; ++i) {
    Json h = Sprite("heart" + std::to_string(i), dir + "heart_full.svg", 24, P(-0.32 + 0.32 * i, 0));
    h["id"] = cid + "_heart" + std::to_string(i);
    h["components"].push_back(
        {{"type", "ToggleSprite"}, {"on", dir + "heart_full.svg"}, {"off", dir + "heart_empty.svg"}});
    hearts.push_back(std::move(h));
  }
  // The sorting orders stack the pictures from back to front: ring 19, rope 20, body 21, face 22,
  // life bar 23, hearts 24.
  Json body = Sprite("sprite", dir + kind + "_body.svg", 21, P(0.0, -0.5406));
  body["id"] = cid + "_bodysprite";
  Json face = Sprite("face", dir + kind + "_face_normal.svg", 22, P(0, -0.36));
  face["id"] = cid + "_face";
  Json life = Sprite("lifebar", dir + "lifebar_back.svg", 23, P(0, 0.42));
  life["children"] = std::move(hearts);
  life["id"] = cid + "_hp";
  // The torso's origin is at the hands, and its hinge joins it to the last rope piece, number n -
  // 1. This needs at least one piece, which the reader ensures by taking a length from 1 up.
  Json torso;
  torso["id"] = cid + "_torso";
  torso["name"] = "torso";
  torso["tag"] = "Body";
  torso["position"] = P(0, handsY);
  torso["components"] = Json::array(
      {Json{{"type", "Rigidbody2D"}, {"mass", 1.6}, {"angularDrag", 0.8}, {"drag", 0.05}},
       Json{{"type", "BoxCollider2D"}, {"size", P(0.38, 0.62)}, {"offset", P(0, -0.78)}, {"friction", 0.7}},
       Json{{"type", "CircleCollider2D"}, {"radius", 0.22}, {"offset", P(0, -0.36)}},
       Json{{"type", "HingeJoint2D"}, {"connectedBody", cid + "_seg" + std::to_string(n - 1)}, {"anchor", P(0, 0)}}});
  torso["children"] = Json::array({body, face, life});

  // These values are the ids given above, so renaming one there means renaming it here.
  // "firstRope" and "body" both name the torso, and the damage pictures are faces, matching "sp",
  // which names the face.
  Json hc = {{"type", "HangingCharacter"},
             {"firstRope", cid + "_torso"},
             {"hpBar", cid + "_hp"},
             {"sp", cid + "_face"},
             {"body", cid + "_torso"},
             {"damageSprites", Json::array({dir + kind + "_face_hurt.svg", dir + kind + "_face_hurt2.svg",
                                            dir + kind + "_face_dead.svg"})},
             {"lifeUis", Json::array({cid + "_heart0", cid + "_heart1", cid + "_heart2"})}};
  // Blinks white from the first hit until the character has fallen.
  Json flasher = {{"type", "SpriteFlasher"},
                  {"flashTime", 0.9},
                  {"flashRate", 0.12},
                  {"flashamount", 0.85},
                  {"spriteRenderers", Json::array({cid + "_bodysprite", cid + "_face"})}};
  Json rope;
  rope["name"] = "rope";
  rope["children"] = std::move(segs);
  Json parts;
  parts["name"] = "parts";
  parts["children"] = Json::array({torso});
  // The scale sits on the outermost object, so all offsets above are in unscaled units. GeometryOf
  // has to multiply by kCharacterScale to get world units.
  Json o;
  o["id"] = cid;
  o["name"] = Capitalised(kind);
  o["position"] = r.anchorJson;
  o["scale"] = kCharacterScale;
  o["components"] = Json::array({hc, flasher});
  o["children"] = Json::array({Sprite("anchor", dir + "rope_anchor.svg", 19, P(0.0, 0.1998)), rope, parts});
  return o;
}

// Returns a reference into the theme's document, so the ThemeDesc must stay alive while the result
// is in use.
const Json& ThemeKey(const ThemeDesc& t, const char* key) {
  auto it = t.doc.find(key);
  if (it == t.doc.end()) throw ContentError(t.file + ": has no \"" + key + "\"");
  return *it;
}

std::string ThemeString(const ThemeDesc& t, const char* key) {
  const Json& j = ThemeKey(t, key);
  if (!j.is_string()) throw ContentError(t.file + ": \"" + key + "\" is not a text");
  return j.get<std::string>();
}

/// The companion bird perched on archer `i`: the theme's "companion" prefab at its place on the
/// archer. Only a theme whose levels ask for one needs to name it.
Json Companion(const ThemeDesc& t, size_t i, const std::string& contentDir) {
  const Json& c = ThemeKey(t, "companion");
  // The shape is tested before any value is used, because operator[] on a const Json must not be
  // asked for a key that is absent.
  if (!c.is_object() || !c.contains("prefab") || !c["prefab"].is_string() || !c.contains("position"))
    throw ContentError(t.file + ": \"companion\" is not an object with a \"prefab\" and a \"position\"");
  std::error_code ec;
  if (!fs::is_regular_file(fs::path(contentDir) / c["prefab"].get<std::string>(), ec))
    throw ContentError(t.file + ": \"companion\" names the prefab " + c["prefab"].dump() +
                       ", which is not in the content folder");
  Json o;
  o["prefab"] = c["prefab"];
  o["id"] = "chac" + std::to_string(i);
  o["position"] = c["position"];
  // The bird is pointed at its archer by id. CompileLevel gives archer `i` the id "archer" plus
  // the same number, so the two spellings must agree.
  o["overrides"] = {{"CompanionBird", {{"chac", "archer" + std::to_string(i)}}}};
  return o;
}

}  // namespace

std::string LevelDesc::SceneName() const {
  // Theme 2, level 5 without a name becomes "Level_2_5". The paths below use the numbers alone, so
  // naming a level does not move its files.
  return name.empty() ? "Level_" + std::to_string(theme) + "_" + std::to_string(level) : name;
}
std::string LevelDesc::ScenePath() const {
  return "scenes/levels/level_" + std::to_string(theme) + "_" + std::to_string(level) + ".json";
}
std::string LevelDesc::WinScriptPath() const {
  return "replays/level_" + std::to_string(theme) + "_" + std::to_string(level) + "_win.json";
}

// An empty name is refused too, so the reader tests for an empty character first; a rope without
// one is allowed when reading is not strict.
bool IsCharacterName(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

namespace {

LevelLimits ReadLimits(const std::string& path, const Json& j) {
  LevelLimits lim;
  Fields e = EntryReader(path, j, "limits");
  lim.arrows = Count(e, "arrows", 1, kMaxLevelArrows, "arrows");
  lim.timeLimit = Need<float>(e, "timeLimit");
  // Written in the negative so that NaN is refused as well; the same goes for the two rates below.
  if (!(lim.timeLimit > 0 && lim.timeLimit <= kMaxLevelSeconds))
    e.Fail(fmt::format("\"timeLimit\" {:g} is not above 0 and at most {:g} seconds", lim.timeLimit, kMaxLevelSeconds));
  const Json& goals = ListOf(e, "goals", 3);
  // A missing "goals" list reads as empty and so ends here too.
  if (goals.empty()) e.Fail("\"goals\" is empty: a win needs a star goal");
  for (size_t i = 0; i < goals.size(); ++i) {
    Fields g = EntryReader(path, goals[i], "limits.goals[" + std::to_string(i) + "]");
    Goal goal;
    goal.stars = Count(g, "stars", 1, 3, "stars");
    goal.lifeRate = Need<float>(g, "lifeRate");
    goal.timeRequire = Need<float>(g, "timeRequire");
    if (!(goal.lifeRate >= 0 && goal.lifeRate <= 1)) g.Fail("\"lifeRate\" is not 0 to 1");
    if (!(goal.timeRequire >= 0 && goal.timeRequire <= 1)) g.Fail("\"timeRequire\" is not 0 to 1");
    // Must come after the last key is read, since it fails on keys that nobody asked for. That is
    // also why values nobody needs, such as the level's "comment", are still read and dropped.
    g.CheckUnknown();
    lim.goals.push_back(goal);
  }
  e.CheckUnknown();
  return lim;
}

// What the solver found: the stars, the shots and the winning script's events.
Json ReadProof(const std::string& path, const Json& j) {
  // The stars and shots are read just to check them; the proof is kept as the JSON it came as. An
  // event is checked for being an object with a whole "frame", and its other members are not
  // looked at.
  Fields e = EntryReader(path, j, "proof");
  (void)Count(e, "stars", 1, 3, "stars");
  (void)Count(e, "shots", 1, kMaxLevelArrows, "shots");
  const Json* script = e.Member("script");
  if (!script) e.Fail("has no \"script\"");
  if (!script->is_array()) e.Fail("\"script\" is not a list of input events");
  for (const Json& ev : *script)
    if (!ev.is_object() || !ev.contains("frame") || !ev["frame"].is_number_integer())
      e.Fail("\"script\" holds an event without a whole \"frame\"");
  e.CheckUnknown();
  return j;
}

}  // namespace

LevelDesc ReadLevelDesc(const std::string& path, bool strict) {
  return ReadLevelDescJson(ReadDoc(path), path, strict);
}

// Reads the level's own keys first, then ropes, walls, platforms and props, and stops at the first
// mistake. `strict` refuses a level without ropes and a rope without a character; without it, such
// an unfinished level can still be read, though CompileLevel refuses the rope with no character.
LevelDesc ReadLevelDescJson(const Json& doc, const std::string& path, bool strict) {
  LevelDesc d;
  d.file = path;
  Fields r = EntryReader(path, doc, "the level");
  d.theme = Count(r, "theme", 0, kMaxThemes - 1, "(a theme number)");
  d.level = Count(r, "level", 0, kLevelsPerTheme - 1, "(a level of its theme)");
  d.name = Text(r, "name", false);
  d.archer = Point(r, "archer", &d.archerJson, Vec2{-7.2f, -4.2f});
  d.companion = Optional(r, "companion", false);
  (void)Text(r, "comment", false);  // free text for the author
  d.author = Text(r, "author", false);
  // Whether "limits" is present decides more than the numbers: CompileLevel gives a level with
  // limits its own setting and keeps it out of the save record.
  if (const Json* j = r.Member("limits")) d.limits = ReadLimits(path, *j);
  if (const Json* j = r.Member("proof"); j && !j->is_null()) d.proof = ReadProof(path, *j);

  const Json& ropes = ListOf(r, "ropes", kMaxRopes);
  if (strict && ropes.empty()) r.Fail("has no ropes: a level needs a character to rescue");
  for (size_t i = 0; i < ropes.size(); ++i) {
    RopeDesc rd;
    Fields e = EntryReader(path, ropes[i], EntryName("ropes", i, Named(ropes[i], "id", "")));
    rd.id = Text(e, "id", true);
    rd.character = Text(e, "character", false);
    if (strict && rd.character.empty()) e.Fail("has no character hanging from it");
    // The name is part of sprite paths: letters, digits and '_' only.
    if (!rd.character.empty() && !IsCharacterName(rd.character))
      e.Fail("character \"" + rd.character + "\" is not a sprite set name (a to z, 0 to 9 and _)");
    rd.anchor = Point(e, "anchor", &rd.anchorJson);
    rd.length = Count(e, "length", 1, kMaxRopePieces, "rope pieces");
    e.CheckUnknown();
    // The new rope is compared with those already accepted and added afterwards, so it never meets
    // itself.
    for (const RopeDesc& o : d.ropes)
      if (o.id == rd.id) e.Fail("uses the id of an earlier rope");
    d.ropes.push_back(std::move(rd));
  }
  const Json& walls = ListOf(r, "walls", kMaxWalls);
  for (size_t i = 0; i < walls.size(); ++i) {
    WallDesc w;
    Fields e = EntryReader(path, walls[i], EntryName("walls", i, Named(walls[i], "name", "Wall")));
    w.name = Text(e, "name", false);
    if (w.name.empty()) w.name = "Wall";
    w.x = Need<double>(e, "x");
    // The number serves the bounds check and the geometry, while the JSON copy goes into the
    // scene, so the author's figure is not altered by a conversion on the way.
    w.xJson = *e.Member("x");
    CheckCoordinate(e, "\"x\"", w.x);
    w.bottom = Need<double>(e, "bottom");
    w.bottomJson = *e.Member("bottom");
    CheckCoordinate(e, "\"bottom\"", w.bottom);
    w.height = Count(e, "height", 1, kMaxWallBricks, "bricks");
    e.CheckUnknown();
    d.walls.push_back(std::move(w));
  }
  const Json& platforms = ListOf(r, "platforms", kMaxPlatforms);
  for (size_t i = 0; i < platforms.size(); ++i) {
    PlatformDesc p;
    Fields e = EntryReader(path, platforms[i], EntryName("platforms", i, Named(platforms[i], "name", "Platform")));
    p.name = Text(e, "name", false);
    if (p.name.empty()) p.name = "Platform";
    p.position = Point(e, "position", &p.positionJson);
    p.tiles = Count(e, "tiles", 1, kMaxPlatformPlanks, "planks");
    e.CheckUnknown();
    d.platforms.push_back(std::move(p));
  }
  const Json& props = ListOf(r, "props", kMaxProps);
  for (size_t i = 0; i < props.size(); ++i) {
    PropDesc p;
    Fields e = EntryReader(path, props[i], EntryName("props", i, Named(props[i], "id", "")));
    p.templatePath = Text(e, "template", true);
    p.id = Text(e, "id", false);
    p.name = Text(e, "name", false);
    if (e.Has("position")) {
      // As a scene's prefab instance takes it: [x, y] or [x, y, z].
      Vec3 at;
      e("position", at);
      CheckCoordinate(e, "\"position\" x", at.x);
      CheckCoordinate(e, "\"position\" y", at.y);
      // The vector above was read to check its type and its x and y; what is kept is the JSON.
      // Without a position this stays null, and CompileLevel then writes no "position" key.
      p.position = *e.Member("position");
    }
    // A number or [x, y, z], as the scene takes them; the checker reads them as numbers too.
    for (const char* key : {"rotation", "scale"}) {
      const Json* j = e.Member(key);
      if (!j) continue;
      if (std::string_view(key) == "scale") {
        // A single number scales x and y and leaves z at 1, so 2 is checked as [2, 2, 1]. Negative
        // factors are allowed down to -kMaxPropScale, and z is not held to the limit.
        Vec3 v{1, 1, 1};
        if (j->is_number()) v.x = v.y = Need<float>(e, key);
        else v = Need<Vec3>(e, key);
        for (float c : {v.x, v.y})
          if (!(std::abs(c) <= kMaxPropScale))
            e.Fail(fmt::format("\"scale\" {:g} is outside -{:g} to {:g}", c, kMaxPropScale, kMaxPropScale));
      } else if (j->is_number()) {
        (void)Need<float>(e, key);
      } else {
        (void)Need<Vec3>(e, key);
      }
      (std::string_view(key) == "rotation" ? p.rotation : p.scale) = *j;
    }
    if (const Json* j = e.Member("overrides")) {
      // Just the outer shape is checked here. Whether the components and fields named inside exist
      // comes out when the scene is built.
      if (!j->is_object()) e.Fail("\"overrides\" is not an object");
      p.overrides = *j;
    }
    e.CheckUnknown();
    d.props.push_back(std::move(p));
  }
  r.CheckUnknown();
  return d;
}

// Checks the level's numbers against the game's theme list. This is separate from reading, so a
// description can be read without the catalogue at hand.
void CheckInCatalogue(const LevelDesc& d, const std::string& contentDir) {
  const std::string rel = "config/themes.json";
  const Json themes = ReadDoc((fs::path(contentDir) / rel).string());
  if (!themes.is_array()) throw ContentError(rel + ": is not a list of themes");
  if (d.theme >= static_cast<int>(themes.size()))
    throw ContentError(d.file + ": the level \"theme\" " + std::to_string(d.theme) + " is not in the theme catalogue (" +
                       rel + " holds themes 0 to " + std::to_string(static_cast<int>(themes.size()) - 1) + ")");
  const Json& t = themes[static_cast<size_t>(d.theme)];
  const Json* maxLevel = t.is_object() && t.contains("maxLevel") ? &t["maxLevel"] : nullptr;
  if (!maxLevel || !maxLevel->is_number_integer())
    throw ContentError(rel + ": theme " + std::to_string(d.theme) + " has no whole \"maxLevel\"");
  // "maxLevel" is a count while levels are numbered from 0: with a maxLevel of 15, level 14 passes
  // and level 15 is refused.
  if (d.level >= maxLevel->get<long long>())
    throw ContentError(d.file + ": the level \"level\" " + std::to_string(d.level) + " is past theme " +
                       std::to_string(d.theme) + "'s " + maxLevel->dump() + " levels (" + rel + ")");
}

// The theme lies beside its levels: "levels/theme_2/level_5.json" leads to
// "levels/theme_2/theme.json".
std::string ThemeFileFor(const std::string& levelPath) {
  return (fs::path(levelPath).parent_path() / "theme.json").string();
}

// Of the theme's keys, "setting" alone is required here. The others are looked up when
// CompileLevel needs them, so a theme lacking one can be read and then fail to compile.
ThemeDesc ReadThemeDesc(const std::string& path) {
  ThemeDesc t;
  t.file = path;
  t.doc = ReadDoc(path);
  if (!t.doc.is_object()) throw ContentError(path + ": is not an object");
  t.setting = ThemeString(t, "setting");
  return t;
}

// Builds the scene's object list in a fixed order: scenery, ground, walls, platforms, props, the
// game manager, archers, their manager, hanging characters, HUD and poolers. Prefabs are referred
// to by path and not opened, so a broken template shows up when the scene is built.
Json CompileLevel(const LevelDesc& d, const ThemeDesc& t, const std::string& contentDir) {
  // File names are appended to this text directly, so a folder given here needs its trailing
  // slash.
  const std::string chars = ThemeString(t, "characterSprites");
  Json objs = Json::array();
  const Json& scenery = ThemeKey(t, "scenery");
  if (!scenery.is_array()) throw ContentError(t.file + ": \"scenery\" is not a list of objects");
  for (const Json& o : scenery) objs.push_back(o);
  objs.push_back(Ground(ThemeKey(t, "ground")));
  // The brick picture is looked up per wall, so a theme without "wallSprite" can still compile
  // levels that have no walls. The same holds for platforms.
  for (const WallDesc& w : d.walls) objs.push_back(Wall(w, ThemeString(t, "wallSprite")));
  for (const PlatformDesc& p : d.platforms) objs.push_back(Platform(p, ThemeString(t, "platformSprite")));
  for (size_t i = 0; i < d.props.size(); ++i) {
    const PropDesc& p = d.props[i];
    // With an error code passed in, a path that cannot be examined counts as not being a file
    // instead of throwing a filesystem error, so the message below is used for it.
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(contentDir) / p.templatePath, ec))
      throw ContentError(d.file + ": " + EntryName("props", i, p.id) + " names the template \"" +
                         p.templatePath + "\", which is not in the content folder");
    Json o;
    o["prefab"] = p.templatePath;
    if (!p.id.empty()) o["id"] = p.id;
    if (!p.name.empty()) o["name"] = p.name;
    if (!p.position.is_null()) o["position"] = p.position;
    if (!p.rotation.is_null()) o["rotation"] = p.rotation;
    if (!p.scale.is_null()) o["scale"] = p.scale;
    if (!p.overrides.is_null()) o["overrides"] = p.overrides;
    objs.push_back(std::move(o));
  }
  // "data" takes two forms: the whole setting written into the scene for a level with limits, or
  // the path of the theme's setting file for one without.
  Json gm;
  gm["name"] = "GameManager";
  if (d.limits)  // a player's level: its own setting, and no entry of the save record to win
    gm["components"] = Json::array({Json{{"type", "GameManager"},
                                         {"data", LevelSettingJson(d, t, contentDir)},
                                         {"keepsRecord", false}}});
  else
    gm["components"] = Json::array({Json{{"type", "GameManager"}, {"data", t.setting}}});
  objs.push_back(std::move(gm));
  // One archer per skin; the equipped one is switched on when the level starts. A companion
  // bird follows only the archer it perches on, so each archer carries its own.
  const Json& archers = ThemeKey(t, "archers");
  Json archerIds = Json::array();
  for (size_t i = 0; i < archers.size(); ++i) {
    // All archers stand on the same spot, and their ids are collected for the CharacterManager
    // below in the order of the theme's list.
    Json a;
    a["prefab"] = archers[i];
    a["id"] = "archer" + std::to_string(i);
    a["position"] = d.archerJson;
    a["scale"] = kCharacterScale;
    if (d.companion) a["children"] = Json::array({Companion(t, i, contentDir)});
    objs.push_back(std::move(a));
    archerIds.push_back("archer" + std::to_string(i));
  }
  Json cm;
  cm["name"] = "Characters";
  cm["components"] = Json::array({Json{{"type", "CharacterManager"}, {"characters", archerIds}}});
  objs.push_back(std::move(cm));
  for (size_t i = 0; i < d.ropes.size(); ++i) {
    const RopeDesc& r = d.ropes[i];
    if (r.character.empty())
      throw ContentError(d.file + ": " + EntryName("ropes", i, r.id) + " has no character hanging from it");
    // A character the theme has no sprites for would hang as an empty frame.
    std::error_code ec;
    // The body picture stands for the whole sprite set in this test; the face pictures that
    // Character names are not looked up.
    const std::string body = chars + r.character + "_body.svg";
    if (!fs::is_regular_file(fs::path(contentDir) / body, ec))
      throw ContentError(d.file + ": " + EntryName("ropes", i, r.id) + " names the character \"" + r.character +
                         "\", which the theme has no sprites for (" + body + ")");
    objs.push_back(Character(r, chars));
  }
  Json hud;
  hud["prefab"] = ThemeString(t, "hud");
  hud["id"] = "hud";
  objs.push_back(std::move(hud));
  objs.push_back(ThemeKey(t, "poolers"));
  Json scene;
  scene["name"] = d.SceneName();
  scene["objects"] = std::move(objs);
  return scene;
}

// Starts from the theme's setting and replaces the time limit, arrow limits, goals and tutorials;
// all other keys keep the theme's values. Without limits the setting is returned as read.
Json LevelSettingJson(const LevelDesc& d, const ThemeDesc& t, const std::string& contentDir) {
  Json s = ReadDoc((fs::path(contentDir) / t.setting).string());
  if (!d.limits) return s;
  if (!s.is_object()) throw ContentError(t.setting + ": is not an object");
  s["timeLimit"] = d.limits->timeLimit;
  s["arrowLimits"] = Json::array();
  // The list gets the same number for every level slot of a theme, so whichever slot the level
  // has, it finds its own limit.
  for (int i = 0; i < kLevelsPerTheme; ++i) s["arrowLimits"].push_back(d.limits->arrows);
  s["goals"] = Json::array();
  for (const Goal& g : d.limits->goals)
    s["goals"].push_back({{"lifeRate", g.lifeRate}, {"timeRequire", g.timeRequire}, {"stars", g.stars}});
  s["tutorials"] = Json::array();  // a player's level opens no book
  return s;
}

std::string SceneText(const Json& scene) { return scene.dump(1) + "\n"; }

std::vector<std::string> FindLevelFiles(const std::string& contentDir) {
  std::vector<std::pair<std::pair<int, int>, std::string>> found;
  // At most four digits, so a number always fits an int.
  const std::regex themeDir("theme_([0-9]{1,4})"), levelFile("level_([0-9]{1,4})\\.json");
  std::error_code ec;
  const fs::path root = fs::path(contentDir) / "levels";
  if (!fs::is_directory(root, ec)) return {};
  for (const auto& t : fs::directory_iterator(root, ec)) {
    // The match results point into the strings they were matched against, so the file names are
    // kept in named variables until the numbers have been taken out.
    std::smatch tm, lm;
    const std::string tn = t.path().filename().string();
    if (!t.is_directory() || !std::regex_match(tn, tm, themeDir)) continue;
    for (const auto& l : fs::directory_iterator(t.path(), ec)) {
      // The whole name has to match, so a copy called "level_5_old.json" is passed over.
      const std::string ln = l.path().filename().string();
      if (std::regex_match(ln, lm, levelFile))
        found.push_back({{std::stoi(tm[1]), std::stoi(lm[1])}, l.path().string()});
    }
  }
  // Sorting on the numbers puts level 10 after level 9, where sorting the paths as text would put
  // it before level 2. The path decides between equal numbers, as with "level_5.json" and
  // "level_05.json".
  std::sort(found.begin(), found.end());
  std::vector<std::string> out;
  for (auto& f : found) out.push_back(f.second);
  return out;
}

RopeGeometry GeometryOf(const RopeDesc& r) {
  RopeGeometry g;
  const float s = static_cast<float>(kCharacterScale), seg = static_cast<float>(kRopeSegment);
  for (int k = 0; k < r.length; ++k) g.segmentCentres.push_back(r.anchor + Vec2{0, -s * seg * (k + 0.5f)});
  g.segmentHalfLength = s * seg / 2;
  g.segmentHalfWidth = s * 0.07;
  // The torso's box and the head's circle, taken together as one box.
  const float hands = -seg * r.length;
  // Below the hands, the head's circle spans -0.14 to -0.58 and the torso's box -0.47 to -1.09.
  // Together that is a centre near -0.62 and a half height near 0.48; the half width is the head's
  // radius of 0.22, which is wider than the torso's 0.19.
  g.bodyCentre = r.anchor + Vec2{0, s * (hands - 0.62f)};
  g.bodyHalfSize = {s * 0.22f, s * 0.48f};
  return g;
}

// Points on the edge count as inside, and `margin` grows the box on all four sides.
bool Box::Contains(Vec2 p, double margin) const {
  return std::abs(p.x - centre.x) <= half.x + margin && std::abs(p.y - centre.y) <= half.y + margin;
}
// Boxes that merely touch do not overlap: two boxes of half width 0.5 with centres 1 apart give 1
// < 1, which is false.
bool Box::Overlaps(const Box& o) const {
  return std::abs(centre.x - o.centre.x) < half.x + o.half.x && std::abs(centre.y - o.centre.y) < half.y + o.half.y;
}
// The wall's position is its bottom edge, so the centre is half a height up: bottom -4 and height
// 3 give a centre at y -2.5 and a half height of 1.5.
Box BoxOf(const WallDesc& w) {
  return {{static_cast<float>(w.x), static_cast<float>(w.bottom + w.height / 2.0)}, {0.5f, w.height / 2.0f}};
}
Box BoxOf(const PlatformDesc& p) { return {p.position, {0.64f * p.tiles, 0.18f}}; }

}  // namespace vellaby
