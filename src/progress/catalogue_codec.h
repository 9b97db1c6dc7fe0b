#pragma once
// CatalogueCodec: the field codec of a shop's catalogue, written inline as a list of items or as
// the path of a content file that holds that list.
//
//   template <>
//   struct FieldCodec<std::vector<SkinItem>> : CatalogueCodec<SkinItem> {
//     static void Read(const Json& j, std::vector<SkinItem>& v, Fields& f) {
//       ReadList(j, v, f, "skins", "skins", kMaxSkins);
//     }
//   };

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/fields.h"

namespace vellaby {

template <class Item>
struct CatalogueCodec {
  /// `what` names the items in messages ("themes"); `field` is the catalogue's field, which the
  /// messages about a listing file name ("file.json: items[2].price: ..."). A list of more than
  /// `most` items is refused.
  static void ReadList(const Json& j, std::vector<Item>& v, Fields& f, const std::string& what,
                       const std::string& field, size_t most) {
    auto tooMany = [&](size_t n) {
      return "lists " + std::to_string(n) + " " + what + "; at most " + std::to_string(most) +
             " are allowed";
    };
    if (!j.is_string()) {
      if (!j.is_array())
        throw Fields::FieldError("expected a list of " + what + " or a file path, found " +
                                 Fields::TypeOf(j));
      if (j.size() > most) throw Fields::FieldError(tooMany(j.size()));
      std::vector<Item> out(j.size());
      for (size_t i = 0; i < j.size(); ++i) {
        try {
          Fields::ReadValue(j[i], out[i], f);
        } catch (const Fields::FieldError& e) {
          throw Fields::FieldError(e.what(), "[" + std::to_string(i) + "]" + e.suffix);
        }
      }
      v = std::move(out);
      return;
    }
    std::string path = j.get<std::string>();
    try {
      const Json& list = Engine::Current().resources().LoadJson(path);
      if (!list.is_array()) throw ContentError(path + ": expected a list of " + what);
      if (list.size() > most) throw ContentError(path + ": " + tooMany(list.size()));
      ReadFields(Json::object({{field, list}}), [&v, &field](Fields& nested) { nested(field, v); },
                 f.refs(), path);
    } catch (const ContentError& e) {
      throw Fields::FieldError(e.what());
    }
  }

  static Json Write(const std::vector<Item>& v, Fields& f) {
    Json arr = Json::array();
    for (const auto& item : v) arr.push_back(Fields::WriteValue(item, f));
    return arr;
  }
};

}  // namespace vellaby
