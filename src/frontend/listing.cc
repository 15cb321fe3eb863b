#include "listing.h"

#include <array>
#include <charconv>
#include <cstring>
#include <span>

#include "case_fold.h"
#include "diagnostic_text.h"
#include "line_shapes.h"
#include "node_text.h"
#include "tables.h"

namespace m30 {

namespace {

// ---- The layout. ----

constexpr int kLineWidth = 6;
constexpr int kYyWidth = 6;
constexpr std::size_t kSourceWidth = 40;
constexpr std::string_view kGap = "  ";
constexpr std::size_t kTabStop = 8;
constexpr std::size_t kIndentPerLevel = 2;
constexpr int kMostIndentedLevel = 10;
// Before each line of a diagnostic or warning, so that it starts in the
// source column and stands out in the line-number column.
constexpr std::string_view kNoteLead = "  ***     ";
constexpr char kCutMark = '>';
constexpr std::string_view kLegend =
    "m: d definition line  + cut after 79 characters  1 2 ... depth of an expansion\n"
    "aa.yy: the line of aa.yy the row gave";
constexpr std::size_t kNameWidth = 12;
// Room for a number and the blanks before it.
constexpr std::size_t kNumberRoom = 24;

// ---- Writing into room made before: each returns the end of what it put. ----

// How a byte shows.
enum ByteClass : std::uint8_t {
  kPlain,         // as itself, in one column
  kTab,           // blanks to the next tab stop
  kUnprintable,   // as '?'
  kContinuation,  // as itself, in no column: the second and later bytes of a
                  // UTF-8 character
};

constexpr std::array<std::uint8_t, 256> kByteClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    if (c < 0x20 || c == 0x7f) {
      classes[c] = kUnprintable;
    } else if ((c & 0xC0) == 0x80) {
      classes[c] = kContinuation;
    }
  }
  classes['\t'] = kTab;
  return classes;
}();

ByteClass class_of(char c) {
  return static_cast<ByteClass>(kByteClasses[static_cast<unsigned char>(c)]);
}

// The most bytes put_printable puts for the text.
std::size_t printable_room(std::string_view text) {
  return kTabStop * text.size();
}

char* put(char* out, std::string_view text) {
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

char* put_blanks(char* out, std::size_t n) {
  std::memset(out, ' ', n);
  return out + n;
}

// True when one of the 8 bytes of the word is no plain one: below 0x20
// (tabs included), 0x7f, or 0x80 and above. Exact for the word as a whole.
bool has_special_byte(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  std::uint64_t below_blank = (word - kOnes * 0x20) & ~word & kHighs;
  std::uint64_t above_tilde = ((word + kOnes) | word) & kHighs;
  return (below_blank | above_tilde) != 0;
}

// The text as it shows from *column on: tabs expanded to the next multiple
// of kTabStop, each byte that does not print as '?'. Advances *column.
char* put_printable(char* out, std::string_view text, std::size_t* column) {
  const char* at = text.data();
  const char* end = at + text.size();
  // Kept here, not through the pointer, which every byte put could alias.
  std::size_t shown = *column;
  // Plain bytes eight at a time, while they last.
  std::uint64_t word;
  while (end - at >= 8 && (std::memcpy(&word, at, 8), !has_special_byte(word))) {
    std::memcpy(out, at, 8);
    at += 8;
    out += 8;
    shown += 8;
  }
  for (; at < end; ++at) {
    char c = *at;
    ByteClass byte_class = class_of(c);
    if (byte_class == kPlain) [[likely]] {
      *out++ = c;
      ++shown;
    } else if (byte_class == kTab) {
      std::size_t blanks = kTabStop - shown % kTabStop;
      out = put_blanks(out, blanks);
      shown += blanks;
    } else if (byte_class == kUnprintable) {
      *out++ = '?';
      ++shown;
    } else {
      *out++ = c;  // a continuation byte takes no column
    }
  }
  *column = shown;
  return out;
}

// The text in a column of exactly width columns: padded with blanks, or cut
// to width - 1 columns and the cut mark when it is longer (trailing blanks do
// not count). Puts at most printable_room(text) + width bytes.
char* put_column(char* out, std::string_view text, std::size_t width) {
  char* start = out;
  std::size_t column = 0;
  out = put_printable(out, text, &column);
  while (out > start && out[-1] == ' ') {
    --out;
    --column;
  }
  if (column > width) {
    out = start;
    for (std::size_t kept = 0; kept < width - 1; ++out) {
      if (class_of(*out) != kContinuation) ++kept;
    }
    while (class_of(*out) == kContinuation) ++out;
    *out++ = kCutMark;
    column = width;
  }
  return put_blanks(out, width - column);
}

// n right-aligned in width columns (a wider number takes more); at most
// kNumberRoom bytes.
char* put_right(char* out, long n, int width) {
  char digits[kNumberRoom];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, n);
  auto size = static_cast<int>(end - digits);
  if (size < width) out = put_blanks(out, static_cast<std::size_t>(width - size));
  return put(out, std::string_view(digits, static_cast<std::size_t>(size)));
}

