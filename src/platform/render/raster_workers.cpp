#include "platform/render/raster_workers.h"

#include <SDL.h>

#include <algorithm>

#include "platform/render/sprite.h"

namespace vellaby {

RasterWorkers::RasterWorkers(int threads) : threadCount_(std::max(1, threads)) {}

RasterWorkers::~RasterWorkers() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    queue_.clear();
  }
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
  SDL_Surface* s = job.sprite->Rasterise(job.width, job.height, &r.error);
  if (!s) return r;
  if (s->format->format == job.format) {
    r.surface = s;
  } else {
    r.surface = SDL_ConvertSurfaceFormat(s, job.format, 0);
    if (!r.surface) r.error = job.sprite->path + ": " + SDL_GetError();
    SDL_FreeSurface(s);
  }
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
