#include "print/xml_scan.h"

#include <cstdint>

#include "platform/cp437.h"

const std::string& XmlElement::empty() {
  static const std::string e;
  return e;
}

const std::string& XmlElement::attribute(const std::string& key, const std::string& fallback) const {
  for (const auto& [k, v] : attributes)
    if (k == key) return v;
  return fallback;
}

bool XmlElement::has(const std::string& key) const {
  for (const auto& kv : attributes)
    if (kv.first == key) return true;
  return false;
}

namespace {

bool name_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.' || c == ':';
}

bool space_char(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool fail(XmlScan& scan, const std::string& what) {
  scan.error = what + " at line " + std::to_string(scan.line);
  return false;
}

void advance(XmlScan& scan, size_t count) {
  const std::string& t = *scan.text;
  for (size_t end = scan.at + count; scan.at < end && scan.at < t.size(); ++scan.at)
    if (t[scan.at] == '\n') ++scan.line;
}

// Skips past the first occurrence of marker; false when it never comes.
bool skip_past(XmlScan& scan, const char* marker) {
  const size_t found = scan.text->find(marker, scan.at);
  if (found == std::string::npos) return false;
  advance(scan, found - scan.at + std::char_traits<char>::length(marker));
  return true;
}

bool decode_entities(const std::string& raw, std::string* out) {
  out->clear();
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '&') {
      out->push_back(raw[i]);
      continue;
    }
    const size_t semi = raw.find(';', i);
    if (semi == std::string::npos || semi - i > 10) return false;
    const std::string name = raw.substr(i + 1, semi - i - 1);
    if (name == "amp") out->push_back('&');
    else if (name == "lt") out->push_back('<');
    else if (name == "gt") out->push_back('>');
    else if (name == "quot") out->push_back('"');
    else if (name == "apos") out->push_back('\'');
    else if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string digits = name.substr(hex ? 2 : 1);
      if (digits.empty()) return false;
      uint32_t code = 0;
      for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        code = code * (hex ? 16 : 10) + static_cast<uint32_t>(d);
        if (code > 0x10FFFF) return false;
      }
      if (code == 0) return false;
      append_utf8(*out, static_cast<char32_t>(code));
    } else {
      return false;
    }
    i = semi;
  }
  return true;
}

}  // namespace

bool next_element(XmlScan& scan, XmlElement* element) {
  std::vector<std::string>& open_names = scan.open;
  const std::string& t = *scan.text;
  scan.error.clear();
  for (;;) {
    const size_t lt = t.find('<', scan.at);
    if (lt == std::string::npos) {
      advance(scan, t.size() - scan.at);
      if (!open_names.empty()) return fail(scan, "<" + open_names.back() + "> is not closed");
      return false;
    }
    advance(scan, lt - scan.at);
    if (t.compare(scan.at, 4, "<!--") == 0) {
      if (!skip_past(scan, "-->")) return fail(scan, "a comment is not closed");
      continue;
    }
    if (t.compare(scan.at, 9, "<![CDATA[") == 0) {
      if (!skip_past(scan, "]]>")) return fail(scan, "a CDATA section is not closed");
      continue;
    }
    if (t.compare(scan.at, 2, "<?") == 0) {
      if (!skip_past(scan, "?>")) return fail(scan, "a processing instruction is not closed");
      continue;
    }
    if (t.compare(scan.at, 2, "<!") == 0) {
      if (!skip_past(scan, ">")) return fail(scan, "a declaration is not closed");
      continue;
    }
    break;
  }
  *element = XmlElement{};
  element->line = scan.line;
  advance(scan, 1);
  if (scan.at < t.size() && t[scan.at] == '/') {
    element->closing = true;
    advance(scan, 1);
  }
  const size_t name_start = scan.at;
  while (scan.at < t.size() && name_char(t[scan.at])) advance(scan, 1);
  element->name = t.substr(name_start, scan.at - name_start);
  if (element->name.empty()) return fail(scan, "a tag without a name");
  for (;;) {
    while (scan.at < t.size() && space_char(t[scan.at])) advance(scan, 1);
    if (scan.at >= t.size()) return fail(scan, "<" + element->name + "> is cut short");
    const char c = t[scan.at];
    if (c == '>') {
      advance(scan, 1);
      break;
    }
    if (c == '/' && !element->closing) {
      if (scan.at + 1 >= t.size() || t[scan.at + 1] != '>') return fail(scan, "a stray / in <" + element->name + ">");
      element->self_closing = true;
      advance(scan, 2);
      break;
    }
    if (element->closing) return fail(scan, "</" + element->name + "> holds more than its name");
    const size_t key_start = scan.at;
    while (scan.at < t.size() && name_char(t[scan.at])) advance(scan, 1);
    const std::string key = t.substr(key_start, scan.at - key_start);
    if (key.empty()) return fail(scan, "a stray character in <" + element->name + ">");
    while (scan.at < t.size() && space_char(t[scan.at])) advance(scan, 1);
    if (scan.at >= t.size() || t[scan.at] != '=') return fail(scan, "attribute " + key + " has no value");
    advance(scan, 1);
    while (scan.at < t.size() && space_char(t[scan.at])) advance(scan, 1);
    if (scan.at >= t.size() || (t[scan.at] != '"' && t[scan.at] != '\''))
      return fail(scan, "attribute " + key + " is not quoted");
    const char quote = t[scan.at];
    const size_t end = t.find(quote, scan.at + 1);
    if (end == std::string::npos) return fail(scan, "attribute " + key + " is not closed");
    const std::string raw = t.substr(scan.at + 1, end - scan.at - 1);
    if (raw.find('<') != std::string::npos) return fail(scan, "attribute " + key + " holds a <");
    std::string value;
    if (!decode_entities(raw, &value)) return fail(scan, "attribute " + key + " holds a bad entity");
    advance(scan, end + 1 - scan.at);
    if (element->has(key)) return fail(scan, "attribute " + key + " is given twice");
    element->attributes.emplace_back(key, std::move(value));
  }
  if (element->closing) {
    if (open_names.empty() || open_names.back() != element->name)
      return fail(scan, "</" + element->name + "> does not close an open tag");
    open_names.pop_back();
  } else if (!element->self_closing) {
    // A file nested this deep is not a catalogue; keeps the stack bounded.
    if (open_names.size() >= 64) return fail(scan, "tags nested too deep");
    open_names.push_back(element->name);
  }
  return true;
}
