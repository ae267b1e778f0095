// Fixes how many threads picture loops are split for while it lives, and
// lets small pictures be split as finely as large ones.
#pragma once

#include "image/Parallel.h"

class TScopedThreads {
 public:
  explicit TScopedThreads(int threads, bool smallParts = true) {
    OverrideParallelThreads(threads);
    OverrideSmallParts(smallParts);
  }
  ~TScopedThreads() {
    OverrideParallelThreads(0);
    OverrideSmallParts(false);
  }
  TScopedThreads(const TScopedThreads&) = delete;
  TScopedThreads& operator=(const TScopedThreads&) = delete;
};
