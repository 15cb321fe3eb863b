// Templates of macro bodies (rendered_body.h), made once and filled in for
// each call. A body gets one when every node up to its "mend" replays as an
// instruction line or as a call of a macro whose body gets one in turn: the
// nested calls are flattened into it, their arguments resolved to the
// outer call's arguments or to literal text.
//
// A template answers for the tables as they are: any new macro may change
// what a body node names, so all templates are dropped when the next
// definition begins. A macro's template is made at its second call, so a
// macro called once costs no more than before. What all templates hold is
// bounded, and so is each one; a body past a bound is expanded node by node.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rendered_body.h"
#include "tables.h"

namespace m30 {

struct BodyTemplate {
  std::uint32_t text_begin = 0;  // its literal text in the store
  std::uint32_t literal_bytes = 0;
  std::uint32_t pieces_begin = 0;
  std::uint32_t pieces_count = 0;
  std::uint64_t nodes = 0;   // nodes a node-by-node expansion takes, each "mend" included
  NodeIndex mend = kNoNode;  // the body's own "mend" node, the last one taken
  // The call must have at least max_reference arguments: a reference past
  // the call's count reads as literal text, which the template does not hold.
  std::uint8_t max_reference = 0;
  // Stack entries the nested calls take at most on top of the call's frame.
  std::uint8_t extra_entries = 0;
  std::array<std::uint32_t, 9> uses{};  // places of each argument in the text
};

class BodyTemplates {
 public:
  // Bounds: one template, and all templates made since the last definition.
  static constexpr std::size_t kMaxTemplateBytes = std::size_t{1} << 16;
  static constexpr std::size_t kMaxTemplatePieces = std::size_t{1} << 12;
  static constexpr std::size_t kMaxTemplateNodes = std::size_t{1} << 16;
  static constexpr std::size_t kMaxStoreBytes = std::size_t{1} << 22;
  static constexpr std::size_t kMaxStorePieces = std::size_t{1} << 18;

  // The template of the macro's body, or null: the body has none, or this
  // is the macro's first call since the last definition.
  const BodyTemplate* find(Tables& t, MNT& macro);

  // The template filled in with the call's arguments (at least
  // max_reference of them). Valid until the next find.
  RenderedBody fill(const BodyTemplate& tp, std::span<const std::string_view> arguments) const;

 private:
  // What a macro's template is in the current generation.
  struct Slot {
    std::uint32_t generation = UINT32_MAX;
    std::uint32_t state = kSeen;  // a template's place in templates_, or kSeen / kNone
  };
  static constexpr std::uint32_t kSeen = UINT32_MAX - 1;  // called once, nothing made
  static constexpr std::uint32_t kNone = UINT32_MAX;      // the body has no template

  // Where an argument of a flattened call comes from: argument `outer` of
  // the outer call, or literal text.
  struct Source {
    std::uint8_t outer = 0;
    std::string_view literal;
  };
  class Builder;

  std::uint32_t generation_ = UINT32_MAX;
  std::vector<Slot> slots_;  // by MNT::rendered - 1
  std::vector<BodyTemplate> templates_;
  std::string text_;
  std::vector<TemplatePiece> pieces_;
};

}  // namespace m30