// Adds one to the decimal number in place, a blank before it taking a digit;
// false when it has no room for one more digit.
bool count_up(char* digits, std::size_t size) {
  for (std::size_t i = size; i-- > 0;) {
    char& c = digits[i];
    if (c == '9') {
      c = '0';
      continue;
    }
    c = c == ' ' ? '1' : static_cast<char>(c + 1);
    return true;
  }
  return false;
}

// The output side: the output line, then the note in brackets. At most
// printable_room of both and 4 bytes.
char* put_output(char* out, std::string_view line, std::string_view note) {
  // The blanks a line ends in (an instruction without operand ends in its
  // tabs) would only be taken off the row again.
  if (note.empty()) {
    while (!line.empty() && (line.back() == '\t' || line.back() == ' ')) line.remove_suffix(1);
  }
  std::size_t column = 0;
  out = put_printable(out, line, &column);
  if (note.empty()) return out;
  if (!line.empty()) out = put(out, kGap);
  *out++ = '[';
  out = put_printable(out, note, &column);
  *out++ = ']';
  return out;
}

// Ends the row that starts at start: no trailing blanks, a line feed.
char* end_row(const char* start, char* end) {
  while (end > start && end[-1] == ' ') --end;
  *end++ = '\n';
  return end;
}

// ---- The same into strings, for the texts made once in a while. ----

// Runs put(out, ...) at the end of the string with room for n bytes.
template <class Put>
void append_with(std::string& text, std::size_t n, Put put) {
  std::size_t at = text.size();
  text.resize(at + n);
  char* end = put(text.data() + at);
  text.resize(static_cast<std::size_t>(end - text.data()));
}

void append_printable(std::string& text, std::string_view piece) {
  append_with(text, printable_room(piece), [&](char* out) {
    std::size_t column = 0;
    return put_printable(out, piece, &column);
  });
}

void append_column(std::string& text, std::string_view piece, std::size_t width) {
  append_with(text, printable_room(piece) + width,
              [&](char* out) { return put_column(out, piece, width); });
}

void append_number(std::string& text, long n) {
  append_with(text, kNumberRoom, [&](char* out) { return put_right(out, n, 0); });
}

// A table cell: the number right-aligned in width columns, then the gap.
void append_number_cell(std::string& text, long n, int width) {
  append_with(text, kNumberRoom, [&](char* out) { return put_right(out, n, width); });
  text.append(kGap);
}

// A table cell: the text left-aligned in width columns, then the gap; a longer
// text pushes the rest of the row to the right, as names are not cut.
void append_cell(std::string& text, std::string_view piece, std::size_t width) {
  std::size_t column = 0;
  append_with(text, printable_room(piece),
              [&](char* out) { return put_printable(out, piece, &column); });
  if (column < width) text.append(width - column, ' ');
  text.append(kGap);
}

// Ends a row made in a string: no trailing blanks, a line feed.
void end_row(std::string& text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  text.push_back('\n');
}

// "no things", "1 thing", "N things".
void append_count(std::string& text, long n, std::string_view thing) {
  if (n == 0) {
    text.append("no ");
  } else {
    append_number(text, n);
    text.push_back(' ');
  }
  text.append(thing);
  if (n != 1) text.push_back('s');
}

// ---- What the rows and tables say. ----

