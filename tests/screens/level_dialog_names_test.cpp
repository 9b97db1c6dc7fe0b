// Level play names its dialogs by hand (the state dump and the logs use the names); each name must
// be the one the dialog manager gives the same value, or a dump would report another dialog.
#include <gtest/gtest.h>

#include <string>

#include "level/level_dialogs.h"
#include "screens/dialog_type.h"

namespace vellaby::test {
namespace {

TEST(LevelDialogNames, EachIsTheManagersNameForTheSameValue) {
  for (LevelDialog t : {LevelDialog::Pause, LevelDialog::Book, LevelDialog::FirstTutorial,
                        LevelDialog::Gameover, LevelDialog::Win}) {
    const auto value = static_cast<size_t>(static_cast<int>(t));
    ASSERT_LT(value, EnumNames<DialogType>::names.size());
    EXPECT_EQ(std::string(LevelDialogs::Name(t)), std::string(EnumNames<DialogType>::names[value]));
  }
}

}  // namespace
}  // namespace vellaby::test
