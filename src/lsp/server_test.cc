#include "explanations.h"
#include "server.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "diagnostic_text.h"
#include "mnemonics.h"

namespace m30::lsp {
namespace {

// One turn of a conversation: what the client sends, and every message the
// server sends back before it waits for more (JSON, compared as values).
struct Turn {
  std::string in;
  std::string out;  // a JSON array of messages
};

struct Conversation {
  std::string name;  // what it shows
  std::vector<Turn> turns;
  Limits limits = kEditorLimits;
  DocumentBounds bounds = {};
};

std::string request(int id, const std::string& method, const std::string& params) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":")" + method +
         R"(","params":)" + params + "}";
}

std::string notification(const std::string& method, const std::string& params) {
  return R"({"jsonrpc":"2.0","method":")" + method + R"(","params":)" + params + "}";
}

std::string repeated(const std::string& piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

std::string quoted(const std::string& text) {
  return json(text).dump();
}

const std::string kUri = "file:///w/p.asm";

std::string initialize(const std::string& capabilities = "{}") {
  return request(1, "initialize", R"({"processId":null,"capabilities":)" + capabilities + "}");
}

// A client that shows related information itself.
const std::string kShowsRelated =
    R"({"textDocument":{"publishDiagnostics":{"relatedInformation":true}}})";

std::string open(const std::string& text, int version = 1) {
  return notification("textDocument/didOpen", R"({"textDocument":{"uri":")" + kUri +
                                                  R"(","languageId":"macro30","version":)" +
                                                  std::to_string(version) + R"(,"text":)" +
                                                  quoted(text) + "}}");
}

std::string change(const std::string& text, int version) {
  return notification("textDocument/didChange", R"({"textDocument":{"uri":")" + kUri +
                                                    R"(","version":)" + std::to_string(version) +
                                                    R"(},"contentChanges":[{"text":)" +
                                                    quoted(text) + "}]}");
}

// A request at a position of the document.
std::string at(int id, const std::string& method, int line, int character,
               const std::string& extra = "") {
  return request(id, method,
                 R"({"textDocument":{"uri":")" + kUri + R"("},"position":{"line":)" +
                     std::to_string(line) + R"(,"character":)" + std::to_string(character) + "}" +
                     extra + "}");
}

std::string on_document(int id, const std::string& method) {
  return request(id, method, R"({"textDocument":{"uri":")" + kUri + R"("}})");
}

std::string result(int id, const std::string& value) {
  return R"([{"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"result":)" + value + "}]";
}

std::string error(const std::string& id, int code, const std::string& message) {
  return R"([{"jsonrpc":"2.0","id":)" + id + R"(,"error":{"code":)" + std::to_string(code) +
         R"(,"message":)" + quoted(message) + "}}]";
}

std::string published(const std::string& diagnostics, int version = 1) {
  return R"([{"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":")" +
         kUri + R"(","version":)" + std::to_string(version) + R"(,"diagnostics":)" + diagnostics +
         "}}]";
}

// The same for a document of another name.
std::string open_as(const std::string& uri, const std::string& text, int version = 1) {
  return notification(
      "textDocument/didOpen",
      json{{"textDocument",
            {{"uri", uri}, {"languageId", "macro30"}, {"version", version}, {"text", text}}}}
          .dump());
}

std::string change_as(const std::string& uri, const std::string& text, int version) {
  return notification("textDocument/didChange",
                      json{{"textDocument", {{"uri", uri}, {"version", version}}},
                           {"contentChanges", json::array({{{"text", text}}})}}
                          .dump());
}

std::string published_as(const std::string& uri, const std::string& diagnostics, int version = 1) {
  return json::array(
             {{{"jsonrpc", "2.0"},
               {"method", "textDocument/publishDiagnostics"},
               {"params",
                {{"uri", uri}, {"version", version}, {"diagnostics", json::parse(diagnostics)}}}}})
      .dump();
}

// The one diagnostic of a document not analysed.
std::string not_analysed(const std::string& why) {
  return json::array({{{"range",
                        {{"start", {{"line", 0}, {"character", 0}}},
                         {"end", {{"line", 0}, {"character", 0}}}}},
                       {"severity", 2},
                       {"source", "macro_30"},
                       {"message", "not analysed: " + why}}})
      .dump();
}

// A range on one line, from character `from` to `to`.
std::string range(int line, int from, int to) {
  return R"({"start":{"line":)" + std::to_string(line) + R"(,"character":)" + std::to_string(from) +
         R"(},"end":{"line":)" + std::to_string(line) + R"(,"character":)" + std::to_string(to) +
         "}}";
}

std::string in_document(int line, int from, int to) {
  return R"({"uri":")" + kUri + R"(","range":)" + range(line, from, to) + "}";
}

const std::string kCapabilities = R"({"capabilities":{
    "positionEncoding":"utf-16",
    "textDocumentSync":{"openClose":true,"change":1},
    "hoverProvider":true,"definitionProvider":true,"referencesProvider":true,
    "documentSymbolProvider":true,"foldingRangeProvider":true,
    "completionProvider":{"resolveProvider":false},
    "semanticTokensProvider":{"full":true,"legend":{
      "tokenTypes":["keyword","macro","parameter","variable","comment","number"],
      "tokenModifiers":["declaration","defaultLibrary"]}},
    "codeActionProvider":{"codeActionKinds":["quickfix"]},
    "documentHighlightProvider":true,"renameProvider":{"prepareProvider":true},
    "signatureHelpProvider":{"triggerCharacters":[" ",","]},"inlayHintProvider":true,
    "executeCommandProvider":{"commands":["macro_30.expandCall","macro_30.showOutput"]}},
  "serverInfo":{"name":"macro_30","version":"1.0"}})";

// The source most cases work on: a definition, calls and labels.
//   0 macro INCR X        5 .code            10 STOP
//   1 LOAD X              6 INCR A
//   2 ADD ONE             7 loop:
//   3 STORE X             8 INCR count
//   4 mend INCR           9 JMP loop
const std::string kSource =
    "macro INCR X\nLOAD X\nADD ONE\nSTORE X\nmend INCR\n.code\nINCR A\nloop:\nINCR count\n"
    "JMP loop\nSTOP\n";

const std::string kIncrHover =
    "**macro INCR**, 1 parameter, defined at line 1\n\n```macro30\nmacro INCR X\nLOAD X\n"
    "ADD ONE\nSTORE X\nmend INCR\n```\n";

// Two levels deep: A calls B, whose body places the label A passes on; the
// 28th call finds the name and its 26 suffixes taken.
std::string nested_suffixes() {
  std::string text = "macro B L\nL:\nmend B\nmacro A L\nB L\nmend A\n.code\n";
  for (int i = 0; i < 28; ++i) text += "A X\n";
  return text;
}

// Three levels, each line indented its own way: A calls B calls C, whose
// body places the label; the 28th call fails as above.
std::string three_levels() {
  std::string text =
      "macro C L\n  L:\nmend C\nmacro B L\n    C L\nmend B\nmacro A L\n\tB L\nmend A\n.code\n";
  for (int i = 0; i < 28; ++i) text += "  A X\n";
  return text;
}

// OUTER calls INNER from two body lines; each placement of the label takes
// the next suffix.
//   0 macro INNER X      4 macro OUTER Y      8 .code
//   1 X:                 5   INNER Y          9 OUTER a
//   2 LOAD X             6   INNER Y         10 OUTER a
//   3 mend INNER         7 mend OUTER        11 macro ONCE
//  12   INNER b  13 mend ONCE  14 ONCE  15 macro LIT A  16 STORE #1  17 mend LIT
const std::string kNestedCalls =
    "macro INNER X\nX:\nLOAD X\nmend INNER\nmacro OUTER Y\n  INNER Y\n  INNER Y\nmend OUTER\n"
    ".code\nOUTER a\nOUTER a\nmacro ONCE\n  INNER b\nmend ONCE\nONCE\nmacro LIT A\nSTORE #1\n"
    "mend LIT\n";

const std::string kInnerHover =
    "**macro INNER**, 1 parameter, defined at line 1\n\n```macro30\nmacro INNER X\nX:\nLOAD X\n"
    "mend INNER\n```\n";

// A body of 70 instruction lines, more than a hover shows.
std::string long_body() {
  std::string text = "macro BIG\n";
  for (int i = 0; i < 70; ++i) text += "LOAD x" + std::to_string(i) + "\n";
  return text + "mend BIG\n.code\nBIG\n";
}

// Calls that multiply: each level calls the one below twice.
std::string doubling(int levels) {
  std::string text = "macro M0\nLOAD x\nmend M0\n";
  for (int i = 1; i <= levels; ++i) {
    std::string m = "M" + std::to_string(i), below = "M" + std::to_string(i - 1);
    text += "macro " + m + "\n" + below + "\n" + below + "\nmend " + m + "\n";
  }
  return text + ".code\nM" + std::to_string(levels) + "\n";
}

