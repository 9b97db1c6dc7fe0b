#pragma once
// Worker threads that rasterise sprites while the frame thread goes on: SDL_image's SVG
// rasteriser draws into a surface and may run anywhere, the texture is made on the frame thread.
// Jobs run urgent ones first, then in the order they came; the frame thread may take over a job
// no worker has started when it cannot wait, so a picture needed now never queues behind a
// dialog's that is needed later.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

struct SDL_Surface;

namespace vellaby {

struct SpriteData;

class RasterWorkers {
 public:
  struct Job {
    std::shared_ptr<const SpriteData> sprite;
    int width = 0, height = 0;  // the size asked of the rasteriser
    uint32_t format = 0;        // the SDL pixel format the surface is converted to
  };
  struct Result {
    uint64_t ticket = 0;
    std::shared_ptr<const SpriteData> sprite;
    SDL_Surface* surface = nullptr;  // the taker frees it; null when rasterising failed
    std::string error;
  };

  /// Starts no thread until the first job.
  explicit RasterWorkers(int threads);
  /// Waits for running jobs, drops the rest.
  ~RasterWorkers();
  RasterWorkers(const RasterWorkers&) = delete;
  RasterWorkers& operator=(const RasterWorkers&) = delete;

  /// Queues a job and returns its ticket.
  uint64_t Submit(Job job, bool urgent);
  /// Moves a queued job to the front.
  void Promote(uint64_t ticket);
  /// A finished job not yet taken, if there is one.
  std::optional<Result> TakeFinished();
  /// The job's result, now: run here if no worker has started it, else waited for.
  Result Take(uint64_t ticket);
  /// Jobs queued or running.
  bool busy() const;
  /// Waits until no job is queued or running (finished ones wait to be taken).
  void WaitIdle();

  /// Rasterises a job on the calling thread.
  static Result Run(const Job& job);

 private:
  enum class State { Queued, Running, Finished };
  struct Entry {
    Job job;
    State state = State::Queued;
    Result result;
  };
  void Work();
  void Start();

  const int threadCount_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;  // a job was queued, or the workers stop
  std::condition_variable done_;  // a job finished
  std::deque<uint64_t> queue_;
  std::unordered_map<uint64_t, Entry> entries_;
  std::vector<uint64_t> finished_;  // in the order they finished
  int running_ = 0;
  uint64_t nextTicket_ = 1;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace vellaby
