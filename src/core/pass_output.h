// What the pass produces, handed over as it is made: the lines of the output
// text, the diagnostics and the notes at the end of the source. The pass
// prints nothing and writes nothing itself; each front end turns these into
// its own console text, files or listing.
//
// Views passed to a call stay valid only for that call, except where a
// comment says otherwise.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "error_30.h"
#include "line_shapes.h"

namespace m30 {

struct MNT;
struct macro_def_table;
struct Tables;

// What the pass found at the end of the source.
struct SourceEnd {
  long line_no = 0;           // source lines read
  bool code_seen = false;     // a ".code" line was read
  const MNT* open = nullptr;  // a definition still open, or null
  long open_line = 0;         // the line of its header
};

class PassOutput {
 public:
  // traced: the front end also wants the events that only a listing or a
  // warning needs (source lines, definitions recorded, expansions begun and
  // ended); without it the pass does not send them, and they cost nothing.
  explicit PassOutput(bool traced = false) : traced_(traced) {}
  virtual ~PassOutput() = default;

  // An instruction line of the output text. line_no is the source line it
  // belongs to: its own, or for a line of an expansion the line of the call.
  virtual void instruction_line(long line_no, std::string_view mnemonic,
                                std::string_view operand) = 0;

  // A label line. passed is the name as written or passed; placed is the name
  // that goes out (passed with a suffix letter when the name was taken).
  virtual void label_line(long line_no, std::string_view placed, std::string_view passed) = 0;

  // A diagnostic. The pass goes on after it.
  virtual void diagnostic(const Diagnostic& d) = 0;

  // The end of the source, once, after the last line was handled.
  virtual void end_of_source(const SourceEnd& end) = 0;

  bool traced() const { return traced_; }

  // The tables of the pass that sends the events, through which the macros
  // and nodes it hands over are read (names, texts and operand slots are
  // kept by number: see the accessors in tables.h). Null before a pass was
  // attached; the pass attaches itself before its first event. An output
  // that hands the events on attaches those it hands them to.
  const Tables* tables() const { return tables_; }
  virtual void attach(const Tables& tables) { tables_ = &tables; }

  // Traced events, in the order the pass meets them.

  // A line read from the source, as read (its line feed included, if any),
  // before it is handled. A line cut by the 79-character read ends without a
  // line feed, and the rest follows as the next line.
  virtual void source_line(long /*line_no*/, std::string_view /*text*/) {}
  // A definition header recorded: the macro name table entry it made.
  virtual void definition_header(long /*line_no*/, const MNT& /*macro*/) {}
  // A body line recorded as a node of the definition table, with its number
  // (its place in the table). The node and the macro stay valid for the
  // whole run.
  virtual void definition_line(long /*line_no*/, const MNT& /*macro*/,
                               const macro_def_table& /*node*/, long /*number*/) {}
  // A call begins (depth 1 for a call in the source) or ends. The macro stays
  // valid for the whole run.
  virtual void expansion_begin(long /*call_line*/, const MNT& /*macro*/, int /*depth*/) {}
  virtual void expansion_end(long /*call_line*/, const MNT& /*macro*/, int /*depth*/) {}

 private:
  bool traced_;
  const Tables* tables_ = nullptr;
};

}  // namespace m30
