#include "body_templates.h"

#include <algorithm>

#include "line_shapes.h"
#include "stack_30.h"

namespace m30 {

// Walks a body the way the pass replays it node by node (node_replay) and
// writes what each node puts out into the store. It gives up on a label (a placement
// depends on the label table), a body that runs off the table, and anything
// past the bounds.
class BodyTemplates::Builder {
 public:
  Builder(BodyTemplates& store, Tables& t) : store_(store), t_(t) {
    tp_.text_begin = static_cast<std::uint32_t>(store.text_.size());
    tp_.pieces_begin = static_cast<std::uint32_t>(store.pieces_.size());
  }

  // The template of the macro's body for a call of its own, or false, with
  // the store as it was.
  bool build(const MNT& macro, BodyTemplate* out) {
    std::array<Source, 10> outer{};
    for (std::uint8_t d = 1; d <= 9; ++d) outer[d].outer = d;
    bool ok = walk(macro, outer, kOuterCall, 0, &tp_.mend);
    if (ok) {
      end_piece(0);
      ok = within_bounds();
    }
    if (!ok) {
      store_.text_.resize(tp_.text_begin);
      store_.pieces_.resize(tp_.pieces_begin);
      return false;
    }
    tp_.literal_bytes = static_cast<std::uint32_t>(store_.text_.size() - tp_.text_begin);
    tp_.pieces_count = static_cast<std::uint32_t>(store_.pieces_.size() - tp_.pieces_begin);
    store_.text_.append(kLiteralSlack, '\0');  // what a 16-byte move may read past the end
    *out = tp_;
    return true;
  }

 private:
  // A count of arguments not known until the call: the outer call's.
  static constexpr int kOuterCall = -1;

  // sources: what the body's positional references stand for; count: the
  // arguments its call has (kOuterCall for the outer body, where a reference
  // is the outer call's own); entries: what the nested calls around it take.
  bool walk(const MNT& macro, const std::array<Source, 10>& sources, int count, int entries,
            NodeIndex* mend) {
    for (NodeIndex i = macro.pointer_to_mdt; i != kNoNode; i = next_node(t_, i)) {
      const macro_def_table& node = node_at(t_, i);
      if (++tp_.nodes > kMaxTemplateNodes || !within_bounds()) return false;
      MNT* callee = nullptr;
      switch (node_replay(t_, node, &callee)) {
        case NodeReplay::mend:
          *mend = i;
          return true;
        case NodeReplay::call:
          if (!nested_call(node, *callee, sources, count, entries)) return false;
          break;
        case NodeReplay::label:
          return false;
        case NodeReplay::instruction:
          instruction(node, sources, count);
          break;
      }
    }
    return false;
  }

  // A call replayed from the body: a resume entry, one per argument, the
  // count; its arguments are what the pass would push. Nested calls that
  // take the whole stack leave no entry for the outer call: such a template
  // could never be used.
  bool nested_call(const macro_def_table& call, const MNT& callee,
                   const std::array<Source, 10>& sources, int count, int entries) {
    std::array<Source, 10> passed{};
    int n = 0;
    for (TextId slot : operand_slots(t_, call)) {
      std::string_view operand = t_.text(slot);
      if (operand.empty()) continue;
      ++n;
      if (n <= 9) passed[static_cast<std::size_t>(n)] = resolve(operand, sources, count);
    }
    int taken = entries + 1 + n + 1;
    if (taken >= ParameterStack::kMaxEntries) return false;
    tp_.extra_entries = static_cast<std::uint8_t>(std::max<int>(tp_.extra_entries, taken));
    NodeIndex ignored;
    return walk(callee, passed, n, taken, &ignored);
  }

  void instruction(const macro_def_table& node, const std::array<Source, 10>& sources, int count) {
    std::string_view operand = m30::operand(t_, node);
    Source source = node.replay_reference != 0
                        ? reference(node.replay_reference, operand, sources, count)
                        : Source{0, operand};
    std::string& text = store_.text_;
    text += mneumonic(t_, node);
    text += kOperandSeparator;
    if (source.outer != 0) {
      end_piece(source.outer);
    } else {
      text += source.literal;
    }
    text += '\n';
  }

  // An operand passed on: the argument its reference names, or itself.
  Source resolve(std::string_view operand, const std::array<Source, 10>& sources, int count) {
    int d = reference_digit(operand);
    return d != 0 ? reference(d, operand, sources, count) : Source{0, operand};
  }

  Source reference(int d, std::string_view operand, const std::array<Source, 10>& sources,
                   int count) {
    if (count == kOuterCall) {
      // The outer call's argument d, which it must have.
      tp_.max_reference = static_cast<std::uint8_t>(std::max<int>(tp_.max_reference, d));
      return sources[static_cast<std::size_t>(d)];
    }
    return d <= count ? sources[static_cast<std::size_t>(d)] : Source{0, operand};
  }

  // Closes the literal piece written since the last one, followed by
  // argument `outer` (0: none).
  void end_piece(std::uint8_t outer) {
    std::uint32_t written = static_cast<std::uint32_t>(store_.text_.size() - tp_.text_begin);
    store_.pieces_.push_back({written - piece_start_, outer});
    piece_start_ = written;
    if (outer != 0) ++tp_.uses[outer - 1u];
  }

  bool within_bounds() const {
    return store_.text_.size() - tp_.text_begin <= kMaxTemplateBytes &&
           store_.pieces_.size() - tp_.pieces_begin <= kMaxTemplatePieces &&
           store_.text_.size() <= kMaxStoreBytes && store_.pieces_.size() <= kMaxStorePieces;
  }

  BodyTemplates& store_;
  Tables& t_;
  BodyTemplate tp_;
  std::uint32_t piece_start_ = 0;  // where the open literal piece began, from text_begin
};

const BodyTemplate* BodyTemplates::find(Tables& t, MNT& macro) {
  auto now = static_cast<std::uint32_t>(t.mnt_index);
  if (now != generation_) {
    generation_ = now;
    templates_.clear();
    text_.clear();
    pieces_.clear();
  }
  if (macro.rendered == 0) {
    slots_.emplace_back();
    macro.rendered = static_cast<std::uint32_t>(slots_.size());
  }
  Slot& slot = slots_[macro.rendered - 1];
  if (slot.generation != now) {
    slot = {now, kSeen};
    return nullptr;
  }
  if (slot.state == kSeen) {
    BodyTemplate tp;
    if (Builder(*this, t).build(macro, &tp)) {
      slot.state = static_cast<std::uint32_t>(templates_.size());
      templates_.push_back(tp);
    } else {
      slot.state = kNone;
    }
  }
  return slot.state == kNone ? nullptr : &templates_[slot.state];
}

RenderedBody BodyTemplates::fill(const BodyTemplate& tp,
                                 std::span<const std::string_view> arguments) const {
  std::size_t size = tp.literal_bytes;
  for (std::size_t d = 0; d < tp.max_reference; ++d) size += tp.uses[d] * arguments[d].size();
  return {.text = std::string_view(text_).substr(tp.text_begin, tp.literal_bytes),
          .pieces = std::span(pieces_).subspan(tp.pieces_begin, tp.pieces_count),
          .arguments = arguments,
          .size = size};
}

}  // namespace m30
