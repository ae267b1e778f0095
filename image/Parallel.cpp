#include "image/Parallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kMaxThreads = 256;

// The machine's count, or ZINTARA_THREADS when it holds a positive number.
int ConfiguredThreads() {
  static const int threads = [] {
    if (const char* value = std::getenv("ZINTARA_THREADS")) {
      char* end = nullptr;
      const long n = std::strtol(value, &end, 10);
      if (end != value && *end == '\0' && n >= 1) return int(std::min<long>(n, kMaxThreads));
    }
    return int(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, kMaxThreads));
  }();
  return threads;
}

std::atomic<int> overrideThreads{0};
std::atomic<bool> smallParts{false};

// Set on pool threads, and on a calling thread while it works along, so that
// a loop started from inside a task runs where it is.
thread_local bool insideLoop = false;

// One loop in progress: tasks are claimed by index.
struct TJob {
  const std::function<void(int)>* task;
  int count;
  std::atomic<int> next{0};

  void Work() {
    for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1)) (*task)(i);
  }
};

// A moment's wait in a spinning loop.
inline void Pause() {
#if defined(__SSE2__)
  _mm_pause();
#endif
}

// Spins while waiting() holds, for about `time` at most.
template <class Waiting>
void SpinWhile(std::chrono::microseconds time, Waiting waiting) {
  const auto until = std::chrono::steady_clock::now() + time;
  for (int i = 1; waiting(); ++i) {
    Pause();
    if (i % 64 == 0 && std::chrono::steady_clock::now() >= until) return;
  }
}

// The loops of a pass come with stretches of work on the calling thread
// between them (drawing the text, setting up a sweep), a few hundred
// microseconds at the start size. A worker that sleeps through such a gap
// takes longer to wake than a small loop lasts, so it keeps looking for the
// next loop this long before it sleeps (a few tens of microseconds made the
// start-size pass 18 % slower). A caller waits for the workers to finish as
// long.
constexpr std::chrono::microseconds kSpinTime{1000};

class TPool {
 public:
  explicit TPool(int workers) {
    threads_.reserve(size_t(workers));
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { WorkerLoop(); });
  }

  ~TPool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  TPool(const TPool&) = delete;
  TPool& operator=(const TPool&) = delete;

  // False when another thread's loop holds the pool.
  bool TryRun(int count, const std::function<void(int)>& task) {
    std::unique_lock<std::mutex> caller(callMutex_, std::try_to_lock);
    if (!caller.owns_lock()) return false;
    TJob job{&task, count};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = &job;
      generation_.fetch_add(1, std::memory_order_release);
    }
    wake_.notify_all();
    insideLoop = true;
    try {
      job.Work();
    } catch (...) {
      job.next.store(count);  // no further tasks start
      Finish();
      throw;
    }
    Finish();
    return true;
  }

 private:
  // Every index is claimed; waits for the workers still running theirs. A
  // worker that wakes after this sees no job and sleeps again.
  void Finish() {
    insideLoop = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = nullptr;
    }
    SpinWhile(kSpinTime, [this] { return busy_.load(std::memory_order_acquire) != 0; });
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return busy_.load(std::memory_order_acquire) == 0; });
  }

  void WorkerLoop() {
    insideLoop = true;
    uint64_t seen = 0;
    for (;;) {
      SpinWhile(kSpinTime, [&] { return generation_.load(std::memory_order_acquire) == seen; });
      TJob* job = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock,
                   [&] { return stop_ || (job_ && generation_.load(std::memory_order_relaxed) != seen); });
        if (stop_) return;
        seen = generation_.load(std::memory_order_relaxed);
        job = job_;
        busy_.fetch_add(1, std::memory_order_relaxed);
      }
      job->Work();
      if (busy_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        std::lock_guard<std::mutex> lock(mutex_);
        done_.notify_all();
      }
    }
  }

  std::mutex callMutex_;  // one loop at a time
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  TJob* job_ = nullptr;                  // the loop in progress, guarded by mutex_
  std::atomic<uint64_t> generation_{0};  // counts loops; changed under mutex_, watched while spinning
  std::atomic<int> busy_{0};             // workers inside a loop's tasks
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

TPool& Pool() {
  static TPool pool(ConfiguredThreads() - 1);
  return pool;
}

}  // namespace

int ParallelThreads() {
  const int fixed = overrideThreads.load(std::memory_order_relaxed);
  return fixed > 0 ? fixed : ConfiguredThreads();
}

void OverrideParallelThreads(int threads) {
  overrideThreads.store(std::clamp(threads, 0, kMaxThreads), std::memory_order_relaxed);
}

int64_t LeastPart(int64_t least) {
  return smallParts.load(std::memory_order_relaxed) ? 1 : std::max<int64_t>(least, 1);
}

void OverrideSmallParts(bool on) { smallParts.store(on, std::memory_order_relaxed); }

int ParallelParts() {
  constexpr int kPartsPerThread = 4;
  const int threads = ParallelThreads();
  return threads > 1 ? kPartsPerThread * threads : 1;
}

void ParallelFor(int count, const std::function<void(int)>& task) {
  if (count <= 0) return;
  if (count > 1 && !insideLoop && ConfiguredThreads() > 1 && Pool().TryRun(count, task)) return;
  for (int i = 0; i < count; ++i) task(i);
}

void ParallelRanges(int64_t n, int64_t minPart, const std::function<void(int64_t, int64_t)>& task) {
  if (n <= 0) return;
  const int64_t parts = std::clamp<int64_t>(n / LeastPart(minPart), 1, ParallelParts());
  ParallelFor(int(parts), [&](int i) { task(n * i / parts, n * (i + 1) / parts); });
}
