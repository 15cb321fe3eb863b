// A tight one-thread pass over a macro_30 source, written only to say how
// fast a single pass on this machine can make aa.yy: the yardstick of
// bench/targets.sh, which checks that its aa.yy is macro_30's byte for byte.
//
//   tight_pass SOURCE OUTPUT
//
// It does what macro_30 does for a source without diagnostics that keeps to
// the common forms: definitions before ".code" of at most four parameters,
// bodies of instructions, label placements and calls of earlier macros with
// parameters for arguments; plain lines, program labels, comments and blank
// lines. Anything else (a line macro_30 would report or cut, a carriage
// return, a Ctrl-Z, a literal argument in a body's call...) it refuses:
// status 3, and OUTPUT removed. It keeps none of macro_30's front-end
// duties (no events, no origins, no messages).
//
// How it goes fast, as the fastest text tools do: the source is read into a
// page-aligned buffer 1 MiB at a time; lines are found with memchr and
// tokens with a table of byte classes; names are folded into 16-byte keys
// (15 bytes and the length) in open-addressing tables, so a lookup compares
// two words; each body is compiled once, at its definition, into a flat list
// of steps over pre-rendered CRLF text (literal runs, argument slots, label
// placements), nested calls flattened into it; the output goes to one
// buffer written when full.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void refuse(const char* why) {
  std::fprintf(stderr, "tight_pass: refused: %s\n", why);
  throw 3;
}

// --- bytes -------------------------------------------------------------------

enum : unsigned char { kPlain = 0, kSep = 1 };
struct Classes {
  unsigned char c[256] = {};
  constexpr Classes() {
    c[static_cast<unsigned char>(' ')] = kSep;
    c[static_cast<unsigned char>('\t')] = kSep;
    c[static_cast<unsigned char>(',')] = kSep;
    c[static_cast<unsigned char>('\n')] = kSep;
  }
};
constexpr Classes kClasses;

inline bool is_sep(char ch) {
  return kClasses.c[static_cast<unsigned char>(ch)] == kSep;
}
inline char upper(char ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch;
}

// Bit i of a block's separator map is set when byte i of the block is a
// separator; so is bit i of its line feed map for a line feed. Made 64 bytes
// a step; the bytes after the block's end must be readable (zeros).
// bad: set when the block holds a carriage return or a Ctrl-Z.
void classify(const char* base, std::size_t n, std::uint64_t* sep, std::uint64_t* nl, bool* bad) {
  std::size_t words = (n + 63) / 64;
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'), comma = _mm_set1_epi8(','),
                lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), eof = _mm_set1_epi8(0x1a);
  __m128i odd = _mm_setzero_si128();
  for (std::size_t w = 0; w < words; ++w) {
    std::uint64_t s = 0, l = 0;
    for (int q = 0; q < 4; ++q) {
      __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + w * 64 + q * 16));
      __m128i is_lf = _mm_cmpeq_epi8(x, lf);
      __m128i is_sep = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, space), _mm_cmpeq_epi8(x, tab)),
                                    _mm_or_si128(_mm_cmpeq_epi8(x, comma), is_lf));
      odd = _mm_or_si128(odd, _mm_or_si128(_mm_cmpeq_epi8(x, cr), _mm_cmpeq_epi8(x, eof)));
      s |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(is_sep))) << (q * 16);
      l |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(is_lf))) << (q * 16);
    }
    sep[w] = s;
    nl[w] = l;
  }
  *bad = _mm_movemask_epi8(odd) != 0;
#else
  bool odd = false;
  for (std::size_t w = 0; w < words; ++w) {
    std::uint64_t s = 0, l = 0;
    for (unsigned i = 0; i < 64; ++i) {
      char ch = base[w * 64 + i];
      s |= static_cast<std::uint64_t>(is_sep(ch)) << i;
      l |= static_cast<std::uint64_t>(ch == '\n') << i;
      odd |= ch == '\r' || ch == 0x1a;
    }
    sep[w] = s;
    nl[w] = l;
  }
  *bad = odd;
#endif
}