// A name as the tables show it; "(none)" for an empty one.
std::string_view shown_name(std::string_view name) {
  return name.empty() ? std::string_view("(none)") : name;
}

// "from=#1 to=#2": each formal parameter and the reference that stands for it.
void append_formals(std::string& out, const Tables& t, const MNT& macro) {
  std::span<const TextId> formals = parameters(t, macro);
  for (std::size_t i = 0; i < formals.size(); ++i) {
    if (i != 0) out.push_back(' ');
    out.append(t.text(formals[i])).append("=#");
    append_number(out, static_cast<long>(i + 1));
  }
}

// A table's title, its column heads and their rule.
struct Column {
  std::string_view head;
  std::size_t width;  // 0: the last column, as wide as it comes
  bool right;
};

std::string table_heads(std::string_view title, std::span<const Column> columns) {
  std::string out;
  out.append("\n\n").append(title).append("\n\n");
  for (const Column& c : columns) {
    std::size_t pad = c.width > c.head.size() ? c.width - c.head.size() : 0;
    if (c.right) out.append(pad, ' ');
    out.append(c.head);
    if (!c.right) out.append(pad, ' ');
    out.append(kGap);
  }
  end_row(out);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    std::size_t width = columns[i].width != 0 ? columns[i].width : columns[i].head.size();
    out.append(width, '-');
    out.append(kGap);
  }
  end_row(out);
  return out;
}

// Copies n bytes (the put of the line-shape writers).
constexpr auto kCopyBytes = [](char* to, const char* from, std::size_t n) {
  if (n != 0) std::memcpy(to, from, n);
};

}  // namespace

Listing::Listing(ListingSink& sink, std::string_view file, WarningOptions warnings,
                 std::uint64_t bound)
    : PassOutput(true),
      sink_(sink),
      file_(file),
      warnings_(warnings),
      bound_(bound),
      block_(std::make_unique<char[]>(kBlockSize)),
      cached_starts_(kCachedStarts),
      warnings_found_(warnings.enabled, *this),
      outputs_(&warnings_found_, this) {
  for (std::string* text :
       {&row_source_, &row_output_, &row_note_, &line_, &note_, &tag_, &cell_, &row_}) {
    text->reserve(256);
  }
  // The title and the column heads.
  row_.assign("macro_30 listing of ");
  append_printable(row_, file_);
  row_.push_back('\n');
  row_.append(kLegend).append("\n\n");
  row_.append(static_cast<std::size_t>(kLineWidth - 4), ' ').append("line m  ");
  append_column(row_, "source", kSourceWidth);
  row_.append(kGap).append(static_cast<std::size_t>(kYyWidth - 5), ' ').append("aa.yy");
  row_.append(kGap).append("output");
  end_row(row_);
  row_.append(static_cast<std::size_t>(kLineWidth), '-').append(" -- ");
  row_.append(kSourceWidth, '-').append(kGap).append(static_cast<std::size_t>(kYyWidth), '-');
  row_.append(kGap).append(kSourceWidth, '-').push_back('\n');
  emit(row_);
}

// ---- The block. ----

char* Listing::room(std::size_t n) {
  if (capacity_ - used_ < n) {
    write_out();
    if (capacity_ < n) {
      block_ = std::make_unique<char[]>(n);
      capacity_ = n;
    }
  }
  return block_.get() + used_;
}

void Listing::emit(std::string_view text) {
  wrote(put(room(text.size()), text));
}

// The block holds whole rows. It goes to the sink as far as the bound lets
// it: the rows that would take the listing past its bound are dropped, with
// one line in their place, and so is everything after them but what closes
// the listing.
void Listing::write_out() {
  std::string_view bytes(block_.get(), used_);
  used_ = 0;
  if (bytes.empty() || (cut_ && !closing_)) return;
  std::uint64_t room = sent_ < bound_ ? bound_ - sent_ : 0;
  if (closing_ || bytes.size() <= room) return send(bytes);
  std::size_t fits = 0;
  if (room > 0) {
    std::size_t end = bytes.rfind('\n', static_cast<std::size_t>(room - 1));
    fits = end == std::string_view::npos ? 0 : end + 1;
  }
  send(bytes.substr(0, fits));
  cut_ = true;
  std::string line(kNoteLead);
  line.append("the listing stops here: the rest would take it past its bound of ");
  line.append(std::to_string(bound_)).append(" bytes\n");
  send(line);
}

