/*
 * Writes a PrefData as JSON text, reads one back and keeps coin counts in range. WriteSaveText
 * drives a SaveWriter, which tracks depth and commas while members are appended in a fixed order.
 * ReadSaveText parses the whole text first and then fills a fresh record member by member; the
 * readers throw ReadError, which it catches and turns into a message, so a caller gets a complete
 * record or none. Reading leaves the coins as written, so NormaliseRecord is a separate step to
 * run afterwards.
 */
#include "progress/save_record.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/json.h"
#include "platform/core/log.h"

namespace vellaby {
namespace {

// --- writing ---

/// Writes the save text by hand: the layout is part of the contract, so it must not depend on
/// how a JSON library happens to print numbers.
class SaveWriter {
 public:
  std::string out;

  // Writes no indent of its own: List indents before calling it, and the root brace stands at the
  // margin. Setting first_ keeps the comma off the object's first member.
  void Open() { out += "{\n"; ++depth_; first_ = true; }
  void Close() {
    --depth_;
    out += '\n';
    Indent();
    out += '}';
    // The closed object was an entry of something larger, so the next Name in the enclosing object
    // has to begin with a comma.
    first_ = false;
  }
  void Name(const char* name) {
    if (!first_) out += ",\n";
    first_ = false;
    Indent();
    out += '"';
    out += name;
    out += "\": ";
  }
  void Int(const char* name, int v) {
    Name(name);
    out += std::to_string(v);
  }
  void Float(const char* name, float v) {
    Name(name);
    out += FormatSaveFloat(v);
  }
  void String(const char* name, const std::string& v) {
    Name(name);
    bool plain = true;
    for (char c : v)
      if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20 ||
          static_cast<unsigned char>(c) >= 0x80)
        plain = false;
    // A text of printable ASCII without quotes or backslashes needs no escaping, so it is copied
    // directly and no Json value is built for it.
    if (plain) {
      out += '"';
      out += v;
      out += '"';
      return;
    }
    // Escapes, and bytes that are not UTF-8 written as U+FFFD rather than breaking the text.
    out += Json(v).dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  // Supplies the braces and the commas between entries; writeItem writes members only. For a list
  // in the root object depth_ goes from 1 to 2 for the entries and Open makes it 3, so braces
  // stand at 8 spaces, members at 12 and the closing bracket at 4. An empty list stays on the
  // name's line.
  template <class T, class F>
  void List(const char* name, const std::vector<T>& items, F writeItem) {
    Name(name);
    if (items.empty()) {
      out += "[]";
      return;
    }
    out += "[\n";
    ++depth_;
    for (size_t i = 0; i < items.size(); ++i) {
      if (i) out += ",\n";
      Indent();
      Open();
      writeItem(items[i]);
      Close();
    }
    --depth_;
    out += '\n';
    Indent();
    out += ']';
  }

