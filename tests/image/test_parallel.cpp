/*
 * Tests the thread-pool helpers. ParallelFor calls a function once for each index, ParallelRanges
 * hands out contiguous stretches of a range, and ParallelThreads and ParallelParts report the
 * counts in use. TScopedThreads overrides the thread count for its scope and restores it
 * afterwards. With false as its second argument the minimum part size is honoured, while the
 * default lets it give way, as the end of the range test shows.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "image/Parallel.h"
#include "support/ScopedThreads.h"

TEST(ParallelFor, RunsEveryIndexExactlyOnce) {
  for (int count : {0, 1, 2, 3, 17, 1000}) {
    SCOPED_TRACE(count);
    // One extra slot past the end catches any call made with index count.
    std::vector<std::atomic<int>> runs(size_t(count) + 1);
    ParallelFor(count, [&](int i) { runs[size_t(i)].fetch_add(1); });
    for (int i = 0; i < count; ++i) EXPECT_EQ(runs[size_t(i)].load(), 1) << i;
    EXPECT_EQ(runs[size_t(count)].load(), 0);
  }
}

// Loops started one after another reuse the pool; none sees another's tasks.
TEST(ParallelFor, ConsecutiveLoopsKeepTheirOwnTasks) {
  for (int loop = 0; loop < 200; ++loop) {
    std::atomic<long> sum{0};
    // Indices 0..3 each add loop*10 plus 0+1+2+3 in all, so the sum is loop*40 + 6. A task left
    // over from another loop would change it.
    ParallelFor(4, [&](int i) { sum.fetch_add(long(loop) * 10 + i); });
    ASSERT_EQ(sum.load(), long(loop) * 40 + 6) << loop;
  }
}

// A loop inside a task runs on that task's thread and still covers its range.
TEST(ParallelFor, NestedLoopsRunInPlace) {
  std::vector<std::atomic<int>> runs(4 * 5);
  // Each of the 20 slots i*5+j must be hit exactly once.
  ParallelFor(4, [&](int i) { ParallelFor(5, [&](int j) { runs[size_t(i * 5 + j)].fetch_add(1); }); });
  for (const auto& r : runs) EXPECT_EQ(r.load(), 1);
}

// One stretch on one thread; else a few per thread, each at least minPart.
TEST(ParallelRanges, CoversTheRangeInStretches) {
  struct Case {
    int threads;
    int64_t n, minPart;
    size_t parts;
  };
  // The fields are threads, n, minPart and the expected number of stretches. Seven threads give 28
  // parts, but minPart 40 leaves room for only 2 in 100. With n 3 there are at most 3 stretches,
  // and with n 0 there are none.
  const Case cases[] = {{1, 100, 1, 1},  {2, 100, 1, 8}, {3, 100, 1, 12}, {7, 100, 1, 28},
                        {7, 100, 40, 2}, {4, 3, 1, 3},   {4, 1, 64, 1},   {2, 0, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads, n " + std::to_string(c.n));
    TScopedThreads threads(c.threads, false);
    EXPECT_EQ(ParallelThreads(), c.threads);
    EXPECT_EQ(ParallelParts(), c.threads == 1 ? 1 : 4 * c.threads);
    std::mutex mutex;
    // The set orders stretches by their start, so the loop below can check that they tile 0..n
    // with no gap or overlap.
    std::set<std::pair<int64_t, int64_t>> stretches;
    ParallelRanges(c.n, c.minPart, [&](int64_t begin, int64_t end) {
      std::lock_guard<std::mutex> lock(mutex);
      stretches.insert({begin, end});
    });
    EXPECT_EQ(stretches.size(), c.parts);
    int64_t next = 0;
    for (const auto& [begin, end] : stretches) {
      EXPECT_EQ(begin, next);
      EXPECT_LT(begin, end);
      next = end;
    }
    EXPECT_EQ(next, c.n);
  }
  // With small parts on, minPart gives way.
  TScopedThreads threads(7);
  std::atomic<int> parts{0};
  ParallelRanges(100, 40, [&](int64_t, int64_t) { parts.fetch_add(1); });
  EXPECT_EQ(parts.load(), 28);
}

TEST(ParallelThreads, OverrideAndRestore) {
  const int machine = ParallelThreads();
  EXPECT_GE(machine, 1);
  {
    TScopedThreads threads(5);
    EXPECT_EQ(ParallelThreads(), 5);
  }
  EXPECT_EQ(ParallelThreads(), machine);
  // When the environment variable names a count of at least one, that count is the machine
  // default.
  if (const char* env = std::getenv("ZINTARA_THREADS"); env && std::atoi(env) >= 1) {
    EXPECT_EQ(machine, std::atoi(env));
  }
}
