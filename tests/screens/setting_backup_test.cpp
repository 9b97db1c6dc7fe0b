// The settings dialog's "Back up progress" button on its real template: it shows only while a
// configured sign-in provider has nobody signed in, and a press signs the player in.
#include "level/level_fixture.h"
#include "platform/ui/button.h"
#include "screens/dialog_db.h"
#include "screens/dialogs_dump.h"
#include "screens/setting_dialog.h"
#include "services/services_fixture.h"

namespace vellaby::test {
namespace {

class SettingBackupTest : public LevelTest {
 protected:
  SettingBackupTest() {
    db = Spawn("DialogDB")->AddComponent<DialogDB>();
    db->baseDialogs.resize(22);
    db->baseDialogs[static_cast<size_t>(DialogType::Settings)] = {"prefabs/dialogs/settings.json"};
  }
  /// The account singletons as the scenes place them; the start-up sign-in is left to fail.
  void PlaceAccount() {
    Spawn("FirebaseController")->AddComponent<FirebaseController>();
    manager = Spawn("CloudDataManager")->AddComponent<CloudDataManager>();
    RunFor(0.3);
  }
  SettingDialog* OpenSettings() {
    db->Show(DialogType::Settings, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
    Frame();
    return dynamic_cast<SettingDialog*>(db->current.Get());
  }
  FakeGames& InstallFakeGames() {
    auto games = std::make_unique<FakeGames>(engine.mainThread());
    FakeGames& ref = *games;
    engine.Service<OnlineServices>().InstallGames(std::move(games));
    return ref;
  }
  /// What the template's button does when clicked (it is hidden while the click cannot help).
  static void Press(SettingDialog* dialog) {
    dialog->backupButton->GetComponent<Button>()->onClick.Invoke();
  }
  static std::string ButtonInDump() { return DialogsDumpMember()["settings"]["backupButton"]; }

  DialogDB* db = nullptr;
  CloudDataManager* manager = nullptr;
};

TEST_F(SettingBackupTest, TheOfflineProviderShowsNoBackupButton) {
  PlaceAccount();
  SettingDialog* dialog = OpenSettings();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->backupButton);
  EXPECT_FALSE(dialog->backupButton->activeSelf());
  EXPECT_EQ(ButtonInDump(), "hidden");
}

TEST_F(SettingBackupTest, APressSignsInThroughTheProviderAndTheButtonGoes) {
  FakeGames& games = InstallFakeGames();
  games.signInSucceeds = false;
  PlaceAccount();
  ASSERT_EQ(games.signIns, 1) << "the start-up sign-in ran and failed";
  SettingDialog* dialog = OpenSettings();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ButtonInDump(), "visible");

  // A refused sign-in leaves the button for another try.
  Press(dialog);
  EXPECT_EQ(ButtonInDump(), "hidden") << "no second press while the sign-in is out";
  Press(dialog);
  Frames(3);
  EXPECT_EQ(games.signIns, 2);
  EXPECT_EQ(ButtonInDump(), "visible");
  EXPECT_EQ(manager->UserId, "");

  games.signInSucceeds = true;
  Press(dialog);
  Frames(3);
  EXPECT_EQ(games.signIns, 3);
  EXPECT_EQ(manager->UserId, "g123");
  EXPECT_EQ(manager->AuthCode, "good-code");
  EXPECT_EQ(ButtonInDump(), "hidden");
}

// Signed in, the sign-out button shows in the backup button's place; a press forgets the
// account and every flag says so, and the backup button is back to sign in again, perhaps to
// another account.
TEST_F(SettingBackupTest, SignOutForgetsTheAccountAndOffersTheSignInAgain) {
  FakeGames& games = InstallFakeGames();
  PlaceAccount();
  ASSERT_EQ(manager->UserId, "g123");
  SettingDialog* dialog = OpenSettings();
  ASSERT_NE(dialog, nullptr);
  auto dump = [] { return DialogsDumpMember()["settings"]; };
  EXPECT_EQ(dump()["signOutButton"], "visible");
  EXPECT_EQ(dump()["backupButton"], "hidden");

  dialog->signOutButton->GetComponent<Button>()->onClick.Invoke();
  Frames(2);
  EXPECT_EQ(manager->UserId, "");
  EXPECT_EQ(manager->AuthCode, "");
  EXPECT_FALSE(games.IsAuthenticated());
  EXPECT_FALSE(FirebaseController::Ins()->isFirebaseAuthed);
  EXPECT_EQ(FirebaseController::Ins()->Sync(), nullptr);
  EXPECT_EQ(dump()["signOutButton"], "hidden");
  EXPECT_EQ(dump()["backupButton"], "visible");

  games.id = "g456";
  Press(dialog);
  Frames(3);
  EXPECT_EQ(manager->UserId, "g456") << "another account signs in";
  EXPECT_EQ(dump()["signOutButton"], "visible");
}

}  // namespace
}  // namespace vellaby::test
