#include "platform/render/raster_workers.h"

#include <SDL.h>

#include <algorithm>

#include "platform/render/sprite.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#endif

namespace vellaby {

#ifdef __EMSCRIPTEN__
namespace {

// The page keeps the pictures that were slow to rasterise in the browser's storage (the page
// mounts this folder from IndexedDB and reads it in before the game starts), so a returning
// player's boot copies them in rather than rasterising them again. A picture's file is named by
// its SVG's bytes, its size and its pixel format: an edited picture, or one drawn at another
// size, is a different file.
constexpr const char* kRasterCache = "/raster-cache";
constexpr double kCacheSlowerThanMs = 4;  // cheaper pictures are rasterised again

std::string CacheFile(const RasterWorkers::Job& job) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : job.sprite->bytes) h = (h ^ c) * 1099511628211ull;
  return fmt::format("{}/{:016x}-{}x{}-{:x}.px", kRasterCache, h, job.width, job.height, job.format);
}

SDL_Surface* FromCache(const RasterWorkers::Job& job, const std::string& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, job.width, job.height, 32, job.format);
  bool ok = s && s->format->BytesPerPixel == 4;
  for (int y = 0; ok && y < job.height; ++y)
    ok = std::fread(static_cast<char*>(s->pixels) + y * s->pitch, 4, static_cast<size_t>(job.width), f) ==
         static_cast<size_t>(job.width);
  std::fclose(f);
  if (!ok && s) {
    SDL_FreeSurface(s);
    s = nullptr;
  }
  return s;
}

void ToCache(const SDL_Surface* s, const std::string& file) {
  if (s->format->BytesPerPixel != 4) return;
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return;  // no cache folder (a page without the browser's storage): nothing is kept
  bool ok = true;
  for (int y = 0; ok && y < s->h; ++y)
    ok = std::fwrite(static_cast<const char*>(s->pixels) + y * s->pitch, 4, static_cast<size_t>(s->w), f) ==
         static_cast<size_t>(s->w);
  if (std::fclose(f) != 0 || !ok) std::remove(file.c_str());
  else EM_ASM({ if (Module.vellabyCacheWritten) Module.vellabyCacheWritten(); });
}

}  // namespace
#endif

RasterWorkers::RasterWorkers(int threads) : threadCount_(std::max(1, threads)) {}

RasterWorkers::~RasterWorkers() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    queue_.clear();
  }
  // The lock is released before joining, since a worker in the middle of a job needs it to store
  // its result and could otherwise never end.
  wake_.notify_all();
  for (auto& t : threads_) t.join();
  for (auto& [ticket, e] : entries_)
    if (e.result.surface) SDL_FreeSurface(e.result.surface);
}

void RasterWorkers::Start() {
  // Called with the lock held, from the frame thread.
#ifndef __EMSCRIPTEN__
  if (!threads_.empty()) return;
  for (int i = 0; i < threadCount_; ++i) threads_.emplace_back([this] { Work(); });
#endif
}

uint64_t RasterWorkers::Submit(Job job, bool urgent) {
  std::lock_guard lock(mutex_);
  Start();
  uint64_t ticket = nextTicket_++;
  entries_[ticket].job = std::move(job);
  // The latest urgent job goes first: A, then urgent B and urgent C, are queued as C, B, A.
  if (urgent)
    queue_.push_front(ticket);
  else
    queue_.push_back(ticket);
  wake_.notify_one();
  return ticket;
}

void RasterWorkers::Promote(uint64_t ticket) {
  std::lock_guard lock(mutex_);
  auto it = std::find(queue_.begin(), queue_.end(), ticket);
  if (it == queue_.end()) return;
  queue_.erase(it);
  queue_.push_front(ticket);
}

RasterWorkers::Result RasterWorkers::Run(const Job& job) {
  Result r;
  r.sprite = job.sprite;
#ifdef __EMSCRIPTEN__
  const std::string cached = CacheFile(job);
  if ((r.surface = FromCache(job, cached))) return r;
  const auto start = std::chrono::steady_clock::now();
#endif
  SDL_Surface* s = job.sprite->Rasterise(job.width, job.height, &r.error);
  if (!s) return r;
  if (s->format->format == job.format) {
    r.surface = s;
  } else {
    r.surface = SDL_ConvertSurfaceFormat(s, job.format, 0);
    if (!r.surface) r.error = job.sprite->path + ": " + SDL_GetError();
    SDL_FreeSurface(s);
  }
#ifdef __EMSCRIPTEN__
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (r.surface && r.surface->w == job.width && r.surface->h == job.height && ms >= kCacheSlowerThanMs)
    ToCache(r.surface, cached);
#endif
  return r;
}

void RasterWorkers::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (stop_) return;
    uint64_t ticket = queue_.front();
    queue_.pop_front();
    Entry& e = entries_[ticket];
    e.state = State::Running;
    ++running_;
    // A copy, so Run can read the job without the lock while holding its own share of the sprite.
    Job job = e.job;
    lock.unlock();
    Result r = Run(job);
    lock.lock();
    --running_;
    r.ticket = ticket;
    Entry& done = entries_[ticket];
    done.result = std::move(r);
    done.state = State::Finished;
    finished_.push_back(ticket);
    done_.notify_all();
  }
}

std::optional<RasterWorkers::Result> RasterWorkers::TakeFinished() {
#ifdef __EMSCRIPTEN__
  // The page has no worker threads: each time the frame looks for a finished job it rasterises
  // the first queued one itself, within the time the frame gives to taking them.
  uint64_t next = 0;
  {
    std::lock_guard lock(mutex_);
    if (finished_.empty() && !queue_.empty()) next = queue_.front();
  }
  if (next) return Take(next);
#endif
  std::lock_guard lock(mutex_);
  if (finished_.empty()) return std::nullopt;
  uint64_t ticket = finished_.front();
  finished_.erase(finished_.begin());
  Result r = std::move(entries_[ticket].result);
  entries_.erase(ticket);
  return r;
}

RasterWorkers::Result RasterWorkers::Take(uint64_t ticket) {
  std::unique_lock lock(mutex_);
  auto it = entries_.find(ticket);
  // Unknown or already taken: the empty result carries ticket 0, which no job has because
  // numbering starts at 1.
  if (it == entries_.end()) return {};
  if (it->second.state == State::Queued) {
    std::erase(queue_, ticket);
    Job job = std::move(it->second.job);
    entries_.erase(it);
    lock.unlock();
    done_.notify_all();  // the queue may be empty now
    Result r = Run(job);
    r.ticket = ticket;
    return r;
  }
  done_.wait(lock, [&] { return entries_[ticket].state == State::Finished; });
  // Otherwise TakeFinished would later hand out this ticket with its entry gone.
  std::erase(finished_, ticket);
  Result r = std::move(entries_[ticket].result);
  entries_.erase(ticket);
  return r;
}

bool RasterWorkers::busy() const {
  std::lock_guard lock(mutex_);
  return !queue_.empty() || running_ > 0;
}

void RasterWorkers::WaitIdle() {
#ifdef __EMSCRIPTEN__
  // No workers to wait for: the queue is rasterised here, its results kept to be taken.
  for (;;) {
    uint64_t next = 0;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) return;
      next = queue_.front();
    }
    Result r = Take(next);
    std::lock_guard lock(mutex_);
    Entry& e = entries_[next];
    e.result = std::move(r);
    e.state = State::Finished;
    finished_.push_back(next);
  }
#endif
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

}  // namespace vellaby
