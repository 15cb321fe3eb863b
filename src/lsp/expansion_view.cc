#include "expansion_view.h"

#include <new>

#include "diagnostic_text.h"
#include "joined.h"
#include "memory_source.h"
#include "output_text.h"
#include "requests.h"

namespace m30::lsp {

namespace {

// The pass's output lines kept whole, with the errors counted instead of
// dropping the text as a run's output does.
class OutputKeeper final : public PassOutput {
 public:
  OutputKeeper() : PassOutput(false) {}
  void instruction_line(const Origin&, std::string_view mnemonic,
                        std::string_view operand) override {
    text.append_instruction(mnemonic, operand);
  }
  void label_line(const Origin&, std::string_view placed, std::string_view, long) override {
    text.append_label(placed);
  }
  void diagnostic(const Diagnostic&) override { ++errors; }
  void end_of_source(const SourceEnd&) override {}

  OutputText text{nullptr, LineEnd::lf};
  std::uint64_t errors = 0;
};

std::string file_name(const std::string& uri) {
  std::size_t slash = uri.find_last_of('/');
  return slash == std::string::npos ? uri : uri.substr(slash + 1);
}

}  // namespace

bool expansion_view(Analysis& a, const Position& p, ExpansionView* out) {
  Cursor c = cursor_at(a, p);
  if (c.line == 0 || c.tokens.empty() || c.tokens[0].kind != TokenKind::macro_name) return false;
  LineFacts facts = a.facts(c.line);
  const Expansion* e = facts.role == LineRole::call   ? a.expansion(facts.expansion)
                       : facts.role == LineRole::body ? a.expansion_of_node(facts.node)
                                                      : nullptr;
  if (e == nullptr) return false;
  const PassLine* line = a.map().line(e->source_line);
  ExpansionView v;
  std::string line_no = std::to_string(line != nullptr ? line->document_line + 1 : e->source_line);
  v.title = joined({"expansion of ", macro_name(a.tables(), macro_at(a.tables(), e->macro)),
                    " called at line ", line_no});
  std::uint32_t i = e->first_line;
  for (; i < e->end_line && i < a.lines_kept(); ++i)
    v.text.append(a.output_line(i)).push_back('\n');
  if (i < e->end_line) {
    v.text += "; ... " + std::to_string(e->end_line - i) + " more lines, past what is kept\n";
  }
  if (!e->ended) v.text += "; ... the analysis stopped inside this expansion\n";
  *out = std::move(v);
  return true;
}

OutputView output_view(const Analysis& a, const Limits& limits) {
  OutputView out;
  out.view.title = "aa.yy of " + file_name(a.uri());
  OutputKeeper keeper;
  MacroState state(keeper, PassOptions{.limits = limits});
  std::string stopped;
  try {
    MemorySource source(a.document().text());
    macro_process(state, source);
  } catch (const FatalStop& stop) {
    stopped =
        stop.kind == FatalKind::memory ? std::string("out of memory") : source_stop_text(stop);
  } catch (const std::bad_alloc&) {
    stopped = "out of memory";
  }
  out.view.text = keeper.text.str();
  out.errors = keeper.errors;
  if (!stopped.empty()) out.view.text += "; ... " + stopped + "; the text stops here\n";
  return out;
}

}  // namespace m30::lsp
