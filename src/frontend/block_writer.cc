#include "block_writer.h"

#include <string_view>
#include <utility>

#include "worker_thread.h"

namespace m30 {

BlockWriter::BlockWriter(ReplacementFile& stream, std::size_t block_size, std::size_t blocks)
    : stream_(stream), block_size_(block_size), blocks_(blocks < 2 ? 2 : blocks) {
  spare_blocks_.reserve(blocks_);  // the writer never allocates
  thread_ = start_worker([this] { run(); });
}

BlockWriter::~BlockWriter() {
  stop(true);
}

BlockWriter::Block BlockWriter::exchange(Block full) {
  std::unique_lock lock(mutex_);
  queue_.push_back(std::move(full));
  work_.notify_one();
  if (spare_blocks_.empty() && allocated_ < blocks_) {
    ++allocated_;
    lock.unlock();
    try {
      return Block(allocate_block(block_size_, false));
    } catch (...) {
      lock.lock();
      --allocated_;
      throw;
    }
  }
  spare_.wait(lock, [this] { return !spare_blocks_.empty(); });
  Block next = std::move(spare_blocks_.back());
  spare_blocks_.pop_back();
  return next;
}

bool BlockWriter::finish() {
  stop(false);
  return !failed_;
}

void BlockWriter::stop(bool drop) {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropping_ = drop;
  }
  work_.notify_one();
  thread_.join();
}

// A failed write, or one that throws, leaves the stream of no use: the later
// blocks only come back. Nothing escapes the thread.
void BlockWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return !queue_.empty() || stopping_; });
    if (queue_.empty() || dropping_) return;
    Block next = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    if (!failed_) {
      try {
        failed_ = !stream_.write(std::string_view(next.get(), block_size_));
      } catch (...) {
        failed_ = true;
      }
    }
    lock.lock();
    spare_blocks_.push_back(std::move(next));
    spare_.notify_one();
  }
}

}  // namespace m30
