#include "tools/find/designer_search.h"

#include <optional>

namespace tessaly::tools {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if ((a[i] | 0x20) != (b[i] | 0x20)) {
      return false;
    }
  }
  return true;
}

std::string_view FirstWord(std::string_view s) {
  std::size_t n = 0;
  while (n < s.size() && !IsBlank(s[n])) {
    ++n;
  }
  return s.substr(0, n);
}

// The characters (code points) in the first `bytes` bytes of a UTF-8 text.
std::int32_t CharactersIn(std::string_view text, std::size_t bytes) {
  std::int32_t count = 0;
  for (std::size_t i = 0; i < bytes && i < text.size(); ++i) {
    count += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 ? 1 : 0;
  }
  return count;
}

// One Begin or BeginProperty block that is open.
struct Block {
  std::string name;
  bool property;  // a BeginProperty block: its lines are properties of the enclosing control
};

// The searchable part of a value: its text and where each of its bytes stands in the line. A
// quoted value drops its quotes and reads "" as one quote, so the offsets are kept byte by byte.
struct SearchedValue {
  std::string text;
  std::vector<std::size_t> offsets;  // for each byte of text, its offset in the line
};

std::optional<SearchedValue> ValueOf(std::string_view line, std::size_t valueStart) {
  SearchedValue value;
  if (valueStart < line.size() && line[valueStart] == '$') {
    return std::nullopt;  // kept in the .frx file
  }
  if (valueStart < line.size() && line[valueStart] == '"') {
    for (std::size_t i = valueStart + 1; i < line.size(); ++i) {
      value.offsets.push_back(i);
      if (line[i] == '"') {
        if (i + 1 < line.size() && line[i + 1] == '"') {
          ++i;  // "" stands for one quote
        } else {
          value.offsets.pop_back();
          // "x.frx":0000 names a place in the binary file, where the value is kept.
          return i + 1 < line.size() && line[i + 1] == ':' ? std::nullopt
                                                           : std::optional(std::move(value));
        }
      }
      value.text += line[i];
    }
    return value;
  }
  std::size_t end = line.find('\'', valueStart);
  end = end == std::string_view::npos ? line.size() : end;
  while (end > valueStart && (IsBlank(line[end - 1]) || line[end - 1] == '\r')) {
    --end;
  }
  for (std::size_t i = valueStart; i < end; ++i) {
    value.text += line[i];
    value.offsets.push_back(i);
  }
  return value;
}

}  // namespace

std::vector<DesignerHit> SearchDescription(std::string_view text,
                                           const code::LineSearcher& searcher) {
  std::vector<DesignerHit> hits;
  std::vector<Block> open;
  bool started = false;
  std::int32_t number = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end;
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    const std::string_view trimmed = TrimBlanks(line);
    const std::string_view word = FirstWord(trimmed);
    if (EqualsIgnoringAsciiCase(word, "Begin") || EqualsIgnoringAsciiCase(word, "BeginProperty")) {
      const bool property = word.size() > 5;
      std::string_view rest = TrimBlanks(trimmed.substr(word.size()));
      if (!property) {
        rest = TrimBlanks(rest.substr(FirstWord(rest).size()));  // the control's class
      }
      open.push_back(Block{std::string(FirstWord(rest)), property});
      started = true;
      continue;
    }
    if (EqualsIgnoringAsciiCase(word, "End") || EqualsIgnoringAsciiCase(word, "EndProperty")) {
      if (!open.empty()) {
        open.pop_back();
      }
      if (open.empty() && started) {
        break;  // the end of the description: the code follows
      }
      continue;
    }
    const std::size_t equals = line.find('=');
    if (open.empty() || equals == std::string_view::npos) {
      continue;
    }
    const std::string_view name = TrimBlanks(line.substr(0, equals));
    std::size_t valueStart = equals + 1;
    while (valueStart < line.size() && IsBlank(line[valueStart])) {
      ++valueStart;
    }
    const std::optional<SearchedValue> value = ValueOf(line, valueStart);
    if (!value || name.empty()) {
      continue;
    }
    std::string control;
    std::string property(name);
    for (auto block = open.rbegin(); block != open.rend(); ++block) {
      if (!block->property) {
        control = block->name;
        break;
      }
      property.insert(0, 1, '.').insert(0, block->name);
    }
    for (std::size_t from = 0; from <= value->text.size();) {
      const auto match = searcher.Search(value->text, from, value->text.size());
      if (!match || match->begin >= value->offsets.size()) {
        break;  // no match, or an empty one at the end
      }
      const std::size_t lineBegin = value->offsets[match->begin];
      const std::size_t lineEnd = match->end < value->offsets.size() ? value->offsets[match->end]
                                                                     : value->offsets.back() + 1;
      hits.push_back(
          DesignerHit{control, property, std::string(TrimBlanks(line.substr(valueStart))), number,
                      CharactersIn(line, lineBegin) + 1, CharactersIn(line, lineEnd) + 1});
      // Again one character to the right of the match's start.
      from = match->begin + 1;
      while (from < value->text.size() &&
             (static_cast<unsigned char>(value->text[from]) & 0xC0) == 0x80) {
        ++from;
      }
    }
  }
  return hits;
}

}  // namespace tessaly::tools
