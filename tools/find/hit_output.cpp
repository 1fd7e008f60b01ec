#include "tools/find/hit_output.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "code/utf8.h"
#include "search/keys.h"
#include "search/tables.h"
#include "search/tree_outline.h"
#include "tools/find/shown_text.h"

namespace tessaly::tools {

namespace {

bool IsHit(const search::Node& node) {
  return IsHitNode(node);
}

namespace ansi {
constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kProject = "\x1b[1;34m";  // bold blue
constexpr std::string_view kGroup = "\x1b[36m";      // cyan
constexpr std::string_view kComponent = "\x1b[1;35m";
constexpr std::string_view kProcedure = "\x1b[33m";
constexpr std::string_view kPosition = "\x1b[32m";
constexpr std::string_view kMatch = "\x1b[1;31m";  // bold red, as grep
constexpr std::string_view kComment = "\x1b[2;32m";
constexpr std::string_view kSummary = "\x1b[1m";
}  // namespace ansi

class StyledTreeWriter {
 public:
  StyledTreeWriter(const FoundHits& found, const TreeLook& look, HitLocator& locator,
                   std::ostream& out)
      : found_(found), look_(look), locator_(locator), out_(out) {}

  void Write(const search::Node* node, int depth) {
    for (; node != nullptr; node = node->Next()) {
      const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
      if (IsHit(*node)) {
        WriteHit(*node, indent);
      } else {
        out_ << indent << Paint(LevelColor(*node, depth), Shown(node->Text())) << '\n';
      }
      Write(node->Child(), depth + 1);
    }
  }

 private:
  std::string Paint(std::string_view color, std::string_view text) const {
    if (!look_.color || color.empty()) {
      return std::string(text);
    }
    return std::string(color) + std::string(text) + std::string(ansi::kReset);
  }

  static std::string_view LevelColor(const search::Node& node, int depth) {
    const std::string kind = search::NodeKind(node);
    if (kind == "project") {
      return ansi::kProject;
    }
    if (kind == "group") {
      return ansi::kGroup;
    }
    if (kind == "component") {
      return ansi::kComponent;
    }
    if (kind == "procedure") {
      return ansi::kProcedure;
    }
    return depth == 0 ? ansi::kSummary : std::string_view();
  }

  // The module's code, for the context lines.
  const code::ModuleText* TextOf(const search::Node& hit) {
    host::memory::MemoryComponent* component = locator_.Component(hit);
    return component != nullptr && component->Module() ? &component->Module()->Text() : nullptr;
  }

  // The lines from `from` to `to` that the module has and that are not printed yet: however many
  // lines are asked for, no more than the module's are gone through.
  void WriteContext(const std::string& indent, const code::ModuleText& text, std::int64_t from,
                    std::int64_t to) {
    const std::int64_t first = std::max<std::int64_t>({from, std::int64_t{lastLine_} + 1, 1});
    const std::int64_t last = std::min<std::int64_t>(to, text.CountOfLines());
    for (std::int64_t line = first; line <= last; ++line) {
      const auto number = static_cast<std::int32_t>(line);
      out_ << indent << Paint(ansi::kPosition, std::to_string(number) + "-") << ' '
           << ShownLine(text.Line(number)) << '\n';
      lastLine_ = number;
    }
  }

  void WriteHit(const search::Node& hit, const std::string& indent) {
    const host::FindRange at = found_.RangeOf(hit);
    if (IsDesignerHit(hit)) {
      out_ << indent
           << Paint(ansi::kPosition,
                    std::to_string(at.startLine) + ":" + std::to_string(at.startColumn) + ":")
           << ' ' << ShownLine(hit.Text()) << '\n';
      return;
    }
    const search::Node* component = ComponentNodeOf(hit);
    if (component != lastComponent_) {
      lastComponent_ = component;
      lastLine_ = 0;
    }
    const code::ModuleText* text = TextOf(hit);
    if (text != nullptr && look_.linesBefore > 0) {
      WriteContext(indent, *text, std::int64_t{at.startLine} - look_.linesBefore,
                   std::int64_t{at.startLine} - 1);
    }
    out_ << indent
         << Paint(ansi::kPosition,
                  std::to_string(at.startLine) + ":" + std::to_string(at.startColumn) + ":")
         << ' ' << HitText(hit, at, text) << '\n';
    lastLine_ = std::max(lastLine_, at.startLine);
    if (text != nullptr && look_.linesAfter > 0) {
      // Up to the next hit of the same parent, whose own line comes next.
      std::int64_t to = std::int64_t{at.startLine} + look_.linesAfter;
      if (hit.Next() != nullptr && hit.Next()->Tag() == search::kTagCode) {
        to = std::min<std::int64_t>(to, std::int64_t{found_.RangeOf(*hit.Next()).startLine} - 1);
      }
      WriteContext(indent, *text, std::int64_t{at.startLine} + 1, to);
    }
  }