 private:
  void Indent() { out.append(static_cast<size_t>(depth_) * 4, ' '); }
  int depth_ = 0;
  bool first_ = true;
};

void WriteItem(SaveWriter& w, const BaseItemPref& item) {
  w.String("id", item.id);
  w.Int("unlocked", item.unlocked);
}

// --- reading ---

struct ReadError {
  // Path of the value that could not be read, such as levelData[2].stars.
  std::string member;
  std::string what;
};

// Names the kind of a value for error messages; integers and floats alike fall to the default
// case.
std::string Describe(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "true or false";
    case Json::value_t::string: return "a text";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    default: return "a number";
  }
}

// A member set to null reads as one the text lacks.
const Json* Member(const Json& obj, const char* name) {
  auto it = obj.find(name);
  // A null pointer makes the readers return without touching their target, so the value already in
  // the record stands.
  return it == obj.end() || it->is_null() ? nullptr : &*it;
}

// where is the path in front of the name, used in error messages only: empty for the root object,
// "levelData[2]." with its dot for a list entry.
void ReadInt(const Json& obj, const char* name, int& out, const std::string& where) {
  const Json* j = Member(obj, name);
  if (!j) return;
  std::string path = where + name;
  if (j->is_number_integer()) {
    // An unsigned value is compared as unsigned. Taken as long long, 18446744073709551615 would
    // become -1 and pass the range test.
    if (j->is_number_unsigned() ? j->get<unsigned long long>() > INT32_MAX
                                : (j->get<long long>() < INT32_MIN || j->get<long long>() > INT32_MAX))
      throw ReadError{path, "the number " + j->dump() + " does not fit in 32 bits"};
    out = static_cast<int>(j->get<long long>());
  } else if (j->is_number_float()) {
    double d = j->get<double>();
    // The bounds lie one outside the int range and are excluded, because the cast drops the
    // fraction: 2147483647.9 is taken as 2147483647, while 2147483648.0 is refused. The test must
    // come before the cast, since casting a double that does not fit is undefined.
    if (!(d > static_cast<double>(INT32_MIN) - 1 && d < static_cast<double>(INT32_MAX) + 1))
      throw ReadError{path, "the number " + j->dump() + " does not fit in 32 bits"};
    out = static_cast<int>(d);  // toward zero, as a cast from the float type would
  } else {
    throw ReadError{path, "expected a number, found " + Describe(*j)};
  }
}

void ReadFloat(const Json& obj, const char* name, float& out, const std::string& where) {
  const Json* j = Member(obj, name);
  if (!j) return;
  if (!j->is_number()) throw ReadError{where + name, "expected a number, found " + Describe(*j)};
  double d = j->get<double>();
  // A JSON number such as 1e39 fits a double but not a float, whose largest value is about 3.4e38,
  // so it is refused before the cast.
  if (std::abs(d) > std::numeric_limits<float>::max())
    throw ReadError{where + name, "the number " + j->dump() + " is too large"};
  out = static_cast<float>(d);
}

void ReadString(const Json& obj, const char* name, std::string& out, const std::string& where) {
  const Json* j = Member(obj, name);
  if (!j) return;
  if (!j->is_string()) throw ReadError{where + name, "expected a text, found " + Describe(*j)};
  out = j->get<std::string>();
}

// Appends to out, which is expected to come in empty, as it does from a fresh record. Each entry
// starts as a default T, so members it lacks keep their defaults, but one entry that is not an
// object fails the whole read.
template <class T, class F>
void ReadList(const Json& obj, const char* name, std::vector<T>& out, F readItem) {
  const Json* j = Member(obj, name);
  if (!j) return;
  if (!j->is_array()) throw ReadError{name, "expected a list, found " + Describe(*j)};
  out.reserve(j->size());
  for (size_t i = 0; i < j->size(); ++i) {
    std::string where = std::string(name) + "[" + std::to_string(i) + "]";
    const Json& item = (*j)[i];
    if (!item.is_object()) throw ReadError{where, "expected an object, found " + Describe(item)};
    T value;
    readItem(item, value, where + ".");
    out.push_back(std::move(value));
  }
}

// Takes the base type by reference, so it also fills the id and unlocked members of a LevelPref.
void ReadItem(const Json& j, BaseItemPref& item, const std::string& where) {
  ReadString(j, "id", item.id, where);
  ReadInt(j, "unlocked", item.unlocked, where);
}

}  // namespace

int SaturateToken(long long coins) {
  // The clamp comes before the narrowing, so the cast always gets a value that fits an int.
  return static_cast<int>(std::clamp<long long>(coins, 0, PrefData::kMaxToken));
}

// Adding 50 to 999999990 gives 1000000040, which lands on 999999999; adding -25 to 10 gives -15,
// which lands on 0.
int AddTokens(int coins, long long amount) {
  // Both parts are within 32 bits or the amount is a product of two of them: in 64 bits the sum
  // cannot wrap, and clamping it lands on the nearest count a player can hold.
  const long long sum = static_cast<long long>(coins) +
                        std::clamp<long long>(amount, -(1LL << 62), 1LL << 62);
  return SaturateToken(sum);
}

void NormaliseRecord(PrefData& data) {
  if (const int held = SaturateToken(data.token); held != data.token) {
    Log::Warning("the save record holds {} coins; it is read as {} (coins run from 0 to {})",
                 data.token, held, PrefData::kMaxToken);
    data.token = held;
  }
}

