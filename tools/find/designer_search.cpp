#include "tools/find/designer_search.h"

#include <algorithm>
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

// The Begin and BeginProperty blocks that are open, kept so that each line costs only its own
// length however deep they nest: the names of the open BeginProperty blocks inside the nearest
// control make the path of its properties ("Font.Name").
class OpenBlocks {
 public:
  bool Empty() const { return blocks_.empty(); }

  void BeginControl(std::string_view name) {
    blocks_.push_back(Block{path_.size(), controls_.size()});
    controls_.push_back(OpenControl{std::string(name), path_.size()});
  }
  void BeginProperty(std::string_view name) {
    blocks_.push_back(Block{path_.size(), controls_.size()});
    path_ += name;
    path_ += '.';
  }
  void End() {
    path_.resize(blocks_.back().pathSize);
    controls_.resize(blocks_.back().controls);
    blocks_.pop_back();
  }

  // The control whose property a line is; empty when no control is open.
  std::string_view Control() const {
    return controls_.empty() ? std::string_view() : std::string_view(controls_.back().name);
  }
  // A property's name with the path of the BeginProperty blocks it is in.
  std::string Property(std::string_view name) const {
    const std::size_t from = controls_.empty() ? 0 : controls_.back().pathStart;
    return path_.substr(from) + std::string(name);
  }

 private:
  struct Block {
    std::size_t pathSize;  // the path's size and the number of controls before the block began
    std::size_t controls;
  };
  struct OpenControl {
    std::string name;
    std::size_t pathStart;  // where the path of its own properties begins
  };
  std::vector<Block> blocks_;
  std::vector<OpenControl> controls_;
  std::string path_;
};

// Counts the characters of a line up to a byte offset from where it counted the time before, so
// that offsets that go on in one direction cost each byte once.
class CharacterCounter {
 public:
  explicit CharacterCounter(std::string_view line) : line_(line) {}

  // The characters (code points) in the line's first `bytes` bytes.
  std::int32_t Before(std::size_t bytes) {
    bytes = std::min(bytes, line_.size());
    for (; at_ < bytes; ++at_) {
      count_ += IsLead(line_[at_]) ? 1 : 0;
    }
    for (; at_ > bytes; --at_) {
      count_ -= IsLead(line_[at_ - 1]) ? 1 : 0;
    }
    return count_;
  }

 private:
  static bool IsLead(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

  std::string_view line_;
  std::size_t at_ = 0;
  std::int32_t count_ = 0;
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
  OpenBlocks open;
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
      if (property) {
        open.BeginProperty(FirstWord(rest));
      } else {
        rest = TrimBlanks(rest.substr(FirstWord(rest).size()));  // the control's class
        open.BeginControl(FirstWord(rest));
      }
      started = true;
      continue;
    }
    if (EqualsIgnoringAsciiCase(word, "End") || EqualsIgnoringAsciiCase(word, "EndProperty")) {
      if (!open.Empty()) {
        open.End();
      }
      if (open.Empty() && started) {
        break;  // the end of the description: the code follows
      }
      continue;
    }
    const std::size_t equals = line.find('=');
    if (open.Empty() || equals == std::string_view::npos) {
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
    // Made at the line's first match only: most lines hold none.
    std::shared_ptr<const DesignerProperty> property;
    CharacterCounter starts(line);
    CharacterCounter ends(line);
    for (std::size_t from = 0; from <= value->text.size();) {
      const auto match = searcher.Search(value->text, from, value->text.size());
      if (!match || match->begin >= value->offsets.size()) {
        break;  // no match, or an empty one at the end
      }
      const std::size_t lineBegin = value->offsets[match->begin];
      const std::size_t lineEnd = match->end < value->offsets.size() ? value->offsets[match->end]
                                                                     : value->offsets.back() + 1;
      if (!property) {
        property = std::make_shared<const DesignerProperty>(
            std::string(open.Control()), open.Property(name),
            std::string(TrimBlanks(line.substr(valueStart))));
      }
      hits.push_back(
          DesignerHit{property, number, starts.Before(lineBegin) + 1, ends.Before(lineEnd) + 1});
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