// The completion items: every mnemonic and directive, the definition
// snippet and SWAP with its parameters to fill in.
std::string completion_of_swap() {
  json items = json::array();
  for (const Word& w : mnemonics())
    items.push_back({{"label", w.name}, {"kind", 14}, {"detail", w.description}});
  for (const Word& w : directives())
    items.push_back({{"label", w.name}, {"kind", 14}, {"detail", w.description}});
  items.push_back({{"label", "macro ... mend"},
                   {"kind", 15},
                   {"detail", "a macro definition"},
                   {"insertText", "macro ${1:NAME} ${2:PARAM}\n$0\nmend $1"},
                   {"insertTextFormat", 2}});
  items.push_back({{"label", "SWAP"},
                   {"kind", 3},
                   {"detail", "macro A B"},
                   {"insertText", "SWAP ${1:A}, ${2:B}"},
                   {"insertTextFormat", 2}});
  return result(4, json{{"isIncomplete", false}, {"items", items}}.dump());
}

// A Diagnostic on one line: an error with its number.
std::string diagnostic(int line, int from, int to, const std::string& message, int code,
                       const std::string& related = "") {
  std::string d = R"({"range":)" + range(line, from, to) +
                  R"(,"severity":1,"source":"macro_30","message":)" + quoted(message);
  d += R"(,"code":)" + std::to_string(code);
  if (!related.empty()) d += R"(,"relatedInformation":)" + related;
  return d + "}";
}

// A warning, its name ("-Wname") as the code.
std::string warning(int line, int from, int to, const std::string& message,
                    const std::string& name) {
  return R"({"range":)" + range(line, from, to) +
         R"(,"severity":2,"source":"macro_30","message":)" + quoted(message) + R"(,"code":)" +
         quoted(name) + "}";
}

// A fatal stop, with the number --explain takes.
std::string fatal(int line, int from, int to, const std::string& message, int code,
                  const std::string& related = "") {
  std::string d = R"({"range":)" + range(line, from, to) +
                  R"(,"severity":1,"source":"macro_30","message":)" + quoted(message) +
                  R"(,"code":)" + std::to_string(code);
  if (!related.empty()) d += R"(,"relatedInformation":)" + related;
  return d + "}";
}

// A warning with its related information.
std::string warning_with(int line, int from, int to, const std::string& message,
                         const std::string& name, const std::string& related) {
  json w = json::parse(warning(line, from, to, message, name));
  w["relatedInformation"] = json::parse(related);
  return w.dump();
}

// One entry of related information: a place on a line and what it says.
struct Related {
  int line, from, to;
  std::string message;
};

std::string related(const std::vector<Related>& entries) {
  json list = json::array();
  for (const Related& r : entries) {
    list.push_back(
        {{"location", json::parse(in_document(r.line, r.from, r.to))}, {"message", r.message}});
  }
  return list.dump();
}

// "in expansion of macro 'NAME'" at a call.
Related call_of(const std::string& macro, int line, int from, int to) {
  return {line, from, to, "in expansion of macro '" + macro + "'"};
}

// A macro that calls itself from body line `line` (the stop's note first),
// `times` times, after the
// call on source line `source` (each call at the line's first column).
std::string recursion(const std::string& macro, int line, int times, int source) {
  // The body line of the call that would not fit first.
  std::vector<Related> calls = {
      {line, 0, static_cast<int>(macro.size()), "'" + macro + "' calls itself"}};
  calls.insert(calls.end(), static_cast<std::size_t>(times),
               call_of(macro, line, 0, static_cast<int>(macro.size())));
  calls.push_back(call_of(macro, source, 0, static_cast<int>(macro.size())));
  return related(calls);
}

std::string hover_result(int id, const std::string& markdown, int line, int from, int to) {
  return result(id, R"({"contents":{"kind":"markdown","value":)" + quoted(markdown) +
                        R"(},"range":)" + range(line, from, to) + "}");
}

std::string plain_hover_result(int id, const std::string& text, int line, int from, int to) {
  return result(id, R"({"contents":{"kind":"plaintext","value":)" + quoted(text) + R"(},"range":)" +
                        range(line, from, to) + "}");
}

// A diagnostic with another severity: a warning made an error.
std::string diagnostic_of_severity(int severity, const std::string& diagnostic) {
  json d = json::parse(diagnostic);
  d["severity"] = severity;
  return d.dump();
}

// A window/showMessage of MessageType Warning.
std::string shown_message(const std::string& text) {
  return R"([{"jsonrpc":"2.0","method":"window/showMessage","params":{"type":2,"message":)" +
         quoted(text) + "}}]";
}

// A TextEdit from line l1, character c1 to l2, c2.
json edit(int l1, int c1, int l2, int c2, const std::string& text) {
  return {
      {"range",
       {{"start", {{"line", l1}, {"character", c1}}}, {"end", {{"line", l2}, {"character", c2}}}}},
      {"newText", text}};
}

// A quick fix of a diagnostic, with its edits.
json quick_fix(const std::string& title, const std::string& diagnostic, json edits) {
  return {{"title", title},
          {"kind", "quickfix"},
          {"isPreferred", true},
          {"diagnostics", json::array({json::parse(diagnostic)})},
          {"edit", {{"changes", {{kUri, std::move(edits)}}}}}};
}

// A code action request at the start of a line: a cursor there.
std::string code_action(int id, int line) {
  return request(id, "textDocument/codeAction",
                 R"({"textDocument":{"uri":")" + kUri + R"("},"range":)" + range(line, 0, 0) +
                     R"(,"context":{"diagnostics":[]}})");
}

std::string locations(std::initializer_list<std::array<int, 3>> places) {
  std::string list = "[";
  for (const auto& p : places) {
    if (list.size() > 1) list += ",";
    list += in_document(p[0], p[1], p[2]);
  }
  return list + "]";
}

// A WorkspaceEdit putting `name` in each place.
std::string renamed(std::initializer_list<std::array<int, 3>> places, const std::string& name) {
  json edits = json::array();
  for (const auto& p : places) edits.push_back(edit(p[0], p[1], p[0], p[2], name));
  return json{{"changes", {{kUri, edits}}}}.dump();
}

json parameter_hint(int line, int character, const std::string& label) {
  return {{"position", {{"line", line}, {"character", character}}},
          {"label", label},
          {"kind", 2},
          {"paddingRight", true}};
}

std::string swap_signature(int active) {
  return json{{"signatures",
               {{{"label", "SWAP A, B"},
                 {"documentation", "macro defined at line 5"},
                 {"parameters", {{{"label", "A"}}, {{"label", "B"}}}}}}},
              {"activeSignature", 0},
              {"activeParameter", active}}
      .dump();
}

// workspace/executeCommand with the document and a position as its argument.
std::string command(int id, const std::string& name, int line, int character) {
  return request(id, "workspace/executeCommand",
                 R"({"command":")" + name + R"(","arguments":[{"textDocument":{"uri":")" + kUri +
                     R"("},"position":{"line":)" + std::to_string(line) + R"(,"character":)" +
                     std::to_string(character) + "}}]}");
}

struct Item {
  std::string label;
  int kind;
  std::string detail;
};

std::string completion_items(const std::vector<Item>& items) {
  json list = json::array();
  for (const Item& i : items) {
    list.push_back({{"label", i.label}, {"kind", i.kind}, {"detail", i.detail}});
  }
  return json{{"isIncomplete", false}, {"items", list}}.dump();
}

std::string with_encoding(const std::string& encoding) {
  json c = json::parse(kCapabilities);
  c["capabilities"]["positionEncoding"] = encoding;
  return c.dump();
}

// A label whose name takes two bytes a letter in UTF-8 and one unit in UTF-16.
const std::string kWideSource =
    ".code\n\u00e9t\u00e9:\nJMP \u00e9t\u00e9 ; \U0001F600\n\u00e9t\u00e9:\n";

const std::string kOpenWarning =
    warning(0, 6, 10,
            "definition of 'OPEN' has no 'mend OPEN' before the end of the source; every line "
            "after its header went into its body",
            "-Wopen-definition");

const std::string kBodyUnknown =
    warning(1, 0, 5, "unknown mnemonic 'LOADD': no mnemonic, no macro; did you mean 'LOAD'?",
            "-Wunknown-mnemonic");

const std::string kRunsOn =
    diagnostic(0, 6, 9,
               "definition of 'NEW' has no 'mend NEW' before the header at line 2, which goes into "
               "its body with every line up to the next 'mend'",
               1);

// A label whose first letter takes three bytes in UTF-8 and one unit in UTF-16.
const std::string kThreeByteSource = ".code\n\u20acx:\nJMP \u20acx\n\u20acx:\n";

// The warning at a comment line of 87 characters, cut after 79.
const std::string kCutWarning = warning(0, 79, 87,
                                        "line longer than 78 characters: the 79-character read "
                                        "cuts it here, and the rest is read as a line of its own",
                                        "-Wlong-line");

