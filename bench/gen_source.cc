// Writes a large, realistic macro_30 source to standard output, for timing runs.
//
//   gen_source N [--reuse] [--seed S] > file.asm
//   gen_source N --definitions > file.asm
//   gen_source N --long-body > file.asm
//
// The source starts with a handful of macro definitions (plain ones with
// parameters, label macros, and macros calling earlier ones), then ".code" and
// exactly N lines that mix macro calls, plain instructions, program labels,
// comments and blank lines. The choice of each line comes from a fixed-seed
// generator, so one (N, flags) pair always gives the same bytes.
//
// Without --reuse every label handed to a label macro is a fresh name (R0, R1,
// ...). With --reuse the names come from a small pool, so most placements
// repeat a name and take a suffix; no name is placed more than kMaxPlacements
// times. Program labels (P0, P1, ...) are a separate family and each is
// written once, so the source is free of errors.
//
// The two definition variants hold nothing but definitions, for the memory
// that recording them takes: --definitions writes N one-line macros
// ("macro M<i> X", "LOAD X", "mend M<i>"), --long-body one macro with N body
// lines "LOAD X". Neither has a ".code" line or a call.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A name placed by label macros takes at most this many placements in all:
// the first one plus 25 suffixed ones, one short of the 26 suffixes there are.
constexpr int kMaxPlacements = 26;
// Names in play at once in --reuse mode.
constexpr std::size_t kPoolSize = 40;
// Plain variables the code works on (V0 .. V63), besides ONE, TEMP and CNT.
constexpr unsigned kVariables = 64;

// splitmix64: small, fast, and the same on every platform and library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform enough in [0, n) for n far below 2^32.
  unsigned below(unsigned n) { return static_cast<unsigned>((next() >> 32) * n >> 32); }
  bool percent(unsigned p) { return below(100) < p; }

 private:
  std::uint64_t state_;
};

constexpr const char* kDefinitions =
    "; Arithmetic and data movement helpers.\n"
    "macro INCR X\n"
    "LOAD X\n"
    "ADD ONE\n"
    "STORE X\n"
    "mend INCR\n"
    "macro DECR X\n"
    "LOAD X\n"
    "SUB ONE\n"
    "STORE X\n"
    "mend DECR\n"
    "macro ADD2 A B C\n"
    "LOAD A\n"
    "ADD B\n"
    "STORE C\n"
    "mend ADD2\n"
    "macro MULADD A B C D\n"
    "LOAD A\n"
    "MULT B\n"
    "ADD C\n"
    "STORE D\n"
    "mend MULADD\n"
    "macro COPY A B\n"
    "LOAD A\n"
    "STORE B\n"
    "mend COPY\n"
    "macro SWAP A B\n"
    "LOAD A\n"
    "STORE TEMP\n"
    "LOAD B\n"
    "STORE A\n"
    "LOAD TEMP\n"
    "STORE B\n"
    "mend SWAP\n"
    "macro ECHO X\n"
    "READ X\n"
    "WRITE X\n"
    "mend ECHO\n"
    "; Macros built on the ones above.\n"
    "macro TWICE X\n"
    "INCR X\n"
    "INCR X\n"
    "mend TWICE\n"
    "macro SUM3 A B C D\n"
    "ADD2 A B D\n"
    "ADD2 D C D\n"
    "mend SUM3\n"
    "; Label macros: each call places the label it is given.\n"
    "macro REPEAT L\n"
    "L:\n"
    "JMP L\n"
    "mend REPEAT\n"
    "macro LOOP L C\n"
    "L:\n"
    "DECR C\n"
    "JPOS L\n"
    "mend LOOP\n"
    "macro UNTILZ L X\n"
    "L:\n"
    "LOAD X\n"
    "JZ L\n"
    "mend UNTILZ\n"
    ".code\n";

