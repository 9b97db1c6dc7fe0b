// Audio sources on the null backend: what played, where and how loud; clip lengths from WAV
// and OGG headers; the SDL_mixer backend on SDL's dummy driver.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/audio/sdl_audio_backend.h"
#include "platform/audio/sound_file.h"
#include "platform/core/game_object.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {

// Checks audio playback through a backend that records plays instead of sounding them, and sound
// lengths against files built byte by byte. The helpers assemble small WAV and OGG files, which
// the fixture or a test writes to temporary paths. Sources then play clips loaded from those
// paths, and the tests read back the recorded plays and voices. Two tests open the SDL backend on
// the dummy driver and are skipped if it does not open.
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}
// Low byte first, as in the 32-bit helper; both WAV and OGG store their numbers that way.
void Put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xff);
  s += static_cast<char>(v >> 8);
}

/// A mono 16-bit WAV of silence at 22050 Hz.
std::string Wav(float seconds) {
  // The cast drops a fraction of a sample: 0.75 s is 16537.5 samples and becomes 16537, well
  // inside the tolerance the length test allows.
  const uint32_t rate = 22050, samples = static_cast<uint32_t>(seconds * rate);
  std::string s = "RIFF";
  // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
  // data header make 36, plus two bytes a sample. Half a second has 11025 samples, so 22086.
  Put32(s, 36 + samples * 2);
  s += "WAVEfmt ";
  Put32(s, 16);
  Put16(s, 1);
  Put16(s, 1);
  Put32(s, rate);
  Put32(s, rate * 2);
  Put16(s, 2);
  Put16(s, 16);
  s += "data";
  Put32(s, samples * 2);
  s.append(samples * 2, '\0');
  return s;
}

/// The headers an OGG Vorbis length is read from: the identification header's rate and the
/// last page's granule position.
std::string OggHeaders(uint32_t rate, uint64_t granule) {
  std::string s = "OggS";
  // Stands for the rest of a page header with a one-entry segment table, so the identification
  // packet starts at byte 28 and its rate at byte 40.
  s.append(24, '\0');
  s += "\x01vorbis";
  Put32(s, 0);
  s += '\x02';
  Put32(s, rate);
  s.append(32, '\0');
  s += "OggS";
  s += '\0';
  s += '\x04';
  // The granule position counts samples, so 44100 at a rate of 22050 means 2 seconds.
  for (int i = 0; i < 8; ++i) s += static_cast<char>((granule >> (8 * i)) & 0xff);
  s.append(20, '\0');
  return s;
}

class AudioTest : public HeadlessTest {
 protected:
  void SetUp() override {
    shoot = WriteTemp("sounds/shoot.wav", Wav(0.5f));
    music = WriteTemp("sounds/music.wav", Wav(1.0f));
  }
  AudioSystem& audio() { return engine.Service<AudioSystem>(); }
  // Valid only while the null backend is installed: nullBackend() returns a null pointer once
  // another one is set.
  NullAudioBackend& null() { return *audio().nullBackend(); }
  AudioSource* Source(const std::string& name, float volume) {
    auto* s = Spawn(name)->AddComponent<AudioSource>();
    s->SetVolume(volume);
    return s;
  }
  std::string shoot, music;
};

TEST_F(AudioTest, OneShotsPlayAtSourceVolumeTimesScale) {
  struct Case {
    float volume, scale, loudness;
  };
  AudioClipPtr clip = audio().LoadClip(shoot);
  // Loudness is the product, as in 0.5 x 0.5 = 0.25. A scale of 0 still counts as a play and
  // leaves the source playing, merely silent.
  for (Case c : {Case{1, 1, 1}, Case{0.5f, 0.5f, 0.25f}, Case{0.8f, 0, 0}, Case{0.5f, 1, 0.5f}}) {
    null().ClearPlays();
    AudioSource* sfx = Source("Sfx", c.volume);
    sfx->PlayOneShot(clip, c.scale);
    ASSERT_EQ(null().plays().size(), 1u);
    const auto& p = null().plays()[0];
    EXPECT_EQ(p.clip, shoot);
    EXPECT_EQ(p.source, "Sfx");
    EXPECT_FLOAT_EQ(p.loudness, c.loudness) << c.volume << " x " << c.scale;
    EXPECT_TRUE(p.oneShot);
    EXPECT_TRUE(sfx->isPlaying());
    // Each case starts with a new source, so the old one is destroyed and a frame run before the
    // next.
    Destroy(sfx->gameObject());
    Frame();
  }
}

TEST_F(AudioTest, PlayLoopStopAndVolumeOnTheMainClip) {
  AudioSource* src = Source("Music", 0.3f);
  src->SetClip(audio().LoadClip(shoot));
  src->Play();
  EXPECT_TRUE(src->isPlaying());
  RunFor(0.6);
  EXPECT_FALSE(src->isPlaying()) << "a half-second clip ends";

  src->SetClip(audio().LoadClip(music));
  src->SetLoop(true);
  src->Play();
  RunFor(2.5);
  ASSERT_TRUE(src->isPlaying()) << "a looping clip plays on";
  // Kept now because the one-shot below adds a later play, after which back() no longer means the
  // music.
  const int voice = null().plays().back().voice;
  src->SetVolume(0.8f);
  EXPECT_FLOAT_EQ(null().VoiceVolume(voice), 0.8f) << "volume changes what plays";
  src->PlayOneShot(audio().LoadClip(shoot), 0.5f);
  src->SetVolume(0.2f);
  // The one-shot's own scale stays in force when the source's volume changes: 0.2 x 0.5 = 0.1.
  EXPECT_FLOAT_EQ(null().VoiceVolume(null().plays().back().voice), 0.1f);
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
  // Stop ends the one-shot along with the looping clip.
  EXPECT_EQ(null().playingCount(), 0);

  src->Play();
  src->gameObject()->SetActive(false);
  EXPECT_EQ(null().playingCount(), 0) << "a source that goes inactive falls silent";
  src->Play();
  EXPECT_EQ(null().playingCount(), 0) << "and an inactive one does not start";
}

