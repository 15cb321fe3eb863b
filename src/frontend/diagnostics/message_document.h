// The messages of a run as one document for tools, as gcc writes them with
// -fdiagnostics-format: "json" (an array of diagnostics, each with its notes
// as children) or "sarif" (a SARIF 2.1.0 log: one result for each error or
// warning, its notes as related locations). The messages are gathered as
// the run raises them and the document is written once, at its end. Pure:
// it prints nothing.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/message.h"

namespace m30 {

// How the command line writes its messages (-fdiagnostics-format=).
enum class MessageFormat { text, json, sarif };

class MessageDocument {
 public:
  // One group: an error, warning or stop, then the notes that belong to it.
  // The texts of the messages' lines are read now, for the columns; nothing
  // of them is kept.
  void add(std::string_view file, std::span<const Message> group, int tab_stop);

  // The bytes the document holds, about: what it adds to the run's bound.
  std::size_t bytes_held() const { return held_; }

  // gcc's JSON: one line, "[...]\n". unit: which column "column" gives
  // ("display-column" and "byte-column" are given both).
  std::string json(ColumnUnit unit) const;

  // A SARIF 2.1.0 log on one line ending in '\n', the columns in Unicode
  // code points as the log says (columnKind). successful: whether the run
  // ended without a fatal stop.
  std::string sarif(bool successful) const;

  // json(unit) or sarif(successful), as format says (not text).
  std::string write(MessageFormat format, ColumnUnit unit, bool successful) const {
    return format == MessageFormat::sarif ? sarif(successful) : json(unit);
  }

 private:
  struct Columns {
    long byte = 0;
    long display = 0;
    long code_point = 0;
  };
  struct Entry {
    bool starts_group = false;
    Severity severity = Severity::error;
    std::string text;
    std::string tag;
    std::string file;
    long line = 0;  // 0: no place in the file
    Columns begin{};
    Columns last{};  // where the token's last character starts
    Columns end{};   // just past the token
  };

  std::vector<Entry> entries_;
  std::size_t held_ = 0;
};

// The error of a line "macro_30: TEXT\n" (a file that cannot be opened or
// written, memory): TEXT, of the file as a whole; lines after the first
// are joined to it with "; ".
Message program_message(std::string_view lines);

}  // namespace m30
