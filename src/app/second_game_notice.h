#pragma once
// What a player sees when they start the game while another one has their data folder open:
// a message box in the player's language (the one they chose in the settings, else the
// desktop's), read before this game has opened anything of that folder for writing.

#include <string>

namespace vellaby {

class Engine;

struct SecondGameNotice {
  std::string title;
  std::string message;
};

/// The notice for `dataDir`, in the language stored in its preference store (opened read-only)
/// or the desktop's, from `engine`'s text tables (English when the language has none).
SecondGameNotice MakeSecondGameNotice(Engine& engine, const std::string& dataDir);

}  // namespace vellaby
