#include "listing/node_text.h"

#include "line_shapes.h"

namespace m30 {

void append_node_text(std::string& out, const Tables& t, const macro_def_table& node) {
  if (node.kind == NodeKind::label) {
    std::string_view reference = operand(t, node);
    out.append(!reference.empty() ? reference : mneumonic(t, node));
    out.append(kLabelEnd);
    return;
  }
  out.append(mneumonic(t, node));
  bool first = true;
  for (TextId slot : operand_slots(t, node)) {
    std::string_view text = t.text(slot);
    if (text.empty()) continue;
    out.append(first ? " " : ", ");
    out.append(text);
    first = false;
  }
}

std::string_view node_kind_name(NodeKind kind) {
  switch (kind) {
    case NodeKind::instruction:
      return "instruction";
    case NodeKind::call:
      return "call";
    case NodeKind::label:
      return "label";
    case NodeKind::mend:
      return "mend";
  }
  return "";
}

}  // namespace m30