// Gathers the lines and writes them to standard output in blocks.
class BufferedStdout {
 public:
  BufferedStdout() { out_.reserve(kFlushAt + 256); }
  std::string& out() { return out_; }
  void maybe_flush() {
    if (out_.size() >= kFlushAt) flush();
  }
  // False after a write error.
  bool finish() {
    flush();
    return !failed_;
  }

 private:
  static constexpr std::size_t kFlushAt = std::size_t{1} << 20;
  void flush() {
    if (!out_.empty() && std::fwrite(out_.data(), 1, out_.size(), stdout) != out_.size()) {
      failed_ = true;
    }
    out_.clear();
  }
  std::string out_;
  bool failed_ = false;
};

class Generator {
 public:
  Generator(std::uint64_t seed, bool reuse) : random_(seed), reuse_(reuse) {}

  // False after a write error.
  bool write(std::uint64_t lines) {
    out_ += kDefinitions;
    for (std::uint64_t i = 0; i < lines; ++i) {
      line();
      writer_.maybe_flush();
    }
    return writer_.finish();
  }

 private:
  // One source line, newline included.
  void line() {
    unsigned roll = random_.below(1000);
    if (roll < 55) {
      program_label();
    } else if (roll < 70) {
      comment_line();
    } else if (roll < 75) {
      out_ += '\n';
    } else if (roll < 420) {
      instruction();
    } else {
      call();
    }
  }

  void program_label() {
    out_ += 'P';
    out_ += std::to_string(program_labels_++);
    out_ += ":\n";
  }

  void comment_line() {
    static constexpr const char* kNotes[] = {"; next block", "; update the counters",
                                             "; copy results out", "; main loop body",
                                             ";; checkpoint"};
    out_ += kNotes[random_.below(5)];
    out_ += '\n';
  }

  void variable() {
    unsigned v = random_.below(kVariables + 3);
    if (v == kVariables) {
      out_ += "ONE";
    } else if (v == kVariables + 1) {
      out_ += "TEMP";
    } else if (v == kVariables + 2) {
      out_ += "CNT";
    } else {
      out_ += 'V';
      out_ += std::to_string(v);
    }
  }

  // A blank, mostly a space, now and then a tab or a comma.
  void separator() {
    unsigned s = random_.below(20);
    out_ += s == 0 ? "\t" : s == 1 ? ", " : " ";
  }

  // An earlier program label, the target of a jump or call.
  void target() {
    out_ += 'P';
    out_ += std::to_string(random_.below(static_cast<unsigned>(program_labels_)));
  }

  void mnemonic(const char* name) {
    if (random_.percent(4)) {
      for (const char* c = name; *c; ++c) out_ += static_cast<char>(*c - 'A' + 'a');
    } else {
      out_ += name;
    }
  }

  void instruction() {
    static constexpr const char* kData[] = {"LOAD", "STORE", "ADD", "SUB", "MULT", "READ", "WRITE"};
    static constexpr const char* kJumps[] = {"JMP", "JZ", "JNEG", "JPOS", "CALL"};
    unsigned kind = random_.below(100);
    if (kind < 75 || program_labels_ == 0) {
      mnemonic(kData[random_.below(7)]);
      separator();
      variable();
    } else if (kind < 96) {
      mnemonic(kJumps[random_.below(5)]);
      out_ += ' ';
      target();
    } else if (kind < 98) {
      mnemonic("RET");
    } else {
      mnemonic("STOP");
    }
    if (random_.percent(6)) out_ += "  ; note";
    out_ += '\n';
  }

  void call() {
    unsigned kind = random_.below(100);
    if (kind < 22) {
      simple_call(kind < 14 ? "INCR" : "DECR", 1);
    } else if (kind < 36) {
      simple_call("ADD2", 3);
    } else if (kind < 42) {
      simple_call("MULADD", 4);
    } else if (kind < 52) {
      simple_call("COPY", 2);
    } else if (kind < 58) {
      simple_call("SWAP", 2);
    } else if (kind < 64) {
      simple_call("ECHO", 1);
    } else if (kind < 70) {
      simple_call("TWICE", 1);
    } else if (kind < 74) {
      simple_call("SUM3", 4);
    } else if (kind < 84) {
      label_call("REPEAT", 0);
    } else if (kind < 94) {
      label_call("LOOP", 1);
    } else {
      label_call("UNTILZ", 1);
    }
  }