// The first set bit at or after i of a map that has one.
inline std::size_t next_set(const std::uint64_t* map, std::size_t i) {
  std::uint64_t w = map[i >> 6] >> (i & 63);
  while (w == 0) {
    i = (i | 63) + 1;
    w = map[i >> 6];
  }
  return i + static_cast<std::size_t>(__builtin_ctzll(w));
}
// The first clear bit at or after i.
inline std::size_t next_clear(const std::uint64_t* map, std::size_t i) {
  std::uint64_t w = ~map[i >> 6] >> (i & 63);
  while (w == 0) {
    i = (i | 63) + 1;
    w = ~map[i >> 6];
  }
  return i + static_cast<std::size_t>(__builtin_ctzll(w));
}

// The tokens of one line, taken one by one: bytes [pos, end) of the block,
// end just past the line's line feed.
struct Tokens {
  const char* base;
  const std::uint64_t* sep;
  std::size_t pos;
  std::size_t end;
  std::string_view next() {
    std::size_t b = next_clear(sep, pos);
    if (b >= end) {
      pos = end;
      return {base + end, 0};  // at readable bytes, as every token is
    }
    pos = next_set(sep, b);
    if (pos - b > 19) refuse("a token longer than 19 characters");
    return {base + b, pos - b};
  }
};

bool equal_folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}
inline bool is_comment(std::string_view t) {
  return !t.empty() && t[0] == ';';
}

// --- 16-byte keys in open-addressing tables -----------------------------------

struct Key {
  std::uint64_t lo = 0, hi = 0;
  bool operator==(const Key&) const = default;
};

// The name folded to upper case, 15 bytes at most and its length in the last.
Key key_of(std::string_view name) {
  if (name.size() > 15) refuse("a name longer than 15 characters");
  unsigned char b[16] = {};
  for (std::size_t i = 0; i < name.size(); ++i) b[i] = static_cast<unsigned char>(upper(name[i]));
  b[15] = static_cast<unsigned char>(name.size());
  Key k;
  std::memcpy(&k.lo, b, 8);
  std::memcpy(&k.hi, b + 8, 8);
  return k;
}

// The same key, for a name followed by at least 16 readable bytes: two loads,
// a mask and the letters folded 8 at a time.
inline Key fast_key_of(std::string_view name) {
  std::size_t n = name.size();
  if (n > 15) refuse("a name longer than 15 characters");
  std::uint64_t lo, hi;
  std::memcpy(&lo, name.data(), 8);
  std::memcpy(&hi, name.data() + 8, 8);
  lo &= n >= 8 ? ~0ull : (1ull << (8 * n)) - 1;
  hi &= n <= 8 ? 0 : (1ull << (8 * (n - 8))) - 1;
  auto fold = [](std::uint64_t x) {
    constexpr std::uint64_t ones = 0x0101010101010101ull, high = 0x8080808080808080ull;
    std::uint64_t h = x & ~high;
    std::uint64_t from_a = h + ones * (0x80 - 'a');
    std::uint64_t past_z = h + ones * (0x80 - 'z' - 1);
    std::uint64_t lower = (from_a ^ past_z) & ~x & high;
    return x ^ (lower >> 2);
  };
  Key k;
  k.lo = fold(lo);
  k.hi = fold(hi) | static_cast<std::uint64_t>(n) << 56;
  return k;
}

inline std::size_t hash_of(Key k) {
  std::uint64_t h = (k.lo ^ (k.hi * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
  return static_cast<std::size_t>(h ^ (h >> 29));
}

// Key -> V. The empty key (all zero) marks a free slot: no name is empty here.
template <class V>
class FlatTable {
 public:
  FlatTable() { slots_.resize(1024); }
  // The value for k, or null.
  V* find(Key k) {
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash_of(k) & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.key == k) return &s.value;
      if (s.key == Key{}) return nullptr;
    }
  }
  void prefetch(Key k) const { __builtin_prefetch(&slots_[hash_of(k) & (slots_.size() - 1)], 1); }
  template <class F>
  void for_each_key(F f) const {
    for (const Slot& s : slots_) {
      if (!(s.key == Key{})) f(s.key);
    }
  }
  // Inserts k (absent) with v.
  void insert(Key k, V v) {
    if (2 * (size_ + 1) > slots_.size()) grow();
    place(k, v);
    ++size_;
  }

 private:
  struct Slot {
    Key key;
    V value;
  };
  void place(Key k, V v) {
    std::size_t mask = slots_.size() - 1;
    std::size_t i = hash_of(k) & mask;
    while (!(slots_[i].key == Key{})) i = (i + 1) & mask;
    slots_[i] = {k, v};
  }
  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& s : old) {
      if (!(s.key == Key{})) place(s.key, s.value);
    }
  }
  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