void Listing::send(std::string_view bytes) {
  if (!ok_ || bytes.empty()) return;
  ok_ = sink_.write(bytes);
  sent_ += bytes.size();
}

// The lines as notes, written whatever the bound: they close the listing.
void Listing::close_with(std::string_view lines) {
  write_out();
  closing_ = true;
  add_note(lines);
  emit_notes();
  write_out();
  closing_ = false;
}

// ---- The rows. ----

void Listing::add_note(std::string_view lines) {
  while (!lines.empty()) {
    std::size_t end = lines.find('\n');
    notes_.append(kNoteLead);
    append_printable(notes_, lines.substr(0, end));
    notes_.push_back('\n');
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
  }
}

void Listing::emit_notes() {
  if (notes_.empty()) return;
  emit(notes_);
  notes_.clear();
}

void Listing::warn(const Warning& w) {
  ++warnings_shown_;
  add_note(warning_line(file_, w, *tables(), warnings_.is_error(w.kind)));
}

void Listing::open_row(long line_no) {
  row_open_ = true;
  row_line_ = line_no;
  row_mark_[0] = ' ';
  row_mark_[1] = ' ';
  row_beside_ = false;
  row_yy_ = 0;
  row_source_.clear();
  row_output_.clear();
  row_note_.clear();
}

// The line number right-aligned in its column. Rows mostly come with the
// number after the last one, which is counted up from it.
char* Listing::put_line_number(char* out, long line_no) {
  static_assert(sizeof number_ >= kNumberRoom);
  if (line_no != number_line_ + 1 || !count_up(number_, number_size_)) {
    number_size_ = static_cast<std::size_t>(put_right(number_, line_no, kLineWidth) - number_);
  }
  number_line_ = line_no;
  return put(out, std::string_view(number_, number_size_));
}

// The source row being made, if any, and the notes raised since the last row.
void Listing::flush_row() {
  if (row_open_) {
    row_open_ = false;
    std::size_t n = kNumberRoom + 4 + printable_room(row_source_) + kSourceWidth + kGap.size() +
                    kNumberRoom + kGap.size() + printable_room(row_output_) +
                    printable_room(row_note_) + 8;
    char* start = room(n);
    char* out = row_line_ > 0 ? put_line_number(start, row_line_)
                              : put_blanks(start, static_cast<std::size_t>(kLineWidth));
    *out++ = ' ';
    *out++ = row_mark_[0];
    *out++ = row_mark_[1];
    *out++ = ' ';
    if (row_beside_) {
      out = put_column(out, row_source_, kSourceWidth);
      out = put(out, kGap);
      out = put_yy_number(out, row_yy_);
      out = put_output(out, row_output_, row_note_);
    } else {
      // Nothing beside it: the whole line shows.
      std::size_t column = 0;
      out = put_printable(out, row_source_, &column);
    }
    wrote(end_row(start, out));
  }
  emit_notes();
}

