// Fixes how many parts picture loops are split into while it lives.
#pragma once

#include "image/Parallel.h"

class TScopedThreads {
 public:
  explicit TScopedThreads(int threads) { OverrideParallelThreads(threads); }
  ~TScopedThreads() { OverrideParallelThreads(0); }
  TScopedThreads(const TScopedThreads&) = delete;
  TScopedThreads& operator=(const TScopedThreads&) = delete;
};
