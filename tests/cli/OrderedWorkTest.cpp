// The batch command's pool: results in order, whatever the order of
// completion, and never more than the allowed number of items ahead.
#include "cli/OrderedWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TELSO_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TELSO_UNDER_SANITIZER 1
#endif
#endif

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

#if defined(__linux__) && !defined(TELSO_UNDER_SANITIZER)
// The address space this process holds now, in bytes.
std::size_t AddressSpaceInUse() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmSize:", 0) == 0) return std::stoul(line.substr(7)) * 1024;
  }
  return 0;
}

// Under an address-space limit only some of 256 threads (each reserves its
// stack), or none, can start; the work is still done, in order.
TEST(OrderedWork, DoesEveryItemWithTheThreadsTheSystemAllows) {
  for (const std::size_t headroom : {std::size_t{1} << 20, std::size_t{48} << 20}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const std::size_t inUse = AddressSpaceInUse();
      const rlimit limit{inUse + headroom, inUse + headroom};
      if (inUse == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(3);
      int status = 0;
      {
        OrderedWork<std::size_t> work(100, 256, 8, [](std::size_t i) { return i + 7; });
        for (std::size_t i = 0; i < 100; ++i) {
          if (work.Take(i) != i + 7) status = 1;
        }
      }
      ::_exit(status);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "headroom " << headroom << ": signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "headroom " << headroom;
  }
}
#endif

}  // namespace
}  // namespace telso::cli
