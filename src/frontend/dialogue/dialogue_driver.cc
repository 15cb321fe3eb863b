#include "dialogue/dialogue_driver.h"

#include <memory>
#include <new>
#include <string_view>

#include "dialogue/dialogue_output.h"
#include "fatal.h"
#include "dialogue/init_30.h"

namespace m30 {

namespace {

// Prints a fatal stop's message, waits for a key where the stop calls for one.
int fatal_stop(Console& console, FatalKind kind) {
  switch (kind) {
    case FatalKind::open_error:
      console.clear_screen();
      console.print("\n ERROR OPENING FILE  !!!!!! \n EXITING ");
      console.wait_key();
      break;
    case FatalKind::memory:
      console.print("\n MEMORY ALLOCATION ERROR...\n EXITING");
      console.wait_key();
      break;
    case FatalKind::stack_full:
      console.print("\nstackfull");
      break;
    case FatalKind::stack_empty:
      console.print("\n stack empty ");
      console.wait_key();
      break;
    case FatalKind::write_error:
      console.print("\n ERROR WRITING FILE aa.yy \n EXITING ");
      break;
    case FatalKind::expansion_too_large:
      console.print("\n EXPANSION TOO LARGE...\n EXITING");
      break;
  }
  return kStatusFatal;
}

// The verdict after the pass. The text has streamed into a replacement for
// aa.yy, which is put in place only without diagnostics, and claimed only
// once it is; otherwise it goes with the run. A replacement that could not
// be made, or a write that failed on the way, shows only now, as the failed
// write of aa.yy it is.
int report_and_write(Console& console, const MacroState& s, OutputText& text, ReplacementFile* aa) {
  if (s.error_flag != 0) {
    console.print("\n Due to presence of errors, \nNo intermediate file was written");
    return kStatusDiagnostics;
  }
  console.print("\nFile contains no errors .");
  if (aa == nullptr || !text.flush_stream() || !aa->commit()) {
    throw FatalStop{FatalKind::write_error};
  }
  console.print("\nIntermediate file aa.yy  has been written");
  return kStatusWritten;
}

}  // namespace

int run_macro_30(Console& console, FileSystem& files, Limits limits) {
  try {
    FileNames names;
    std::unique_ptr<ByteSource> input_file = open_files(console, files, &names);
    std::unique_ptr<ReplacementFile> aa = files.create_replacement(kOutputFileName);
    // aa.yy is a CRLF file: a line end takes two bytes of the bound.
    OutputBudget budget(limits.max_output_bytes, 2);
    auto output = std::make_unique<DialogueOutput>(console, aa.get(), &budget);
    auto state =
        std::make_unique<MacroState>(*output, PassOptions{.limits = limits, .budget = &budget});
    macro_process(*state, *input_file);
    input_file.reset();  // all files are closed before the verdict
    return report_and_write(console, *state, output->file_buffer, aa.get());
  } catch (const FatalStop& stop) {
    return fatal_stop(console, stop.kind);
  } catch (const std::bad_alloc&) {
    return fatal_stop(console, FatalKind::memory);
  }
}

}  // namespace m30
