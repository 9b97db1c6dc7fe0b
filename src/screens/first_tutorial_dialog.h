/*
 * Declares the tutorial dialog as a thin shell: BookPages does the page work on `contents`, and
 * the dialog adds the level's state.
 */
#pragma once

#include <vector>

#include "platform/core/json.h"
#include "screens/book_pages.h"
#include "screens/dialog.h"
#include "screens/tutorial_content.h"

namespace vellaby {

class FirstTutorialDialog : public Dialog {
  VELLABY_COMPONENT(FirstTutorialDialog)
 public:
  BookPages parts;
  std::vector<TutorialContent> contents;

  void Describe(Fields& f) override;
  void Show() override;
  void Close() override;
  // Undoes the Listen made in Show.
  void OnDisable() override { parts.Unlisten(); }
  void UpdateUI() { parts.Build(contents); }
  Json DumpState() const;
};

}  // namespace vellaby