  void simple_call(const char* name, int arguments) {
    out_ += name;
    for (int i = 0; i < arguments; ++i) {
      separator();
      variable();
    }
    out_ += '\n';
  }

  void label_call(const char* name, int more_arguments) {
    out_ += name;
    out_ += ' ';
    placed_label();
    for (int i = 0; i < more_arguments; ++i) {
      separator();
      variable();
    }
    out_ += '\n';
  }

  // A name for a label macro to place: fresh each time, or drawn from the pool.
  void placed_label() {
    std::uint64_t id;
    if (!reuse_) {
      id = fresh_labels_++;
    } else {
      if (pool_.empty()) {
        for (std::size_t i = 0; i < kPoolSize; ++i) pool_.push_back({fresh_labels_++, 0});
      }
      Slot& slot = pool_[random_.below(static_cast<unsigned>(kPoolSize))];
      id = slot.id;
      if (++slot.placements == kMaxPlacements) slot = {fresh_labels_++, 0};
    }
    out_ += 'R';
    out_ += std::to_string(id);
  }

  struct Slot {
    std::uint64_t id;
    int placements;
  };

  Random random_;
  bool reuse_;
  BufferedStdout writer_;
  std::string& out_ = writer_.out();
  std::uint64_t program_labels_ = 0;
  std::uint64_t fresh_labels_ = 0;
  std::vector<Slot> pool_;
};

bool write_definitions(std::uint64_t macros) {
  BufferedStdout writer;
  for (std::uint64_t i = 0; i < macros; ++i) {
    std::string name = "M" + std::to_string(i);
    writer.out() += "macro " + name + " X\nLOAD X\nmend " + name + "\n";
    writer.maybe_flush();
  }
  return writer.finish();
}

bool write_long_body(std::uint64_t lines) {
  BufferedStdout writer;
  writer.out() += "macro M X\n";
  for (std::uint64_t i = 0; i < lines; ++i) {
    writer.out() += "LOAD X\n";
    writer.maybe_flush();
  }
  writer.out() += "mend M\n";
  return writer.finish();
}

int usage() {
  std::fputs(
      "usage: gen_source N [--reuse] [--seed S] > file.asm\n"
      "       gen_source N --definitions | --long-body > file.asm\n",
      stderr);
  return 2;
}

bool parse_count(const char* text, std::uint64_t* value) {
  if (*text < '0' || *text > '9') return false;
  char* end = nullptr;
  *value = std::strtoull(text, &end, 10);
  return *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t lines = 0;
  std::uint64_t seed = 30;
  bool reuse = false;
  bool definitions = false;
  bool long_body = false;
  bool have_count = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--reuse") == 0) {
      reuse = true;
    } else if (std::strcmp(argv[i], "--definitions") == 0) {
      definitions = true;
    } else if (std::strcmp(argv[i], "--long-body") == 0) {
      long_body = true;
    } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      if (!parse_count(argv[++i], &seed)) return usage();
    } else if (!have_count && parse_count(argv[i], &lines)) {
      have_count = true;
    } else {
      return usage();
    }
  }
  if (!have_count || (definitions && long_body) || ((definitions || long_body) && reuse)) {
    return usage();
  }
  bool written = true;
  if (definitions) {
    written = write_definitions(lines);
  } else if (long_body) {
    written = write_long_body(lines);
  } else {
    Generator generator(seed ^ (reuse ? 0x5555ull : 0), reuse);
    written = generator.write(lines);
  }
  if (!written || std::fflush(stdout) != 0) {
    std::fputs("gen_source: write error\n", stderr);
    return 1;
  }
  return 0;
}
