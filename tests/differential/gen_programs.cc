// Writes random macro_30 sources for the differential check, which runs two
// builds of the program over them and compares what they do.
//
//   gen_programs SEED COUNT OUTDIR
//
// writes OUTDIR/p0.asm .. OUTDIR/p<COUNT-1>.asm and OUTDIR/manifest.txt, one
// line per program: its file name and what it was made to do. Program k
// depends only on SEED and k, and its bytes are the same on every platform and
// library: the random numbers come from splitmix64 and are mapped to ranges
// here, not by the library's distributions.
//
// Each program first draws an intent:
//   clean   no diagnostic: the generator keeps count of what the pass will do
//           (stack depth of calls, label placements per name, the names in
//           use) and writes only what stays clean;
//   faulty  mostly valid lines with a few faults, so diagnostics follow;
//   fatal   a program that ends in a fatal stop: a stray mend, recursion,
//           calls nested past the stack (or just within it), runaway output
//           or a runaway replay of empty expansions.
// On top of that come the source reader's corners: CR bytes, NUL bytes,
// Ctrl-Z, lines of 78 to 240 characters, a last line without line end, and
// now and then a source padded so that a special line straddles a multiple of
// 64 KiB.
//
// Every line kind has its own function below, in the order: header, body
// lines, mend, code section lines, fatal triggers, source endings.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

// splitmix64: small, and the same on every platform and library.
class Rng {
 public:
  Rng(std::uint64_t seed, std::uint64_t k) : state_(seed * 0xD1B54A32D192ED03ull + k) {
    next();
    next();
  }
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A number in [0, n), n > 0.
  int below(int n) { return static_cast<int>((next() >> 33) % static_cast<std::uint64_t>(n)); }
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }
  bool percent(int p) { return below(100) < p; }
  // An index drawn with the given weights (not all zero).
  int weighted(std::initializer_list<int> weights) {
    int total = 0;
    for (int w : weights) total += w;
    int x = below(total);
    int i = 0;
    for (int w : weights) {
      if (x < w) return i;
      x -= w;
      ++i;
    }
    return i - 1;
  }
  std::string pick(std::initializer_list<const char*> choices) {
    return choices.begin()[below(static_cast<int>(choices.size()))];
  }
  template <class T>
  const T& pick(const std::vector<T>& choices) {
    return choices[static_cast<std::size_t>(below(static_cast<int>(choices.size())))];
  }

 private:
  std::uint64_t state_;
};

// The stack holds 49 slots (see the README's "What is fixed").
constexpr int kStackSlots = 49;
// A name takes its own placement and 26 suffixed ones.
constexpr int kPlacementsPerName = 27;
// The longest line the source reader keeps whole; clean programs stay within.
constexpr std::size_t kLineKept = 78;
// Expansions larger than this are left to the runaway programs.
constexpr long kMaxExpansionLines = 20000;
constexpr std::uint64_t kOutputBound = std::uint64_t{1} << 30;
constexpr std::uint64_t kNodeBound = std::uint64_t{1} << 30;
// The argument of the call that starts runaway output: long, so the output
// grows fast, and short enough that the call line stays whole.
constexpr int kRunawayArgument = 50;

const std::vector<std::string> kMnemonics = {
    "ADD",   "SUB",  "MULT", "JMP", "JNEG", "JPOS",  "JZ", "LOAD", "STORE", "READ",
    "WRITE", "STOP", "CALL", "RET", "ORG",  "CONST", "DB", "ENDP", "END"};
// Macro names; a digit makes more of them. None is a mnemonic, a comment word,
// an operand or a label.
const std::vector<std::string> kMacroNames = {
    "INCR",  "DECR", "MOVE", "SWAP", "CLEAR",  "TWICE", "REPEAT", "WAIT", "COPY",
    "ADDTO", "PUSH", "POP",  "SKIP", "NEGATE", "BUMP",  "SPINUP", "M",    "MAC"};
// Names that make header diagnostics or odd macros: mnemonics, the keywords.
const std::vector<std::string> kOddMacroNames = {"LOAD",  "add",  "Store", "jz",    "END", ".code",
                                                 ".CODE", "mend", "MEND",  "macro", "X:",  "a;b"};
const std::vector<std::string> kOperandParams = {"X",   "Y",    "Z",  "VAR", "SRC", "DST",
                                                 "N",   "A",    "B",  "C",   "P1",  "P2",
                                                 "VAL", "FROM", "TO", "K",   "Q",   "R7"};
const std::vector<std::string> kLabelParams = {"L", "LAB", "TOP", "BACK", "HERE", "LP", "T2"};
const std::vector<std::string> kOperands = {"ONE", "ZERO", "count", "total", "tmp", "v1",
                                            "V2",  "5",    "0",     "#1",    "#2",  "#9",
                                            "#0",  "#",    "X;y",   "#12",   "-3",  "ptr"};
const std::vector<std::string> kDataNames = {"v1", "cnt", "buf", "W9"};
// Comment words: none names a macro, a keyword or a label, and none ends in ':'.
const std::vector<std::string> kCommentWords = {"note", "keep", "value", "here", "for",
                                                "the",  "and",  "then",  "via",  "it"};
// Program labels and the labels passed to label parameters come from two
// families, so a program label never meets a name an expansion placed.
const std::vector<std::string> kProgramLabelStems = {"loop", "done", "start", "next", "again"};
const std::vector<std::string> kPassedLabelStems = {"back", "spin", "wait", "top", "here"};