// The label table: most lookups are of names not there yet, and the table
// outgrows the caches. A blocked Bloom filter (one word a lookup, 8 to 16
// bits a name) turns most of them away without touching the table, and new
// names wait in a batch of 16, their slots prefetched, before they go in.
class LabelTable {
  // Open addressing over 16-byte slots: a label name has at most 14 bytes,
  // so byte 14 of its key is free, and holds the suffix counter.
  class Slots {
   public:
    static constexpr std::uint64_t kCounter = 0xFFull << 48;
    Slots() { slots_.resize(1024); }
    char* find(Key k) {
      std::size_t mask = slots_.size() - 1;
      for (std::size_t i = hash_of(k) & mask;; i = (i + 1) & mask) {
        Key& s = slots_[i];
        if (s.lo == k.lo && (s.hi & ~kCounter) == k.hi) return counter(s);
        if (s == Key{}) return nullptr;
      }
    }
    void insert(Key k, char v) {
      if (4 * (size_ + 1) > 3 * slots_.size()) grow();
      place(Key{k.lo, k.hi | static_cast<std::uint64_t>(static_cast<unsigned char>(v)) << 48});
      ++size_;
    }
    void prefetch(Key k) const { __builtin_prefetch(&slots_[hash_of(k) & (slots_.size() - 1)], 1); }
    template <class F>
    void for_each_key(F f) const {
      for (const Key& s : slots_) {
        if (!(s == Key{})) f(Key{s.lo, s.hi & ~kCounter});
      }
    }

   private:
    static char* counter(Key& s) { return reinterpret_cast<char*>(&s.hi) + 6; }
    void place(Key k) {
      std::size_t mask = slots_.size() - 1;
      std::size_t i = hash_of(Key{k.lo, k.hi & ~kCounter}) & mask;
      while (!(slots_[i] == Key{})) i = (i + 1) & mask;
      slots_[i] = k;
    }
    void grow() {
      std::vector<Key> old(slots_.size() * 2);
      old.swap(slots_);
      for (const Key& s : old) {
        if (!(s == Key{})) place(s);
      }
    }
    std::vector<Key> slots_;
    std::size_t size_ = 0;
  };

 public:
  // The suffix counter of the name, or null.
  char* find(Key k) {
    if (!may_hold(k)) return nullptr;
    if (char* v = table_.find(k)) return v;
    for (std::size_t i = 0; i < waiting_; ++i) {
      if (batch_[i].key == k) return &batch_[i].value;
    }
    return nullptr;
  }
  void insert(Key k, char v) {
    if (k.hi >> 48 & 0xFF) refuse("a label name of 15 bytes");
    if ((++size_) * 8 > filter_.size() * 64) grow_filter();
    set_bits(k);
    table_.prefetch(k);
    batch_[waiting_++] = {k, v};
    if (waiting_ == kBatch) {
      for (const Waiting& w : batch_) table_.insert(w.key, w.value);
      waiting_ = 0;
    }
  }

