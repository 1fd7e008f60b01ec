#include "search/navigation.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "code/utf8.h"
#include "search/keys.h"
#include "search/tables.h"

namespace tessaly::search {

namespace {

// How far from the hit's line steps 2 and 4 look, each way.
constexpr std::int32_t kReach = 500;

std::int32_t Chars(std::string_view text) {
  return static_cast<std::int32_t>(code::CharCount(text, text.size()));
}

std::size_t ByteOf(std::string_view line, std::int32_t column) {
  return code::ByteOffsetOfChar(line, static_cast<std::size_t>(column - 1));
}

std::int32_t ColumnOf(std::string_view line, std::size_t byte) {
  return static_cast<std::int32_t>(code::CharCount(line, byte)) + 1;
}

std::int32_t Indentation(std::string_view line) {
  return static_cast<std::int32_t>(std::min(line.find_first_not_of(' '), line.size()));
}

// Letters and digits of ASCII, "_", and every character beyond ASCII.
bool IsWordByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_' ||
         b >= 0x80;
}

// Whether a word character stands right before and right after text[begin, end).
struct WordEdges {
  bool before = false;
  bool after = false;
  friend bool operator==(const WordEdges&, const WordEdges&) = default;
};

WordEdges EdgesOf(std::string_view line, std::size_t begin, std::size_t end) {
  return {begin > 0 && IsWordByte(line[begin - 1]), end < line.size() && IsWordByte(line[end])};
}

// The module's lines, each read once.
class ModuleLines {
 public:
  explicit ModuleLines(host::CodeModule& module) : module_(module), count_(module.CountOfLines()) {}

  std::int32_t Count() const { return count_; }
  const std::string& Line(std::int32_t line) {
    auto it = lines_.find(line);
    if (it == lines_.end()) {
      it = lines_.emplace(line, module_.Lines(line, 1)).first;
    }
    return it->second;
  }
  // The lines around line (1 .. Count) that ProcOfLine puts in line's procedure, at most kReach
  // away, nearest first (the line before before the line after).
  std::vector<std::int32_t> ProcedureAround(std::int32_t line) {
    host::ProcKind kind = host::ProcKind::Proc;
    const std::string procedure = module_.ProcOfLine(line, kind);
    const auto same = [&](std::int32_t n) {
      host::ProcKind other = host::ProcKind::Proc;
      return module_.ProcOfLine(n, other) == procedure && other == kind;
    };
    std::vector<std::int32_t> around{line};
    bool up = true;
    bool down = true;
    for (std::int32_t d = 1; d <= kReach && (up || down); ++d) {
      up = up && line - d >= 1 && same(line - d);
      if (up) {
        around.push_back(line - d);
      }
      down = down && line + d <= count_ && same(line + d);
      if (down) {
        around.push_back(line + d);
      }
    }
    return around;
  }

 private:
  host::CodeModule& module_;
  std::int32_t count_;
  std::map<std::int32_t, std::string> lines_;
};

// What the search found: the hit's line as it was, and where its text stands in it.
struct HitText {
  std::string_view line;
  std::size_t begin = 0;  // bytes of line
  std::size_t end = 0;
  host::FindRange range;

