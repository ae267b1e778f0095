// Splitting picture loops over the machine's cores.
//
// One pool of worker threads, made on first use and sized to the machine;
// the calling thread works along. Work is split into parts that write
// disjoint pixels, so every split gives the same bytes as one thread.
#pragma once

#include <cstdint>
#include <functional>

// How many threads loops run on: the machine's cores, or the value of the
// environment variable ZINTARA_THREADS (read once; 1 runs everything on the
// calling thread).
int ParallelThreads();

// Fixes the number of threads (tests compare splits); 0 restores the
// machine's own count.
void OverrideParallelThreads(int threads);

// How many parts to cut a loop into: one on one thread, else a few per
// thread, claimed as threads come free, so that a thread the rest of the
// machine holds up leaves its share to the others.
int ParallelParts();

// The least work a part should get for its cost: least, or 1 while tests
// have small parts on (OverrideSmallParts), so that they check splits on
// small pictures.
int64_t LeastPart(int64_t least);
void OverrideSmallParts(bool on);

// Runs task(i) for i = 0 .. count - 1 and returns when all have finished.
// Tasks run on the pool and on the calling thread; a call made from inside a
// task, or while another thread's loop holds the pool, runs its tasks on the
// calling thread one after another.
void ParallelFor(int count, const std::function<void(int)>& task);

// Splits 0 .. n - 1 into at most ParallelParts() stretches of at least
// LeastPart(minPart) each and runs task(begin, end) for each, as
// ParallelFor does.
void ParallelRanges(int64_t n, int64_t minPart, const std::function<void(int64_t begin, int64_t end)>& task);
