#include "diagnostics/message_document.h"

#include <cstdio>

#include "m30_version.h"

namespace m30 {

namespace {

bool is_continuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at text[i], or 0 when the
// bytes there are none.
std::size_t sequence_at(std::string_view text, std::size_t i) {
  auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) return 1;
  std::size_t length = lead >= 0xF0 && lead <= 0xF4  ? 4
                       : lead >= 0xE0                ? 3
                       : lead >= 0xC2 && lead < 0xE0 ? 2
                                                     : 0;
  if (length == 0 || i + length > text.size()) return 0;
  for (std::size_t j = 1; j < length; ++j) {
    if (!is_continuation(static_cast<unsigned char>(text[i + j]))) return 0;
  }
  auto second = static_cast<unsigned char>(text[i + 1]);
  // Overlong forms, surrogates and code points past U+10FFFF.
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) {
    return 0;
  }
  return length;
}

// text as a JSON string: quoted, escaped, each byte that is no part of
// well-formed UTF-8 (a source may hold any byte) as U+FFFD.
void append_string(std::string& out, std::string_view text) {
  out.push_back('"');
  for (std::size_t i = 0; i < text.size();) {
    char c = text[i];
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (c == '\n') {
      out.append("\\n");
    } else if (c == '\t') {
      out.append("\\t");
    } else if (byte < 0x20 || byte == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out.append(escape);
    } else if (byte >= 0x80) {
      std::size_t length = sequence_at(text, i);
      if (length == 0) {
        out.append("\xEF\xBF\xBD");
        ++i;
      } else {
        out.append(text.substr(i, length));
        i += length;
      }
      continue;
    } else {
      out.push_back(c);
    }
    ++i;
  }
  out.push_back('"');
}

void append_field(std::string& out, std::string_view name, std::string_view value) {
  append_string(out, name);
  out.append(": ");
  append_string(out, value);
}

void append_number(std::string& out, std::string_view name, long value) {
  append_string(out, name);
  out.append(": ").append(std::to_string(value));
}

// A path as a URI reference relative to the folder of the run: '\' as '/',
// and each byte that is not unreserved, '/' or ':' in a later segment
// percent-encoded.
std::string uri_of(std::string_view path) {
  std::string uri;
  uri.reserve(path.size());
  for (char c : path) {
    auto byte = static_cast<unsigned char>(c);
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (c == '\\') {
      uri.push_back('/');
    } else if (plain) {
      uri.push_back(c);
    } else {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", byte);
      uri.append(escape);
    }
  }
  return uri;
}