std::vector<Conversation> conversations() {
  return {
      {"TheLifecycleInOrder",
       {
           {on_document(7, "textDocument/documentSymbol"),
            error("7", -32002, "initialize was not received yet")},
           {open(kSource), "[]"},  // dropped: not initialized
           {initialize(), result(1, kCapabilities)},
           {notification("initialized", "{}"), "[]"},
           {initialize(), error("1", -32600, "initialize was received already")},
           {request(2, "shutdown", "null"), result(2, "null")},
           {on_document(3, "textDocument/documentSymbol"),
            error("3", -32600, "the server is shut down")},
           {notification("exit", "null"), "[]"},
       }},
      {"MessagesThatAreNoRequest",
       {
           {initialize(), result(1, kCapabilities)},
           {R"({"jsonrpc":"2.0","id":5,"method":)",
            error("null", -32700, "the message is not JSON")},
           {"[1,2]", error("null", -32600, "the message is not an object")},
           {R"({"jsonrpc":"2.0","id":{"a":1},"method":"shutdown"})",
            error("null", -32600, "the id is not a string or integer")},
           {R"({"jsonrpc":"2.0","id":"s1"})",
            error(R"("s1")", -32600, "the message has no method")},
           {R"({"jsonrpc":"1.0","id":6,"method":"shutdown"})",
            error("6", -32600, "not a JSON-RPC 2.0 request with a method name")},
           {R"({"jsonrpc":"2.0","id":8,"result":null})", "[]"},  // a response: dropped
           // The number of values is bounded before the message is parsed: each
           // takes some tens of bytes.
           {request(16, "x/y", "[" + repeated("{},", 300000) + "{}]"),
            error("null", -32700, "the message holds more than 262144 values")},
           {request(17, "x/y", "[" + repeated("0,", 200000) + R"("[,,,{,,,"])"),
            error("17", -32601, "unknown method 'x/y'")},
           // Nesting is bounded before the message is parsed.
           {request(13, "x/y", std::string(127, '[') + std::string(127, ']')),
            error("13", -32601, "unknown method 'x/y'")},
           {request(14, "x/y", std::string(128, '[') + std::string(128, ']')),
            error("null", -32700, "the message nests deeper than 128 levels")},
           {request(
                15, "x/y",
                R"({"a":")" + std::string(100, '[') + R"(\")" + std::string(100, '[') + R"("})"),
            error("15", -32601, "unknown method 'x/y'")},
           {request(9, "textDocument/formatting", "{}"),
            error("9", -32601, "unknown method 'textDocument/formatting'")},
           {notification("$/setTrace", R"({"value":"off"})"), "[]"},
           {notification("textDocument/didOpen", "[]"), "[]"},  // broken: no answer
           {request(10, "textDocument/hover", "{}"), error("10", -32602, "missing 'textDocument'")},
           {on_document(11, "textDocument/documentSymbol"),
            error("11", -32602, "no open document " + kUri)},
           {open(kSource), published("[]")},
           {at(12, "textDocument/hover", -1, 0),
            error("12", -32602, "'line' is not an unsigned integer")},
       }},
      {"DiagnosticsOnOpenAndChangeClearedWhenFixed",
       {
           {initialize(), result(1, kCapabilities)},
           {open("macro INCR X\nLOAD X\nmend INCR\n.code\nINCR A B\ndone:\ndone:\nSTOP ; halt\n"),
            published("[" + diagnostic(4, 0, 4, "INCR takes 1 argument, 2 given", 12) + "," +
                      diagnostic(6, 0, 5, "label 'done' is already placed at line 6", 13) + "," +
                      warning(7, 5, 6,
                              "';' starts a comment but is copied as the operand of 'STOP'; "
                              "write the comment on a line of its own",
                              "-Wcomment-operand") +
                      "]")},
           {change("macro INCR X\nLOAD X\nmend INCR\n.code\nINCR A\ndone:\nSTOP\n", 2),
            published("[]", 2)},
           {notification("textDocument/didClose", R"({"textDocument":{"uri":")" + kUri + R"("}})"),
            R"([{"jsonrpc":"2.0","method":"textDocument/publishDiagnostics",
                 "params":{"uri":")" +
                kUri + R"(","diagnostics":[]}}])"},
       }},
      {"DiagnosticsStopAtTheirBoundAndTellHowManyMore",
       {
           {initialize(), result(1, kCapabilities)},
           // 103 errors: the first 100 are kept, and the rest told at the
           // first left out. Fixed, the list is emptied.
           {open([] {
              std::string text = ".code\ndone:\n";
              for (int i = 0; i < 103; ++i) text += "done:\n";
              return text;
            }()),
            published([] {
              std::string list = "[";
              for (int line = 2; line < 102; ++line) {
                list +=
                    diagnostic(line, 0, 5, "label 'done' is already placed at line 2", 13) + ",";
              }
              return list + R"({"range":)" + range(102, 0, 5) +
                     R"(,"severity":3,"source":"macro_30","message":"3 more errors and warnings )"
                     R"x(not shown, from here on (the language server shows the first 100)"}])x";
            }())},
           {change(".code\ndone:\n", 2), published("[]", 2)},
       }},
      // The error stands at the call in the source; its related information
      // leads through the body line that raised it and each call on the way.
      // and its twin at that body line says in its message what it was
      // called from.
      {"AnErrorTwoCallsDeepNamesTheBodyLineAndEachCall",
       {
           {initialize(kShowsRelated), result(1, kCapabilities)},
           {open(nested_suffixes()),
            published("[" +
                      diagnostic(1, 0, 2,
                                 "label 'X' cannot be placed again: 'X' and 'Xa' to 'Xz' are all "
                                 "taken (in expansion of macro 'B' at line 5, in expansion of "
                                 "macro 'A' at line 35)",
                                 16, related({call_of("B", 4, 0, 1), call_of("A", 34, 0, 1)})) +
                      "," +
                      diagnostic(34, 0, 1,
                                 "label 'X' cannot be placed again: 'X' and 'Xa' to 'Xz' are all "
                                 "taken",
                                 16,
                                 related({{1, 0, 2, "in the body of macro 'B'"},
                                          call_of("B", 4, 0, 1),
                                          call_of("A", 34, 0, 1)})) +
                      "]")},
           // A warning raised in a body carries the chain as well.
           {change("macro W lab\nlab:\nmend W\n.code\nxa:\nW x\nW x\n", 2),
            published("[" +
                          warning_with(1, 0, 4,
                                       "label 'xa', placed by 'W', is placed already at line 5; "
                                       "its suffix makes a name that is taken (in expansion of "
                                       "macro 'W' at line 7)",
                                       "-Wsuffix-clash", related({call_of("W", 6, 0, 1)})) +
                          "," +
                          warning_with(6, 0, 1,
                                       "label 'xa', placed by 'W', is placed already at line 5; "
                                       "its suffix makes a name that is taken",
                                       "-Wsuffix-clash",
                                       related({{1, 0, 4, "in the body of macro 'W'"},
                                                call_of("W", 6, 0, 1)})) +
                          "]",
                      2)},
       }},
      // A client that shows no related information gets the chain in the
      // messages: each place with the line the editor shows it on.
      {"TheChainInTheMessageForAClientWithoutRelatedInformation",
       {
           {initialize(R"({"textDocument":{"publishDiagnostics":{"relatedInformation":false}}})"),
            result(1, kCapabilities)},
           {open(nested_suffixes()),
            published("[" +
                      diagnostic(1, 0, 2,
                                 "label 'X' cannot be placed again: 'X' and 'Xa' to 'Xz' are all "
                                 "taken (in expansion of macro 'B' at line 5, in expansion of "
                                 "macro 'A' at line 35)",
                                 16) +
                      "," +
                      diagnostic(34, 0, 1,
                                 "label 'X' cannot be placed again: 'X' and 'Xa' to 'Xz' are all "
                                 "taken\nin the body of macro 'B' at line 2\nin expansion of "
                                 "macro 'B' at line 5",
                                 16) +
                      "]")},
           // A warning raised in a body, at the body line and at the call.
           {change("macro W lab\nlab:\nmend W\n.code\nxa:\nW x\nW x\n", 2),
            published("[" +
                          warning(1, 0, 4,
                                  "label 'xa', placed by 'W', is placed already at line 5; its "
                                  "suffix makes a name that is taken (in expansion of macro 'W' "
                                  "at line 7)",
                                  "-Wsuffix-clash") +
                          "," +
                          warning(6, 0, 1,
                                  "label 'xa', placed by 'W', is placed already at line 5; its "
                                  "suffix makes a name that is taken\nin the body of macro 'W' "
                                  "at line 2",
                                  "-Wsuffix-clash") +
                          "]",
                      2)},
       }},
      {"AnErrorThreeCallsDeepAtTheColumnsOfEachCall",
       {
           {initialize(kShowsRelated), result(1, kCapabilities)},
           {open(three_levels()),
            published("[" +
                      diagnostic(1, 2, 4,
                                 "label 'X' cannot be placed again: 'X' and 'Xa' to 'Xz' are all "
                                 "taken (in expansion of macro 'C' at line 5, in expansion of "
                                 "macro 'B' at line 8, in expansion of macro 'A' at line 38)",
                                 16,
                                 related({call_of("C", 4, 4, 5), call_of("B", 7, 1, 2),
                                          call_of("A", 37, 2, 3)})) +
                      "," +
                      diagnostic(37, 2, 3,
                                 "label 'X' cannot be placed again: 'X' and 'Xa' to 'Xz' are all "
                                 "taken",
                                 16,
                                 related({{1, 2, 4, "in the body of macro 'C'"},
                                          call_of("C", 4, 4, 5),
                                          call_of("B", 7, 1, 2),
                                          call_of("A", 37, 2, 3)})) +
                      "]")},
       }},
      {"TheDocumentsLinesWhereThePassCountsOthers",
       {
           {initialize(), result(1, kCapabilities)},
           // The pass counts the cut line as two; the words name the
           // document's lines all the same: line 3, the fourth from 0.
           {open("; " + std::string(85, 'x') + "\n.code\ndone:\ndone:\n"),
            published("[" +
                      warning(0, 79, 87,
                              "line longer than 78 characters: the 79-character read cuts it "
                              "here, and the rest is read as a line of its own",
                              "-Wlong-line") +
                      "," + diagnostic(3, 0, 5, "label 'done' is already placed at line 3", 13) +
                      "]")},
           // The label table holds the line of the file: the hover names it,
           // and the definition is found on it.
           {at(5, "textDocument/hover", 2, 2),
            hover_result(5, "**label** `done`, placed at line 3", 2, 0, 4)},
           {at(6, "textDocument/definition", 3, 2), result(6, in_document(2, 0, 4))},
           // A call after the cut line: its definition named and shown by
           // the document's lines.
           {change("; " + std::string(85, 'x') + "\nmacro M\nLOAD x\nmend M\n.code\nM\n", 5),
            published("[" + kCutWarning + "]", 5)},
           {at(7, "textDocument/hover", 5, 0),
            hover_result(7,
                         "**macro M**, no parameters, defined at line 2\n\n```macro30\nmacro M\n"
                         "LOAD x\nmend M\n```\n\nThis call expands to:\n\n```macro30\nLOAD\t\tx\n"
                         "```\n",
                         5, 0, 1)},
           // CR LF line ends: the pass drops the CR, the ranges end before it.
           {change(".code\r\ndone:\r\ndone: ; again\r\n", 2),
            published(
                "[" + diagnostic(2, 0, 5, "label 'done' is already placed at line 2", 13) + "]",
                2)},
           {at(2, "textDocument/definition", 2, 2), result(2, in_document(1, 0, 4))},
           // The rest of a cut line, read as a line of its own, at its columns
           // in the document's line.
           {change(".code\ndone:\nSTOP" + std::string(75, ' ') + "done:\n", 3),
            published("[" +
                          warning(2, 79, 84,
                                  "line longer than 78 characters: the 79-character read cuts it "
                                  "here, and the rest is read as a line of its own",
                                  "-Wlong-line") +
                          "," +
                          diagnostic(2, 79, 84, "label 'done' is already placed at line 2", 13) +
                          "]",
                      3)},
           {at(3, "textDocument/definition", 2, 81), result(3, in_document(1, 0, 4))},
           // A carriage return inside a line is dropped by the read: the
           // columns after it move on by one in the document.
           {change(".code\r\nd\ro\rne:\r\ndone: ; again\r\n", 4),
            published(
                "[" + diagnostic(2, 0, 5, "label 'done' is already placed at line 2", 13) + "]",
                4)},
           {at(4, "textDocument/definition", 2, 2), result(4, in_document(1, 0, 6))},
       }},
      {"Utf16PositionsByDefault",
       {
           {initialize(), result(1, kCapabilities)},
           {open(kWideSource),
            published("[" +
                      diagnostic(3, 0, 4, "label '\u00e9t\u00e9' is already placed at line 2", 13) +
                      "]")},
           {at(2, "textDocument/hover", 2, 5),
            hover_result(2, "**label** `\u00e9t\u00e9`, placed at line 2", 2, 4, 7)},
           // A character of three bytes is one unit.
           {change(kThreeByteSource, 2),
            published("[" + diagnostic(3, 0, 3, "label '\u20acx' is already placed at line 2", 13) +
                          "]",
                      2)},
           {at(3, "textDocument/hover", 2, 5),
            hover_result(3, "**label** `\u20acx`, placed at line 2", 2, 4, 6)},
       }},
      {"Utf8PositionsWhenTheClientOffersThem",
       {
           {initialize(R"({"general":{"positionEncodings":["utf-16","utf-8"]}})"),
            result(1, with_encoding("utf-8"))},
           {open(kWideSource),
            published("[" +
                      diagnostic(3, 0, 6, "label '\u00e9t\u00e9' is already placed at line 2", 13) +
                      "]")},
           {at(2, "textDocument/hover", 2, 5),
            hover_result(2, "**label** `\u00e9t\u00e9`, placed at line 2", 2, 4, 9)},
           {change(kThreeByteSource, 2),
            published("[" + diagnostic(3, 0, 5, "label '\u20acx' is already placed at line 2", 13) +
                          "]",
                      2)},
           {at(3, "textDocument/hover", 2, 5),
            hover_result(3, "**label** `\u20acx`, placed at line 2", 2, 4, 8)},
       }},
      // Edits by ranges, each on the text the one before left, in UTF-16
      // units: "\u00e9t\u00e9" is three.
      {"EditsByRangesOneAfterAnother",
       {
           {initialize(), result(1, kCapabilities)},
           {open(".code\n\u00e9t\u00e9:\nSTOP\n"), published("[]")},
           {notification("textDocument/didChange",
                         R"({"textDocument":{"uri":")" + kUri +
                             R"(","version":2},"contentChanges":[)"
                             R"({"range":)" +
                             range(1, 3, 3) + R"(,"text":":\n\u00e9t\u00e9"},)" + R"({"range":)" +
                             range(0, 0, 0) + R"(,"text":"; note\n"},)" +
                             R"({"range":{"start":{"line":1,"character":0},)"
                             R"("end":{"line":0,"character":0}},"text":""}]})"),
            published(
                "[" + diagnostic(2, 0, 4, "label '\u00e9t\u00e9' is already placed at line 2", 13) +
                    "]",
                2)},
       }},
      // Under bounds of 64 bytes and 4 lines a document and 80 bytes all of
      // them, which
      // every analysis passes alone: each drops those of the others, made
      // again when a request needs them.
      {"DocumentsWithinTheServersBounds",
       {
           {initialize(), result(1, kCapabilities)},
           {open(".code\n" + std::string(59, ';')),
            published(not_analysed("the document is longer than 64 bytes (the language "
                                   "server's bound)"))},
           {on_document(2, "textDocument/documentSymbol"),
            error("2", -32803,
                  "not analysed: the document is longer than 64 bytes (the language server's "
                  "bound)")},
           // Five lines (the last one empty), one too many.
           {change(".code\nA\nB\nC\n", 2),
            published(not_analysed("the document has more than 4 lines (the language server's "
                                   "bound)"),
                      2)},
           {change(".code\ndone:\ndone:\n", 3),
            published(
                "[" + diagnostic(2, 0, 5, "label 'done' is already placed at line 2", 13) + "]",
                3)},
           {open_as("file:///w/q.asm", ".code\n" + std::string(58, ';')),
            published_as("file:///w/q.asm",
                         not_analysed("the open documents would hold more than 80 bytes "
                                      "together (the language server's bound); close some"))},
           {notification("textDocument/didClose", R"({"textDocument":{"uri":")" + kUri + R"("}})"),
            R"([{"jsonrpc":"2.0","method":"textDocument/publishDiagnostics",
                 "params":{"uri":")" +
                kUri + R"(","diagnostics":[]}}])"},
           {change_as("file:///w/q.asm", ".code\nx:\nJMP x\n", 2),
            published_as("file:///w/q.asm", "[]", 2)},
           {open(".code\nloop:\nJMP loop\n"), published("[]")},
           {request(3, "textDocument/definition",
                    R"({"textDocument":{"uri":"file:///w/q.asm"},)"
                    R"("position":{"line":2,"character":4}})"),
            result(3, R"({"uri":"file:///w/q.asm","range":)" + range(1, 0, 1) + "}")},
           {at(4, "textDocument/definition", 2, 5), result(4, in_document(1, 0, 4))},
       },
       kEditorLimits,
       DocumentBounds{.document_bytes = 64, .document_lines = 4, .all_documents_bytes = 80}},
      {"ChangesThatComeTogetherAreAnalysedOnce",
       {
           {initialize(), result(1, kCapabilities)},
           {open(".code\n") + "\n" + change(".code\ndone:\ndone:\n", 2) + "\n" +
                change(".code\ndone:\n", 3),
            published("[]", 3)},
       }},
      {"ARunawaySourceStopsAtTheServersBound",
       {
           {initialize(kShowsRelated), result(1, kCapabilities)},
           {open(doubling(12)),
            published("[" +
                      fatal(10, 0, 4,
                            "expansion of 'M12' too large: more than 1000 lines replayed from "
                            "macro bodies (the language server's bound; the command line allows "
                            "268435456); the analysis stopped here (the bound was passed on this "
                            "line of 'M2', 11 calls deep; in expansion of macro 'M2' at line 14, "
                            "in expansion of macro 'M3' at line 17, in expansion of macro 'M4' "
                            "at line 21, ... 7 more calls, in expansion of macro 'M12' at line "
                            "53)",
                            19,
                            related({call_of("M2", 13, 0, 2), call_of("M3", 16, 0, 2),
                                     call_of("M4", 20, 0, 2), call_of("M5", 24, 0, 2),
                                     call_of("M6", 29, 0, 2), call_of("M7", 33, 0, 2),
                                     call_of("M8", 36, 0, 2), call_of("M9", 40, 0, 2),
                                     call_of("M10", 44, 0, 3), call_of("M11", 48, 0, 3),
                                     call_of("M12", 52, 0, 3)})) +
                      "," +
                      fatal(52, 0, 3,
                            "expansion of 'M12' too large: more than 1000 lines replayed from "
                            "macro bodies (the language server's bound; the command line allows "
                            "268435456); the analysis stopped here",
                            19,
                            // The body line being replayed, then where each
                            // call in progress was made: the first or the
                            // second call of each body, as far as the bound
                            // let the pass come.
                            related({{10, 0, 4,
                                      "the bound was passed on this line of 'M2', 11 "
                                      "calls deep"},
                                     call_of("M2", 13, 0, 2),
                                     call_of("M3", 16, 0, 2),
                                     call_of("M4", 20, 0, 2),
                                     call_of("M5", 24, 0, 2),
                                     call_of("M6", 29, 0, 2),
                                     call_of("M7", 33, 0, 2),
                                     call_of("M8", 36, 0, 2),
                                     call_of("M9", 40, 0, 2),
                                     call_of("M10", 44, 0, 3),
                                     call_of("M11", 48, 0, 3),
                                     call_of("M12", 52, 0, 3)})) +
                      "]")},
           // What the call made before the stop, and that it was stopped.
           {at(2, "textDocument/hover", 52, 1),
            hover_result(
                2,
                [] {
                  std::string text =
                      "**macro M12**, no parameters, defined at line 48\n\n```macro30\nmacro M12\n"
                      "M11\nM11\nmend M12\n```\n\nThis call expands to:\n\n```macro30\n";
                  for (int i = 0; i < 64; ++i) text += "LOAD\t\tx\n";
                  return text +
                         "; ... 136 more lines\n; ... the analysis stopped inside this expansion\n"
                         "```\n\n\n---\n\n" +
                         std::string(explain_text(19));
                }(),
                52, 0, 3)},
           // A stop outside any call, at its token: the range ends with it.
           {change(".code\nx:\n  mend FOO\n", 3),
            published("[" +
                          fatal(2, 2, 6,
                                "'mend' outside any macro definition; the analysis stopped here",
                                18) +
                          "]",
                      3)},
           {change("macro R X\nLOAD X\nR X\nmend R\n.code\nR A\n", 2),
            published("[" +
                          fatal(2, 0, 1,
                                "calls nested too deep: calling 'R' would pass the 49 entries "
                                "of the parameter stack; the analysis stopped here ('R' calls "
                                "itself; in expansion of macro 'R' at line 3, in expansion of "
                                "macro 'R' at line 3, in expansion of macro 'R' at line 3, ... "
                                "12 more calls, in expansion of macro 'R' at line 6)",
                                17, [] {
                                  json calls = json::parse(recursion("R", 2, 15, 5));
                                  calls.erase(calls.begin());
                                  return calls.dump();
                                }()) +
                          "," +
                          fatal(5, 0, 1,
                                "calls nested too deep: calling 'R' would pass the 49 entries "
                                "of the parameter stack; the analysis stopped here",
                                17, recursion("R", 2, 15, 5)) +
                          "]",
                      2)},
       },
       Limits{.max_output_bytes = 1 << 20, .max_nodes_taken = 1000}},
      // A client that asks for plain text gets no markdown marks.
      {"HoverInPlainTextForAClientThatPrefersIt",
       {
           {initialize(R"({"textDocument":{"hover":{"contentFormat":["plaintext","markdown"]}}})"),
            result(1, kCapabilities)},
           {open(kSource), published("[]")},
           {at(2, "textDocument/hover", 6, 2),
            plain_hover_result(2,
                               "macro INCR, 1 parameter, defined at line 1\n\nmacro INCR X\n"
                               "LOAD X\nADD ONE\nSTORE X\nmend INCR\n\nThis call expands to:\n\n"
                               "LOAD\t\tA\nADD\t\tONE\nSTORE\t\tA\n",
                               6, 0, 4)},
           {at(3, "textDocument/hover", 9, 6),
            plain_hover_result(3, "label 'loop', placed at line 8", 9, 4, 8)},
       }},
      // The warnings looked for are set as on the command line: at
      // initialize, then each change of the settings replaces them.
      {"WarningOptionsFromTheSettings",
       {
           {request(1, "initialize",
                    R"({"processId":null,"capabilities":{},)"
                    R"("initializationOptions":{"warnings":["-Wno-comment-operand"]}})"),
            result(1, kCapabilities)},
           {open(".code\nSTOP ; halt\n"), published("[]")},
           {notification("workspace/didChangeConfiguration",
                         R"({"settings":{"macro_30":{"warnings":["-Werror"]}}})"),
            published("[" +
                      diagnostic_of_severity(
                          1, warning(1, 5, 6,
                                     "';' starts a comment but is copied as the operand of "
                                     "'STOP'; write the comment on a line of its own",
                                     "-Wcomment-operand")) +
                      "]")},
           // One warning an error, gcc's way, the others warnings.
           {notification("workspace/didChangeConfiguration",
                         R"({"settings":{"warnings":["-Werror=comment-operand"]}})"),
            published("[" +
                      diagnostic_of_severity(
                          1, warning(1, 5, 6,
                                     "';' starts a comment but is copied as the operand of "
                                     "'STOP'; write the comment on a line of its own",
                                     "-Wcomment-operand")) +
                      "]")},
           {notification("workspace/didChangeConfiguration",
                         R"({"settings":{"warnings":["-Werror","-Wno-error=comment-operand"]}})"),
            published("[" +
                      warning(1, 5, 6,
                              "';' starts a comment but is copied as the operand of 'STOP'; write "
                              "the comment on a line of its own",
                              "-Wcomment-operand") +
                      "]")},
           // Settings the server cannot take leave the warnings as they were.
           {notification("workspace/didChangeConfiguration",
                         R"({"settings":{"warnings":["-Wfoo"]}})"),
            shown_message("macro_30: the setting 'warnings': unrecognized warning option '-Wfoo'")},
           {notification("workspace/didChangeConfiguration",
                         R"({"settings":{"warnings":["-o","x.yy"]}})"),
            shown_message("macro_30: the setting 'warnings' takes only warning options (-W..., "
                          "-w), not '-o'")},
           {notification("workspace/didChangeConfiguration", R"({"settings":{"other":1}})"), "[]"},
           {notification("workspace/didChangeConfiguration",
                         R"({"settings":{"warnings":["-w"]}})"),
            published("[]")},
           // Without the warning of an open definition, the errors of its
           // lines are told as they are.
           {change("macro OPEN\nLOAD x y\n", 2),
            published("[" +
                          diagnostic(1, 7, 8,
                                     "'LOAD' in the body of 'OPEN' has an extra operand 'y'; a "
                                     "body instruction takes exactly one operand",
                                     7) +
                          "]",
                      2)},
       }},
      {"HoverOnEachKindOfToken",
       {
           {initialize(), result(1, kCapabilities)},
           {open(kSource), published("[]")},
           {at(2, "textDocument/hover", 6, 2),
            hover_result(2,
                         kIncrHover +
                             "\nThis call expands to:\n\n```macro30\nLOAD\t\tA\nADD\t\tONE\n"
                             "STORE\t\tA\n```\n",
                         6, 0, 4)},
           {at(3, "textDocument/hover", 4, 7), hover_result(3, kIncrHover, 4, 5, 9)},
           {at(4, "textDocument/hover", 1, 1),
            hover_result(4, "**LOAD**: load the operand's value into the accumulator", 1, 0, 4)},
           {at(5, "textDocument/hover", 1, 6),
            hover_result(5,
                         "**parameter 1** of macro `INCR`: `X`, replaced by the call's argument 1",
                         1, 5, 6)},
           {at(6, "textDocument/hover", 9, 6),
            hover_result(6, "**label** `loop`, placed at line 8", 9, 4, 8)},
           {at(7, "textDocument/hover", 5, 0),
            hover_result(7, "**.code**: ends the macro definitions; the program follows", 5, 0, 5)},
           {at(8, "textDocument/hover", 2, 5), result(8, "null")},  // ONE names nothing
       }},
      {"HoverShowsEachCallsOwnExpansion",
       {
           {initialize(), result(1, kCapabilities)},
           {open(kNestedCalls),
            published(
                "[" + diagnostic(11, 0, 5, "macro 'ONCE' is defined after '.code' at line 9", 14) +
                "," + diagnostic(15, 0, 5, "macro 'LIT' is defined after '.code' at line 9", 14) +
                "," +
                warning(16, 6, 8,
                        "'#1' in the body of 'LIT' stands for argument 1 of each call, not for "
                        "the text '#1'",
                        "-Wliteral-reference") +
                "]")},
           // A call in the source: the lines it made, with the suffixes placed.
           {at(2, "textDocument/hover", 10, 1),
            hover_result(2,
                         "**macro OUTER**, 1 parameter, defined at line 5\n\n```macro30\n"
                         "macro OUTER Y\n  INNER Y\n  INNER Y\nmend OUTER\n```\n\nThis call "
                         "expands to:\n\n```macro30\nab:\nLOAD\t\tab\nac:\nLOAD\t\tac\n```\n",
                         10, 0, 5)},
           // A call in a body: the first call it made, and how many it made.
           {at(3, "textDocument/hover", 5, 3),
            hover_result(3,
                         kInnerHover +
                             "\nThis line called it 2 times, first in the expansion of line 10; "
                             "that call expands to:\n\n```macro30\na:\nLOAD\t\ta\n```\n",
                         5, 2, 7)},
           {at(4, "textDocument/hover", 6, 3),
            hover_result(4,
                         kInnerHover +
                             "\nThis line called it 2 times, first in the expansion of line 10; "
                             "that call expands to:\n\n```macro30\naa:\nLOAD\t\taa\n```\n",
                         6, 2, 7)},
           {at(5, "textDocument/hover", 12, 3),
            hover_result(5,
                         kInnerHover +
                             "\nThis line called it once, in the expansion of line 15; that call "
                             "expands to:\n\n```macro30\nb:\nLOAD\t\tb\n```\n",
                         12, 2, 7)},
           // Formal parameters as the body's nodes refer to them: a label
           // that is one, an argument passed on, and "#1" written as such,
           // which the call replaces as well.
           {at(6, "textDocument/hover", 1, 0),
            hover_result(6,
                         "**parameter 1** of macro `INNER`: `X`, replaced by the call's argument 1",
                         1, 0, 1)},
           {at(7, "textDocument/hover", 5, 8),
            hover_result(7,
                         "**parameter 1** of macro `OUTER`: `Y`, replaced by the call's argument 1",
                         5, 8, 9)},
           // The warning the operand raised follows.
           {at(8, "textDocument/hover", 16, 7),
            hover_result(8,
                         "**parameter 1** of macro `LIT`: `A`, replaced by the call's argument "
                         "1\n\n---\n\n" +
                             std::string(warning_explanation(WarningKind::literal_reference)) +
                             "\n`-Wno-literal-reference` turns it off.\n",
                         16, 6, 8)},
           {at(9, "textDocument/definition", 16, 7), result(9, in_document(15, 10, 11))},
           {at(10, "textDocument/references", 15, 10, R"(,"context":{"includeDeclaration":true})"),
            result(10, locations({{15, 10, 11}, {16, 6, 8}}))},
       }},
      {"AHoverShowsTheFirstLinesOfALongExpansion",
       {
           {initialize(), result(1, kCapabilities)},
           {open(long_body()), published("[]")},
           {at(2, "textDocument/hover", 73, 0),
            // The definition shown to its 41st line, the expansion to its 64th.
            hover_result(
                2,
                [] {
                  std::string text =
                      "**macro BIG**, no parameters, defined at line 1\n\n```macro30\nmacro BIG\n";
                  for (int i = 0; i < 40; ++i) text += "LOAD x" + std::to_string(i) + "\n";
                  text += "; ... 31 more lines\n```\n\nThis call expands to:\n\n```macro30\n";
                  for (int i = 0; i < 64; ++i) text += "LOAD\t\tx" + std::to_string(i) + "\n";
                  return text + "; ... 6 more lines\n```\n";
                }(),
                73, 0, 3)},
       }},
      {"LabelsThatExpansionsPlace",
       {
           {initialize(), result(1, kCapabilities)},
           {open("macro WAIT lab\nlab:\nJMP lab\nmend WAIT\n.code\nWAIT spin\nWAIT spin\n"
                 "JMP spina\n"),
            published("[]")},
           // The second call places its label with a suffix, and says so.
           {at(2, "textDocument/hover", 6, 0),
            hover_result(2,
                         "**macro WAIT**, 1 parameter, defined at line 1\n\n```macro30\n"
                         "macro WAIT lab\nlab:\nJMP lab\nmend WAIT\n```\n\nThis call expands "
                         "to:\n\n```macro30\nspina:\nJMP\t\tspina\n```\n",
                         6, 0, 4)},
           {at(3, "textDocument/hover", 7, 6),
            hover_result(3, "**label** `spina`, placed by the expansion of `WAIT` called at line 7",
                         7, 4, 9)},
           {at(4, "textDocument/definition", 7, 6), result(4, in_document(6, 0, 4))},
           // Its references: the call that placed it, as its declaration.
           {at(6, "textDocument/references", 7, 6, R"(,"context":{"includeDeclaration":true})"),
            result(6, locations({{6, 0, 4}, {7, 4, 9}}))},
           {at(7, "textDocument/references", 7, 6, R"(,"context":{"includeDeclaration":false})"),
            result(7, locations({{7, 4, 9}}))},
           {at(5, "textDocument/hover", 2, 5),
            hover_result(
                5, "**parameter 1** of macro `WAIT`: `lab`, replaced by the call's argument 1", 2,
                4, 7)},
       }},
      // Told in the order of their lines, though the pass finds some later:
      // a call before its definition when the definition comes, a
      // definition left open at the end of the source.
      {"DiagnosticsInTheOrderOfTheirLines",
       {
           {initialize(), result(1, kCapabilities)},
           {open("TWICE\nfoo:\nfoo:\nmacro TWICE\nSTOP x\nmend TWICE\n.code\nmacro OPEN\n"
                 "LOAD x y\n"),
            published(
                "[" +
                warning(0, 0, 5,
                        "'TWICE' is defined at line 4, after this line; the line is copied as an "
                        "instruction",
                        "-Wcall-before-definition") +
                "," + diagnostic(2, 0, 4, "label 'foo' is already placed at line 2", 13) + "," +
                diagnostic(7, 0, 5, "macro 'OPEN' is defined after '.code' at line 7", 14) + "," +
                diagnostic_of_severity(
                    1, warning(7, 6, 10,
                               "definition of 'OPEN' has no 'mend OPEN' before the end of the "
                               "source; every line after its header went into its body; 1 error "
                               "in those lines left out until it is closed",
                               "-Wopen-definition")) +
                "]")},
           // A call before the definition is no call, and its warning is told.
           {at(2, "textDocument/hover", 0, 2),
            hover_result(2,
                         "**macro TWICE**, no parameters, defined at line 4\n\n```macro30\n"
                         "macro TWICE\nSTOP x\nmend TWICE\n```\n\nThis line comes before the "
                         "definition: it is copied as an instruction, not expanded.\n\n\n---\n\n" +
                             std::string(
                                 warning_explanation(WarningKind::call_before_definition)) +
                             "\n`-Wno-call-before-definition` turns it off.\n",
                         0, 0, 5)},
       }},
      // Each diagnostic that has only one mending offers it, at a cursor
      // anywhere on its line.
      {"QuickFixes",
       {
           {initialize(), result(1, kCapabilities)},
           {open("macro INCR X\nLOAD X\nmend INCRR\nmacro TWO A\nLOAD A\nmend TWO extra\n"
                 "macro THREE\nmend\n.code\nLOADD x\n  STOP ; halt\n"),
            published(
                "[" + diagnostic(2, 5, 10, "'mend' should name the macro 'INCR', not 'INCRR'", 4) +
                "," +
                diagnostic(5, 9, 14, "extra text 'extra' after the macro's name on the 'mend' line",
                           5) +
                "," + diagnostic(7, 0, 4, "'mend' without the macro's name 'THREE'", 4) + "," +
                warning(9, 0, 5,
                        "unknown mnemonic 'LOADD': no mnemonic, no macro; did you mean 'LOAD'?",
                        "-Wunknown-mnemonic") +
                "," +
                warning(10, 7, 8,
                        "';' starts a comment but is copied as the operand of 'STOP'; write the "
                        "comment on a line of its own",
                        "-Wcomment-operand") +
                "]")},
           {code_action(2, 2),
            result(2, json::array({quick_fix("Close with 'mend INCR'",
                                             diagnostic(2, 5, 10,
                                                        "'mend' should name the macro 'INCR', "
                                                        "not 'INCRR'",
                                                        4),
                                             {edit(2, 5, 2, 10, "INCR")})})
                          .dump())},
           {code_action(3, 5),
            result(3, json::array({quick_fix("Remove 'extra'",
                                             diagnostic(5, 9, 14,
                                                        "extra text 'extra' after the macro's "
                                                        "name on the 'mend' line",
                                                        5),
                                             {edit(5, 8, 5, 14, "")})})
                          .dump())},
           {code_action(4, 7),
            result(4, json::array({quick_fix(
                                       "Close with 'mend THREE'",
                                       diagnostic(7, 0, 4, "'mend' without the macro's name 'THREE'",
                                                  4),
                                       {edit(7, 4, 7, 4, " THREE")})})
                          .dump())},
           {code_action(5, 9),
            result(5, json::array({quick_fix("Change to 'LOAD'",
                                             warning(9, 0, 5,
                                                     "unknown mnemonic 'LOADD': no mnemonic, no "
                                                     "macro; did you mean 'LOAD'?",
                                                     "-Wunknown-mnemonic"),
                                             {edit(9, 0, 9, 5, "LOAD")})})
                          .dump())},
           // The comment goes on a line of its own above, indented as its line.
           {code_action(6, 10),
            result(6, json::array({quick_fix("Move the comment to a line of its own",
                                             warning(10, 7, 8,
                                                     "';' starts a comment but is copied as the "
                                                     "operand of 'STOP'; write the comment on a "
                                                     "line of its own",
                                                     "-Wcomment-operand"),
                                             {edit(10, 0, 10, 0, "  ; halt\n"),
                                              edit(10, 6, 10, 13, "")})})
                          .dump())},
           {code_action(7, 0), result(7, "[]")},
           // A definition left open at the end: "mend" added after the last
           // line, which has no line end.
           {change("macro OPEN\nLOAD x", 2),
            published("[" + warning(0, 0, 0, "no '.code' line in the source", "-Wmissing-code") +
                          "," + kOpenWarning + "]",
                      2)},
           {code_action(8, 0),
            result(8, json::array({quick_fix("Add 'mend OPEN' at the end", kOpenWarning,
                                             {edit(1, 6, 1, 6, "\nmend OPEN\n")})})
                          .dump())},
           // A body line's unknown mnemonic, told at the end of the source.
           {change("macro M\nLOADD x\nmend M\n.code\nM\n", 3),
            published("[" + kBodyUnknown + "]", 3)},
           {code_action(9, 1),
            result(9, json::array({quick_fix("Change to 'LOAD'", kBodyUnknown,
                                             {edit(1, 0, 1, 5, "LOAD")})})
                          .dump())},
       }},
      // A header typed above the others, its "mend" still to come: the
      // definition takes in the next one, and the calls of that one fail.
      // Told once at the header, with the fix, and where the pass found it;
      // a definition open at the end keeps back its lines' errors.
      {"ADefinitionBeingTyped",
       {
           {initialize(), result(1, kCapabilities)},
           {open("macro NEW a\nmacro INCR X\nLOAD X\nmend INCR\n.code\nINCR y\nINCR z\n"),
            published("[" + kRunsOn + "," +
                      diagnostic(1, 0, 5, "nested macro definition inside 'NEW' is not allowed", 1) +
                      "]")},
           {code_action(2, 0),
            result(2, json::array({quick_fix("Add 'mend NEW' before the next definition", kRunsOn,
                                             {edit(1, 0, 1, 0, "mend NEW\n")})})
                          .dump())},
           {change("macro INCR X\nLOAD X\nmend INCR\nmacro NEW a\n.code\nx:\nINCR y\nSTOP\n", 2),
            published("[" +
                          diagnostic_of_severity(
                              1, warning(3, 6, 9,
                                         "definition of 'NEW' has no 'mend NEW' before the end of "
                                         "the source; every line after its header went into its "
                                         "body; 3 errors in those lines left out until it is "
                                         "closed",
                                         "-Wopen-definition")) +
                          "]",
                      2)},
           // Closed, the body's own errors are told.
           {change("macro INCR X\nLOAD X\nmend INCR\nmacro NEW a\n.code\nx:\nINCR y\nSTOP\n"
                   "mend NEW\n",
                   3),
            published(
                "[" +
                    diagnostic(4, 0, 5,
                               "'.code' in the body of 'NEW' has no operand; a body instruction "
                               "takes exactly one operand",
                               8) +
                    "," +
                    diagnostic(5, 0, 2, "label 'x' in the body of 'NEW' is not one of its parameters",
                               2) +
                    "," +
                    diagnostic(7, 0, 4,
                               "'STOP' in the body of 'NEW' has no operand; a body instruction "
                               "takes exactly one operand",
                               8) +
                    "]",
                3)},
       }},
      {"HoverOnAnErrorExplainsIt",
       {
           {initialize(), result(1, kCapabilities)},
           {open(".code\nnext: LOAD n\n"),
            published("[" +
                      diagnostic(1, 6, 10,
                                 "label 'next' is followed by 'LOAD'; a label must stand alone "
                                 "on its line",
                                 3) +
                      "]")},
           {at(2, "textDocument/hover", 1, 7),
            hover_result(2,
                         "**LOAD**: load the operand's value into the accumulator\n\n---\n\n" +
                             std::string(explain_text(3)),
                         1, 6, 10)},
           // Off the diagnostic's token, the label alone.
           {at(3, "textDocument/hover", 1, 2),
            hover_result(3, "**label** `next`, placed at line 2", 1, 0, 4)},
           // Its fix: the label on a line of its own.
           {code_action(4, 1),
            result(4, json::array({quick_fix("Put the label on a line of its own",
                                             diagnostic(1, 6, 10,
                                                        "label 'next' is followed by 'LOAD'; a "
                                                        "label must stand alone on its line",
                                                        3),
                                             {edit(1, 5, 1, 6, "\n")})})
                          .dump())},
       }},
      {"DefinitionAndReferences",
       {
           {initialize(), result(1, kCapabilities)},
           {open(kSource), published("[]")},
           {at(2, "textDocument/definition", 8, 1), result(2, in_document(0, 6, 10))},
           {at(3, "textDocument/definition", 9, 5), result(3, in_document(7, 0, 4))},
           {at(4, "textDocument/definition", 3, 6), result(4, in_document(0, 11, 12))},
           {at(5, "textDocument/definition", 2, 5), result(5, "null")},
           {at(6, "textDocument/references", 0, 7, R"(,"context":{"includeDeclaration":true})"),
            result(6, locations({{0, 6, 10}, {4, 5, 9}, {6, 0, 4}, {8, 0, 4}}))},
           {at(7, "textDocument/references", 7, 1, R"(,"context":{"includeDeclaration":false})"),
            result(7, locations({{9, 4, 8}}))},
           {at(8, "textDocument/references", 1, 5, R"(,"context":{"includeDeclaration":true})"),
            result(8, locations({{0, 11, 12}, {1, 5, 6}, {3, 6, 7}}))},
       }},
      // A macro: its header, its "mend" and every call, in the source and
      // in bodies; a formal parameter: its header and its body, but not a
      // "#1", which names it by its place; a label: where it is placed and
      // used.
      //   0 macro INCR X   3 mend INCR     6 mend TWO   9 loop:
      //   1 LOAD X         4 macro TWO A   7 .code     10 TWO b
      //   2 ADD #1         5 INCR A        8 INCR a    11 JMP loop
      {"RenameAndHighlights",
       {
           {initialize(), result(1, kCapabilities)},
           {open("macro INCR X\nLOAD X\nADD #1\nmend INCR\nmacro TWO A\nINCR A\nmend TWO\n"
                 ".code\nINCR a\nloop:\nTWO b\nJMP loop\n"),
            published("[" +
                      warning(2, 4, 6,
                              "'#1' in the body of 'INCR' stands for argument 1 of each call, not "
                              "for the text '#1'",
                              "-Wliteral-reference") +
                      "]")},
           {at(2, "textDocument/rename", 8, 1, R"(,"newName":"BUMP")"),
            result(2, renamed({{0, 6, 10}, {3, 5, 9}, {5, 0, 4}, {8, 0, 4}}, "BUMP"))},
           {at(3, "textDocument/rename", 1, 5, R"(,"newName":"Y")"),
            result(3, renamed({{0, 11, 12}, {1, 5, 6}}, "Y"))},
           {at(4, "textDocument/rename", 11, 5, R"(,"newName":"again")"),
            result(4, renamed({{9, 0, 4}, {11, 4, 8}}, "again"))},
           // Names the source cannot hold, or holds already.
           {at(5, "textDocument/rename", 11, 5, R"(,"newName":"a b")"),
            error("5", -32803, "'a b' is not a name")},
           {at(6, "textDocument/rename", 8, 1, R"(,"newName":"two")"),
            error("6", -32803, "a macro 'TWO' is defined already")},
           {at(7, "textDocument/rename", 8, 1, R"(,"newName":"load")"),
            error("7", -32803, "'load' is a reserved word")},
           {at(8, "textDocument/rename", 4, 11, R"(,"newName":"X")"),
            result(8, renamed({{4, 10, 11}, {5, 5, 6}}, "X"))},
           {at(9, "textDocument/rename", 7, 2, R"(,"newName":"X")"),
            error("9", -32803, "'.code' names no macro, label or parameter")},
           {at(10, "textDocument/prepareRename", 9, 1),
            result(10, R"({"placeholder":"loop","range":)" + range(9, 0, 4) + "}")},
           {at(11, "textDocument/prepareRename", 2, 5), result(11, "null")},
           {at(12, "textDocument/documentHighlight", 11, 6),
            result(12, R"([{"kind":3,"range":)" + range(9, 0, 4) + R"(},{"kind":2,"range":)" +
                           range(11, 4, 8) + "}]")},
       }},
      // A label an expansion places is its call's argument with a suffix.
      {"ALabelAnExpansionPlacesIsRenamedAtItsCall",
       {
           {initialize(), result(1, kCapabilities)},
           {open("macro WAIT lab\nlab:\nJMP lab\nmend WAIT\n.code\nWAIT spin\nWAIT spin\n"
                 "JMP spina\n"),
            published("[]")},
           {at(2, "textDocument/prepareRename", 7, 6), result(2, "null")},
           {at(3, "textDocument/rename", 7, 6, R"(,"newName":"x")"),
            error("3", -32803,
                  "'spina' is placed by an expansion, as its call's argument with a suffix: "
                  "rename the argument")},
       }},
      // At each call's arguments the formal names they stand for, in the
      // source and in bodies; after a call, the labels it placed under a
      // suffixed name; while a call is typed, its signature.
      //   0 macro WAIT lab  4 macro SWAP A B   8 .code       12 SWAP
      //   1 lab:            5 LOAD A           9 WAIT spin
      //   2 JMP lab         6 WAIT B          10 WAIT spin
      //   3 mend WAIT       7 mend SWAP       11 SWAP x, y ; c
      {"CallHintsAndSignatures",
       {
           {initialize(), result(1, kCapabilities)},
           {open("macro WAIT lab\nlab:\nJMP lab\nmend WAIT\nmacro SWAP A B\nLOAD A\nWAIT B\n"
                 "mend SWAP\n.code\nWAIT spin\nWAIT spin\nSWAP x, y ; c\nSWAP \n"),
            published("[" + diagnostic(12, 0, 4, "SWAP takes 2 arguments, 0 given", 12) + "]")},
           {request(2, "textDocument/inlayHint",
                    R"({"textDocument":{"uri":")" + kUri + R"("},"range":)" +
                        R"({"start":{"line":0,"character":0},"end":{"line":12,"character":0}}})"),
            result(2, json::array({parameter_hint(6, 5, "lab:"), parameter_hint(9, 5, "lab:"),
                                   parameter_hint(10, 5, "lab:"),
                                   json{{"position", {{"line", 10}, {"character", 9}}},
                                        {"label", "places spina"},
                                        {"paddingLeft", true}},
                                   parameter_hint(11, 5, "A:"), parameter_hint(11, 8, "B:")})
                          .dump())},
           // Only the lines asked about.
           {request(3, "textDocument/inlayHint",
                    R"({"textDocument":{"uri":")" + kUri + R"("},"range":)" + range(11, 0, 3) +
                        "}"),
            result(3, json::array({parameter_hint(11, 5, "A:"), parameter_hint(11, 8, "B:")})
                          .dump())},
           {at(4, "textDocument/signatureHelp", 11, 5), result(4, swap_signature(0))},
           {at(5, "textDocument/signatureHelp", 11, 7), result(5, swap_signature(1))},
           {at(6, "textDocument/signatureHelp", 12, 5), result(6, swap_signature(0))},
           // On the name, in the comment, on no call: none.
           {at(7, "textDocument/signatureHelp", 11, 2), result(7, "null")},
           {at(8, "textDocument/signatureHelp", 11, 12), result(8, "null")},
           {at(9, "textDocument/signatureHelp", 5, 5), result(9, "null")},
       }},
      // The expansion view: a call's whole expansion, however long, and the
      // document's aa.yy as the command line writes it, line feeds aside.
      {"TheExpansionViewCommands",
       {
           {initialize(), result(1, kCapabilities)},
           {open(kSource), published("[]")},
           {command(2, "macro_30.expandCall", 6, 1),
            result(2, R"({"title":"expansion of INCR called at line 7",)"
                      R"("text":"LOAD\t\tA\nADD\t\tONE\nSTORE\t\tA\n"})")},
           {command(3, "macro_30.expandCall", 7, 1), result(3, "null")},
           {command(4, "macro_30.showOutput", 0, 0),
            result(4, R"({"title":"aa.yy of p.asm","errors":0,"text":)"
                      R"(" .code\t\t\nLOAD\t\tA\nADD\t\tONE\nSTORE\t\tA\nloop:\n)"
                      R"(LOAD\t\tcount\nADD\t\tONE\nSTORE\t\tcount\nJMP\t\tloop\n)"
                      R"(STOP\t\t\n"})")},
           {command(5, "macro_30.other", 0, 0), error("5", -32602, "unknown command 'macro_30.other'")},
           // No 64-line cut: all 70 lines of the body's expansion.
           {change(long_body(), 2), published("[]", 2)},
           {command(6, "macro_30.expandCall", 73, 0),
            result(6, [] {
              std::string text;
              for (int i = 0; i < 70; ++i) text += "LOAD\t\tx" + std::to_string(i) + "\n";
              return json{{"title", "expansion of BIG called at line 74"}, {"text", text}}.dump();
            }())},
           // With errors the command line writes no aa.yy: the view says how many.
           {change(".code\ndone:\ndone:\nSTOP\n", 3),
            published("[" + diagnostic(2, 0, 5, "label 'done' is already placed at line 2", 13) + "]",
                      3)},
           {command(7, "macro_30.showOutput", 0, 0),
            result(7, R"({"title":"aa.yy of p.asm","errors":1,)"
                      R"("text":" .code\t\t\ndone:\ndone:\nSTOP\t\t\n"})")},
       }},
      // At an operand: the parameters of the definition around it, then the
      // labels; at a call's arguments, the labels; in a comment, nothing.
      {"CompletionByContext",
       {
           {initialize(), result(1, kCapabilities)},
           {open("macro SWAP A B\nLOAD A\nJMP \nmend SWAP\n.code\nnext:\nJMP \nSWAP x, \n"
                 "STOP ; x\n"),
            published(
                "[" +
                diagnostic(2, 0, 3,
                           "'JMP' in the body of 'SWAP' has no operand; a body instruction takes "
                           "exactly one operand",
                           8) +
                "," + diagnostic(7, 0, 4, "SWAP takes 2 arguments, 1 given", 12) + "," +
                warning(8, 5, 6,
                        "';' starts a comment but is copied as the operand of 'STOP'; write the "
                        "comment on a line of its own",
                        "-Wcomment-operand") +
                "]")},
           {at(2, "textDocument/completion", 2, 4),
            result(2, completion_items({{"A", 6, "parameter of SWAP"},
                                        {"B", 6, "parameter of SWAP"},
                                        {"next", 21, "label, line 6"}}))},
           {at(3, "textDocument/completion", 6, 4),
            result(3, completion_items({{"next", 21, "label, line 6"}}))},
           {at(4, "textDocument/completion", 7, 8),
            result(4, completion_items({{"next", 21, "label, line 6"}}))},
           {at(5, "textDocument/completion", 8, 7), result(5, completion_items({}))},
       }},
      {"OutlineFoldingCompletionAndColours",
       {
           {initialize(
                R"({"textDocument":{"completion":{"completionItem":{"snippetSupport":true}}}})"),
            result(1, kCapabilities)},
           {open("macro SWAP A B\nLOAD A\nmend SWAP\n.code\nnext:\nSWAP x, y ; swap\n"),
            published("[]")},
           {on_document(2, "textDocument/documentSymbol"),
            result(2, std::string(R"([{"name":"SWAP","detail":"A B","kind":12,"range":)") +
                          R"({"start":{"line":0,"character":0},"end":{"line":2,"character":9}})"
                          R"(,"selectionRange":)" +
                          range(0, 6, 10) + R"(},{"name":"next","kind":14,"range":)" +
                          range(4, 0, 5) + R"(,"selectionRange":)" + range(4, 0, 4) + "}]")},
           {on_document(3, "textDocument/foldingRange"),
            result(3, R"([{"startLine":0,"endLine":2,"kind":"region"}])")},
           {on_document(4, "textDocument/completion"), completion_of_swap()},
           // macro SWAP A B / LOAD A / mend SWAP / .code / next: / SWAP ; swap
           {on_document(5, "textDocument/semanticTokens/full"),
            result(5, R"({"data":[0,0,5,0,0, 0,6,4,1,1, 0,5,1,2,1, 0,2,1,2,1,
                                  1,0,4,0,2, 0,5,1,2,0, 1,0,4,0,0, 0,5,4,1,0,
                                  1,0,5,0,0, 1,0,4,3,1, 1,0,4,1,0, 0,10,6,4,0]})")},
       }},
  };
}

void PrintTo(const Conversation& c, std::ostream* os) {
  *os << c.name;
}

class Conversations : public testing::TestWithParam<Conversation> {};

TEST_P(Conversations, AnswerAsTheProtocolSays) {
  const Conversation& c = GetParam();
  std::vector<json> sent;
  LanguageServer server([&](const json& m) { sent.push_back(m); }, c.limits, c.bounds);
  for (const Turn& turn : c.turns) {
    sent.clear();
    // Several messages on lines of their own arrive together.
    std::string_view in = turn.in;
    while (!in.empty()) {
      std::size_t end = in.find('\n');
      server.receive(in.substr(0, end));
      in.remove_prefix(end == std::string_view::npos ? in.size() : end + 1);
    }
    server.idle();
    EXPECT_EQ(json(sent), json::parse(turn.out)) << "after " << turn.in;
  }
}

INSTANTIATE_TEST_SUITE_P(Server, Conversations, testing::ValuesIn(conversations()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace m30::lsp
