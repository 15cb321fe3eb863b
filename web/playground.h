// The playground's run: the pass over a source held in memory, giving what
// the command-line mode would write and print for it ("macro_30 -o - NAME"),
// for the page to show. Nothing of the pass is done here; this only puts the
// pieces of the command-line mode together without files or streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "output_text.h"

namespace m30::web {

enum class MessageKind { error, note, warning, fatal };

// One line the command-line mode prints on standard error.
struct Message {
  MessageKind kind;
  std::string text;  // the line as printed, without its line feed
  long line_no = 0;  // the line of the source it names ("NAME:LINE:..."); 0 for none
  long column = 0;   // the column it names ("NAME:LINE:COLUMN: ..."), from 1; 0 for none
  int number = 0;    // an error's or fatal stop's number (its "[N]" at the end); 0 for none
};

struct PlaygroundOptions {
  std::string name = "playground.asm";  // the source, as messages name it
  bool warnings = true;                 // false: as with -w
};

struct PlaygroundRun {
  // The command-line mode's exit status: 0 the text is written, 1 there were
  // diagnostics, 2 a fatal stop.
  int status = 0;
  // The expanded text with "\n" line ends, as aa.yy would hold it before its
  // CRLF conversion; only its leading blank unless status is 0 (no aa.yy is
  // written then).
  OutputText text;
  // Standard error's lines, in order, the fatal stop's line last. Past
  // kMessagesKept only the fatal stop's line is kept, and messages_left_out
  // counts the others.
  std::vector<Message> messages;
  std::size_t messages_left_out = 0;
  // The fatal stop's line without its line feed; empty without a stop.
  std::string fatal;
  // The listing with its tables, as -l writes it (also with diagnostics and
  // after a fatal stop). A longer one than kListingHead + kListingTail is
  // kept as its start and its end (see KeptText), and listing_cut is set.
  std::string listing;
  bool listing_cut = false;
  // The lines of the text, all of them (each ends in "\n"); 0 unless status
  // is 0.
  std::uint64_t text_lines = 0;
  // Where each line of the text's start that a pane shows (the lines that
  // end within kTextShown bytes) came from: the line of the source it
  // belongs to; for a line of an expansion, the line of the outermost call.
  // Empty unless status is 0.
  std::vector<long> origins;
};

inline constexpr std::size_t kMessagesKept = 10000;
inline constexpr std::size_t kListingHead = std::size_t{4} << 20;
inline constexpr std::size_t kListingTail = std::size_t{1} << 20;
// A pane shows at most this much of the text, from its start; the download
// has all of it.
inline constexpr std::size_t kTextShown = std::size_t{4} << 20;

// Runs the pass over source as the command-line mode does. Never throws: a
// fatal stop, running out of memory included, is status 2 with its line.
PlaygroundRun run_playground(std::string_view source, const PlaygroundOptions& options);

}  // namespace m30::web