// The start of an expansion row up to the output column: the blank line
// number, the depth in the mark, and the body line the node holds, indented
// for the depth. The last ones made are kept, as the same few nodes come back
// on most rows.
const Listing::CachedStart& Listing::expansion_start(const Origin& at) {
  const Tables& t = *tables();
  NodeIndex node = at.node;
  int depth = at.depth;
  // A node comes back at one depth or a few: a call in the source or in the
  // bodies of other macros.
  auto key =
      static_cast<std::size_t>(node) + kCachedStartsPerDepth * static_cast<std::size_t>(depth);
  CachedStart* slot = &cached_starts_[key % kCachedStarts];
  if (slot->node == node && slot->depth == depth) return *slot;
  tag_.assign(kIndentPerLevel * static_cast<std::size_t>(std::min(depth, kMostIndentedLevel)), ' ');
  tag_.append(macro_name(t, *call_at(at, depth - 1).macro));
  tag_.push_back(' ');
  append_number(tag_, static_cast<long>(node));
  tag_.append(": ");
  append_node_text(tag_, t, node_at(t, node));
  std::string& start = slot->text;
  start.assign(static_cast<std::size_t>(kLineWidth) + 1, ' ');
  if (depth < 10) start.push_back(' ');  // the depth right-aligned in the mark
  append_number(start, depth);
  start.push_back(' ');
  append_column(start, tag_, kSourceWidth);
  slot->bare = start.find_last_not_of(' ') + 1;
  start.append(kGap);
  // An instruction node's rows differ only in the aa.yy line and the
  // operand: the line with an empty operand is kept, to go after the number.
  slot->instruction.clear();
  if (node_at(t, node).kind == NodeKind::instruction) {
    std::string_view mnemonic = mneumonic(t, node_at(t, node));
    line_.resize(std::max(line_.size(), instruction_line_size(mnemonic, "")));
    char* end = write_instruction_line(line_.data(), mnemonic, "", kCopyBytes);
    std::string_view line(line_.data(), static_cast<std::size_t>(end - line_.data()) - 1);
    slot->instruction_column = 0;
    append_with(slot->instruction, printable_room(line),
                [&](char* out) { return put_printable(out, line, &slot->instruction_column); });
    slot->bare_instruction = slot->instruction.find_last_not_of(' ') + 1;
  }
  slot->node = node;
  slot->depth = depth;
  return *slot;
}

// A row of an instruction node replayed, whose line is the node's mnemonic
// with the operand.
void Listing::expansion_instruction_row(const Origin& at, std::string_view operand) {
  const CachedStart& cached = expansion_start(at);
  char* start = room(cached.text.size() + kNumberRoom + kGap.size() + cached.instruction.size() +
                     printable_room(operand) + 8);
  char* out = put_yy_number(put(start, cached.text), output_lines_);
  if (operand.empty()) {
    out = put(out, std::string_view(cached.instruction).substr(0, cached.bare_instruction));
  } else {
    std::size_t column = cached.instruction_column;
    out = put_printable(put(out, cached.instruction), operand, &column);
  }
  wrote(end_row(start, out));
  emit_notes();
}

// A row of a node replayed: the body line the node holds beside the output
// line, then the notes raised for it.
// yy: the row's aa.yy line, 0 for none.
void Listing::expansion_row(const Origin& at, std::string_view line, std::string_view note,
                            std::uint64_t yy) {
  const CachedStart& start_text = expansion_start(at);
  char* start = room(start_text.text.size() + kNumberRoom + kGap.size() + printable_room(line) +
                     printable_room(note) + 8);
  char* out;
  if (line.empty() && note.empty()) {
    out = put(start, std::string_view(start_text.text).substr(0, start_text.bare));
  } else {
    out = put(start, start_text.text);
    out = put_yy_number(out, yy);
    out = put_output(out, line, note);
  }
  wrote(end_row(start, out));
  emit_notes();
}

// An output line of the source's own, shown on the row of its source line.
void Listing::source_output(std::string_view line, std::string_view note) {
  if (!row_open_ || row_beside_) {
    // A second output line of one source line: a row of its own.
    flush_row();
    open_row(0);
  }
  row_beside_ = true;
  row_yy_ = output_lines_;
  row_output_.assign(line);
  row_note_.assign(note);
}

// The aa.yy line in its column and the gap after it; blanks for none (0).
char* Listing::put_yy_number(char* out, std::uint64_t yy) {
  out = yy != 0 ? put_right(out, static_cast<long>(yy), kYyWidth)
                : put_blanks(out, static_cast<std::size_t>(kYyWidth));
  return put(out, kGap);
}

void Listing::instruction_line(const Origin& at, std::string_view mnemonic,
                               std::string_view operand) {
  ++output_lines_;
  xref_.use(operand, at.line.physical_line);
  // A blank line becomes two tabs, which would show as nothing.
  bool blank = mnemonic.empty() && operand.empty();
  if (at.replayed() && !blank) return expansion_instruction_row(at, operand);
  std::size_t size = instruction_line_size(mnemonic, operand);
  if (line_.size() < size) line_.resize(size);
  char* end = write_instruction_line(line_.data(), mnemonic, operand, kCopyBytes);
  // Without its line feed.
  std::string_view line(line_.data(), static_cast<std::size_t>(end - line_.data()) - 1);
  if (blank) line = std::string_view();
  std::string_view note = blank ? std::string_view("two tabs") : std::string_view();
  if (!at.replayed()) return source_output(line, note);
  expansion_row(at, line, note, output_lines_);
}