 private:
  static constexpr std::size_t kBatch = 16;
  struct Waiting {
    Key key;
    char value;
  };
  struct Place {
    std::size_t word;
    std::uint64_t bits;
  };
  Place place(Key k) const {
    std::uint64_t h = (k.lo ^ (k.hi * 0xC2B2AE3D27D4EB4Full)) * 0x9E3779B97F4A7C15ull;
    return {static_cast<std::size_t>(h >> 40) & (filter_.size() - 1),
            std::uint64_t{1} << (h >> 20 & 63) | std::uint64_t{1} << (h >> 26 & 63)};
  }
  bool may_hold(Key k) const {
    Place p = place(k);
    return (filter_[p.word] & p.bits) == p.bits;
  }
  void set_bits(Key k) {
    Place p = place(k);
    filter_[p.word] |= p.bits;
  }
  void grow_filter() {
    filter_.assign(filter_.size() * 2, 0);
    table_.for_each_key([this](Key k) { set_bits(k); });
    for (std::size_t i = 0; i < waiting_; ++i) set_bits(batch_[i].key);
  }
  Slots table_;
  std::vector<std::uint64_t> filter_ = std::vector<std::uint64_t>(64);
  Waiting batch_[kBatch];
  std::size_t waiting_ = 0;
  std::size_t size_ = 0;
};

// --- output ------------------------------------------------------------------

class Output {
 public:
  explicit Output(int fd) : fd_(fd) {
    if (posix_memalign(reinterpret_cast<void**>(&buf_), 4096, kSize + kSlack) != 0) {
      refuse("no memory");
    }
  }
  ~Output() { std::free(buf_); }
  // Room for n more bytes (n <= kSlack).
  char* room(std::size_t n) {
    if (used_ + n > kSize) flush();
    return buf_ + used_;
  }
  void commit(std::size_t n) { used_ += n; }
  void put(std::string_view s) {
    if (s.size() > kSlack) refuse("text too long");
    std::memcpy(room(s.size()), s.data(), s.size());
    used_ += s.size();
  }
  void flush() {
    std::size_t done = 0;
    while (done < used_) {
      ssize_t w = ::write(fd_, buf_ + done, used_ - done);
      if (w <= 0) refuse("write error");
      done += static_cast<std::size_t>(w);
    }
    used_ = 0;
  }

 private:
  static constexpr std::size_t kSize = std::size_t{1} << 20;
  static constexpr std::size_t kSlack = 4096;
  int fd_;
  char* buf_ = nullptr;
  std::size_t used_ = 0;
};

// --- macros ------------------------------------------------------------------

// One step of a compiled body. Values are the texts a call works with: 0 to
// n - 1 the call's arguments, then one per label placement in the flattened
// body. A frame of the body (the call itself, or a call nested in it) reads
// its parameters through a map to values, which a placement rewrites for the
// rest of that frame.
struct Step {
  enum Kind : std::uint8_t { literal, value, place } kind;
  std::uint32_t a = 0;  // literal: offset in text; value: the value; place: the value passed
  std::uint32_t b = 0;  // literal: length; place: the value it makes
};

struct Macro {
  std::string name;
  int params = 0;
  std::string param[4];
  // The body as recorded: per line, kind (0 instruction, 1 call, 2 label),
  // mnemonic, operands (a parameter's position as "#n").
  struct Line {
    int kind = 0;
    std::string mnemonic;
    std::vector<std::string> operands;
  };
  std::vector<Line> body;
  // Compiled at the first call.
  std::string text;
  std::vector<Step> steps;
  std::uint32_t values = 0;  // the call's arguments and the placements
  bool compiled = false;
};

class Pass {
 public:
  explicit Pass(Output& out) : out_(out) {
    for (const char* k :
         {"ADD", "SUB", "MULT", "JMP", "JNEG", "JPOS", "JZ", "LOAD", "STORE", "READ", "WRITE",
          "STOP", "CALL", "RET", "ORG", "CONST", "DB", "ENDP", "END"}) {
      keywords_.insert(key_of(k), 1);
    }
    out_.put(" ");
  }

