// The listing: every source line beside what it became, then the macro name
// table, the definition table, the label table and a cross-reference of the
// macros and labels, as plain text for a printer or a pager. It is written as the pass goes, a
// block at a time, and never held whole.
//
// One row per source line and per line of an expansion, in fixed columns:
//
//   line    the number of the line of the file (blank on the rows of an
//           expansion, and on the row of the rest of a cut line)
//   m       "d" for a line recorded in a definition (it gives no output);
//           "+" after it when the 79-character read took the whole of its
//           limit and no line end (the rest of the line, if any, is the next
//           row); on the rows of an expansion, its depth (1 for a call in
//           the source)
//   source  the line as read, tabs expanded to every 8th column; on the rows
//           of an expansion, "MACRO NODE: TEXT", the body line as the
//           definition table holds it, indented two columns a level (up to
//           ten levels). Cut to its 40 columns with ">" in the last one
//           when the row has an output side; shown whole when it has none
//   output  the line of the output text (aa.yy without its line end and
//           without the blank that starts the file), its tabs expanded to
//           every 8th column counted from the start of the column; what the
//           listing adds stands in square brackets: the node a definition
//           line became, the macro a header entered, the name a suffixed
//           label was passed, "[two tabs]" for a blank line
//
//   aa.yy   the number of the output line in aa.yy (1 for the line after
//           the file's leading blank), so that a message of the assembler
//           about aa.yy leads back to the source
//
// Under each row come its diagnostics and warnings in the words of standard
// error. A control byte other than the tab shows as "?", so the listing holds
// no tab and no carriage return; bytes from 0x80 on are copied as they are,
// a UTF-8 character taking one column.
//
// A listing has a bound of its own: a row or a table row that would take it
// past its bound is not written, nor anything after it but one line saying
// so, the line of a fatal stop and the count of what was read and made. So a
// source whose expansion runs away, or whose tables grow large, never makes
// a listing of more than its bound and those few lines. The pass goes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cross_reference.h"
#include "fatal.h"
#include "pass_output.h"
#include "pass_outputs.h"
#include "tables.h"
#include "warning_finder.h"

namespace m30 {

// Where the listing's bytes go.
class ListingSink {
 public:
  virtual ~ListingSink() = default;

  // Appends the bytes. False on a write error; the listing then writes
  // nothing more, and ok() tells.
  virtual bool write(std::string_view bytes) = 0;
};

class Listing final : private PassOutput, private WarningSink {
 public:
  // The size of the blocks handed to the sink (a larger row gets a larger
  // block of its own).
  static constexpr std::size_t kBlockSize = std::size_t{64} << 10;

  // The bound a listing is made with unless told: 1 GiB.
  static constexpr std::uint64_t kBound = std::uint64_t{1} << 30;

  // file: the source as the diagnostics name it, also in the title.
  // warnings: those looked for (none after -w, when they are left out), and
  // whether they count as errors. bound: the most bytes of rows and tables.
  // The events read the tables of the pass that attached the listing, which
  // must outlive it.
  Listing(ListingSink& sink, std::string_view file, WarningOptions warnings,
          std::uint64_t bound = kBound);

  // What the pass is to be handed: the warning finder, so that each row's
  // warnings are raised before the row goes out, then the listing.
  PassOutput& output() { return outputs_; }

  // The events, for the fan-out; the pass is handed output().
  using PassOutput::attach;
  using PassOutput::dropped_token;
  using PassOutput::expansion_end;
  using PassOutput::needs;
  using PassOutput::pass_stops;
  using PassOutput::tables;
  using PassOutput::traced;
  void instruction_line(const Origin& at, std::string_view mnemonic,
                        std::string_view operand) override;
  void label_line(const Origin& at, std::string_view placed, std::string_view passed,
                  long entry) override;
  void diagnostic(const Diagnostic& d) override;
  void end_of_source(const SourceEnd& end) override;

  void source_line(const Origin& at, std::string_view text, bool cut) override;
  void definition_header(const Origin& at, const MNT& macro) override;
  void definition_line(const Origin& at, const MNT& macro, const macro_def_table& node,
                       NodeIndex number) override;
  void expansion_begin(const Origin& at, const CallFrame& frame) override;

  // A fatal stop ended the pass: the row being made, then the stop's line in
  // the words of standard error.
  void fatal_stop(const FatalStop& stop);

