// Whether a run may start threads beside the pass. The pass itself always
// runs on the caller's thread and in the same order; with pipelined, the
// writing of the output text may run on a thread behind it. The output, the
// console bytes and the statuses are the same either way.
#pragma once

namespace m30 {

enum class Threading {
  pipelined,  // threads where they gain (never for a small source)
  single,     // everything on the caller's thread (measurements, tests)
};

}  // namespace m30
