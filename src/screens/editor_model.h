#pragma once
// The level being built in the workshop: the level description as it will be saved, the edits
// made to it and a stack of those edits to undo and redo. Every edit goes through Apply, which
// keeps the description before and after it; the screen only reads the description and asks for
// edits, so what can be undone is exactly what was changed.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/math.h"

namespace vellaby {

/// One thing in the level the editor can select: the archer, or an entry of one of the
/// description's lists ("ropes", "walls", "platforms", "props").
struct EditorObject {
  std::string list;  // "archer" for the archer
  size_t index = 0;
  bool operator==(const EditorObject&) const = default;
  /// "ropes[1]": the name the checker's lines use for the same entry.
  std::string Name() const;
};

/// What the palette places.
struct PaletteItem {
  std::string kind;       // "rope", "wall", "platform", "prop"
  std::string templatePath;  // a prop's prefab
  std::string character;  // a rope's character
  std::string label;      // the text key of its button
};

class EditorModel {
 public:
  /// Edits kept to undo; older ones drop off the bottom.
  static constexpr size_t kMaxUndo = 200;
  /// The snap grid's step, world units.
  static constexpr double kGrid = 0.25;

  EditorModel() = default;
  explicit EditorModel(Json doc) : doc_(std::move(doc)) {}

  const Json& doc() const { return doc_; }
  /// Counts every change of the description (edits, undos, redos); the checker's run is for one.
  uint64_t revision() const { return revision_; }

  /// Changes the description with `change`; an edit that changes nothing is not kept.
  bool Apply(const std::string& label, const std::function<void(Json&)>& change);
  bool Undo();
  bool Redo();
  size_t undoDepth() const { return undo_.size(); }
  size_t redoDepth() const { return redo_.size(); }
  /// The label of the edit an Undo would take back; empty when there is none.
  std::string UndoLabel() const { return undo_.empty() ? "" : undo_.back().label; }

  bool snap = true;
  /// `p` on the grid when snapping is on, else at two decimals.
  Vec2 Snap(Vec2 p) const;

  // --- the things in the level ---
  std::vector<EditorObject> Objects() const;
  bool Exists(const EditorObject& o) const;
  /// Where an object stands: the archer's feet, a rope's anchor, a wall's foot, a platform's or
  /// prop's centre.
  Vec2 PositionOf(const EditorObject& o) const;
  /// The object nearest `p` within `radius`, preferring the most recently placed.
  std::optional<EditorObject> Pick(Vec2 p, double radius) const;

  // --- edits (each one step of the undo stack; false when nothing changed) ---
  /// Places a palette item at `at`; returns what it placed.
  std::optional<EditorObject> Place(const PaletteItem& item, Vec2 at);
  bool Move(const EditorObject& o, Vec2 to);
  /// Turns a prop by `degrees`; walls, platforms and ropes do not turn.
  bool Rotate(const EditorObject& o, double degrees);
  bool Delete(const EditorObject& o);
  std::optional<EditorObject> Duplicate(const EditorObject& o);
  /// A rope's pieces, a wall's bricks or a platform's planks, held within their bounds.
  bool SetLength(const EditorObject& o, int length);
  int LengthOf(const EditorObject& o) const;
  bool SetCharacter(const EditorObject& o, const std::string& character);
  /// A bird's patrol point (0 or 1), given in world units; stored relative to the bird.
  bool SetPatrolPoint(const EditorObject& o, int which, Vec2 world);
  std::optional<Vec2> PatrolPoint(const EditorObject& o, int which) const;
  bool SetArrows(int arrows);
  bool SetTimeLimit(double seconds);
  /// The time share a goal of `stars` may use (0 to 1).
  bool SetGoalTime(int stars, double share);
  /// Sets the level's proof (null to clear it). Not an edit: it is what the solver found.
  void SetProof(Json proof);
  void SetName(const std::string& name);

  /// An empty level of `theme` with the default limits.
  static Json EmptyLevel(int theme, const std::string& name, const std::string& author);

 private:
  struct Step {
    std::string label;
    Json before, after;
  };
  Json* Entry(Json& doc, const EditorObject& o) const;
  const Json* Entry(const EditorObject& o) const;
  std::string FreshId(const std::string& base) const;

  Json doc_ = Json::object();
  std::vector<Step> undo_, redo_;
  uint64_t revision_ = 0;
  bool keepsProof_ = false;  // renaming a level leaves its proof standing
};

}  // namespace vellaby