  // The line of bytes [b, e) of the block at base, its line feed at e - 1.
  void line(const char* base, const std::uint64_t* sep, std::size_t b, std::size_t e) {
    if (e - b > 79) refuse("a line longer than 78 characters");
    Tokens t{base, sep, b, e};
    std::string_view first = t.next();
    if (is_comment(first)) return;
    if (open_) return body_line(first, t);
    if (first.size() == 5 && equal_folded(first, ".code")) code_ = true;
    if (first.size() == 4 && equal_folded(first, "mend")) refuse("mend outside a definition");
    if (first.size() == 5 && equal_folded(first, "macro")) return header(t);
    if (!first.empty() && first.size() <= 15) {
      if (int* m = macros_by_name_.find(fast_key_of(first))) return call(macros_[*m], t);
    }
    if (!first.empty() && first.back() == ':') return program_label(first, t);
    std::string_view operand = t.next();
    // Tokens are at most 19 bytes, and 32 more are readable after each.
    std::size_t n = first.size() + operand.size() + 4;
    char* p = out_.room(80);
    std::memcpy(p, first.data(), 32);
    p += first.size();
    std::memcpy(p, "\t\t", 2);
    std::memcpy(p + 2, operand.data(), 32);
    std::memcpy(p + 2 + operand.size(), "\r\n", 2);
    out_.commit(n);
  }

 private:
  void header(Tokens& t) {
    if (code_ || called_) refuse("a definition after .code or a call");
    std::string_view name = t.next();
    if (name.empty() || is_comment(name) || name.size() > 14) refuse("a macro name");
    Key k = key_of(name);
    if (keywords_.find(k) || macros_by_name_.find(k)) refuse("a keyword or a name taken");
    Macro m;
    m.name = name;
    for (std::string_view p = t.next(); !p.empty() && !is_comment(p); p = t.next()) {
      if (m.params == 4 || p.size() > 5) refuse("a parameter list");
      m.param[m.params++] = p;
    }
    macros_.push_back(std::move(m));
    open_ = true;
  }

  // "#n" for a parameter of the open macro, else the token.
  std::string operand_of(const Macro& m, std::string_view token) {
    for (int i = 0; i < m.params; ++i) {
      if (equal_folded(m.param[i], token)) return "#" + std::to_string(i + 1);
    }
    return std::string(token);
  }

  void body_line(std::string_view first, Tokens& t) {
    Macro& m = macros_.back();
    if (first.size() == 5 && equal_folded(first, ".code")) refuse(".code in a definition");
    if (first.size() == 5 && equal_folded(first, "macro")) refuse("a header in a definition");
    Macro::Line l;
    if (!first.empty() && first.back() == ':') {
      l.kind = 2;
      l.mnemonic = first.substr(0, first.size() - 1);
      std::string slot = operand_of(m, l.mnemonic);
      if (slot[0] != '#' || l.mnemonic.empty()) refuse("a label that is no parameter");
      std::string_view more = t.next();
      if (!more.empty() && !is_comment(more)) refuse("a label with more on its line");
      l.operands.push_back(slot);
    } else if (first.size() == 4 && equal_folded(first, "mend")) {
      std::string_view name = t.next(), more = t.next();
      if (!equal_folded(name, m.name) || (!more.empty() && !is_comment(more))) {
        refuse("a mend line");
      }
      open_ = false;
      macros_by_name_.insert(key_of(m.name), static_cast<int>(macros_.size() - 1));
      return;
    } else if (int* callee = first.size() <= 15 ? macros_by_name_.find(key_of(first)) : nullptr) {
      l.kind = 1;
      l.mnemonic = first;
      for (std::string_view a = t.next(); !a.empty() && !is_comment(a); a = t.next()) {
        std::string slot = operand_of(m, a);
        if (slot[0] != '#' || l.operands.size() == 5) refuse("a literal argument in a body");
        l.operands.push_back(slot);
      }
      if (static_cast<int>(l.operands.size()) != macros_[*callee].params) {
        refuse("a call with the wrong count");
      }
    } else {
      std::string_view operand = t.next(), more = t.next();
      if (!more.empty() && !is_comment(more)) refuse("an instruction with two operands");
      if (operand.empty() || is_comment(operand)) refuse("an instruction without operand");
      if (first.empty() || first.size() > 9) refuse("a mnemonic");
      l.mnemonic = first;
      l.operands.push_back(operand_of(m, operand));
    }
    m.body.push_back(std::move(l));
  }

