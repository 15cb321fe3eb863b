// workspace/executeCommand: the commands the server offers the editor's
// menus, each taking the document (and the position) as its one argument,
// as a TextDocumentPositionParams.
#include "expansion_view.h"
#include "requests.h"

namespace m30::lsp {

const std::vector<std::string>& command_names() {
  static const std::vector<std::string> names = {std::string(kExpandCallCommand),
                                                 std::string(kShowOutputCommand)};
  return names;
}

json expand_call(Analysis& a, const Position& p) {
  ExpansionView v;
  if (!expansion_view(a, p, &v)) return nullptr;
  return {{"title", v.title}, {"text", v.text}};
}

json show_output(Analysis& a, const Limits& limits) {
  OutputView o = output_view(a, limits);
  json out = {{"title", o.view.title}, {"text", o.view.text}, {"errors", o.errors}};
  return out;
}

}  // namespace m30::lsp
