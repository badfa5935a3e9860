// Work on numbered items by a bounded pool of threads, handed back in the
// items' order.
//
// OrderedWork runs work(i) for every i below `count` on `jobs` threads and
// Take(i) returns the results in increasing i, waiting where needed, so the
// consumer sees the same sequence whatever the order of completion. No
// thread starts an item more than `ahead` items past the last one taken,
// which bounds the results held at once. work must not throw (it reports
// failures in its result); it runs concurrently with itself.
//
// Where the system cannot start as many threads as asked for (a process or
// address-space limit), the work runs on those it could start; where it
// could start none, Take does each item on the calling thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace telso::cli {

template <typename Result>
class OrderedWork {
 public:
  OrderedWork(std::size_t count, unsigned jobs, std::size_t ahead, std::function<Result(std::size_t)> work)
      : work_(std::move(work)), results_(count), ahead_(ahead == 0 ? 1 : ahead) {
    try {
      for (unsigned j = 0; j < (jobs == 0 ? 1 : jobs); ++j) threads_.emplace_back([this] { Run(); });
    } catch (const std::system_error&) {
    }
  }
  ~OrderedWork() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    startable_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  OrderedWork(const OrderedWork&) = delete;
  OrderedWork& operator=(const OrderedWork&) = delete;

  Result Take(std::size_t index) {
    if (threads_.empty()) {
      taken_ = next_ = index + 1;
      return work_(index);
    }
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [&] { return results_[index].has_value(); });
    Result result = std::move(*results_[index]);
    results_[index].reset();
    taken_ = index + 1;
    lock.unlock();
    // One more item may be started now: one worker is enough.
    startable_.notify_one();
    return result;
  }

 private:
  void Run() {
    for (;;) {
      std::size_t index = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        startable_.wait(lock, [&] { return stop_ || next_ >= results_.size() || next_ < taken_ + ahead_; });
        if (stop_ || next_ >= results_.size()) return;
        index = next_++;
      }
      Result result = work_(index);
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        results_[index] = std::move(result);
      }
      ready_.notify_one();  // only the consumer waits for results
    }
  }

  std::function<Result(std::size_t)> work_;
  std::mutex mutex_;
  std::condition_variable startable_;  // an item may be started, or stop
  std::condition_variable ready_;      // a result arrived
  std::vector<std::optional<Result>> results_;
  std::size_t ahead_;
  std::size_t next_ = 0;   // the next item to start
  std::size_t taken_ = 0;  // items the consumer has taken
  bool stop_ = false;
  std::vector<std::thread> threads_;  // last: started once the rest is ready
};

}  // namespace telso::cli
