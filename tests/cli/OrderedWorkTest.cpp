// The batch command's pool: results in order, whatever the order of
// completion, and never more than the allowed number of items ahead.
#include "cli/OrderedWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace telso::cli {
namespace {

TEST(OrderedWork, HandsResultsBackInOrderAndStaysWithinItsBound) {
  struct Case {
    std::size_t count;
    unsigned jobs;
    std::size_t ahead;
  };
  for (const Case& c :
       {Case{0, 3, 4}, Case{1, 1, 1}, Case{97, 1, 3}, Case{97, 8, 1}, Case{200, 8, 5}, Case{50, 16, 64}}) {
    std::atomic<std::size_t> taken{0};
    std::atomic<bool> beyondBound{false};
    std::atomic<int> running{0};
    std::atomic<int> mostRunning{0};
    OrderedWork<std::size_t> work(c.count, c.jobs, c.ahead, [&](std::size_t i) {
      if (i >= taken.load() + c.ahead) beyondBound = true;
      const int now = ++running;
      for (int seen = mostRunning.load(); now > seen && !mostRunning.compare_exchange_weak(seen, now);) {
      }
      // Later items finish first now and then.
      if (i % 3 == 0) std::this_thread::yield();
      --running;
      return i * i + 1;
    });
    for (std::size_t i = 0; i < c.count; ++i) {
      // Counted as taken as soon as it is asked for, so the count is never
      // behind the pool's own.
      taken = i + 1;
      EXPECT_EQ(work.Take(i), i * i + 1) << c.count << " items, " << c.jobs << " jobs";
    }
    EXPECT_FALSE(beyondBound) << c.count << " items, ahead " << c.ahead;
    EXPECT_LE(mostRunning.load(), static_cast<int>(c.jobs));
  }
}

// A consumer that stops early leaves no thread behind.
TEST(OrderedWork, StopsWhenDestroyedBeforeEverythingIsTaken) {
  std::atomic<std::size_t> started{0};
  {
    OrderedWork<int> work(1000, 4, 8, [&](std::size_t) {
      ++started;
      return 0;
    });
    EXPECT_EQ(work.Take(0), 0);
  }
  EXPECT_LE(started.load(), 1u + 8u);
}

}  // namespace
}  // namespace telso::cli
