// How a line of a macro's body reads where the tables are shown (the listing,
// the playground's steps): the node as the definition table holds it, and
// the name of its kind.
#pragma once

#include <string>
#include <string_view>

#include "tables.h"

namespace m30 {

// Appends the node as stored: "LOAD #1", "ADDTO #3, #4", "#1:" (a label that
// is formal parameter 1), "mend MOVE".
void append_node_text(std::string& out, const Tables& t, const macro_def_table& node);

// "instruction", "call", "label" or "mend".
std::string_view node_kind_name(NodeKind kind);

}  // namespace m30