  // The hit's text with the match painted. The text is its line without the leading blanks,
  // which the columns count.
  std::string HitText(const search::Node& hit, const host::FindRange& at,
                      const code::ModuleText* module) const {
    const std::string_view text = hit.Text();
    if (!look_.color) {
      return ShownLine(text);
    }
    // A hit on a comment line keeps the tool window's green around the match.
    const std::string_view base = hit.ForeColor() ? ansi::kComment : std::string_view();
    if (module == nullptr || at.startLine < 1 || at.startLine > module->CountOfLines()) {
      return Paint(base, ShownLine(text));
    }
    const std::string_view line = module->Line(at.startLine);
    if (line.size() < text.size()) {
      return Paint(base, ShownLine(text));
    }
    const std::size_t blanks = line.size() - text.size();
    auto inText = [&](std::int32_t column) {
      const std::size_t byte = code::ByteOffsetOfChar(line, static_cast<std::size_t>(column - 1));
      return std::min(text.size(), byte > blanks ? byte - blanks : 0);
    };
    const std::size_t begin = inText(at.startColumn);
    const std::size_t end = at.endLine == at.startLine ? inText(at.endColumn) : text.size();
    if (end <= begin) {
      return Paint(base, ShownLine(text));
    }
    const std::string_view whole = text;
    return Paint(base, ShownLine(whole.substr(0, begin))) +
           Paint(ansi::kMatch, ShownLine(whole.substr(begin, end - begin))) +
           Paint(base, ShownLine(whole.substr(end)));
  }

  const FoundHits& found_;
  const TreeLook& look_;
  HitLocator& locator_;
  std::ostream& out_;
  const search::Node* lastComponent_ = nullptr;
  std::int32_t lastLine_ = 0;
};

}  // namespace

void WriteVimgrepLine(const search::Node& hit, HitLocator& locator, std::ostream& out) {
  const HitPlace place = locator.Locate(hit);
  out << Shown(place.path) << ':' << place.fileLine << ':' << place.key.position.startColumn << ':'
      << ShownLine(hit.Text()) << '\n';
}

void WriteVimgrep(const FoundHits& found, HitLocator& locator, std::ostream& out) {
  ForEachHit(found.Tree().Root(),
             [&](const search::Node& hit) { WriteVimgrepLine(hit, locator, out); });
}

void WriteCounts(const FoundHits& found, std::ostream& out) {
  long long total = 0;
  const search::Node* component = nullptr;
  long long count = 0;
  std::string name;
  auto flush = [&] {
    if (component != nullptr) {
      out << Shown(name) << ": " << count << '\n';
    }
  };
  ForEachHit(found.Tree().Root(), [&](const search::Node& hit) {
    const search::Node* of = ComponentNodeOf(hit);
    if (of != component) {
      flush();
      component = of;
      count = 0;
      const search::HitKeyFields key = found.FieldsOf(hit);
      name = key.project + "/" + key.component;
    }
    ++count;
    ++total;
  });
  flush();
  out << "Total: " << total << '\n';
}

void WriteFilesWithMatches(const FoundHits& found, HitLocator& locator, std::ostream& out) {
  const search::Node* component = nullptr;
  ForEachHit(found.Tree().Root(), [&](const search::Node& hit) {
    const search::Node* of = ComponentNodeOf(hit);
    if (of != component) {
      component = of;
      out << Shown(locator.Locate(hit).path) << '\n';
    }
  });
}

void WriteStyledTree(const FoundHits& found, const TreeLook& look, HitLocator& locator,
                     std::ostream& out) {
  StyledTreeWriter(found, look, locator, out).Write(found.Tree().Root(), 0);
}

}  // namespace tessaly::tools
