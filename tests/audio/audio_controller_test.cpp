// The audio controller: one-shot loudness, random tracks, the home fade and its time scale,
// fading out, the silence switch.
#include "audio/audio_controller.h"
#include "audio/theme_music.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/null_audio_backend.h"
#include "progress/game_data.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {

// Runs an audio controller in a headless engine and judges it by the null backend's record of
// plays and by the state of the music and effects sources. Each test starts with a saved music
// volume of 0.8 and a separate child source for each kind of sound. A fade moves on only while the
// test runs frames, so what a volume check finds depends on how much time was run before it.
class AudioControllerTest : public HeadlessTest {
 protected:
  AudioControllerTest() : HeadlessTest(VELLABY_SOURCE_CONTENT) {
    data = Spawn("GameData")->AddComponent<GameData>();
    data->LoadData({});
    // Written after LoadData, so this value stands whatever loading put there. It is the 0.8 that
    // the fades below are expected to reach.
    data->prefData.musicVol = 0.8f;
    audio = Spawn("Audio")->AddComponent<AudioController>();
    audio->musicAus = Spawn("Music", audio->gameObject())->AddComponent<AudioSource>();
    audio->sfxAus = Spawn("Sfx", audio->gameObject())->AddComponent<AudioSource>();
    tune = engine.Service<AudioSystem>().LoadClip("sounds/music_meadow_loop.ogg");
    hit = engine.Service<AudioSystem>().LoadClip("sounds/Hit.wav");
  }
  const std::vector<NullAudioBackend::PlayRecord>& Plays() {
    return engine.Service<AudioSystem>().nullBackend()->plays();
  }
  GameData* data;
  AudioController* audio;
  AudioClipPtr tune, hit;
};

TEST_F(AudioControllerTest, AnEffectSoundsAtTheEffectsVolumeTimesItsSource) {
  audio->sfxVolume = 0.5f;
  audio->sfxAus->SetVolume(0.5f);
  audio->PlaySound(hit);
  // A null clip must leave no record, so three calls give one play. Its loudness is the
  // controller's 0.5 times the source's 0.5, hence 0.25.
  audio->PlaySound(AudioClipPtr{});
  audio->sfxAus = nullptr;
  audio->PlaySound(hit);  // no source: skipped
  ASSERT_EQ(Plays().size(), 1u);
  EXPECT_FLOAT_EQ(Plays()[0].loudness, 0.25f);
  EXPECT_EQ(Plays()[0].source, "Sfx");
  EXPECT_TRUE(Plays()[0].oneShot);
}

TEST_F(AudioControllerTest, TheHomeMusicLoopsAndFadesInToTheSavedVolumeOnGameTime) {
  audio->PlayMusic(std::vector<AudioClipPtr>{tune});
  ASSERT_EQ(Plays().size(), 1u);
  EXPECT_TRUE(Plays()[0].loop);
  EXPECT_EQ(Plays()[0].clip, "sounds/music_meadow_loop.ogg");
  Frame();
  const float early = audio->musicAus->volume();
  EXPECT_LT(early, 0.3f);
  // The second run at scale zero is longer than the 0.6 s that later completes the fade. A fade on
  // unscaled time would therefore already stand at 0.8 here instead of at the early value.
  Time::SetTimeScale(0);
  RunFor(1.0);
  EXPECT_FLOAT_EQ(audio->musicAus->volume(), early) << "a paused game holds the fade";
  Time::SetTimeScale(1);
  RunFor(0.6);
  EXPECT_FLOAT_EQ(audio->musicAus->volume(), 0.8f);
  EXPECT_TRUE(audio->musicAus->isPlaying());
}

