// The diagnostics of a definition still being typed. A header without its
// "mend" takes every line after it into its body, and each of them then
// raises an error of its own (a label that is no parameter, ".code" without
// operand), none of which says what is wrong. So the diagnostics of a body's
// lines wait for its "mend": told when it comes, left out when the source
// ends first (the open-definition warning says so and how many), and left
// out, with those of the calls of the macros it took in, when the body runs
// into the next definition's header (then told once, at the open header).
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "protocol.h"

namespace m30::lsp {

class OpenDefinitions {
 public:
  // The header of a definition on pass line n.
  void header(long n);
  // Its "mend": the diagnostics that waited are appended to out.
  void closed(json& out);
  // A diagnostic of pass line n (0 for a line replayed from a body): to out,
  // kept back, or dropped.
  void add(json d, long n, json& out);
  // A header inside the open definition, defining `name`:
  // what waited is told, and from here to its "mend" nothing is.
  void ran_into(std::string_view name, json& out);
  // Whether a warning about a line that names `word` first is one the
  // definition running on caused: a call of a macro it took in.
  bool caused(std::string_view word) const;
  // How many diagnostics wait.
  std::size_t waiting() const { return waiting_.size(); }
  // The warning of the definition left open at the end, with what was left
  // out counted.
  json open_at_end(json warning);

 private:
  long header_ = 0;  // the pass line of the open definition's header; 0: none
  bool running_on_ = false;
  std::vector<json> waiting_;
  std::set<std::string> taken_in_;  // the names of the definitions taken in, in capitals
};

}  // namespace m30::lsp