std::string fold(std::string_view s) {
  std::string folded(s);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

std::string upper(std::string_view s) {
  std::string raised(s);
  for (char& c : raised) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return raised;
}

// The line with one blank between tokens and none before the first, and
// without its comment if it is still longer than the reader keeps whole.
std::string squeezed(const std::string& text) {
  std::string line;
  for (char c : text) {
    bool separator = c == ' ' || c == '\t' || c == ',';
    if (!separator) {
      line += c;
    } else if (!line.empty() && line.back() != ' ') {
      line += ' ';
    }
  }
  std::size_t comment = line.find(" ;");
  if (line.size() > kLineKept && comment != std::string::npos) line.resize(comment);
  return line;
}

enum class Intent { clean, faulty, fatal };
enum class Stop {
  stray_mend,
  recursion,
  mutual_recursion,
  deep_nesting,
  runaway_output,
  runaway_nodes
};
enum class Role { operand, label };
// How a body is made: random lines, or one of the fixed shapes the fatal
// programs are built from.
enum class Shape { random, recursive, forward_partner, chain_base, chain_link };

// A call the body makes when replayed: by a recorded call, a line naming the
// macro itself or a line naming a macro defined later.
struct Edge {
  std::string callee;  // folded
  int args = 0;        // slots the call pushes for arguments
  int times = 1;       // how many such lines
};

struct Macro {
  std::string name;  // as written in the header
  std::vector<std::string> params;
  std::vector<Role> roles;
  Shape shape = Shape::random;
  int fan_out = 1;     // chain links: calls of the macro below
  int base_lines = 0;  // chain base: instruction lines
  bool odd = false;    // a name no call from the source should use
  // Filled while the body is written.
  std::vector<Edge> edges;
  long own_lines = 0;  // output lines of the body itself
  long labels = 0;     // label lines in the body
  bool defined = false;
  bool closed = false;

  bool has_label_param() const {
    for (Role r : roles) {
      if (r == Role::label) return true;
    }
    return false;
  }
};

// What a call of one macro does, as far as the generator keeps count.
struct Reach {
  bool cyclic = false;
  long extra_stack = 0;  // slots above the call's own frame
  long lines = 0;        // output lines
  long placements = 0;   // labels placed
};

class ProgramWriter {
 public:
  explicit ProgramWriter(Rng& rng) : rng_(rng) {}

  // The bytes of one program; describe() tells what it was made to do.
  std::string generate();
  std::string describe() const { return description_; }

 private:
  // ---- settings and structure
  void choose_settings();
  void plan_macros();
  void plan_fatal_macros();
  Macro plan_random_macro();
  void definitions();
  void definition(std::size_t index);
  void code_section();

  // ---- definition lines
  void header_line(Macro& m);
  void random_body(std::size_t index);
  void shaped_body(std::size_t index);
  void body_line(std::size_t index);
  void body_instruction(Macro& m, bool fault);
  void body_label(Macro& m, bool fault);
  void body_call(std::size_t index, bool fault);
  void body_forward_call(std::size_t index, bool fault);
  void body_self_call(std::size_t index);
  void body_nested_header();
  void body_code_directive();
  void body_blank();
  void mend_line(const Macro& m, bool fault);

  // ---- code section lines
  void code_directive();
  void code_line();
  void plain_instruction();
  void program_label(bool fault);
  void source_call(bool fault);
  void label_storm(bool fault);
  void comment_line();
  void blank_line();
  void long_line();
  void late_definition();
  void forced_fault();

  // ---- fatal triggers and endings
  void fatal_trigger();
  void stray_mend();
  void block_boundary();
  void ending();

  // ---- analysis and helpers
  Reach reach(std::size_t index);
  void reach_from(std::size_t index);
  long find_macro(const std::string& folded) const;
  std::vector<std::size_t> callable(bool with_label_param);
  bool budget_allows(const std::string& label, long placements) const;
  // A clean program's line that would be split even with single blanks.
  bool too_long(const std::string& line) const {
    return intent_ == Intent::clean && squeezed(line).size() > kLineKept;
  }
  std::string fresh_macro_name();
  std::string fresh_label(const std::vector<std::string>& stems);
  std::string label_argument(long placements);
  std::string cased(std::string_view name);
  std::string keyword(const char* word);
  std::string sep();
  std::string lead();
  std::string comment_text(int words);
  std::string trailing_comment();
  void put(std::string text, bool noisy = true);
  void put_raw(const std::string& text) { out_ += text; }
  void fault_made() { ++faults_; }

  Rng& rng_;
  Intent intent_ = Intent::clean;
  Stop stop_ = Stop::stray_mend;
  std::string description_;
  int fault_rate_ = 0;     // percent of lines written faulty (faulty intent)
  int crlf_ = 0;           // 0: LF, 1: CR LF, 2: mixed
  int cr_rate_ = 0;        // percent of lines with a CR inside
  int nul_rate_ = 0;       // percent of lines with a NUL and junk after
  bool has_code_ = true;   // a .code line is written
  bool boundary_ = false;  // pad to a block boundary once
  std::string out_;
  std::vector<Macro> macros_;
  std::size_t trigger_macro_ = 0;  // fatal programs: the macro to call
  bool code_seen_ = false;
  int faults_ = 0;
  int serial_ = 0;
  std::vector<std::string> program_labels_;  // as written
  std::vector<std::string> passed_labels_;   // names passed to label parameters
  std::map<std::string, long> placements_;   // folded label name -> placements so far
  // reach() of each macro, until the next line is written.
  std::vector<Reach> reach_cache_;
  std::vector<int> reach_marks_;  // 0 not yet, 1 on the path, 2 in reach_cache_
};

// ---------------------------------------------------------------- structure

std::string ProgramWriter::generate() {
  choose_settings();
  if (rng_.percent(25)) {
    for (int i = rng_.between(1, 3); i > 0; --i) rng_.percent(70) ? comment_line() : blank_line();
  }
  plan_macros();
  definitions();
  if (has_code_) code_directive();
  code_section();
  ending();
  return out_;
}

void ProgramWriter::choose_settings() {
  intent_ = static_cast<Intent>(rng_.weighted({38, 40, 22}));
  description_ = intent_ == Intent::clean    ? "clean"
                 : intent_ == Intent::faulty ? "faulty"
                                             : "fatal";
  if (intent_ == Intent::fatal) {
    stop_ = static_cast<Stop>(rng_.weighted({60, 50, 20, 40, 10, 1}));
    static const char* const kStopNames[] = {"stray-mend",   "recursion",      "mutual-recursion",
                                             "deep-nesting", "runaway-output", "runaway-nodes"};
    description_ += std::string(" ") + kStopNames[static_cast<int>(stop_)];
  }
  fault_rate_ = intent_ == Intent::faulty ? rng_.between(3, 20) : 0;
  crlf_ = rng_.weighted({80, 15, 5});
  cr_rate_ = rng_.percent(10) ? rng_.between(2, 20) : 0;
  nul_rate_ = rng_.percent(8) ? rng_.between(2, 10) : 0;
  has_code_ = rng_.percent(88);
  boundary_ = rng_.percent(2);
}

// The macros the definitions section holds, so a body can name a macro that
// comes later.
void ProgramWriter::plan_macros() {
  int count = rng_.weighted({8, 20, 25, 20, 12, 8, 7, 2});
  if (count == 7) count = rng_.between(20, 60);  // the name tables grow
  for (int i = 0; i < count; ++i) macros_.push_back(plan_random_macro());
  if (intent_ == Intent::fatal) plan_fatal_macros();
}

Macro ProgramWriter::plan_random_macro() {
  Macro m;
  bool fault = intent_ != Intent::clean && rng_.percent(fault_rate_ + 5);
  int name_kind = fault ? rng_.weighted({1, 2, 3, 2}) : 0;
  if (name_kind == 0 || (name_kind == 2 && macros_.empty())) {
    m.name = fresh_macro_name();
  } else if (name_kind == 1) {
    m.name = "";  // "macro" alone: no name
    m.odd = true;
  } else if (name_kind == 2) {
    m.name = cased(rng_.pick(macros_).name);  // defined twice
    m.odd = true;
  } else {
    m.name = rng_.pick(kOddMacroNames);
    m.odd = true;
  }
  int n = rng_.weighted({15, 30, 22, 14, 8, 5, 6});  // 0 .. 5, then 6 .. 9
  if (n == 6) n = rng_.between(6, 9);
  if (fault && rng_.percent(25)) n = rng_.between(10, 13);  // a tenth parameter
  std::vector<std::string> taken;
  for (int i = 0; i < n; ++i) {
    bool label = rng_.percent(25);
    const std::vector<std::string>& pool = label ? kLabelParams : kOperandParams;
    std::string p = rng_.pick(pool);
    bool repeated = false;
    for (const std::string& t : taken) repeated = repeated || fold(t) == fold(p);
    // The same name twice is no diagnostic, but the clean programs keep away.
    if (repeated && (intent_ == Intent::clean || rng_.percent(70))) p += std::to_string(i);
    taken.push_back(p);
    m.params.push_back(p);
    m.roles.push_back(label ? Role::label : Role::operand);
  }
  return m;
}

// The macros a fatal program calls to stop, after the random ones.
void ProgramWriter::plan_fatal_macros() {
  switch (stop_) {
    case Stop::stray_mend:
      return;
    case Stop::recursion: {
      Macro r = plan_random_macro();
      r.name = fresh_macro_name();
      r.odd = false;
      r.shape = Shape::recursive;
      trigger_macro_ = macros_.size();
      macros_.push_back(r);
      return;
    }
    case Stop::mutual_recursion: {
      // The first names the second, which is defined after it and calls it back.
      Macro a = plan_random_macro(), b = plan_random_macro();
      a.name = fresh_macro_name();
      b.name = fresh_macro_name() + "B";
      a.odd = b.odd = false;
      a.shape = b.shape = Shape::forward_partner;
      trigger_macro_ = macros_.size() + static_cast<std::size_t>(rng_.below(2));
      macros_.push_back(a);
      macros_.push_back(b);
      return;
    }
    case Stop::deep_nesting: {
      // A chain of links, each calling the one below with j arguments; the
      // stack runs out one level past the last that fits, or not at all.
      int j = rng_.weighted({3, 5, 2});
      int fits = (kStackSlots - (j + 1)) / (j + 2) + 1;
      int levels =
          fits + std::vector<int>{-1, 0, 1, 1, 2, 3, 7}[static_cast<std::size_t>(rng_.below(7))];
      std::string stem = fresh_macro_name() + "L";
      for (int k = 0; k < levels; ++k) {
        Macro link;
        link.name = stem + std::to_string(k);
        for (int i = 0; i < j; ++i) {
          link.params.push_back(rng_.pick(kOperandParams) + std::to_string(i));
          link.roles.push_back(Role::operand);
        }
        link.shape = k == 0 ? Shape::chain_base : Shape::chain_link;
        link.base_lines = rng_.between(0, 2);
        link.fan_out = 1;
        macros_.push_back(link);
      }
      trigger_macro_ = macros_.size() - 1;
      return;
    }
    case Stop::runaway_output:
    case Stop::runaway_nodes: {
      // A base body of instruction lines (or none), each link calling the one
      // below fan_out times: the levels are chosen so that the output, or the
      // count of lines replayed, passes its bound.
      bool output = stop_ == Stop::runaway_output;
      int fan_out = rng_.between(output ? 4 : 7, 9);
      int base_lines = output ? rng_.between(1, 4) : 0;
      // Each line: a mnemonic of two letters or more, two tabs, the argument, LF.
      std::uint64_t per_base =
          static_cast<std::uint64_t>(base_lines) * (2 + 2 + kRunawayArgument + 1);
      std::uint64_t nodes = static_cast<std::uint64_t>(base_lines) + 1, bytes = per_base;
      int levels = 0;
      while (output ? bytes <= kOutputBound + kOutputBound / 8
                    : nodes <= kNodeBound + kNodeBound / 8) {
        ++levels;
        bytes *= static_cast<std::uint64_t>(fan_out);
        nodes = static_cast<std::uint64_t>(fan_out) * (nodes + 1) + 1;
      }
      std::string stem = fresh_macro_name() + "R";
      for (int k = 0; k <= levels; ++k) {
        Macro link;
        link.name = stem + std::to_string(k);
        link.params = {"P"};
        link.roles = {Role::operand};
        link.shape = k == 0 ? Shape::chain_base : Shape::chain_link;
        link.base_lines = base_lines;
        link.fan_out = fan_out;
        macros_.push_back(link);
      }
      trigger_macro_ = macros_.size() - 1;
      return;
    }
  }
}

void ProgramWriter::definitions() {
  for (std::size_t i = 0; i < macros_.size(); ++i) {
    if (rng_.percent(10)) comment_line();
    definition(i);
    // A mend with no definition open: the "stack empty" stop, right here.
    if (intent_ == Intent::fatal && stop_ == Stop::stray_mend && rng_.percent(8)) stray_mend();
  }
}

void ProgramWriter::definition(std::size_t index) {
  header_line(macros_[index]);
  macros_[index].defined = true;
  reach_marks_.clear();
  if (macros_[index].shape == Shape::random) {
    random_body(index);
  } else {
    shaped_body(index);
  }
  Macro& m = macros_[index];
  bool fault = intent_ != Intent::clean && m.shape == Shape::random && rng_.percent(fault_rate_);
  mend_line(m, fault);
  m.closed = true;
  reach_marks_.clear();  // one more macro to call
}

void ProgramWriter::code_section() {
  int n = rng_.weighted({10, 50, 30, 8, 2, 1});
  n = n == 0   ? rng_.between(0, 2)
      : n == 1 ? rng_.between(3, 15)
      : n == 2 ? rng_.between(16, 40)
      : n == 3 ? rng_.between(41, 120)
      : n == 4 ? rng_.between(121, 400)
               : rng_.between(1000, 3000);  // the label table grows
  int trigger_at = intent_ == Intent::fatal ? rng_.between(0, n) : -1;
  int boundary_at = boundary_ ? rng_.between(0, n) : -1;
  for (int i = 0; i <= n; ++i) {
    if (i == boundary_at) block_boundary();
    if (i == trigger_at) fatal_trigger();
    if (i < n) code_line();
  }
  if (intent_ == Intent::faulty && faults_ == 0) forced_fault();
}

// ---------------------------------------------------------------- definition lines

// macro NAME P1 P2 ...: a definition after .code is diagnostic 14, a missing
// name 9, a mnemonic 10, a name defined before 11, a tenth parameter 15.
void ProgramWriter::header_line(Macro& m) {
  std::string line;
  for (;;) {
    line = lead() + keyword("macro");
    if (!m.name.empty()) line += sep() + m.name;
    for (const std::string& p : m.params) line += sep() + p;
    if (!too_long(line) || m.params.empty()) break;
    m.params.pop_back();
    m.roles.pop_back();
  }
  if (m.odd || m.params.size() > 9 || code_seen_) fault_made();
  put(line + trailing_comment());
}

void ProgramWriter::random_body(std::size_t index) {
  int n = rng_.weighted({6, 15, 18, 18, 15, 10, 8, 5, 5});
  if (rng_.percent(4)) n = rng_.between(9, 20);
  for (int i = 0; i < n; ++i) body_line(index);
}

// The bodies the fatal programs are built from.
void ProgramWriter::shaped_body(std::size_t index) {
  Macro& m = macros_[index];
  std::string arg = m.params.empty() ? "" : sep() + cased(m.params[0]);
  switch (m.shape) {
    case Shape::random:
      return;
    case Shape::recursive:
      for (int i = rng_.between(0, 3); i > 0; --i) body_line(index);
      body_self_call(index);
      for (int i = rng_.between(0, 2); i > 0; --i) body_line(index);
      return;
    case Shape::forward_partner:
      if (index + 1 < macros_.size() && macros_[index + 1].shape == Shape::forward_partner) {
        body_forward_call(index, false);  // names its partner, defined next
      } else {
        // Calls its partner back with the count it was defined with.
        const Macro& a = macros_[index - 1];
        std::string line = lead() + cased(a.name);
        for (std::size_t i = 0; i < a.params.size(); ++i) line += sep() + rng_.pick(kOperands);
        put(line);
        m.edges.push_back({fold(a.name), static_cast<int>(a.params.size())});
      }
      for (int i = rng_.between(0, 2); i > 0; --i) body_line(index);
      return;
    case Shape::chain_base:
      for (int i = 0; i < m.base_lines; ++i) {
        put(lead() + rng_.pick(kMnemonics) + arg);
        ++m.own_lines;
      }
      return;
    case Shape::chain_link: {
      const Macro& below = macros_[index - 1];
      std::string args;
      for (const std::string& p : m.params) args += sep() + cased(p);
      for (int i = 0; i < m.fan_out; ++i) put(lead() + cased(below.name) + args);
      m.edges.push_back({fold(below.name), static_cast<int>(m.params.size()), m.fan_out});
      if (m.fan_out == 1 && m.base_lines > 0) {
        put(lead() + rng_.pick(kMnemonics) + (arg.empty() ? " ONE" : arg));
        ++m.own_lines;
      }
      return;
    }
  }
}

void ProgramWriter::body_line(std::size_t index) {
  Macro& m = macros_[index];
  bool clean = intent_ == Intent::clean;
  bool fault = !clean && rng_.percent(fault_rate_);
  bool label_param = m.has_label_param();
  int kind = rng_.weighted({45, label_param ? 14 : (clean ? 0 : 2), index > 0 ? 15 : 0,
                            index + 1 < macros_.size() ? 5 : 0, 7, clean ? 0 : 2, clean ? 0 : 2,
                            clean ? 0 : 1, clean ? 0 : 2, clean ? 0 : 2});
  switch (kind) {
    case 0:
      return body_instruction(m, fault);
    case 1:
      return body_label(m, fault || !label_param);
    case 2:
      return body_call(index, fault);
    case 3:
      return body_forward_call(index, fault);
    case 4:
      return comment_line();
    case 5:
      return body_self_call(index);
    case 6:
      return body_nested_header();
    case 7:
      return body_code_directive();
    case 8:
      return body_blank();
    default:
      // Split after 79 characters, the tail is a body line of its own.
      fault_made();
      return long_line();
  }
}

// MNEMONIC OPERAND: diagnostic 7 for a second operand, 8 for none.
void ProgramWriter::body_instruction(Macro& m, bool fault) {
  std::vector<std::string> operand_params;
  for (std::size_t i = 0; i < m.params.size(); ++i) {
    if (m.roles[i] == Role::operand) operand_params.push_back(m.params[i]);
  }
  auto operand = [&] {
    return !operand_params.empty() && rng_.percent(60) ? cased(rng_.pick(operand_params))
                                                       : rng_.pick(kOperands);
  };
  std::string line = lead() + cased(rng_.pick(kMnemonics));
  ++m.own_lines;
  if (!fault) return put(line + sep() + operand() + trailing_comment());
  fault_made();
  switch (rng_.below(4)) {
    case 0:
      return put(line);
    case 1:
      return put(line + rng_.pick({" ; halt", " ;halt", "\t;", ";x"}));
    case 2:
      return put(line + sep() + operand() + sep() + operand());
    default:
      return put(line + sep() + operand() + sep() + operand() + sep() + operand() +
                 trailing_comment());
  }
}

// LP: for a label parameter; diagnostic 2 for a name that is no parameter, 3
// for anything but a comment after it.
void ProgramWriter::body_label(Macro& m, bool fault) {
  std::vector<std::string> label_params;
  for (std::size_t i = 0; i < m.params.size(); ++i) {
    if (m.roles[i] == Role::label) label_params.push_back(m.params[i]);
  }
  ++m.own_lines;
  if (!fault && !label_params.empty()) {
    ++m.labels;
    return put(lead() + cased(rng_.pick(label_params)) + ":" + trailing_comment());
  }
  fault_made();
  std::string name = label_params.empty() || rng_.percent(50) ? rng_.pick({"LOOP", "x", "", "L9"})
                                                              : rng_.pick(label_params);
  for (const std::string& p : label_params) m.labels += p == name ? 1 : 0;
  std::string line = lead() + name + ":";
  if (rng_.percent(50)) line += sep() + rng_.pick(kMnemonics) + sep() + rng_.pick(kOperands);
  put(line);
}

// A call of a macro defined before: its arguments are the caller's parameters
// (passed on by position) or literal text; diagnostic 6 for a wrong count.
void ProgramWriter::body_call(std::size_t index, bool fault) {
  Macro& m = macros_[index];
  bool clean = intent_ == Intent::clean;
  std::vector<std::size_t> callees;
  for (std::size_t i = 0; i < index; ++i) {
    const Macro& c = macros_[i];
    if (c.odd && (clean || fold(c.name) == "mend" || fold(c.name) == "macro" || c.name.empty())) {
      continue;
    }
    // Clean bodies fill a callee's label parameters with their own.
    if (clean && c.has_label_param() && !m.has_label_param()) continue;
    callees.push_back(i);
  }
  if (callees.empty()) return body_instruction(m, fault);
  const Macro& c = macros_[rng_.pick(callees)];
  std::vector<std::string> own_labels, own_operands;
  for (std::size_t i = 0; i < m.params.size(); ++i) {
    (m.roles[i] == Role::label ? own_labels : own_operands).push_back(m.params[i]);
  }
  std::vector<std::string> args;
  for (Role r : c.roles) {
    if (r == Role::label && !own_labels.empty() && (clean || rng_.percent(80))) {
      args.push_back(cased(rng_.pick(own_labels)));
    } else if (!own_operands.empty() && rng_.percent(55)) {
      args.push_back(cased(rng_.pick(own_operands)));
    } else {
      args.push_back(rng_.pick(kOperands));
    }
  }
  if (fault) {
    fault_made();
    if (!args.empty() && rng_.percent(50)) {
      args.resize(args.size() -
                  static_cast<std::size_t>(rng_.between(1, static_cast<int>(args.size()))));
    } else {
      for (int i = rng_.between(1, 2); i > 0; --i) args.push_back(rng_.pick(kOperands));
    }
  }
  std::string line = lead() + cased(c.name);
  for (const std::string& a : args) line += sep() + a;
  if (too_long(line)) return body_instruction(m, fault);
  put(line + trailing_comment());
  m.edges.push_back({fold(c.name), static_cast<int>(args.size())});
}

// A line naming a macro defined later: an instruction now (one operand, or
// diagnostic 7 / 8), a call once that macro is defined.
void ProgramWriter::body_forward_call(std::size_t index, bool fault) {
  Macro& m = macros_[index];
  std::vector<std::size_t> later;
  for (std::size_t i = index + 1; i < macros_.size(); ++i) {
    const Macro& c = macros_[i];
    if (c.odd || c.name.empty() || c.shape != Shape::random) continue;
    if (intent_ == Intent::clean && c.has_label_param()) continue;
    later.push_back(i);
  }
  // The partner of a mutual recursion is the next macro.
  if (m.shape == Shape::forward_partner) later = {index + 1};
  if (later.empty()) return body_instruction(m, fault);
  const Macro& c = macros_[rng_.pick(later)];
  std::string operand =
      !m.params.empty() && rng_.percent(60) ? cased(rng_.pick(m.params)) : rng_.pick(kOperands);
  std::string line = lead() + cased(c.name);
  int args = 1;
  if (fault) {
    fault_made();
    if (rng_.percent(50)) {
      args = 0;
    } else {
      line += sep() + operand;
      operand = rng_.pick(kOperands);
    }
  }
  if (args == 1) line += sep() + operand;
  put(line + trailing_comment());
  m.edges.push_back({fold(c.name), args});
  ++m.own_lines;  // output as an instruction while the callee is not defined
}

// A line naming the macro being defined: recursion, which fills the stack
// once the macro is called.
void ProgramWriter::body_self_call(std::size_t index) {
  Macro& m = macros_[index];
  std::string line = lead() + cased(m.name);
  int args = rng_.weighted({1, 8, 1});
  for (int i = 0; i < args; ++i) {
    line += sep() + (!m.params.empty() && rng_.percent(60) ? cased(rng_.pick(m.params))
                                                           : rng_.pick(kOperands));
  }
  if (args != 1) fault_made();
  put(line + trailing_comment());
  m.edges.push_back({fold(m.name), args > 0 ? 1 : 0});
}

// A header inside a definition: diagnostic 1; the line is kept as an
// instruction of the open definition.
void ProgramWriter::body_nested_header() {
  fault_made();
  std::string line = lead() + keyword("macro");
  if (rng_.percent(85)) line += sep() + fresh_macro_name();
  for (int i = rng_.between(0, 2); i > 0; --i) line += sep() + rng_.pick(kOperandParams);
  put(line + trailing_comment());
}

// .code inside a definition: the definition goes on, every later header is
// diagnostic 14.
void ProgramWriter::body_code_directive() {
  fault_made();
  code_seen_ = true;
  put(lead() + rng_.pick({".code", ".CODE", ".code X", ".Code ; early"}));
}

// A blank line in a body is an instruction without operand: diagnostic 8.
void ProgramWriter::body_blank() {
  fault_made();
  put(rng_.pick({"", "\t", "  "}));
}

// mend NAME: diagnostic 4 without the name (or with another), 5 for more
// after it; or no mend at all, so the definition runs on.
void ProgramWriter::mend_line(const Macro& m, bool fault) {
  std::string line = lead() + keyword("mend");
  if (!fault) return put(line + sep() + cased(m.name) + trailing_comment());
  fault_made();
  switch (rng_.weighted({3, 3, 3, 2, 1})) {
    case 0:
      return put(line + rng_.pick({"", " ; done", "\t"}));
    case 1:
      return put(line + sep() + fresh_macro_name());
    case 2:
      return put(line + sep() + cased(m.name) + sep() + rng_.pick(kOperands));
    case 3:
      return put(line + sep() + fresh_macro_name() + sep() + rng_.pick(kOperands));
    default:
      return;  // missing: the next lines join this definition
  }
}

// ---------------------------------------------------------------- code section lines

void ProgramWriter::code_directive() {
  code_seen_ = true;
  put(lead() +
      rng_.pick({".code", ".code", ".code", ".CODE", ".Code", ".code ; program", ".code\tMAIN"}));
}

void ProgramWriter::code_line() {
  bool clean = intent_ == Intent::clean;
  bool fault = !clean && rng_.percent(fault_rate_);
  switch (
      rng_.weighted({30, 11, 32, 6, 4, 4, 3, code_seen_ ? 1 : 0, clean && code_seen_ ? 0 : 2})) {
    case 0:
      return plain_instruction();
    case 1:
      return program_label(fault);
    case 2:
      return source_call(fault);
    case 3:
      return comment_line();
    case 4:
      return blank_line();
    case 5:
      return long_line();
    case 6:
      return label_storm(fault);
    case 7:
      return code_directive();  // .code again: copied, no diagnostic
    default:
      return late_definition();
  }
}

// MNEMONIC [OPERAND ...]: copied, the first operand kept, no diagnostic.
void ProgramWriter::plain_instruction() {
  switch (rng_.weighted({60, 8, 6, 6, 6, 6})) {
    case 0: {
      std::string line = lead() + cased(rng_.pick(kMnemonics));
      for (int i = rng_.weighted({15, 60, 15, 10}); i > 0; --i)
        line += sep() + rng_.pick(kOperands);
      return put(line + trailing_comment());
    }
    case 1:
      return put(lead() + rng_.pick(kDataNames) + sep() + "DB" + sep() +
                 rng_.pick({"5", "0", "-1"}));
    case 2:
      return put(lead() + rng_.pick({"LOAD,X", "LOAD;X", "STORE,,Y", ",LOAD X"}));
    case 3:
      return put(lead() + rng_.pick({"LOAD X;next", "ADD ONE;", "JMP a;b;c"}));
    case 4:
      return put(lead() + rng_.pick({"STOP ; halt", "STOP;halt", "STOP\t;\thalt", "RET ;"}));
    default:
      return put(lead() + rng_.pick({"#1", "L:X", "a:b", ":x", "X;", "-"}) + sep() + "Y");
  }
}

// NAME: alone on its line; diagnostic 13 for a name used before (in any
// letter case, or placed by an expansion), 3 for tokens after it.
void ProgramWriter::program_label(bool fault) {
  if (!fault) {
    if (rng_.percent(6)) return put(lead() + ":");  // never a repeated label
    std::string name = fresh_label(kProgramLabelStems);
    program_labels_.push_back(name);
    ++placements_[fold(name)];
    return put(lead() + name + ":" + trailing_comment());
  }
  fault_made();
  int kind = rng_.weighted({program_labels_.empty() ? 0 : 4, 3, passed_labels_.empty() ? 0 : 2});
  std::string name = kind == 0   ? cased(rng_.pick(program_labels_))
                     : kind == 1 ? fresh_label(kProgramLabelStems)
                                 : cased(rng_.pick(passed_labels_));
  program_labels_.push_back(name);
  std::string line = lead() + name + ":";
  if (kind == 1 || rng_.percent(30))
    line += sep() + rng_.pick(kMnemonics) + sep() + rng_.pick(kOperands);
  put(line);
}

// NAME ARG ...: diagnostic 12 for a wrong count. A clean program calls only
// macros whose expansion fits the stack, ends and places no name too often.
void ProgramWriter::source_call(bool fault) {
  std::vector<std::size_t> macros = callable(false);
  if (macros.empty()) return plain_instruction();
  std::size_t index = rng_.pick(macros);
  const Macro& m = macros_[index];
  Reach r = reach(index);
  // Each label argument is charged with every label the call places.
  std::vector<std::string> args;
  for (Role role : m.roles) {
    args.push_back(role == Role::label ? label_argument(r.placements) : rng_.pick(kOperands));
    if (role == Role::label) placements_[fold(args.back())] += r.placements;
  }
  if (fault) {
    fault_made();
    if (!args.empty() && rng_.percent(50)) {
      args.resize(args.size() -
                  static_cast<std::size_t>(rng_.between(1, static_cast<int>(args.size()))));
    } else {
      for (int i = rng_.between(1, 3); i > 0; --i) args.push_back(rng_.pick(kOperands));
    }
  }
  if (static_cast<long>(args.size()) + 1 + r.extra_stack > kStackSlots) {
    return plain_instruction();  // extra arguments would overflow it
  }
  std::string line = lead() + cased(m.name);
  for (const std::string& a : args) line += sep() + a;
  if (too_long(line)) return plain_instruction();
  put(line + trailing_comment());
}

// The same label name passed to a label macro again and again: a clean
// program stops at the last suffix ('z'), a faulty one goes past it
// (diagnostic 16).
void ProgramWriter::label_storm(bool fault) {
  std::vector<std::size_t> macros = callable(true);
  if (macros.empty()) return source_call(fault);
  std::size_t index = rng_.pick(macros);
  const Macro& m = macros_[index];
  Reach r = reach(index);
  if (r.placements == 0) return source_call(fault);
  std::string name = label_argument(r.placements);
  long used = placements_[fold(name)];
  long fit = std::max(0L, (kPlacementsPerName - used) / r.placements);
  long calls = fault ? fit + rng_.between(1, 6)
                     : (rng_.percent(50) ? fit : rng_.between(0, static_cast<int>(fit)));
  if (fault) fault_made();
  for (long k = 0; k < calls; ++k) {
    std::string line = lead() + cased(m.name);
    for (Role role : m.roles) line += sep() + (role == Role::label ? name : rng_.pick(kOperands));
    too_long(line) ? plain_instruction() : put(line);
  }
  placements_[fold(name)] += calls * r.placements;
}

void ProgramWriter::comment_line() {
  put(lead() + rng_.pick({";", "; ", ";;"}) + comment_text(rng_.between(0, 6)));
}

// An empty line outside a definition is copied as two tabs.
void ProgramWriter::blank_line() {
  put(rng_.pick({"", "", "\t", "   "}));
}

// A line of 77 to 240 characters: read 79 at a time, so the rest is read as
// the next line (a line of exactly 79 is followed by an empty one).
void ProgramWriter::long_line() {
  int length = std::vector<int>{77, 78, 78, 79, 79, 80, 80, 81, 120, 158, 159, 160, 160, 161, 240}
      [static_cast<std::size_t>(rng_.below(15))];
  std::string line;
  switch (rng_.below(intent_ == Intent::clean ? 3 : 5)) {
    case 0:  // an instruction padded with blanks: the tail is blank
      line = lead() + cased(rng_.pick(kMnemonics)) + sep() + rng_.pick(kOperands);
      break;
    case 1:  // a long comment after an instruction: its tail is an instruction
      line = rng_.pick(kMnemonics) + sep() + rng_.pick(kOperands) + " ; " + comment_text(30);
      break;
    case 2:  // a long operand, cut in the middle
      line = rng_.pick(kMnemonics) + " " + std::string(static_cast<std::size_t>(length), 'Y');
      break;
    case 3: {  // a call with many arguments, cut among them
      std::vector<std::size_t> macros = callable(false);
      line = macros.empty() ? "LOAD" : cased(macros_[rng_.pick(macros)].name);
      while (line.size() < static_cast<std::size_t>(length)) line += sep() + rng_.pick(kOperands);
      break;
    }
    default:  // a label with a long comment
      line = fresh_label(kProgramLabelStems) + ": ; " + comment_text(30);
      break;
  }
  if (line.size() > static_cast<std::size_t>(length)) line.resize(static_cast<std::size_t>(length));
  // Cut off after the comment words, the tail must not end in a colon.
  while (line.size() < static_cast<std::size_t>(length)) line += ' ';
  if (line.back() == ':') line.back() = 'x';
  put(line, false);
}

// A definition in the code section: diagnostic 14 after .code, none before.
void ProgramWriter::late_definition() {
  Macro m = plan_random_macro();
  if (intent_ == Intent::clean) m.name = fresh_macro_name();
  macros_.push_back(m);
  definition(macros_.size() - 1);
}

// A faulty program that came out clean gets one fault at its end.
void ProgramWriter::forced_fault() {
  if (!program_labels_.empty() && rng_.percent(50)) return program_label(true);
  fault_made();
  put("dup0:");
  put("DUP0:");
}

// ---------------------------------------------------------------- fatal triggers, endings

void ProgramWriter::fatal_trigger() {
  if (stop_ == Stop::stray_mend) return stray_mend();
  const Macro& m = macros_[trigger_macro_];
  std::string line = lead() + cased(m.name);
  if (stop_ == Stop::runaway_output) {
    line = cased(m.name) + sep() + std::string(kRunawayArgument, 'W');
    return put(line);
  } else {
    for (std::size_t i = 0; i < m.params.size(); ++i) {
      line += sep() +
              (m.roles[i] == Role::label ? fresh_label(kPassedLabelStems) : rng_.pick(kOperands));
    }
  }
  put(line + trailing_comment());
}

// mend outside any definition: the "stack empty" stop.
void ProgramWriter::stray_mend() {
  put(lead() + keyword("mend") +
      rng_.pick({"", "", " X", "\tLAST", " ; done", " , ", " INCR extra"}));
}

// Pads the source with comment lines so that the next line starts a few bytes
// before a multiple of 64 KiB, and writes a line that crosses it.
void ProgramWriter::block_boundary() {
  std::size_t target = std::size_t{65536} << rng_.weighted({1, 1, 4, 1});
  target -= static_cast<std::size_t>(rng_.between(0, 85));
  while (out_.size() + 62 <= target) put_raw(";" + std::string(59, '-') + "\n");
  std::size_t rest = target > out_.size() ? target - out_.size() : 0;
  if (rest == 1) put_raw("\n");
  if (rest >= 2) put_raw(";" + std::string(rest - 2, '-') + "\n");
  switch (rng_.below(6)) {
    case 0:
      return long_line();
    case 1:
      return put_raw("LOAD\r\r X\r\n");
    case 2:
      return put_raw(std::string("STORE X\0 junk A: A:\n", 20));
    case 3:
      return source_call(false);
    case 4:
      return program_label(false);
    default:
      return comment_line();
  }
}

// The end of the source: a last line without line end (sometimes a call),
// Ctrl-Z with lines after it that must not be read, or NUL and Ctrl-Z bytes
// in the middle.
void ProgramWriter::ending() {
  if (rng_.percent(6)) source_call(false);
  if (rng_.percent(15)) {
    while (!out_.empty() && (out_.back() == '\n' || out_.back() == '\r')) out_.pop_back();
  }
  if (rng_.percent(8))
    out_ += std::string("\x1a") + rng_.pick({"A:\nA:\n", "mend\n", "", "\x1a\n"});
  if (intent_ != Intent::clean && !out_.empty() && rng_.percent(3)) {
    out_.insert(static_cast<std::size_t>(rng_.below(static_cast<int>(out_.size()))), 1,
                rng_.percent(50) ? '\x1a' : '\0');
  }
}

// ---------------------------------------------------------------- analysis and helpers

// The expansion of a call of macro index, as far as the macros defined now
// reach: the lines it writes, the labels it places, the stack slots it needs
// above its own frame, and whether it reaches itself again.
Reach ProgramWriter::reach(std::size_t index) {
  if (reach_marks_.size() != macros_.size()) {
    reach_cache_.assign(macros_.size(), Reach{});
    reach_marks_.assign(macros_.size(), 0);
  }
  if (reach_marks_[index] != 2) reach_from(index);
  return reach_cache_[index];
}

// Depth first, each macro once: a macro met again on the current path is a
// cycle, and so is every macro that reaches one (it is on that cycle too).
void ProgramWriter::reach_from(std::size_t index) {
  const Macro& m = macros_[index];
  Reach r;
  r.lines = m.own_lines;
  r.placements = m.labels;
  reach_marks_[index] = 1;  // on the current path
  for (const Edge& e : m.edges) {
    long callee = find_macro(e.callee);
    if (callee < 0) continue;  // not defined yet: replayed as an instruction
    std::size_t c = static_cast<std::size_t>(callee);
    if (reach_marks_[c] == 1) {
      r.cyclic = true;
      continue;
    }
    if (reach_marks_[c] == 0) reach_from(c);
    const Reach& inner = reach_cache_[c];
    r.cyclic = r.cyclic || inner.cyclic;
    r.extra_stack = std::max(r.extra_stack, 1 + e.args + 1 + inner.extra_stack);
    r.lines = std::min(kMaxExpansionLines * 100, r.lines + e.times * inner.lines);
    r.placements = std::min(1000L, r.placements + e.times * inner.placements);
  }
  reach_marks_[index] = 2;
  reach_cache_[index] = r;
}

// The first macro defined now with that folded name, or -1.
long ProgramWriter::find_macro(const std::string& folded) const {
  for (std::size_t i = 0; i < macros_.size(); ++i) {
    if (macros_[i].defined && fold(macros_[i].name) == folded) return static_cast<long>(i);
  }
  return -1;
}

// The macros a call from the source may name now: closed, ending, of modest
// output; a clean program also needs the stack to hold.
std::vector<std::size_t> ProgramWriter::callable(bool with_label_param) {
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < macros_.size(); ++i) {
    const Macro& m = macros_[i];
    if (!m.closed || m.shape != Shape::random || m.name.empty()) continue;
    if (with_label_param && !m.has_label_param()) continue;
    std::string folded = fold(m.name);
    if (folded == "mend" || folded == "macro") continue;
    if (intent_ == Intent::clean && m.odd) continue;
    if (find_macro(folded) != static_cast<long>(i)) continue;  // a second definition
    Reach r = reach(i);
    if (r.cyclic || r.lines > kMaxExpansionLines) continue;
    if (static_cast<long>(m.params.size()) + 1 + r.extra_stack > kStackSlots) continue;
    if (intent_ == Intent::clean && r.placements > kPlacementsPerName) continue;
    found.push_back(i);
  }
  return found;
}

