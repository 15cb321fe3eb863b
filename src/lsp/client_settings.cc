#include "client_settings.h"

#include <string_view>

#include "command_line.h"

namespace m30::lsp {

namespace {

bool flag(const json& object, std::initializer_list<const char*> names) {
  const json* value = find_path(object, names);
  return value != nullptr && value->is_boolean() && value->get<bool>();
}

}  // namespace

ClientCapabilities read_capabilities(const json& params) {
  ClientCapabilities c;
  const json* encodings = find_path(params, {"capabilities", "general", "positionEncodings"});
  if (encodings != nullptr && encodings->is_array()) {
    for (const json& e : *encodings) {
      if (e == "utf-8") c.encoding = PositionEncoding::utf8;
    }
  }
  c.snippets = flag(
      params, {"capabilities", "textDocument", "completion", "completionItem", "snippetSupport"});
  c.related_information =
      flag(params, {"capabilities", "textDocument", "publishDiagnostics", "relatedInformation"});
  // The formats in the client's order of preference.
  const json* formats =
      find_path(params, {"capabilities", "textDocument", "hover", "contentFormat"});
  if (formats != nullptr && formats->is_array() && !formats->empty()) {
    c.markdown_hover = false;
    for (const json& f : *formats) {
      if (f == "markdown" || f == "plaintext") {
        c.markdown_hover = f == "markdown";
        break;
      }
    }
  }
  return c;
}

SettingsRead read_settings(const json& value, Settings* settings) {
  const json* options = find_path(value, {"warnings"});
  if (options == nullptr) options = find_path(value, {"macro_30", "warnings"});
  if (options == nullptr) return {};
  if (!options->is_array()) return {false, "the setting 'warnings' is not a list of options"};
  std::vector<std::string> texts;
  for (const json& o : *options) {
    if (!o.is_string()) {
      return {false, "the setting 'warnings' holds something other than a string"};
    }
    const std::string& text = o.get_ref<const std::string&>();
    if (!(text.starts_with("-W") || text == "-w")) {
      return {false,
              "the setting 'warnings' takes only warning options (-W..., -w), not '" + text + "'"};
    }
    texts.push_back(text);
  }
  // Read as the command line reads them, before a source name.
  std::vector<std::string_view> args(texts.begin(), texts.end());
  args.push_back("-");
  ParsedCommandLine parsed = parse_command_line(args);
  if (!parsed.ok()) {
    std::string why = parsed.error.substr(0, parsed.error.find('\n'));
    std::string prefix = std::string(kProgramName) + ": ";
    if (why.starts_with(prefix)) why.erase(0, prefix.size());
    return {false, "the setting 'warnings': " + why};
  }
  settings->warnings = parsed.options.warnings;
  return {true, {}};
}

}  // namespace m30::lsp