// A diagnostic's number, when the tag is one ("12"), else -1.
long number_of(std::string_view tag) {
  if (tag.empty() || tag.size() > 4) return -1;
  long n = 0;
  for (char c : tag) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

Message program_message(std::string_view lines) {
  Message m;
  m.severity = Severity::error;
  while (!lines.empty()) {
    std::size_t end = lines.find('\n');
    std::string_view line = lines.substr(0, end);
    lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
    if (line.starts_with("macro_30: ")) line.remove_prefix(std::string_view("macro_30: ").size());
    if (line.empty()) continue;
    if (!m.text.empty()) m.text.append("; ");
    m.text.append(line);
  }
  return m;
}

void MessageDocument::add(std::string_view file, std::span<const Message> group, int tab_stop) {
  bool first = true;
  for (const Message& m : group) {
    Entry e;
    e.starts_group = first;
    first = false;
    e.severity = m.severity;
    e.text = m.text;
    e.tag = m.tag;
    e.file.assign(file);
    e.line = m.place.line;
    auto columns_at = [&](long byte) {
      Columns c{.byte = byte, .display = byte, .code_point = byte};
      if (m.line_text.empty() || byte <= 0) return c;
      c.display = display_column(m.line_text, byte, tab_stop);
      long points = 0;
      long i = 0;
      for (; i < byte && i < static_cast<long>(m.line_text.size()); ++i) {
        if (!is_continuation(static_cast<unsigned char>(m.line_text[static_cast<std::size_t>(i)])))
          ++points;
      }
      c.code_point = points + (byte - i);
      return c;
    };
    long begin = m.place.token.begin;
    long end = m.place.token.end > begin ? m.place.token.end : begin;
    long last = end > begin ? end - 1 : begin;
    while (
        last > begin && last < static_cast<long>(m.line_text.size()) &&
        is_continuation(static_cast<unsigned char>(m.line_text[static_cast<std::size_t>(last)]))) {
      --last;
    }
    e.begin = columns_at(begin);
    e.last = columns_at(last);
    e.end = columns_at(end);
    held_ += sizeof(Entry) + e.text.size() + e.tag.size() + e.file.size();
    entries_.push_back(std::move(e));
  }
}

std::string MessageDocument::json(ColumnUnit unit) const {
  std::string out = "[";
  auto append_point = [&](std::string_view name, const Entry& e, Columns c) {
    append_string(out, name);
    out.append(": {");
    append_field(out, "file", e.file);
    out.append(", ");
    append_number(out, "line", e.line);
    out.append(", ");
    append_number(out, "display-column", c.display + 1);
    out.append(", ");
    append_number(out, "byte-column", c.byte + 1);
    out.append(", ");
    append_number(out, "column", (unit == ColumnUnit::display ? c.display : c.byte) + 1);
    out.append("}");
  };
  // The place of the token: its first character, and its last ("finish")
  // when it has more than one.
  auto append_locations = [&](const Entry& e) {
    append_string(out, "locations");
    out.append(": [");
    if (e.line > 0) {
      out.append("{");
      append_point("caret", e, e.begin);
      if (e.last.byte > e.begin.byte) {
        out.append(", ");
        append_point("finish", e, e.last);
      }
      out.append("}");
    }
    out.append("]");
  };
  auto append_body = [&](const Entry& e) {
    append_field(out, "kind", severity_word(e.severity));
    out.append(", ");
    append_field(out, "message", e.text);
    if (e.tag.starts_with("-W")) {
      out.append(", ");
      append_field(out, "option", e.tag);
    } else if (long n = number_of(e.tag); n >= 0) {
      out.append(", ");
      append_number(out, "code", n);
    }
    out.append(", ");
    append_locations(e);
  };
  for (std::size_t i = 0; i < entries_.size();) {
    if (i > 0) out.append(", ");
    out.append("{");
    append_body(entries_[i]);
    out.append(", \"children\": [");
    std::size_t j = i + 1;
    for (; j < entries_.size() && !entries_[j].starts_group; ++j) {
      if (j > i + 1) out.append(", ");
      out.append("{");
      append_body(entries_[j]);
      out.append("}");
    }
    out.append("], \"column-origin\": 1, \"escape-source\": false}");
    i = j;
  }
  out.append("]\n");
  return out;
}

std::string MessageDocument::sarif(bool successful) const {
  // The rules: each tag once, in the order first met.
  std::vector<std::string_view> rules;
  for (const Entry& e : entries_) {
    if (!e.starts_group || e.tag.empty()) continue;
    bool known = false;
    for (std::string_view r : rules) known = known || r == e.tag;
    if (!known) rules.push_back(e.tag);
  }
  std::string out =
      "{\"$schema\": "
      "\"https://docs.oasis-open.org/sarif/sarif/v2.1.0/os/schemas/"
      "sarif-schema-2.1.0.json\", \"version\": \"2.1.0\", \"runs\": [{\"tool\": {\"driver\": {";
  append_field(out, "name", "macro_30");
  out.append(", ");
  append_field(out, "fullName", "macro_30 " M30_VERSION);
  out.append(", ");
  append_field(out, "version", M30_VERSION);
  out.append(", \"rules\": [");
  for (std::size_t i = 0; i < rules.size(); ++i) {
    if (i > 0) out.append(", ");
    out.append("{");
    append_field(out, "id", rules[i]);
    out.append("}");
  }
  out.append("]}}, \"invocations\": [{\"executionSuccessful\": ");
  out.append(successful ? "true" : "false");
  out.append("}], \"columnKind\": \"unicodeCodePoints\", \"results\": [");
  auto append_physical = [&](const Entry& e) {
    out.append("\"physicalLocation\": {\"artifactLocation\": {");
    append_field(out, "uri", uri_of(e.file));
    out.append("}");
    if (e.line > 0) {
      out.append(", \"region\": {");
      append_number(out, "startLine", e.line);
      out.append(", ");
      append_number(out, "startColumn", e.begin.code_point + 1);
      out.append(", ");
      append_number(out, "endColumn", e.end.code_point + 1);
      out.append("}");
    }
    out.append("}");
  };
  for (std::size_t i = 0; i < entries_.size();) {
    const Entry& e = entries_[i];
    if (i > 0) out.append(", ");
    out.append("{");
    if (!e.tag.empty()) {
      append_field(out, "ruleId", e.tag);
      out.append(", ");
    }
    append_field(out, "level", severity_word(e.severity));
    out.append(", \"message\": {");
    append_field(out, "text", e.text);
    out.append("}, \"locations\": [{");
    append_physical(e);
    out.append("}]");
    std::size_t j = i + 1;
    if (j < entries_.size() && !entries_[j].starts_group) {
      out.append(", \"relatedLocations\": [");
      for (; j < entries_.size() && !entries_[j].starts_group; ++j) {
        if (j > i + 1) out.append(", ");
        out.append("{");
        append_number(out, "id", static_cast<long>(j - i - 1));
        out.append(", ");
        append_physical(entries_[j]);
        out.append(", \"message\": {");
        append_field(out, "text", entries_[j].text);
        out.append("}}");
      }
      out.append("]");
    }
    out.append("}");
    i = j;
  }
  out.append("]}]}\n");
  return out;
}

}  // namespace m30