bool ProgramWriter::budget_allows(const std::string& label, long placements) const {
  auto it = placements_.find(fold(label));
  long used = it == placements_.end() ? 0 : it->second;
  return used + placements <= kPlacementsPerName;
}

std::string ProgramWriter::fresh_macro_name() {
  for (;;) {
    std::string name = rng_.pick(kMacroNames);
    if (rng_.percent(3))
      name += "_" + std::string(static_cast<std::size_t>(rng_.between(8, 24)), 'Q');
    if (rng_.percent(40) || find_macro(fold(name)) >= 0) name += std::to_string(serial_++);
    bool taken = false;
    for (const Macro& m : macros_) taken = taken || fold(m.name) == fold(name);
    if (!taken) return name;
  }
}

std::string ProgramWriter::fresh_label(const std::vector<std::string>& stems) {
  std::string name = rng_.pick(stems);
  if (rng_.percent(3))
    name += "_" + std::string(static_cast<std::size_t>(rng_.between(8, 24)), 'q');
  return cased(name + std::to_string(serial_++));
}

// A name for a label parameter: a fresh one, one passed before or a program
// label (which then takes a suffix), within the clean budget of placements.
std::string ProgramWriter::label_argument(long placements) {
  std::string name;
  int kind = rng_.weighted({55, passed_labels_.empty() ? 0 : 30, program_labels_.empty() ? 0 : 15});
  if (kind == 1) name = cased(rng_.pick(passed_labels_));
  if (kind == 2) name = cased(rng_.pick(program_labels_));
  if (name.empty() || (intent_ == Intent::clean && !budget_allows(name, placements))) {
    name = fresh_label(kPassedLabelStems);
  }
  passed_labels_.push_back(name);
  return name;
}

