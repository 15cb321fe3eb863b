// The requests that work on every occurrence of the thing under the cursor:
// document highlights, and rename with its prepare step.
#include "joined.h"
#include "occurrences.h"
#include "requests.h"

namespace m30::lsp {

namespace {

// DocumentHighlightKind.
constexpr int kReadHighlight = 2;
constexpr int kWriteHighlight = 3;

}  // namespace

json document_highlights(Analysis& a, const Position& p) {
  json found = json::array();
  Cursor c = cursor_at(a, p);
  if (c.token == nullptr) return found;
  for (const Occurrence& o : occurrences(a, *c.token)) {
    found.push_back(
        {{"range", to_json(o.range)}, {"kind", o.declaration ? kWriteHighlight : kReadHighlight}});
  }
  return found;
}

json prepare_rename(Analysis& a, const Position& p) {
  Cursor c = cursor_at(a, p);
  if (c.token == nullptr || !renamable(*c.token, a.tables())) return nullptr;
  if (c.token->text.starts_with('#')) return nullptr;
  return {{"range", to_json(token_range(a, c.line, *c.token))},
          {"placeholder", std::string(c.token->text)}};
}

json rename_edit(Analysis& a, const Position& p, std::string_view new_name, std::string* error) {
  Cursor c = cursor_at(a, p);
  if (c.token == nullptr) {
    *error = "nothing to rename here";
    return nullptr;
  }
  Renaming r = rename(a, *c.token, new_name);
  if (!r.error.empty()) {
    *error = r.error;
    return nullptr;
  }
  if (r.edits.empty()) {
    *error = joined({"'", c.token->text, "' names no macro, label or parameter"});
    return nullptr;
  }
  return {{"changes", {{a.uri(), text_edits(r.edits)}}}};
}

}  // namespace m30::lsp
