// The playground's entry for the page, through embind: run(bytes, name,
// warnings, utf8, crlfAsOne) gives one run as a plain object, crlfParts() the
// bytes of its aa.yy and explanations() the --explain texts. Built only by
// scripts/build-web.sh (emscripten).
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "crlf.h"
#include "diagnostic_text.h"
#include "error_30.h"
#include "playground.h"
#include "source_lines.h"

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

// The values as a new Int32Array (the page's sources have fewer lines).
val int32_array(const std::vector<long>& values) {
  std::vector<int> narrow(values.begin(), values.end());
  return typed_array("Int32Array", narrow.data(), narrow.size());
}

// {status, text, textCut, textSize, textLines,
//  messages: [{kind, text, line, column, number}],
//  messagesLeftOut, fatal, listing, listingCut, lineStarts, origins,
//  chains}. The texts (text, each message's text, fatal, listing) are
// Uint8Arrays of the pass's bytes; text is the start of aa.yy that the pane
// shows ("\n" line ends), textSize and textLines are those of all of it. A
// message's line and column are those it names (0: none). lineStarts[N - 1]
// is where line N of the source starts, in the characters of the editor
// that shows it (see EditorCount), and its last entry the source's end.
// origins[K] is the source line of the shown text's line K + 1. chains
// gives, for a line replayed from a macro body, the body lines it came
// through, one a level, the outermost call's first: chains.starts[K] up to
// chains.starts[K + 1] index chains.macros (the macro's name),
// chains.bodyLines (the line in its body, from 1) and chains.lines (that
// body line's source line). The pass's events do not tell the body lines
// yet: chains.starts is empty, and every line's chain is.
val run(val source_bytes, std::string name, bool warnings, bool utf8, bool crlf_as_one) {
  last_run.reset();
  std::string source = string_of(source_bytes);
  auto r = std::make_unique<PlaygroundRun>(
      m30::web::run_playground(source, {.name = name, .warnings = warnings}));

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
  result.set("fatal", bytes_of(r->fatal));
  result.set("listing", bytes_of(r->listing));
  result.set("listingCut", r->listing_cut);

  result.set("lineStarts", int32_array(m30::web::source_line_starts(
                               source, {.utf8 = utf8, .crlf_as_one = crlf_as_one})));
  result.set("origins", int32_array(r->origins));
  val chains = val::object();
  chains.set("starts", int32_array({}));
  chains.set("macros", val::array());
  chains.set("bodyLines", int32_array({}));
  chains.set("lines", int32_array({}));
  result.set("chains", chains);

  last_run = std::move(r);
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
  emscripten::function("crlfParts", &crlf_parts);
  emscripten::function("explanations", &explanations);
}