TEST_F(AudioControllerTest, WithoutTracksTheFadeStillRunsAndASavedZeroStopsTheMusic) {
  // An empty list starts no clip, yet the source's volume must still climb to the saved one.
  audio->PlayMusic(std::vector<AudioClipPtr>{});
  RunFor(0.6);
  EXPECT_TRUE(Plays().empty());
  EXPECT_FLOAT_EQ(audio->musicAus->volume(), 0.8f);

  // With a saved volume of zero the fade has nothing to rise to, and the source must end up
  // stopped rather than playing silently.
  data->prefData.musicVol = 0;
  audio->PlayMusic(std::vector<AudioClipPtr>{tune});
  RunFor(0.6);
  EXPECT_FALSE(audio->musicAus->isPlaying());
  audio->StopPlayMusic(audio->musicAus.Get());  // already silent: nothing at all
  audio->musicAus->SetVolume(0.4f);
  EXPECT_FALSE(audio->musicAus->isPlaying()) << "the slider does not restart the music";
}

TEST_F(AudioControllerTest, SilencingAndRestoringLeavesTheMusicOffUntilTheNextTrack) {
  audio->musicVolume = 0.3f;
  audio->PlayMusic(tune, true);
  audio->EnableAudio(false);
  EXPECT_FALSE(audio->musicAus->isPlaying());
  EXPECT_FLOAT_EQ(audio->sfxAus->volume(), 0);
  audio->EnableAudio(true);
  // Restoring gives the music source back the controller's musicVolume, 0.3, and not the saved
  // 0.8; only the volumes return, since playing again takes a new PlayMusic call.
  EXPECT_FLOAT_EQ(audio->musicAus->volume(), 0.3f);
  EXPECT_FLOAT_EQ(audio->sfxAus->volume(), 1.0f);
  EXPECT_FALSE(audio->musicAus->isPlaying());
  audio->PlayMusic(tune, true);
  EXPECT_TRUE(audio->musicAus->isPlaying());
  audio->StopPlayMusic(audio->musicAus.Get());
  RunFor(0.4);
  EXPECT_FALSE(audio->musicAus->isPlaying());
}

TEST_F(AudioControllerTest, ARandomEffectPicksEveryClipOfTheList) {
  auto a = engine.Service<AudioSystem>().LoadClip("sounds/Star.wav");
  auto b = engine.Service<AudioSystem>().LoadClip("sounds/bird.wav");
  std::vector<AudioClipPtr> list{a, b, hit};
  // Sixty plays over three clips average 20 each if the choice is even, so asking for more than 5
  // of each leaves wide room for chance while still catching a clip that is hardly ever picked.
  for (int i = 0; i < 60; ++i) audio->PlaySound(list);
  std::map<std::string, int> seen;
  for (const auto& p : Plays()) ++seen[p.clip];
  EXPECT_EQ(seen.size(), 3u);
  for (const auto& [clip, n] : seen) EXPECT_GT(n, 5) << clip;
}

TEST_F(AudioControllerTest, ALevelsOwnLoopTakesOverTheMusicButTheNextLevelOfTheThemeCarriesItOn) {
  const AudioClipPtr forest = engine.Service<AudioSystem>().LoadClip("sounds/music_forest_loop.ogg");
  EXPECT_GT(forest->length(), 10.0f) << "the loop is a readable Ogg Vorbis file";
  audio->PlayMusic(std::vector<AudioClipPtr>{tune});  // the home screen's loop
  // Each call adds a new ThemeMusic with the same clip and runs a second, long enough for the
  // change of track and its fade to finish. Record 0 is the home loop, so the first call must
  // bring the count to 2 and the second must leave it there.
  auto level = [&] {
    Spawn("Music")->AddComponent<ThemeMusic>()->music = forest;
    RunFor(1.0);
  };
  level();
  ASSERT_EQ(Plays().size(), 2u);
  EXPECT_EQ(Plays()[1].clip, "sounds/music_forest_loop.ogg");
  EXPECT_TRUE(Plays()[1].loop);
  EXPECT_FLOAT_EQ(audio->musicAus->volume(), 0.8f) << "faded in to the saved volume";
  level();  // the next level of the same theme
  EXPECT_EQ(Plays().size(), 2u) << "the playing loop is not restarted";
}

}  // namespace
}  // namespace vellaby::test