  // The values a "#n" of a frame with `map` names.
  static std::uint32_t value_of(const std::string& slot, const std::vector<std::uint32_t>& map) {
    unsigned d = static_cast<unsigned>(slot[1] - '0');
    if (slot.size() != 2 || d < 1 || d > map.size()) refuse("a reference to no argument");
    return map[d - 1];
  }

  void literal(Macro& m, std::string_view s) {
    if (!m.steps.empty() && m.steps.back().kind == Step::literal &&
        m.steps.back().a + m.steps.back().b == m.text.size()) {
      m.steps.back().b += static_cast<std::uint32_t>(s.size());
    } else {
      m.steps.push_back({Step::literal, static_cast<std::uint32_t>(m.text.size()),
                         static_cast<std::uint32_t>(s.size())});
    }
    m.text += s;
  }

  // Flattens body into m's steps for a frame whose parameters are the values
  // in map.
  void flatten(Macro& m, const Macro& body, std::vector<std::uint32_t> map, int depth) {
    if (depth > 16) refuse("calls nested too deep");
    for (const Macro::Line& l : body.body) {
      if (l.kind == 0) {
        if (macros_by_name_.find(key_of(l.mnemonic))) refuse("a body line naming a later macro");
        literal(m, l.mnemonic);
        literal(m, "\t\t");
        const std::string& op = l.operands[0];
        if (body.params > 0 && op.size() >= 2 && op[0] == '#') {
          m.steps.push_back({Step::value, value_of(op, map), 0});
        } else {
          literal(m, op);
        }
        literal(m, "\r\n");
      } else if (l.kind == 2) {
        std::uint32_t passed = value_of(l.operands[0], map);
        std::uint32_t made = m.values++;
        m.steps.push_back({Step::place, passed, made});
        map[static_cast<unsigned>(l.operands[0][1] - '1')] = made;
        m.steps.push_back({Step::value, made, 0});
        literal(m, ":\r\n");
      } else {
        const Macro& callee = macros_[*macros_by_name_.find(key_of(l.mnemonic))];
        std::vector<std::uint32_t> inner;
        for (const std::string& op : l.operands) inner.push_back(value_of(op, map));
        flatten(m, callee, std::move(inner), depth + 1);
      }
    }
  }

  void compile(Macro& m) {
    std::vector<std::uint32_t> map;
    for (int i = 0; i < m.params; ++i) map.push_back(static_cast<std::uint32_t>(i));
    m.values = static_cast<std::uint32_t>(m.params);
    flatten(m, m, std::move(map), 0);
    if (m.text.size() > (1u << 20)) refuse("a body too long");
    m.text.append(64, '\0');
  }

  void call(Macro& m, Tokens& t) {
    // Compiled at its first call, when every macro its body may name on
    // replay is defined: none is defined after a call.
    called_ = true;
    if (!m.compiled) {
      compile(m);
      m.compiled = true;
    }
    std::string_view* v = values_;
    if (m.values > kMaxValues) refuse("a body with too many placements");
    int n = 0;
    for (std::string_view a = t.next(); !a.empty() && !is_comment(a); a = t.next()) {
      if (n == m.params) refuse("a call with too many arguments");
      v[n++] = a;
    }
    if (n != m.params) refuse("a call with too few arguments");
    char* placed = placed_;
    const char* text = m.text.data();
    for (const Step& s : m.steps) {
      switch (s.kind) {
        case Step::literal: {
          // The text is padded: whole 32-byte moves may run past the step.
          char* p = out_.room(s.b + 32);
          for (std::uint32_t k = 0; k < s.b; k += 32) std::memcpy(p + k, text + s.a + k, 32);
          out_.commit(s.b);
          break;
        }
        case Step::value: {
          std::string_view x = v[s.a];
          std::memcpy(out_.room(32), x.data(), 32);
          out_.commit(x.size());
          break;
        }
        case Step::place: {
          std::string_view passed = v[s.a];
          v[s.b] = place_label(passed, placed);
          placed += 16;
          break;
        }
      }
    }
  }