void Listing::label_line(const Origin& at, std::string_view placed, std::string_view passed,
                         long entry) {
  bool suffixed = placed != passed;
  if (suffixed && entry != 0) {
    auto word = static_cast<std::size_t>(entry) / 64;
    if (suffixed_.size() <= word) suffixed_.resize(word + 1);
    suffixed_[word] |= std::uint64_t{1} << (static_cast<std::size_t>(entry) % 64);
  }
  std::size_t size = label_line_size(placed);
  if (line_.size() < size) line_.resize(size);
  char* end = write_label_line(line_.data(), placed, kCopyBytes);
  std::string_view line(line_.data(), static_cast<std::size_t>(end - line_.data()) - 1);
  note_.clear();
  if (suffixed) {
    note_.append("placed as ").append(placed).append(" (passed ").append(passed).push_back(')');
  }
  ++output_lines_;
  if (!at.replayed()) return source_output(line, note_);
  expansion_row(at, line, note_, output_lines_);
}

void Listing::diagnostic(const Diagnostic& d) {
  ++diagnostics_;
  add_note(diagnostic_line(file_, d, *tables()));
}

// The warning for a cut line comes with the next piece, from the finder
// before this, and goes under the cut one.
void Listing::source_line(const Origin& at, std::string_view text, bool cut) {
  flush_row();
  // The rest of a cut line is a row of its own, without a number.
  open_row(at.line.first_column == 0 ? at.line.physical_line : 0);
  lines_read_ = at.line.physical_line;
  if (cut) row_mark_[1] = '+';
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  row_source_.assign(text);
}

void Listing::definition_header(const Origin&, const MNT& macro) {
  const Tables& t = *tables();
  row_mark_[0] = 'd';
  row_beside_ = true;
  row_output_.clear();
  row_note_.assign("macro ");
  append_number(row_note_, macro.index);
  row_note_.push_back(' ');
  row_note_.append(shown_name(macro_name(t, macro)));
  if (parameters(t, macro).size() != 0) {
    row_note_.append(": ");
    append_formals(row_note_, t, macro);
  }
}

void Listing::definition_line(const Origin& at, const MNT&, const macro_def_table& node,
                              NodeIndex number) {
  const Tables& t = *tables();
  if (node.kind == NodeKind::call) {
    if (const MNT* callee = find_macro(t, mneumonic(t, node))) {
      xref_.call(callee->index, at.line.physical_line);
    }
  }
  row_mark_[0] = 'd';
  row_beside_ = true;
  row_output_.clear();
  row_note_.assign("node ");
  append_number(row_note_, number);
  row_note_.append(": ");
  append_node_text(row_note_, t, node);
}

void Listing::expansion_begin(const Origin& at, const CallFrame& frame) {
  const Tables& t = *tables();
  if (!at.replayed()) {
    xref_.call(frame.macro->index, at.line.physical_line);
  } else if (node_at(t, at.node).kind != NodeKind::call) {
    // A body line recorded before its macro was defined: a call all the
    // same, taken at its first replay.
    auto word = static_cast<std::size_t>(at.node / 64);
    std::uint64_t bit = std::uint64_t{1} << (at.node % 64);
    if (calls_taken_.size() <= word) calls_taken_.resize(word + 1);
    if ((calls_taken_[word] & bit) == 0) {
      calls_taken_[word] |= bit;
      xref_.call(frame.macro->index, place_of(t, node_at(t, at.node)).physical_line);
    }
  }
  if (!at.replayed()) {
    // A call in the source: its row goes out above its expansion.
    flush_row();
  } else {
    // A call in a body: a row of the caller's expansion.
    expansion_row(at, {}, {}, 0);
  }
}

void Listing::end_of_source(const SourceEnd& end) {
  lines_read_ = end.physical_lines;
  flush_row();
}

void Listing::fatal_stop(const FatalStop& stop) {
  flush_row();
  close_with(fatal_line(file_, stop, tables()));
  stopped_ = true;
}