  // The count of what was read and made, the three tables as they stand
  // (none when no pass attached the listing), and whatever is still held
  // goes to the sink. Once, after the pass or after fatal_stop; a second call only
  // returns ok().
  bool finish();

  // False once a write to the sink failed.
  bool ok() const { return ok_; }

  // True once the listing was cut short at its bound.
  bool cut() const { return cut_; }
  std::uint64_t bound() const { return bound_; }

 private:
  // The start of an expansion row made last for a node at a depth.
  struct CachedStart {
    NodeIndex node = kNoNode;
    int depth = 0;
    std::string text;      // up to the output column
    std::size_t bare = 0;  // the size of text without the blanks it ends in
    // For an instruction node: its output up to the operand, the output
    // column's width of that, and its size without the blanks it ends in.
    std::string instruction;
    std::size_t instruction_column = 0;
    std::size_t bare_instruction = 0;
  };
  static constexpr std::size_t kCachedStarts = 1024;
  static constexpr std::size_t kCachedStartsPerDepth = 97;

  // The block: room for n more bytes at its end, after sending what it holds
  // when it has not that much left; then wrote(end) for what was put there.
  char* room(std::size_t n);
  void wrote(const char* end) { used_ = static_cast<std::size_t>(end - block_.get()); }
  void emit(std::string_view text);
  void write_out();
  void send(std::string_view bytes);
  void close_with(std::string_view lines);

  void warn(const Warning& w) override;
  void add_note(std::string_view lines);
  void emit_notes();
  void open_row(long line_no);
  void flush_row();
  char* put_line_number(char* out, long line_no);
  const CachedStart& expansion_start(const Origin& at);
  void expansion_row(const Origin& at, std::string_view line, std::string_view note,
                     std::uint64_t yy);
  char* put_yy_number(char* out, std::uint64_t yy);
  void expansion_instruction_row(const Origin& at, std::string_view operand);
  void source_output(std::string_view line, std::string_view note);
  void summary();
  void macro_name_table();
  void definition_table();
  void label_table();
  void cross_reference();
  void append_lines(const std::vector<long>& lines, std::size_t column);
  void emit_table_row();
  bool is_suffixed(long entry) const;

  ListingSink& sink_;
  std::string file_;
  WarningOptions warnings_;
  bool ok_ = true;
  bool finished_ = false;

  // The bound, the bytes handed to the sink, and whether the listing was cut
  // there. While closing, what is written goes out even after the cut.
  std::uint64_t bound_;
  std::uint64_t sent_ = 0;
  bool cut_ = false;
  bool closing_ = false;

  std::unique_ptr<char[]> block_;
  std::size_t capacity_ = kBlockSize;
  std::size_t used_ = 0;

  // The source row being made: it goes out once its line is handled, with
  // the notes (diagnostics, warnings) raised meanwhile under it. Its output
  // side is the output line and the note, as handed over.
  bool row_open_ = false;
  long row_line_ = 0;
  char row_mark_[2] = {' ', ' '};
  bool row_beside_ = false;   // it has an output side
  std::uint64_t row_yy_ = 0;  // the aa.yy line on it, 0 for none
  std::string row_source_;
  std::string row_output_;
  std::string row_note_;
  std::string notes_;  // shown already, one line each

  std::vector<CachedStart> cached_starts_;
  WarningFinder warnings_found_;
  PassOutputs<WarningFinder, Listing> outputs_;

  // Scratch texts, reused so that a row costs no allocation.
  std::string line_;  // an output line as made
  std::string note_;  // a note beside it
  std::string tag_;   // the body line of an expansion row
  std::string cell_;  // a cell of a table
  std::string row_;   // a row of a table

  // Label table entries placed with a suffix, one bit an entry.
  std::vector<std::uint64_t> suffixed_;

  CrossReference xref_;
  // Body nodes whose call was taken into the cross-reference at their
  // replay (lines recorded before the macro they name), one bit a node.
  std::vector<std::uint64_t> calls_taken_;

  // The line-number column of the last source row that had one.
  char number_[24] = {};
  std::size_t number_size_ = 0;
  long number_line_ = -1;

  long lines_read_ = 0;
  std::uint64_t output_lines_ = 0;
  long diagnostics_ = 0;
  long warnings_shown_ = 0;
  bool stopped_ = false;
};

}  // namespace m30
