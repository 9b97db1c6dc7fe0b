#include "platform/audio/sdl_audio_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/audio/audio_clip.h"
#include "platform/core/file_reader.h"
#include "platform/core/log.h"

namespace vellaby {
namespace {
constexpr int kChannels = 32;
#ifdef __EMSCRIPTEN__
constexpr double kPageBootMs = 3000;  // from navigation
#endif
}

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = std::string("no sound: ") + SDL_GetError();
    return nullptr;
  }
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    if (error) *error = std::string("no sound device: ") + Mix_GetError();
    // No object exists yet whose destructor would close the subsystem, so it is closed here.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<SdlAudioBackend> b(new SdlAudioBackend());
  Mix_AllocateChannels(kChannels);
  b->channelVoice_.assign(kChannels, 0);
  Uint16 format = 0;
  // The device may open with another format than the one asked for, so Probe works from the actual
  // one.
  Mix_QuerySpec(&b->frequency_, &format, &b->channels_);
  b->bytesPerSample_ = SDL_AUDIO_BITSIZE(format) / 8;
  return b;
}

SdlAudioBackend::~SdlAudioBackend() {
  // Channels halt first, as a playing channel still reads its chunk.
  Mix_HaltChannel(-1);
  for (auto& [path, chunk] : chunks_)
    if (chunk) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudioBackend::Chunk(const std::string& fullPath, std::string* error) {
  auto it = chunks_.find(fullPath);
  if (it != chunks_.end()) return it->second;
  // Read as every content file is (a regular file under the cap), then decoded from memory.
  std::string bytes;
  Mix_Chunk* c = nullptr;
  if (FileRead read = ReadRegularFile(fullPath, kContentFileCap, bytes); !read) {
    if (error) *error = read.reason;
  } else {
    c = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (!c && error) *error = Mix_GetError();
  }
  chunks_[fullPath] = c;
  return c;
}

bool SdlAudioBackend::Probe(const std::string& fullPath, float& seconds, std::string& error) {
#ifdef __EMSCRIPTEN__
  // A page decodes on its one thread, and a boot that decoded every clip would keep the first
  // frame waiting: the header's length stands (the caller has read it), and the samples are
  // decoded over the next frames, or when the clip first plays.
  if (!chunks_.count(fullPath)) {
    if (std::find(undecoded_.begin(), undecoded_.end(), fullPath) == undecoded_.end()) undecoded_.push_back(fullPath);
    return true;
  }
#endif
  Mix_Chunk* c = Chunk(fullPath, &error);
  if (!c) return false;
  const int frame = std::max(1, channels_ * bytesPerSample_);
  seconds = static_cast<float>(c->alen / frame) / static_cast<float>(std::max(1, frequency_));
  return true;
}

int SdlAudioBackend::Play(const AudioClip&, const std::string& fullPath, float volume, bool loop,
                          const std::string&, bool) {
  Mix_Chunk* c = Chunk(fullPath, nullptr);
  if (!c) return 0;
  const int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
  if (ch < 0 || ch >= static_cast<int>(channelVoice_.size())) return 0;  // every channel busy
  // A channel keeps its volume between plays, so it is set each time; 0.5 becomes 64 of 128.
  Mix_Volume(ch, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
  const int v = next_++;
  channelVoice_[static_cast<size_t>(ch)] = v;
  return v;
}

void SdlAudioBackend::Update(float) {
  if (undecoded_.empty()) return;
#ifdef __EMSCRIPTEN__
  // The page's first seconds are the boot's, up to the menu's first frame: a clip decoded then
  // (a tune takes a tenth of a second) would hold the menu back.
  if (EM_ASM_DOUBLE({ return performance.now(); }) < kPageBootMs) return;
#endif
  const uint64_t start = SDL_GetPerformanceCounter();
  const uint64_t budget = SDL_GetPerformanceFrequency() * 3 / 1000;
  size_t done = 0;
  while (done < undecoded_.size()) {
    const std::string& path = undecoded_[done++];
    std::string error;
    if (!chunks_.count(path) && !Chunk(path, &error)) Log::Error("sound {}: {} (it will play nothing)", path, error);
    if (SDL_GetPerformanceCounter() - start > budget) break;
  }
  undecoded_.erase(undecoded_.begin(), undecoded_.begin() + static_cast<long>(done));
}

int SdlAudioBackend::ChannelOf(int voice) const {
  // 0 marks a channel not used yet, so looking up voice 0 would find one.
  if (voice <= 0) return -1;
  auto it = std::find(channelVoice_.begin(), channelVoice_.end(), voice);
  return it == channelVoice_.end() ? -1 : static_cast<int>(it - channelVoice_.begin());
}

void SdlAudioBackend::Stop(int voice) {
  if (int ch = ChannelOf(voice); ch >= 0) Mix_HaltChannel(ch);
}

void SdlAudioBackend::SetVolume(int voice, float volume) {
  if (int ch = ChannelOf(voice); ch >= 0)
    Mix_Volume(ch, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
}

bool SdlAudioBackend::IsPlaying(int voice) const {
  // An ended voice stays in the table until its channel is reused, so the mixer must be asked too.
  int ch = ChannelOf(voice);
  return ch >= 0 && Mix_Playing(ch) != 0;
}

}  // namespace vellaby