TEST_F(AudioTest, ScenesSetSourcesAndBadSoundsAreNamed) {
  LoadSceneJson(R"({"objects": [
    {"name": "Sfx", "components": [{"type": "AudioSource", "clip": ")" + shoot + R"(",
                                    "volume": 0.5, "playOnAwake": true}]},
    {"name": "Broken", "components": [{"type": "AudioSource", "clip": "sounds/missing.ogg"}]}]})");
  // Just one play: the second source does not ask to play on awake, so its missing clip is logged
  // at load without an attempt to play it.
  ASSERT_EQ(null().plays().size(), 1u);
  EXPECT_FLOAT_EQ(null().plays()[0].loudness, 0.5f);
  EXPECT_TRUE(log.Contains("sounds/missing.ogg"));

  auto* broken = engine.world().Find("Broken")->GetComponent<AudioSource>();
  broken->Play();
  EXPECT_EQ(null().plays().back().clip, "sounds/missing.ogg") << "the attempt is on record";
  EXPECT_FALSE(broken->isPlaying()) << "but nothing plays";
  // A clip that is not a string is an error in the scene and throws, whereas a missing sound file
  // is only logged.
  EXPECT_THROW(LoadSceneJson(R"({"objects": [{"name": "X", "components": [
                 {"type": "AudioSource", "clip": 3}]}]})"),
               ContentError);
}

TEST_F(AudioTest, SoundLengthsComeFromTheFileHeaders) {
  struct Case {
    std::string name, bytes;
    bool ok;
    float seconds;
  };
  // Cutting the OGG at 40 bytes ends it just before the rate field, so no length can be worked
  // out.
  for (const Case& c : {Case{"a.wav", Wav(0.75f), true, 0.75f},
                        Case{"b.ogg", OggHeaders(22050, 44100), true, 2.0f},
                        // Bytes after the last page, more than a page long: the page is still found.
                        Case{"e.ogg", OggHeaders(22050, 44100) + std::string(300000, 'x'), true, 2.0f},
                        Case{"f.ogg", OggHeaders(22050, 44100).substr(0, 40), false, 0},
                        Case{"c.wav", "RIFF....WAVEjunk", false, 0},
                        Case{"d.mp3", "ID3 not supported", false, 0}}) {
    float s = 0;
    std::string error;
    EXPECT_EQ(ReadSoundLength(WriteTemp(c.name, c.bytes), s, error), c.ok) << c.name << ": " << error;
    if (c.ok) EXPECT_NEAR(s, c.seconds, 1e-3f) << c.name;
    else EXPECT_FALSE(error.empty()) << c.name;
  }
  float s;
  std::string error;
  EXPECT_FALSE(ReadSoundLength(TempDir() + "/none.wav", s, error));
  EXPECT_EQ(error, "file not found");
}

TEST_F(AudioTest, HeaderLengthsOfTheShippedSoundsAreTheirDecodedLengths) {
  // The decoder resamples to the device's rate, so its length is exact to a few samples.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  auto device = SdlAudioBackend::Open(&error);
  if (!device) GTEST_SKIP() << error;
  int sounds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(VELLABY_SOURCE_CONTENT) + "/sounds")) {
    const std::string path = entry.path().string(), ext = entry.path().extension().string();
    if (ext != ".wav" && ext != ".ogg") continue;
    float header = 0, decoded = 0;
    ASSERT_TRUE(ReadSoundLength(path, header, error)) << path << ": " << error;
    ASSERT_TRUE(device->Probe(path, decoded, error)) << path << ": " << error;
    EXPECT_NEAR(header, decoded, 0.002f) << path;
    ++sounds;
  }
  // Without this count, a folder holding no WAV or OGG files would let the test pass having
  // compared nothing.
  EXPECT_GT(sounds, 0) << "the content's sounds were not found";
}

TEST_F(AudioTest, SdlMixerBackendPlaysOnTheDummyDriver) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  auto device = SdlAudioBackend::Open(&error);
  if (!device) GTEST_SKIP() << error;
  audio().SetBackend(std::move(device));
  EXPECT_EQ(audio().nullBackend(), nullptr);
  AudioClipPtr clip = audio().LoadClip(shoot);
  // The clip is loaded after the backend was swapped, so this length is obtained with the SDL
  // backend in place.
  EXPECT_NEAR(clip->length(), 0.5f, 0.01f);
  AudioSource* src = Source("Sfx", 1);
  src->SetClip(clip);
  // Looping keeps the half-second clip from running out before isPlaying is checked.
  src->SetLoop(true);
  src->Play();
  EXPECT_TRUE(src->isPlaying());
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
  audio().SetBackend(std::make_unique<NullAudioBackend>());
}

}  // namespace
}  // namespace vellaby::test
