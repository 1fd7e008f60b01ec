#include "tools/find/baseline.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "host/files/paths.h"
#include "search/keys.h"
#include "search/tables.h"

namespace tessaly::tools {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "# tessaly-find baseline 1";

// A field with its tabs, line breaks and backslashes written as \t, \n, \r and \\.
std::string Escape(const std::string& field) {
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

std::vector<KeyedHit> KeyHits(const search::ResultTree& tree, HitLocator& locator) {
  std::vector<KeyedHit> hits;
  ForEachHit(tree.Root(), [&](const search::Node& node) {
    search::HitKeyFields fields = HitFieldsOf(node);
    BaselineKey key{
        std::move(fields.project), std::move(fields.component), {}, std::string(node.Text())};
    if (auto* component = locator.Component(key.project, key.component);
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

Baseline Baseline::Load(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read the baseline " + host::files::Utf8Of(file));
  }
  std::string line;
  if (!std::getline(in, line) || line != kHeader) {
    throw std::runtime_error(host::files::Utf8Of(file) + " is not a tessaly-find baseline");
  }
  Baseline baseline;
  for (int number = 2; std::getline(in, line); ++number) {
    const std::vector<std::string_view> fields = SplitTabs(line);
    std::int64_t count = 0;
    if (fields.size() != 5 || !(std::istringstream(std::string(fields[0])) >> count) || count < 1) {
      throw std::runtime_error(host::files::Utf8Of(file) + ":" + std::to_string(number) +
                               ": not a baseline entry");
    }
    baseline.counts_[BaselineKey{Unescape(fields[1]), Unescape(fields[2]), Unescape(fields[3]),
                                 Unescape(fields[4])}] += count;
  }
  return baseline;
}

void Baseline::Save(const fs::path& file) const {
  fs::path partial = file;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << kHeader << '\n';
    for (const auto& [key, count] : counts_) {
      out << count << '\t' << Escape(key.project) << '\t' << Escape(key.component) << '\t'
          << Escape(key.procedure) << '\t' << Escape(key.text) << '\n';
    }
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(partial, ignored);
      throw std::runtime_error("cannot write the baseline " + host::files::Utf8Of(file));
    }
  }
  std::error_code error;
  fs::rename(partial, file, error);
  if (error) {
    std::error_code ignored;
    fs::remove(partial, ignored);
    throw std::runtime_error("cannot write the baseline " + host::files::Utf8Of(file) + ": " +
                             error.message());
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
