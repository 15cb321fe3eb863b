// Writes full blocks of the output text to its stream on a thread of its own,
// so that the system's copy of each block into the file runs beside the pass.
// In wall time that is within the noise of one thread: 2 to 3 % slower at
// 10^6 lines, from 12 % slower to 5 % faster at 10^7 (README, benchmark
// section). Blocks are handed over whole, by ownership: the pass and the
// writer meet once per block, never per line. At most a fixed number of blocks exist, so the
// memory stays bounded whatever the length of the text; when the writer falls
// behind, the pass waits for a block to come back.
//
// The writer stops writing at the first failed write (the stream is then of
// no use) and reports it at finish().
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "block_heap.h"
#include "file_system.h"

namespace m30 {

class BlockWriter {
 public:
  using Block = std::unique_ptr<char[], BlockRelease>;

  // Starts the thread (std::system_error when there is none to give). blocks:
  // how many blocks may exist at once, the one being filled included (2 or
  // more); each is block_size bytes.
  BlockWriter(ReplacementFile& stream, std::size_t block_size, std::size_t blocks);
  // Without finish(): the blocks not written yet are dropped, and the thread
  // is ended.
  ~BlockWriter();
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // Queues full (all block_size bytes of it) for writing and returns an
  // empty block to fill next, waiting while every block is taken. Throws
  // std::bad_alloc when a new block cannot be had.
  Block exchange(Block full);

  // Waits until every block handed over is written, and ends the thread.
  // False when a write failed. Once only.
  bool finish();

 private:
  void run();
  void stop(bool drop);

  ReplacementFile& stream_;
  std::size_t block_size_;
  std::size_t blocks_;         // the bound on the blocks that exist
  std::size_t allocated_ = 1;  // the one being filled, with the pass

  std::mutex mutex_;
  std::condition_variable work_;   // a block queued, or the end
  std::condition_variable spare_;  // a block came back
  std::deque<Block> queue_;        // blocks to write, in order
  std::vector<Block> spare_blocks_;
  bool stopping_ = false;
  bool dropping_ = false;  // the end came without finish(): write no more
  bool failed_ = false;    // the writer's alone until the thread is joined

  std::thread thread_;  // last: started once the rest is in place
};

}  // namespace m30