  // Places a label passed to a body; its name as placed is written at `room`
  // when it takes a suffix.
  std::string_view place_label(std::string_view passed, char* room) {
    if (passed.empty() || passed.size() > 13) refuse("a placed label's length");
    Key k = fast_key_of(passed);
    if (char* used = labels_.find(k)) {
      if (*used == 'z') refuse("a label placed too often");
      ++*used;
      std::memcpy(room, passed.data(), passed.size());
      room[passed.size()] = *used;
      std::string_view name{room, passed.size() + 1};
      Key named = fast_key_of(name);
      if (!labels_.find(named)) labels_.insert(named, '`');
      return name;
    }
    labels_.insert(k, '`');
    return passed;
  }

  void program_label(std::string_view first, Tokens& t) {
    std::string_view more = t.next();
    if (!more.empty() && !is_comment(more)) refuse("a label with more on its line");
    std::string_view name = first.substr(0, first.size() - 1);
    if (name.empty() || name.size() > 14) refuse("a program label's length");
    Key k = fast_key_of(name);
    if (labels_.find(k)) refuse("a label placed twice");
    labels_.insert(k, '`');
    char* p = out_.room(64);
    std::memcpy(p, first.data(), 32);
    std::memcpy(p + first.size(), "\r\n", 2);
    out_.commit(first.size() + 2);
  }

  static constexpr std::uint32_t kMaxValues = 256;
  Output& out_;
  FlatTable<int> keywords_;
  FlatTable<int> macros_by_name_;
  LabelTable labels_;  // the name placed -> its suffix counter
  std::vector<Macro> macros_;
  bool open_ = false;
  bool code_ = false;
  bool called_ = false;
  std::string_view values_[kMaxValues];
  char placed_[kMaxValues * 16 + 64] = {};  // 16 bytes a placement, and room for 32-byte moves
};

int run(const char* source, const char* output) {
  int in = ::open(source, O_RDONLY);
  if (in < 0) refuse("cannot open the source");
  int out_fd = ::open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out_fd < 0) refuse("cannot open the output");
  Output out(out_fd);
  Pass pass(out);
  constexpr std::size_t kRead = std::size_t{1} << 20;
  constexpr std::size_t kCarry = 4096;  // room before the block for a line cut by it
  constexpr std::size_t kPad = 128;     // zeros after it, for whole-word loads
  char* block = nullptr;
  if (posix_memalign(reinterpret_cast<void**>(&block), 4096, kCarry + kRead + kPad) != 0) {
    refuse("no memory");
  }
  std::vector<std::uint64_t> sep((kCarry + kRead + kPad) / 64 + 1);
  std::vector<std::uint64_t> nl(sep.size());
  char* data = block + kCarry;  // page-aligned: read(2) copies fastest there
  std::size_t carry = 0;        // bytes of a cut line, just before data
  for (;;) {
    ssize_t got = ::read(in, data, kRead);
    if (got < 0) refuse("read error");
    if (got == 0) {
      if (carry > 0) refuse("a last line without a line feed");
      break;
    }
    char* base = data - carry;
    std::size_t n = carry + static_cast<std::size_t>(got);
    std::memset(base + n, 0, kPad);
    bool bad = false;
    classify(base, n, sep.data(), nl.data(), &bad);
    if (bad) refuse("a carriage return or a Ctrl-Z");
    // The bits past n are zero in nl: the pad holds no line feed.
    std::size_t start = 0;
    for (std::size_t w = 0; w * 64 < n; ++w) {
      for (std::uint64_t bits = nl[w]; bits != 0; bits &= bits - 1) {
        std::size_t end = w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits)) + 1;
        pass.line(base, sep.data(), start, end);
        start = end;
      }
    }
    carry = n - start;
    if (carry > 78) refuse("a line longer than 78 characters");
    std::memmove(data - carry, base + start, carry);
  }
  out.flush();
  std::free(block);
  ::close(in);
  if (::close(out_fd) != 0) refuse("write error");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: tight_pass SOURCE OUTPUT\n", stderr);
    return 2;
  }
  try {
    return run(argv[1], argv[2]);
  } catch (int status) {
    ::unlink(argv[2]);
    return status;
  }
}
