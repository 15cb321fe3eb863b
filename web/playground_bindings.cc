// The playground's entry for the page, through embind: run(bytes, name,
// warnings, utf8, crlfAsOne) gives one run as a plain object, steps(bytes,
// name, warnings, utf8, crlfAsOne) the steps of its pass for the Step mode,
// crlfParts() the bytes of its aa.yy and explanations() the --explain texts.
// Built only by scripts/build-web.sh (emscripten).
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "crlf.h"
#include "diagnostic_text.h"
#include "error_30.h"
#include "explanations.h"
#include "playground.h"
#include "source_lines.h"
#include "stack_30.h"
#include "step_recorder.h"

namespace {

using emscripten::val;
using m30::web::MessageKind;
using m30::web::PlaygroundRun;

// The last run, kept for the download of its aa.yy.
std::unique_ptr<PlaygroundRun> last_run;

const char* kind_name(MessageKind kind) {
  switch (kind) {
    case MessageKind::error:
      return "error";
    case MessageKind::note:
      return "note";
    case MessageKind::warning:
      return "warning";
    case MessageKind::fatal:
      return "fatal";
  }
  return "error";
}

// The start of text that a pane shows: all of it, or what fits in
// kTextShown bytes up to the end of a line.
std::string shown_part(const std::vector<std::string_view>& blocks, bool* cut) {
  std::string shown;
  *cut = false;
  for (std::string_view block : blocks) {
    if (shown.size() + block.size() > m30::web::kTextShown) {
      shown.append(block.substr(0, m30::web::kTextShown - shown.size()));
      std::size_t end = shown.rfind('\n');
      shown.resize(end == std::string::npos ? 0 : end + 1);
      *cut = true;
      break;
    }
    shown.append(block);
  }
  return shown;
}

// A copy of the values in a new typed array of the named kind.
template <class T>
val typed_array(const char* kind, const T* data, std::size_t size) {
  return val::global(kind).new_(emscripten::typed_memory_view(size, data));
}

// The bytes as a new Uint8Array: the texts the pass gives are bytes, and
// the page reads them in the source's own encoding.
val bytes_of(std::string_view text) {
  return typed_array("Uint8Array", reinterpret_cast<const unsigned char*>(text.data()),
                     text.size());
}

// The bytes of a Uint8Array.
std::string string_of(const val& bytes) {
  std::string text(bytes["length"].as<std::size_t>(), '\0');
  val(emscripten::typed_memory_view(text.size(), reinterpret_cast<unsigned char*>(text.data())))
      .call<void>("set", bytes);
  return text;
}

// The values as a new Int32Array (the page's sources have fewer lines, and
// its runs fewer nodes and frames, than 2^31).
template <class T>
val int32_array(const std::vector<T>& values) {
  std::vector<std::int32_t> narrow(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) narrow[i] = static_cast<std::int32_t>(values[i]);
  return typed_array("Int32Array", narrow.data(), narrow.size());
}

// A field of each item as a new Int32Array.
template <class Item, class Field>
val int32_field(const std::vector<Item>& items, Field field) {
  std::vector<std::int32_t> values(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    values[i] = static_cast<std::int32_t>(field(items[i]));
  }
  return typed_array("Int32Array", values.data(), values.size());
}

// {status, text, textCut, textSize, textLines,
//  messages: [{kind, text, line, column, number}], messagesLeftOut, errors, fatal,
//  listing, listingCut, lineStarts, origins, chains, places}. The texts
// (text, each message's text, fatal, listing, chains.macroNames) are
// Uint8Arrays of the pass's bytes; text is the start of aa.yy that the pane
// shows ("\n" line ends), textSize and textLines are those of all of it.
// A message's line and column are those it names (0: none).
// lineStarts[N - 1] is where line N of the source starts, in the characters
// of the editor that shows it (see EditorCount), and its last entry the
// source's end. origins[K] is the source line of the shown text's line K + 1. chains tells the body
// lines a line of an expansion came through: chains.frames[K] is the innermost call of line K + 1
// (-1 for none) and chains.nodes[K] its body node; a call f was made by chains.parent[f] (-1: from
// the source) of macro chains.macro[f] from the caller's node chains.callNode[f]; macro m is named
// by the m-th text of chains.macroNames (NUL after each) and its body starts at node
// chains.macroFirst[m]; node n was recorded from source line
// chains.nodeLines[n]. places gives, for the i-th error message, where its
// diagnostic was raised: places.lines[i] (the source line), places.from[i]
// and places.to[i] (the token, in the editor's characters from that line's
// start; equal when it names none) and places.bodyLines[i] (the source line
// of the body line being replayed, or 0).
val run(val source_bytes, std::string name, bool warnings, bool utf8, bool crlf_as_one) {
  last_run.reset();
  std::string source = string_of(source_bytes);
  m30::web::EditorCount count{.utf8 = utf8, .crlf_as_one = crlf_as_one};
  auto r = std::make_unique<PlaygroundRun>(
      m30::web::run_playground(source, {.name = name, .warnings = warnings, .count = count}));

  val result = val::object();
  result.set("status", r->status);
  bool cut = false;
  result.set("text", bytes_of(shown_part(r->text.blocks(), &cut)));
  result.set("textCut", cut);
  result.set("textSize", static_cast<double>(r->text.size()));
  result.set("textLines", static_cast<double>(r->text_lines));

  val messages = val::array();
  for (const m30::web::Message& m : r->messages) {
    val item = val::object();
    item.set("kind", std::string(kind_name(m.kind)));
    item.set("text", bytes_of(m.text));
    item.set("line", static_cast<double>(m.line_no));
    item.set("column", static_cast<double>(m.column));
    item.set("number", m.number);
    messages.call<void>("push", item);
  }
  result.set("messages", messages);
  result.set("messagesLeftOut", static_cast<double>(r->messages_left_out));
  result.set("errors", static_cast<double>(r->errors));
  result.set("fatal", bytes_of(r->fatal));
  result.set("listing", bytes_of(r->listing));
  result.set("listingCut", r->listing_cut);

  result.set("lineStarts", int32_array(m30::web::source_line_starts(source, count)));
  result.set("origins", int32_array(r->origins));
  val chains = val::object();
  chains.set("frames", int32_array(r->line_frames));
  chains.set("nodes", int32_array(r->line_nodes));
  using m30::web::ChainFrame;
  chains.set("parent", int32_field(r->chain_frames, [](const ChainFrame& f) { return f.parent; }));
  chains.set("macro", int32_field(r->chain_frames, [](const ChainFrame& f) { return f.macro; }));
  chains.set("callNode",
             int32_field(r->chain_frames, [](const ChainFrame& f) { return f.call_node; }));
  chains.set("macroNames", bytes_of(r->macro_names.bytes()));
  chains.set("macroFirst", int32_array(r->macro_first_nodes));
  chains.set("nodeLines", int32_array(r->node_lines));
  result.set("chains", chains);
  using m30::web::DiagnosticPlace;
  val places = val::object();
  places.set("lines", int32_field(r->places, [](const DiagnosticPlace& p) { return p.line_no; }));
  places.set("from", int32_field(r->places, [](const DiagnosticPlace& p) { return p.from; }));
  places.set("to", int32_field(r->places, [](const DiagnosticPlace& p) { return p.to; }));
  places.set("bodyLines",
             int32_field(r->places, [](const DiagnosticPlace& p) { return p.body_line; }));
  result.set("places", places);

  last_run = std::move(r);
  return result;
}

// {steps: count, stepBound, maxEntries (the stack's), cut, fatal, kind, line, node, depth, entries,
//  frame, resume, macros, nodes, labels, outputs, diagnostics, warnings (each an
//  Int32Array a step: see Step in step_recorder.h), sentences, frames:
//  {parent, macro, callNode, firstArgument, argumentCount, entries},
//  arguments (an Int32Array of text ids), argumentTexts, output,
//  diagnosticTexts, warningTexts, macroRows, nodeRows, labelRows, lineStarts}. The texts
// are Uint8Arrays of the pass's bytes: output the output lines made, in
// order; the others lists with a NUL after each text (sentences one a step,
// argumentTexts text id i + 1, the rows with their cells separated by tabs:
// see StepRecord). lineStarts as for run().
val steps(val source_bytes, std::string name, bool warnings, bool utf8, bool crlf_as_one) {
  using m30::web::Step;
  using m30::web::StepFrame;
  std::string source = string_of(source_bytes);
  m30::web::StepLimits limits;
  m30::web::StepRecord r = m30::web::record_steps(
      source, name, limits, {}, warnings ? m30::WarningSet::all() : m30::WarningSet::none());
  // A record cut short by a lack of memory may hold a step without its
  // sentence; the page is given the whole ones.
  if (r.steps.size() > r.sentences.size()) r.steps.resize(r.sentences.size());

  val result = val::object();
  result.set("steps", static_cast<double>(r.steps.size()));
  result.set("stepBound", static_cast<double>(limits.max_steps));
  result.set("maxEntries", m30::ParameterStack::kMaxEntries);
  result.set("cut", r.cut);
  result.set("fatal", bytes_of(r.fatal));
  result.set("kind", int32_field(r.steps, [](const Step& s) { return s.kind; }));
  result.set("line", int32_field(r.steps, [](const Step& s) { return s.line_no; }));
  result.set("node", int32_field(r.steps, [](const Step& s) { return s.node; }));
  result.set("depth", int32_field(r.steps, [](const Step& s) { return s.depth; }));
  result.set("entries", int32_field(r.steps, [](const Step& s) { return s.entries; }));
  result.set("frame", int32_field(r.steps, [](const Step& s) { return s.frame; }));
  result.set("resume", int32_field(r.steps, [](const Step& s) { return s.resume; }));
  result.set("macros", int32_field(r.steps, [](const Step& s) { return s.macros; }));
  result.set("nodes", int32_field(r.steps, [](const Step& s) { return s.nodes; }));
  result.set("labels", int32_field(r.steps, [](const Step& s) { return s.labels; }));
  result.set("outputs", int32_field(r.steps, [](const Step& s) { return s.output_lines; }));
  result.set("diagnostics", int32_field(r.steps, [](const Step& s) { return s.diagnostics; }));
  result.set("warnings", int32_field(r.steps, [](const Step& s) { return s.warnings; }));
  result.set("sentences", bytes_of(r.sentences.bytes()));
  val frames = val::object();
  frames.set("parent", int32_field(r.frames, [](const StepFrame& f) { return f.parent; }));
  frames.set("macro", int32_field(r.frames, [](const StepFrame& f) { return f.macro; }));
  frames.set("callNode", int32_field(r.frames, [](const StepFrame& f) { return f.call_node; }));
  frames.set("firstArgument",
             int32_field(r.frames, [](const StepFrame& f) { return f.first_argument; }));
  frames.set("argumentCount",
             int32_field(r.frames, [](const StepFrame& f) { return f.argument_count; }));
  frames.set("entries", int32_field(r.frames, [](const StepFrame& f) { return f.entries; }));
  result.set("frames", frames);
  result.set("arguments", int32_array(r.arguments));
  result.set("argumentTexts", bytes_of(r.argument_texts.bytes()));
  result.set("output", bytes_of(r.output));
  result.set("diagnosticTexts", bytes_of(r.diagnostics.bytes()));
  result.set("warningTexts", bytes_of(r.warnings.bytes()));
  result.set("macroRows", bytes_of(r.macro_rows.bytes()));
  result.set("nodeRows", bytes_of(r.node_rows.bytes()));
  result.set("labelRows", bytes_of(r.label_rows.bytes()));
  result.set("lineStarts", int32_array(m30::web::source_line_starts(
                               source, {.utf8 = utf8, .crlf_as_one = crlf_as_one})));
  return result;
}

// The last run's aa.yy, as the command-line mode writes it (CRLF line ends),
// in parts: an array of Uint8Array, one for each block of the text. Empty
// when the last run wrote no aa.yy.
val crlf_parts() {
  val parts = val::array();
  if (last_run == nullptr || last_run->status != 0) return parts;
  std::vector<unsigned char> buffer;
  for (std::string_view block : last_run->text.blocks()) {
    buffer.resize(2 * block.size());
    std::size_t n = m30::to_crlf(block, reinterpret_cast<char*>(buffer.data()));
    parts.call<void>("push", typed_array("Uint8Array", buffer.data(), n));
  }
  return parts;
}

// The cause and the fix of each diagnostic and fatal stop, as --explain N
// prints them: [""] followed by the texts of 1 to 19.
val explanations() {
  val all = val::array();
  all.call<void>("push", std::string());
  for (int n = m30::kFirstExplained; n <= m30::kLastExplained; ++n) {
    all.call<void>("push", std::string(m30::explain_text(n)));
  }
  return all;
}

}  // namespace

EMSCRIPTEN_BINDINGS(macro_30_playground) {
  emscripten::function("run", &run);
  emscripten::function("steps", &steps);
  emscripten::function("crlfParts", &crlf_parts);
  emscripten::function("explanations", &explanations);
}
