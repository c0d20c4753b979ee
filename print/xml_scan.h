// A small reader of XML elements for the label-stock catalogue: start and
// end tags with their attributes, in order. Text between tags, comments,
// processing instructions and DOCTYPE are skipped. It never reads past the
// text; anything it cannot follow is an error with its line number.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;  // values with entities decoded
  bool closing = false;       // </name>
  bool self_closing = false;  // <name ... />
  int line = 0;

  // The attribute's value, or fallback when the element has none.
  const std::string& attribute(const std::string& key, const std::string& fallback = empty()) const;
  bool has(const std::string& key) const;

 private:
  static const std::string& empty();
};

struct XmlScan {
  const std::string* text = nullptr;
  size_t at = 0;
  int line = 1;
  std::string error;  // set when next_element fails on damaged text
  std::vector<std::string> open;  // names of the tags not yet closed
};

// The next element tag. False at the end of the text (error empty) or on
// damage (error says what and where). Tags must nest: a closing tag that
// does not match its opening one is damage.
bool next_element(XmlScan& scan, XmlElement* element);
