// The playground's entry for the page, through embind: run(source, name,
// warnings) gives one run as a plain object, crlfParts() the bytes of its
// aa.yy and explanations() the --explain texts. Built only by
// scripts/build-web.sh (emscripten).
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <memory>
#include <string>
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

// A pane shows at most this much of a text; the download has all of it.
constexpr std::size_t kShownBytes = std::size_t{4} << 20;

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
// kShownBytes up to the end of a line.
std::string shown_part(const std::vector<std::string_view>& blocks, bool* cut) {
  std::string shown;
  *cut = false;
  for (std::string_view block : blocks) {
    if (shown.size() + block.size() > kShownBytes) {
      shown.append(block.substr(0, kShownBytes - shown.size()));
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

// {status, text, textBytes, textCut, messages: [{kind, text, line, number}],
//  messagesLeftOut, fatal, listing, listingCut, lineStarts: Int32Array}.
// lineStarts[N - 1] is where the pass's line N starts in source, in the
// characters of the JavaScript string, and its last entry the source's end.
val run(std::string source, std::string name, bool warnings) {
  last_run.reset();
  auto r = std::make_unique<PlaygroundRun>(
      m30::web::run_playground(source, {.name = name, .warnings = warnings}));

  val result = val::object();
  result.set("status", r->status);
  bool cut = false;
  result.set("text", shown_part(r->text.blocks(), &cut));
  result.set("textCut", cut);
  result.set("textBytes", static_cast<double>(r->text.size()));

  val messages = val::array();
  for (const m30::web::Message& m : r->messages) {
    val item = val::object();
    item.set("kind", std::string(kind_name(m.kind)));
    item.set("text", m.text);
    item.set("line", static_cast<double>(m.line_no));
    item.set("number", m.number);
    messages.call<void>("push", item);
  }
  result.set("messages", messages);
  result.set("messagesLeftOut", static_cast<double>(r->messages_left_out));
  result.set("fatal", r->fatal);
  result.set("listing", r->listing);
  result.set("listingCut", r->listing_cut);

  std::vector<long> starts = m30::web::source_line_starts(source);
  std::vector<int> starts32(starts.begin(), starts.end());
  result.set("lineStarts", typed_array("Int32Array", starts32.data(), starts32.size()));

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

// The cause and the fix of each diagnostic, as --explain N prints them:
// [""] followed by the texts of 1 to 16.
val explanations() {
  val all = val::array();
  all.call<void>("push", std::string());
  for (int n = m30::kFirstDiagnostic; n <= m30::kLastDiagnostic; ++n) {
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
