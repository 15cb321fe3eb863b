// What the pass produces, handed over as it is made: the lines of the output
// text, the diagnostics and the notes at the end of the source, each with
// where it comes from (origin.h). The pass prints nothing and writes nothing
// itself; each front end turns these into its own console text, files or
// listing.
//
// Views passed to a call stay valid only for that call, except where a
// comment says otherwise.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "error_30.h"
#include "fatal.h"
#include "line_shapes.h"
#include "origin.h"
#include "stack_30.h"

namespace m30 {

// What the pass found at the end of the source.
struct SourceEnd {
  long line_no = 0;           // source lines read, as the pass counts them
  long physical_lines = 0;    // lines of the file read
  bool code_seen = false;     // a ".code" line was read
  const MNT* open = nullptr;  // a definition still open, or null
};

// What an output reads of a pass, beyond the output lines, the diagnostics
// and the end of the source, which every output is sent. The pass sends an
// output nothing it does not need and skips the work behind it. Outputs
// that share one pass need the union of their needs (a | b).
struct EventNeeds {
  // The traced events below (source lines, tokens dropped, definitions
  // recorded, expansions begun and ended), sent for every line.
  bool traced = false;
  // The whole Origin of every output line: the line of the file, the
  // columns of the token and, for a replayed line, the node and the calls in
  // progress. Without it the pass may leave an output line's origin with
  // only line.line_no; a diagnostic's origin is always whole.
  bool origins = false;

  // Everything: what a listing, a language server or a stepper reads.
  static constexpr EventNeeds all() { return {true, true}; }
  constexpr EventNeeds operator|(EventNeeds other) const {
    return {traced || other.traced, origins || other.origins};
  }
  constexpr bool operator==(const EventNeeds&) const = default;
};

class PassOutput {
 public:
  explicit PassOutput(EventNeeds needs) : needs_(needs) {}
  // traced: the front end also wants the events that only a listing, a
  // warning or a stepper needs, and every origin whole; without it the pass
  // sends none of them, and they cost nothing.
  explicit PassOutput(bool traced = false) : needs_(traced ? EventNeeds::all() : EventNeeds{}) {}
  virtual ~PassOutput() = default;

  // An instruction line of the output text. at: the line it comes from, a
  // source line or a body line replayed (its token: the mnemonic).
  virtual void instruction_line(const Origin& at, std::string_view mnemonic,
                                std::string_view operand) = 0;

  // A label line. passed is the name as written or passed; placed is the name
  // that goes out (passed with a suffix letter when the name was taken). at:
  // as for an instruction line (its token: the label). entry: the label
  // table entry the line made (label_at in tables.h), or 0 when it made none
  // (a label placed twice in the program, or passed once its suffixes were
  // used up).
  virtual void label_line(const Origin& at, std::string_view placed, std::string_view passed,
                          long entry) = 0;

  // A diagnostic, raised where d.at says. The pass goes on after it.
  virtual void diagnostic(const Diagnostic& d) = 0;

  // The end of the source, once, after the last line was handled.
  virtual void end_of_source(const SourceEnd& end) = 0;

  EventNeeds needs() const { return needs_; }
  bool traced() const { return needs_.traced; }

  // The tables of the pass that sends the events, through which the macros
  // and nodes it hands over are read (names, texts and operand slots are
  // kept by number: see the accessors in tables.h). Null before a pass was
  // attached; the pass attaches itself before its first event. An output
  // that hands the events on attaches those it hands them to.
  const Tables* tables() const { return tables_; }
  virtual void attach(const Tables& tables) { tables_ = &tables; }

  // Traced events, in the order the pass meets them.

  // A line read from the source, as read (its line feed included, if any),
  // before it is handled. cut: the 79-character read took the whole of its
  // limit and no line feed, so the rest of the line of the file, if any,
  // follows as the next line. The text stays valid until the next
  // source_line, the end of the source or a fatal stop (the events of the
  // line's handling and of the expansion of a call on it may read it).
  virtual void source_line(const Origin& /*at*/, std::string_view /*text*/, bool /*cut*/) {}
  // A fatal stop ends the pass: it is thrown once this returns. The text of
  // the last source_line is still valid now, keep what is wanted of it;
  // but not after a read error (kind open_error), which the reader raises
  // while it reads the next line, over the room the last one had.
  virtual void pass_stops(const FatalStop& /*stop*/) {}
  // A token dropped from a plain instruction line of the source: the line
  // holds a mnemonic and one operand, and what follows the operand (before a
  // comment) goes nowhere. at: the line, its token the first token dropped;
  // sent after the line's instruction_line.
  virtual void dropped_token(const Origin& /*at*/, std::string_view /*token*/) {}
  // A definition header recorded: the macro name table entry it made (at's
  // token: the macro's name).
  virtual void definition_header(const Origin& /*at*/, const MNT& /*macro*/) {}
  // A body line recorded as a node of the definition table, with its number
  // (its place in the table; at's token: the line's first token). The node
  // and the macro stay valid for the whole run.
  virtual void definition_line(const Origin& /*at*/, const MNT& /*macro*/,
                               const macro_def_table& /*node*/, NodeIndex /*number*/) {}
  // A call begins: at is the line of the call (a source line, or the body
  // node of the caller, at the caller's depth), and frame its new frame, at
  // depth at.depth + 1 of at.stack.
  virtual void expansion_begin(const Origin& /*at*/, const CallFrame& /*frame*/) {}
  // A call ends at its body's "mend" node (at: that node, at the frame's
  // depth), just before its frame goes.
  virtual void expansion_end(const Origin& /*at*/, const CallFrame& /*frame*/) {}

 private:
  EventNeeds needs_;
  const Tables* tables_ = nullptr;
};

}  // namespace m30