// ---- The end: the count and the tables. ----

bool Listing::finish() {
  if (finished_) return ok_;
  finished_ = true;
  flush_row();
  // The count closes the listing, and goes out whatever the bound; the
  // tables only as far as the bound lets them.
  write_out();
  closing_ = true;
  summary();
  write_out();
  closing_ = false;
  if (tables() != nullptr) {
    macro_name_table();
    definition_table();
    label_table();
    cross_reference();
  }
  write_out();
  return ok_;
}

void Listing::summary() {
  row_.assign(1, '\n');
  append_count(row_, lines_read_, "source line");
  row_.append(", ");
  append_count(row_, static_cast<long>(output_lines_), "output line");
  row_.append(", ");
  append_count(row_, diagnostics_, "diagnostic");
  if (warnings_.enabled.any()) {
    row_.append(", ");
    append_count(row_, warnings_shown_, "warning");
  }
  if (stopped_) row_.append("; stopped by a fatal error");
  if (cut_) row_.append("; the listing cut short at its bound");
  row_.push_back('\n');
  emit(row_);
}

void Listing::emit_table_row() {
  end_row(row_);
  emit(row_);
  row_.clear();
}

void Listing::macro_name_table() {
  const Tables& t = *tables();
  static constexpr Column kColumns[] = {{"macro", 6, true},  {"name", kNameWidth, false},
                                        {"params", 6, true}, {"first node", 10, true},
                                        {"header", 6, true}, {"formal parameters", 0, false}};
  emit(table_heads("Macro name table", kColumns));
  row_.clear();
  for (const MNT& macro : macros(t)) {
    append_number_cell(row_, macro.index, 6);
    append_cell(row_, shown_name(macro_name(t, macro)), kNameWidth);
    append_number_cell(row_, macro.no_of_parameters, 6);
    NodeIndex first = macro.pointer_to_mdt;
    if (first != kNoNode) {
      append_number_cell(row_, static_cast<long>(first), 10);
    } else {
      append_cell(row_, "         -", 10);
    }
    append_number_cell(row_, place_of(t, macro).physical_line, 6);
    cell_.clear();
    append_formals(cell_, t, macro);
    append_printable(row_, cell_);
    emit_table_row();
  }
  if (macro_count(t) == 0) emit("(no macros)\n");
}

void Listing::definition_table() {
  const Tables& t = *tables();
  static constexpr Column kColumns[] = {{"node", 6, true},
                                        {"line", 6, true},
                                        {"macro", kNameWidth, false},
                                        {"kind", 11, false},
                                        {"mnemonic", kNameWidth, false},
                                        {"operands", 0, false}};
  emit(table_heads("Definition table", kColumns));
  row_.clear();
  // The nodes of a macro follow one another from its first node on; the
  // macro of a node is the last one whose first node was met.
  long next_macro = 1;
  const MNT* macro = nullptr;
  bool any = false;
  for (NodeIndex i = 1; i <= node_count(t); ++i) {
    const macro_def_table& node = node_at(t, i);
    any = true;
    while (next_macro <= macro_count(t)) {
      NodeIndex first = macro_at(t, static_cast<std::uint32_t>(next_macro)).pointer_to_mdt;
      if (first != kNoNode && first != i) break;
      if (first == i) macro = &macro_at(t, static_cast<std::uint32_t>(next_macro));
      ++next_macro;
    }
    append_number_cell(row_, static_cast<long>(i), 6);
    append_number_cell(row_, place_of(t, node).physical_line, 6);
    append_cell(row_, macro != nullptr ? shown_name(macro_name(t, *macro)) : "", kNameWidth);
    append_cell(row_, node_kind_name(node.kind), 11);
    append_cell(row_, mneumonic(t, node), kNameWidth);
    cell_.clear();
    std::span<const TextId> slots = operand_slots(t, node);
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
      if (slot != 0) cell_.append(", ");
      cell_.append(t.text(slots[slot]));
    }
    append_printable(row_, cell_);
    emit_table_row();
  }
  if (!any) emit("(no nodes)\n");
}