std::string FormatSaveFloat(float value) {
  if (!std::isfinite(value)) {
    // JSON has no such numbers; a text holding one would not read back at all.
    Log::Warning("the save record holds the number {}; it is written as 0.0", value);
    return "0.0";
  }
  // Seven digits drop the noise of widening to double: 0.8f widens to about 0.80000001 and is
  // written as 0.8. A whole number such as 1 prints without a point and gets ".0", while 1e+10
  // already has its exponent.
  std::string s = fmt::format("{:.7g}", static_cast<double>(value));
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

std::string WriteSaveText(const PrefData& d) {
  SaveWriter w;
  // A size estimate that saves reallocations; a longer text still grows past it.
  w.out.reserve(256 + d.levelData.size() * 96 + (d.themeData.size() + d.skinData.size()) * 72 +
                d.timeActions.size() * 96);
  w.Open();
  w.Float("musicVol", d.musicVol);
  w.Float("soundVol", d.soundVol);
  w.Int("language", d.language);
  w.Int("gameLevel", d.gameLevel);
  w.Int("token", d.token);
  w.Int("curThemId", d.curThemId);
  w.Int("curSkinId", d.curSkinId);
  w.Int("userRated", d.userRated);
  w.Int("highScore", d.highScore);
  w.List("timeActions", d.timeActions, [&](const TimeActionPref& a) {
    w.String("key", a.key);
    w.String("value", a.value);
  });
  w.List("themeData", d.themeData, [&](const BaseItemPref& t) { WriteItem(w, t); });
  w.List("levelData", d.levelData, [&](const LevelPref& l) {
    w.Int("stars", l.stars);
    WriteItem(w, l);
  });
  w.List("skinData", d.skinData, [&](const BaseItemPref& s) { WriteItem(w, s); });
  w.Close();
  // out is a member, so a plain return would copy the whole text.
  return std::move(w.out);
}

std::optional<PrefData> ReadSaveText(const std::string& text, std::string* error) {
  auto fail = [&](const std::string& message) -> std::optional<PrefData> {
    if (error) *error = message;
    return std::nullopt;
  };
  JsonTextError syntax;
  std::optional<Json> parsed = TryParseJson(text, &syntax);
  if (!parsed) {
    std::string place = syntax.line ? fmt::format("at line {}, column {}: ", syntax.line, syntax.column)
                                    : std::string();
    return fail(place + syntax.reason);
  }
  const Json& doc = *parsed;
  if (!doc.is_object()) return fail("it is " + Describe(doc) + ", not an object");
  PrefData d;
  d.gameLevel = 0;  // a member the text lacks takes a bare record's value, and that is 0
  // The first ReadError ends the read and the half-filled record is dropped. A text where a number
  // belongs gives, for example: member "levelData[2].stars": expected a number, found a text.
  try {
    const std::string top;
    ReadFloat(doc, "musicVol", d.musicVol, top);
    ReadFloat(doc, "soundVol", d.soundVol, top);
    ReadInt(doc, "language", d.language, top);
    ReadInt(doc, "gameLevel", d.gameLevel, top);
    ReadInt(doc, "token", d.token, top);
    ReadInt(doc, "curThemId", d.curThemId, top);
    ReadInt(doc, "curSkinId", d.curSkinId, top);
    ReadInt(doc, "userRated", d.userRated, top);
    ReadInt(doc, "highScore", d.highScore, top);
    ReadList(doc, "timeActions", d.timeActions,
             [](const Json& j, TimeActionPref& a, const std::string& where) {
               ReadString(j, "key", a.key, where);
               ReadString(j, "value", a.value, where);
             });
    ReadList(doc, "themeData", d.themeData, ReadItem);
    ReadList(doc, "levelData", d.levelData,
             [](const Json& j, LevelPref& l, const std::string& where) {
               ReadItem(j, l, where);
               ReadInt(j, "stars", l.stars, where);
             });
    ReadList(doc, "skinData", d.skinData, ReadItem);
  } catch (const ReadError& e) {
    return fail("member \"" + e.member + "\": " + e.what);
  }
  return d;
}

}  // namespace vellaby
