#include "tools/find/baseline.h"

#include <charconv>
#include <limits>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "code/utf8.h"
#include "host/files/file_system.h"
#include "host/files/paths.h"
#include "search/keys.h"
#include "search/tables.h"
#include "tools/find/file_writer.h"

namespace tessaly::tools {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "# tessaly-find baseline 1";
// The longest line of a baseline, so that reading a file that is none costs little: a code
// line the IDE holds (at most 1,023 characters) or a form's property value takes far less.
constexpr std::size_t kLongestLine = std::size_t{4} << 20;

// A field with its tabs, line breaks and backslashes written as \t, \n, \r and \\.
std::string Escape(std::string_view field) {
  std::string escaped;
  for (const char c : field) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\t':
        escaped += "\\t";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string Unescape(std::string_view field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      text += field[i];
      continue;
    }
    const char next = field[++i];
    text += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return text;
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) {
      return fields;
    }
    start = tab + 1;
  }
}

}  // namespace

std::vector<KeyedHit> KeyHits(const FoundHits& found) {
  std::vector<KeyedHit> hits;
  ForEachHit(found.Tree().Root(), [&](const search::Node& node) {
    search::HitKeyFields fields = found.FieldsOf(node);
    BaselineKey key{std::move(fields.project), std::move(fields.component), {}, node.Text()};
    const FoundComponent* of = found.ComponentOf(node);
    if (host::memory::MemoryComponent* component = of != nullptr ? of->component : nullptr;
        !IsDesignerHit(node) && component != nullptr && component->Module()) {
      host::ProcKind kind{};
      key.procedure = component->Module()->ProcOfLine(fields.position.startLine, kind);
    }
    hits.push_back({std::move(key), &node});
  });
  return hits;
}

Baseline::Baseline(const std::vector<KeyedHit>& hits) {
  for (const KeyedHit& hit : hits) {
    ++counts_[hit.key];
  }
}

namespace {

// A baseline's lines, each at most kLongestLine bytes, read from a regular file: without its
// UTF-8 byte order mark and with CR LF read as LF, as an editor or git on Windows may leave it.
class BaselineLines {
 public:
  explicit BaselineLines(const fs::path& file) : file_(file) {}

  // Calls take(number, line) for each line; throws std::runtime_error when the file cannot be
  // read or a line is too long.
  template <typename Take>
  void Read(const Take& take) {
    std::string error;
    const bool read = host::files::ReadFilePieces(
        file_,
        [&](std::string_view piece) {
          for (std::size_t end; (end = piece.find('\n')) != std::string_view::npos;) {
            Append(piece.substr(0, end));
            Finish(take);
            piece.remove_prefix(end + 1);
          }
          Append(piece);
          return true;
        },
        error);
    if (!read) {
      throw std::runtime_error("cannot read the baseline " + host::files::Utf8Of(file_) + ": " +
                               error);
    }
    if (!line_.empty()) {
      Finish(take);
    }
  }

 private:
  void Append(std::string_view part) {
    // The first line is the header, with a byte order mark and a CR at most.
    if (number_ == 0 && line_.size() + part.size() > kHeader.size() + 4) {
      throw std::runtime_error(host::files::Utf8Of(file_) + " is not a tessaly-find baseline");
    }
    if (line_.size() + part.size() > kLongestLine) {
      throw std::runtime_error(host::files::Utf8Of(file_) + ":" + std::to_string(number_ + 1) +
                               ": the line is longer than a baseline entry can be (" +
                               std::to_string(kLongestLine) + " bytes)");
    }
    line_ += part;
  }

  template <typename Take>
  void Finish(const Take& take) {
    ++number_;
    std::string_view line = line_;
    if (number_ == 1) {
      code::TakeUtf8Mark(line);
    }
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    take(number_, line);
    line_.clear();
  }

  const fs::path& file_;
  std::string line_;
  int number_ = 0;
};

// A count as Save writes it: decimal digits only, at least 1.
std::optional<std::int64_t> ReadCount(std::string_view field) {
  std::int64_t count = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), count);
  if (field.empty() || field.front() == '-' || error != std::errc() ||
      end != field.data() + field.size() || count < 1) {
    return std::nullopt;
  }
  return count;
}

}  // namespace

Baseline Baseline::Load(const fs::path& file) {
  Baseline baseline;
  bool headed = false;
  BaselineLines(file).Read([&](int number, std::string_view line) {
    const std::string where = host::files::Utf8Of(file) + ":" + std::to_string(number);
    if (number == 1) {
      headed = line == kHeader;
      if (!headed) {
        throw std::runtime_error(host::files::Utf8Of(file) + " is not a tessaly-find baseline");
      }
      return;
    }
    const std::vector<std::string_view> fields = SplitTabs(line);
    const std::optional<std::int64_t> count =
        fields.size() == 5 ? ReadCount(fields[0]) : std::nullopt;
    if (!count) {
      throw std::runtime_error(where + ": not a baseline entry");
    }
    const std::string_view text = *baseline.texts_.insert(Unescape(fields[4])).first;
    std::int64_t& known = baseline.counts_[BaselineKey{Unescape(fields[1]), Unescape(fields[2]),
                                                       Unescape(fields[3]), text}];
    if (known > std::numeric_limits<std::int64_t>::max() - *count) {
      throw std::runtime_error(where + ": its count makes more hits than a baseline can hold");
    }
    known += *count;
  });
  if (!headed) {
    throw std::runtime_error(host::files::Utf8Of(file) + " is not a tessaly-find baseline");
  }
  return baseline;
}

void Baseline::Save(const fs::path& file) const {
  std::string text(kHeader);
  text += '\n';
  for (const auto& [key, count] : counts_) {
    const std::size_t start = text.size();
    text += std::to_string(count);
    for (const std::string_view field :
         {std::string_view(key.project), std::string_view(key.component),
          std::string_view(key.procedure), key.text}) {
      text += '\t';
      text += Escape(field);
    }
    if (text.size() - start > kLongestLine) {
      throw std::runtime_error("cannot write the baseline " + host::files::Utf8Of(file) +
                               ": a hit's line is longer than a baseline entry can be (" +
                               std::to_string(kLongestLine) + " bytes)");
    }
    text += '\n';
  }
  // Writing to a link updates the file it names; the file is replaced whole or not at all.
  const fs::path target = LinkTarget(file);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  try {
    OutputFolder::Open(folder).WriteFile(host::files::Utf8Of(target.filename()), text);
  } catch (const WriteError& e) {
    throw std::runtime_error(std::string("the baseline is not saved: ") + e.what());
  }
}

std::vector<KeyedHit> Baseline::NewHits(const std::vector<KeyedHit>& hits) const {
  std::map<BaselineKey, std::int64_t> left = counts_;
  std::vector<KeyedHit> fresh;
  for (const KeyedHit& hit : hits) {
    const auto known = left.find(hit.key);
    if (known != left.end() && known->second > 0) {
      --known->second;
    } else {
      fresh.push_back(hit);
    }
  }
  return fresh;
}

}  // namespace tessaly::tools