// The name as written, or in another letter case.
std::string ProgramWriter::cased(std::string_view name) {
  switch (rng_.weighted({75, 10, 10, 5})) {
    case 0:
      return std::string(name);
    case 1:
      return upper(name);
    case 2:
      return fold(name);
    default: {
      std::string mixed = fold(name);
      for (std::size_t i = 0; i < mixed.size(); i += 2) mixed[i] = upper(mixed.substr(i, 1))[0];
      return mixed;
    }
  }
}

// "macro" or "mend" in one of its spellings.
std::string ProgramWriter::keyword(const char* word) {
  return rng_.percent(80) ? std::string(word) : cased(word);
}

// What separates tokens: blanks, tabs and commas.
std::string ProgramWriter::sep() {
  return rng_.pick({" ", " ", " ", " ", "\t", "\t", ",", ", ", "  ", " ,\t", "\t\t", ",,"});
}

std::string ProgramWriter::lead() {
  return rng_.pick({"", "", "", "\t", "\t", "        ", " "});
}

std::string ProgramWriter::comment_text(int words) {
  std::string text;
  for (int i = 0; i < words; ++i) text += (i ? " " : "") + rng_.pick(kCommentWords);
  return text;
}

// Nothing, or a comment after the last token.
std::string ProgramWriter::trailing_comment() {
  if (!rng_.percent(25)) return "";
  return rng_.pick({" ; ", "\t; ", " ;", "\t;"}) + comment_text(rng_.between(0, 3));
}