  std::string_view Text() const { return line.substr(begin, end - begin); }
};

std::optional<HitText> HitTextOf(const Node& hit, const host::FindRange& range) {
  const std::string_view line = hit.LineText();
  if (range.startLine != range.endLine || range.startColumn < 1 ||
      range.endColumn <= range.startColumn || range.endColumn - 1 > Chars(line)) {
    return std::nullopt;
  }
  return HitText{line, ByteOf(line, range.startColumn), ByteOf(line, range.endColumn), range};
}

host::FindRange OnLine(std::string_view line, std::int32_t number, std::size_t begin,
                       std::size_t end) {
  return {number, ColumnOf(line, begin), number, ColumnOf(line, end)};
}

// Step 1 or 2: the text at the byte where it stood, moved by the change of indentation.
std::optional<host::FindRange> AtShiftedPlace(const HitText& hit, std::string_view line,
                                              std::int32_t number, std::int64_t shift) {
  const std::int64_t begin = static_cast<std::int64_t>(hit.begin) + shift;
  if (begin < 0 || static_cast<std::size_t>(begin) + hit.Text().size() > line.size() ||
      line.substr(static_cast<std::size_t>(begin), hit.Text().size()) != hit.Text()) {
    return std::nullopt;
  }
  const auto at = static_cast<std::size_t>(begin);
  return OnLine(line, number, at, at + hit.Text().size());
}

// Steps 3 and 4: the occurrence nearest the hit's column with the hit's word edges.
std::optional<host::FindRange> NearestOnLine(const HitText& hit, std::string_view line,
                                             std::int32_t number) {
  const WordEdges edges = EdgesOf(hit.line, hit.begin, hit.end);
  std::optional<host::FindRange> best;
  for (std::size_t at = line.find(hit.Text()); at != std::string_view::npos;
       at = line.find(hit.Text(), at + 1)) {
    const std::size_t end = at + hit.Text().size();
    if (!(EdgesOf(line, at, end) == edges)) {
      continue;
    }
    const host::FindRange found = OnLine(line, number, at, end);
    if (!best || std::abs(found.startColumn - hit.range.startColumn) <
                     std::abs(best->startColumn - hit.range.startColumn)) {
      best = found;
    }
  }
  return best;
}

std::optional<host::FindRange> WhereTheHitIsNow(const HitText& hit, std::string_view shown,
                                                ModuleLines& lines) {
  const std::int32_t number = hit.range.startLine;
  if (lines.Count() == 0) {
    return std::nullopt;
  }
  if (number <= lines.Count()) {
    if (auto at = AtShiftedPlace(hit, lines.Line(number), number, 0)) {
      return at;
    }
  }
  const std::vector<std::int32_t> around = lines.ProcedureAround(std::min(number, lines.Count()));
  const std::int32_t indentation = Indentation(hit.line);
  for (const std::int32_t n : around) {
    const std::string& line = lines.Line(n);
    const std::string_view text =
        std::string_view(line).substr(static_cast<std::size_t>(Indentation(line)));
    if (text == shown) {
      if (auto at = AtShiftedPlace(hit, line, n, Indentation(line) - indentation)) {
        return at;
      }
    }
  }
  if (number <= lines.Count()) {
    if (auto at = NearestOnLine(hit, lines.Line(number), number)) {
      return at;
    }
  }
  for (const std::int32_t n : around) {
    if (n != number) {
      if (auto at = NearestOnLine(hit, lines.Line(n), n)) {
        return at;
      }
    }
  }
  return std::nullopt;
}

// The stored positions within the module's lines and their ends; none in an empty module.
std::optional<host::FindRange> Kept(host::FindRange range, ModuleLines& lines) {
  if (lines.Count() == 0) {
    return std::nullopt;
  }
  range.startLine = std::clamp(range.startLine, 1, lines.Count());
  range.endLine = std::clamp(range.endLine, range.startLine, lines.Count());
  range.startColumn = std::clamp(range.startColumn, 1, Chars(lines.Line(range.startLine)) + 1);
  range.endColumn = std::clamp(range.endColumn, 1, Chars(lines.Line(range.endLine)) + 1);
  if (range.startLine == range.endLine) {
    range.endColumn = std::max(range.endColumn, range.startColumn);
  }
  return range;
}

Node* ComponentNodeOf(Node& hit) {
  Node* component = hit.Parent();
  if (component != nullptr && component->Tag() == kTagProcedure) {
    component = component->Parent();
  }
  return component;
}

}  // namespace

HitTarget FindHitTarget(Node& node, const std::shared_ptr<host::VBE>& vbe) {
  if (node.Tag() != kTagCode) {
    return {};
  }
  const HitKeyFields fields = ReadHitKey(node.Key());
  Node* componentNode = ComponentNodeOf(node);
  if (componentNode == nullptr) {
    throw base::Error(base::ErrorCode::kObjectNotSet);
  }

  host::VBE& ide = host::Required(vbe);
  const std::shared_ptr<host::VBProject> project =
      host::Required(ide.VBProjects()).Item(fields.project);
  const std::shared_ptr<host::VBComponent> component =
      host::Required(host::Required(project).VBComponents())
          .Item(std::string(componentNode->Text()));
  const std::shared_ptr<host::CodeModule> module = host::Required(component).CodeModule();
  std::shared_ptr<host::CodePane> pane = host::Required(module).CodePane();
  host::Required(pane);

  ModuleLines lines(*module);
  const std::optional<HitText> hit = HitTextOf(node, fields.position);
  const std::optional<host::FindRange> now =
      hit ? WhereTheHitIsNow(*hit, node.Text(), lines) : Kept(fields.position, lines);
  if (!now) {
    return HitTarget{HitJump::CodeChanged, nullptr, {}};
  }
  return HitTarget{HitJump::Selected, std::move(pane), *now};
}

void SelectHit(const HitTarget& target) {
  host::CodePane& pane = host::Required(target.pane);
  host::Required(pane.Window()).SetVisible(false);
  const host::FindRange& at = target.range;
  pane.SetSelection(at.startLine, at.startColumn, at.endLine, at.endColumn);
  host::Required(pane.Window()).SetFocus();
}

void MarkCodeChanged(ResultTree& tree, Node& hit) {
  hit.SetForeColor(kCodeChangedColor);
  Node* summary = tree.Root();
  if (summary == nullptr || summary->HasKey()) {
    return;
  }
  const std::string_view text = summary->Text();
  if (text.size() < kCodeChangedNote.size() ||
      text.substr(text.size() - kCodeChangedNote.size()) != kCodeChangedNote) {
    summary->SetText(std::string(text) + std::string(kCodeChangedNote));
  }
}

}  // namespace tessaly::search