bool Listing::is_suffixed(long entry) const {
  auto word = static_cast<std::size_t>(entry) / 64;
  return word < suffixed_.size() &&
         (suffixed_[word] >> (static_cast<std::size_t>(entry) % 64) & 1) != 0;
}

// The numbers after one another in the row from the column on, wrapped
// before the 80th column to rows that start in that column again; each full
// row goes out as it is made, so a long list is never held whole.
void Listing::append_lines(const std::vector<long>& lines, std::size_t column) {
  constexpr std::size_t kWidth = 79;
  bool first = true;
  for (long line : lines) {
    std::size_t before = row_.size();
    if (!first) row_.push_back(' ');
    append_number(row_, line);
    if (!first && row_.size() > kWidth) {
      row_.resize(before);
      emit_table_row();
      row_.append(column, ' ');
      append_number(row_, line);
    }
    first = false;
  }
}

void Listing::cross_reference() {
  const Tables& t = *tables();
  static constexpr Column kMacroColumns[] = {
      {"name", kNameWidth, false}, {"header", 6, true}, {"called at", 0, false}};
  constexpr std::size_t kCalledAt = kNameWidth + 2 + 6 + 2;
  emit(table_heads("Cross-reference of the macros", kMacroColumns));
  row_.clear();
  for (const MNT& macro : macros(t)) {
    append_cell(row_, shown_name(macro_name(t, macro)), kNameWidth);
    append_number_cell(row_, place_of(t, macro).physical_line, 6);
    append_lines(xref_.lines_calling(macro.index), kCalledAt);
    emit_table_row();
  }
  if (macro_count(t) == 0) emit("(no macros)\n");

  static constexpr Column kLabelColumns[] = {
      {"name", kNameWidth, false}, {"placed at", 24, false}, {"used at", 0, false}};
  constexpr std::size_t kUsedAt = kNameWidth + 2 + 24 + 2;
  emit(table_heads("Cross-reference of the labels", kLabelColumns));
  row_.clear();
  for (long i = 1; i <= label_count(t); ++i) {
    const LABEL_ENTRY& label = label_at(t, i);
    std::string_view name = label.label_name();
    const MNT* placed_by = placing_macro(t, label);
    append_cell(row_, shown_name(name), kNameWidth);
    cell_.clear();
    append_number(cell_, label.line_no());
    if (placed_by != nullptr) {
      cell_.append(" (").append(shown_name(macro_name(t, *placed_by)));
      if (is_suffixed(i) && !name.empty()) cell_.append(", suffix ").push_back(name.back());
      cell_.push_back(')');
    }
    append_cell(row_, cell_, 24);
    append_lines(xref_.lines_using(name), kUsedAt);
    emit_table_row();
  }
  if (label_count(t) <= 0) emit("(no labels)\n");
  if (!xref_.complete()) {
    row_.assign("\n(the cross-reference holds the first ");
    append_number(row_, static_cast<long>(CrossReference::kMostEntries));
    row_.append(" calls and uses only)\n");
    emit(row_);
  }
}

void Listing::label_table() {
  const Tables& t = *tables();
  static constexpr Column kColumns[] = {{"label", 6, true},
                                        {"name", kNameWidth, false},
                                        {"line", 6, true},
                                        {"placed by", kNameWidth, false},
                                        {"suffix", 0, false}};
  emit(table_heads("Label table", kColumns));
  row_.clear();
  for (long i = 1; i <= label_count(t); ++i) {
    const LABEL_ENTRY& label = label_at(t, i);
    std::string_view name = label.label_name();
    const MNT* placed_by = placing_macro(t, label);
    append_number_cell(row_, i, 6);
    append_cell(row_, shown_name(name), kNameWidth);
    append_number_cell(row_, label.line_no(), 6);
    append_cell(row_, placed_by != nullptr ? shown_name(macro_name(t, *placed_by)) : "program",
                kNameWidth);
    if (is_suffixed(i) && !name.empty()) {
      // The suffix goes after the name as passed.
      cell_.assign(1, name.back());
      cell_.append(" (passed ").append(name.substr(0, name.size() - 1)).push_back(')');
      append_printable(row_, cell_);
    }
    emit_table_row();
  }
  if (label_count(t) <= 0) emit("(no labels)\n");
}

}  // namespace m30