// Writes one line and its line end. A noisy line may get a CR inside it, and
// a NUL with junk after its text.
void ProgramWriter::put(std::string text, bool noisy) {
  reach_marks_.clear();  // a body line may have added a call
  if (intent_ == Intent::clean && noisy && text.size() > kLineKept) text = squeezed(text);
  if (noisy && cr_rate_ > 0 && rng_.percent(cr_rate_)) {
    text.insert(static_cast<std::size_t>(rng_.below(static_cast<int>(text.size()) + 1)), 1, '\r');
  }
  if (noisy && nul_rate_ > 0 && rng_.percent(nul_rate_)) {
    // Clean programs put it after the text, the others anywhere in it.
    std::size_t at = intent_ == Intent::clean
                         ? text.size()
                         : static_cast<std::size_t>(rng_.below(static_cast<int>(text.size()) + 1));
    text.insert(at, std::string(1, '\0') + rng_.pick({"", " A: A:", "mend", "LOAD X Y"}));
  }
  out_ += text;
  bool cr = crlf_ == 1 || (crlf_ == 2 && rng_.percent(50));
  out_ += cr ? "\r\n" : "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SEED COUNT OUTDIR\n", argv[0]);
    return 2;
  }
  std::uint64_t seed = std::strtoull(argv[1], nullptr, 10);
  long count = std::strtol(argv[2], nullptr, 10);
  std::string dir = argv[3];
  std::ofstream manifest(dir + "/manifest.txt", std::ios::binary);
  if (!manifest) {
    std::fprintf(stderr, "%s: cannot write in %s\n", argv[0], dir.c_str());
    return 1;
  }
  for (long k = 0; k < count; ++k) {
    Rng rng(seed, static_cast<std::uint64_t>(k));
    ProgramWriter writer(rng);
    std::string name = "p" + std::to_string(k) + ".asm";
    std::string bytes = writer.generate();
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    manifest << name << ' ' << writer.describe() << '\n';
    if (!out || !manifest) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], name.c_str());
      return 1;
    }
  }
  return 0;
}
