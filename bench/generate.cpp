// Writes a synthetic VB6 codebase for the benchmark: a project group with projects of standard
// modules, classes and forms (with description blocks), realistic procedures and comments, in
// Windows-1252 with CR LF lines. Two profiles:
//   realistic  the shape of real projects: four projects of many small files (modules of 19 KB
//              on average, most smaller, a few far larger), forms with large description
//              blocks, so that description blocks and attribute lines are about a fifth of the
//              lines; 1,400 modules, about 27 MB
//   large      1,000 modules of 1,000 code lines each in projects of 100, and one very large
//              module with 10,000 procedures
//
//   tessaly-bench-generate OUTDIR [--profile realistic|large] [--modules N] [--lines N]
//                          [--seed N]
//
// With the realistic profile --lines is the mean of the code lines of a module.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kModulesPerProject = 100;
// The word that the large module holds 10 times in each of its 10,000 procedures.
constexpr const char* kDenseWord = "DenseHit";
constexpr int kDenseProcedures = 10000;

const std::vector<std::string> kVerbs = {"Get",  "Set",   "Load",  "Save",   "Update", "Find",
                                         "Post", "Check", "Print", "Format", "Read",   "Write",
                                         "Open", "Close", "Build", "Apply",  "Reset",  "Count"};
const std::vector<std::string> kNouns = {
    "Customer", "Order",   "Invoice", "Balance", "Account", "Ledger", "Payment", "Report",
    "Item",     "Address", "Total",   "Price",   "Tax",     "Record", "Batch",   "Entry",
    "Supplier", "Product", "Stock",   "Journal", "Period",  "Budget", "Contact", "Region"};
const std::vector<std::string> kTypes = {"Long",   "String",  "Currency", "Boolean",
                                         "Double", "Integer", "Variant",  "Date"};
const std::vector<std::string> kWords = {
    "the",  "customer", "order",  "total",   "is",    "kept",   "for",     "each",
    "line", "when",     "a",      "balance", "moves", "before", "posting", "check",
    "that", "report",   "shows",  "invoice", "café",  "naïve",  "déjà",    "résumé",
    "in",   "period",   "closed", "ledger",  "entry", "amount", "rounded", "to"};

class Writer {
 public:
  explicit Writer(unsigned seed) : random_(seed) {}

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  template <typename T>
  const T& Pick(const std::vector<T>& v) {
    return v[static_cast<std::size_t>(Pick(static_cast<int>(v.size())))];
  }

  std::string Name() { return Pick(kVerbs) + Pick(kNouns); }
  std::string Variable() {
    std::string noun = Pick(kNouns);
    noun[0] = static_cast<char>(noun[0] + 32);
    return noun + (Pick(3) == 0 ? "Id" : "");
  }
  std::string Sentence() {
    std::string s = Pick(kWords);
    s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    const int n = 4 + Pick(8);
    for (int i = 0; i < n; ++i) {
      s += " " + Pick(kWords);
    }
    return s + ".";
  }

  // One statement of a procedure body at the given indent.
  void Statement(std::string& out, int indent) {
    const std::string pad(static_cast<std::size_t>(indent), ' ');
    switch (Pick(10)) {
      case 0:
        out += pad + "' " + Sentence() + "\n";
        break;
      case 1:
        out += pad + "Dim " + Variable() + " As " + Pick(kTypes) + "\n";
        break;
      case 2:
        out += pad + "If " + Variable() + " > " + std::to_string(Pick(1000)) + " Then\n";
        out += pad + "    " + Variable() + " = " + Variable() + " + 1\n";
        out += pad + "End If\n";
        break;
      case 3:
        out += pad + "For i = 1 To " + Variable() + ".Count\n";
        out += pad + "    Call " + Name() + "(" + Variable() + "(i))\n";
        out += pad + "Next i\n";
        break;
      case 4:
        out += pad + Variable() + " = \"" + Sentence() + "\"\n";
        break;
      case 5:
        out += pad + "Debug.Print \"" + Name() + ": \"; " + Variable() + "\n";
        break;
      case 6:
        out += pad + "Set rs = db.OpenRecordset(\"SELECT * FROM " + Pick(kNouns) + " WHERE " +
               Pick(kNouns) + "Id = \" & " + Variable() + ")\n";
        break;
      case 7:
        out += pad + Variable() + " = " + Name() + "(" + Variable() + ", " +
               std::to_string(Pick(100)) + ")  ' " + Pick(kWords) + " " + Pick(kWords) + "\n";
        break;
      case 8:
        out +=
            pad + "If Not " + Variable() + " Is Nothing Then " + Name() + " " + Variable() + "\n";
        break;
      default:
        out += pad + Variable() + " = " + Variable() + " * " + std::to_string(Pick(50)) + "\n";
        break;
    }
  }

  // A procedure of about `lines` lines.
  void Procedure(std::string& out, int lines, bool inClass) {
    out += "\n' " + Sentence() + "\n";
    const std::string name = Name();
    const std::string scope = Pick(4) == 0 ? "Private " : "Public ";
    std::string end;
    switch (inClass ? Pick(4) : Pick(2)) {
      case 0:
        out += scope + "Sub " + name + "(ByVal " + Variable() + " As " + Pick(kTypes) + ")\n";
        end = "End Sub";
        break;
      case 1:
        out += scope + "Function " + name + "(ByVal " + Variable() + " As Long, _\n" +
               "    Optional ByVal " + Variable() + " As String) As " + Pick(kTypes) + "\n";
        end = "End Function";
        break;
      case 2:
        out += "Public Property Get " + Pick(kNouns) + "() As " + Pick(kTypes) + "\n";
        end = "End Property";
        break;
      default:
        out += "Public Property Let " + Pick(kNouns) + "(ByVal Value As " + Pick(kTypes) + ")\n";
        end = "End Property";
        break;
    }
    const std::size_t start = out.size();
    while (static_cast<int>(Lines(out, start)) < lines) {
      Statement(out, 4);
    }
    out += end + "\n";
  }

  static std::size_t Lines(const std::string& s, std::size_t from) {
    std::size_t n = 0;
    for (std::size_t i = from; i < s.size(); ++i) {
      n += s[i] == '\n' ? 1 : 0;
    }
    return n;
  }

  // The code of a module: declarations, then procedures until about `lines` lines.
  std::string Code(int lines, bool inClass) {
    std::string out = "Option Explicit\n' " + Sentence() + "\n";
    out += "Private Const MODULE_NAME As String = \"" + Name() + "\"\n";
    for (int i = 0, n = 2 + Pick(6); i < n; ++i) {
      out += "Private m_" + Variable() + " As " + Pick(kTypes) + "\n";
    }
    if (!inClass) {
      out += "Private Declare Function GetTickCount Lib \"kernel32\" () As Long\n";
    }
    int written = static_cast<int>(Lines(out, 0));
    while (written < lines) {
      const std::size_t before = out.size();
      Procedure(out, 8 + Pick(40), inClass);
      written += static_cast<int>(Lines(out, before));
    }
    return out;
  }

  // A code size drawn from a long-tailed distribution with the given mean: most modules small,
  // a few many times the mean.
  int SkewedLines(int mean) {
    const double lines = std::exponential_distribution<double>(1.0 / (mean - 20))(random_);
    return 20 + static_cast<int>(std::min(lines, 12.0 * mean));
  }

  std::string FormDescription(const std::string& name, int controls) {
    std::string out =
        "VERSION 5.00\nObject = \"{831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0\"; "
        "\"MSCOMCTL.OCX\"\nBegin VB.Form " +
        name + "\n";
    out += "   Caption         =   \"" + Pick(kNouns) + "\"\n   ClientHeight    =   6000\n";
    for (int i = 0; i < controls; ++i) {
      out += "   Begin VB.TextBox txt" + Pick(kNouns) + std::to_string(i) + "\n";
      out +=
          "      Height          =   285\n      Left            =   " + std::to_string(Pick(5000)) +
          "\n      TabIndex        =   " + std::to_string(i) + "\n      Text            =   \"" +
          Pick(kNouns) + "\"\n";
      if (Pick(3) == 0) {
        out +=
            "      BeginProperty Font\n         Name            =   \"Tahoma\"\n"
            "         Size            =   8.25\n      EndProperty\n";
      }
      out += "   End\n";
    }
    out += "End\n";
    return out;
  }

 private:
  std::mt19937 random_;
};

// Windows-1252 bytes with CR LF line ends from UTF-8 text with LF line ends. Only the Latin-1
// letters the generator uses occur.
std::string ToAnsi(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 30);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      out += "\r\n";
    } else if (c == 0xC3 && i + 1 < text.size()) {
      out += static_cast<char>(0xC0 + (static_cast<unsigned char>(text[++i]) & 0x3F));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void WriteFile(const fs::path& path, const std::string& utf8) {
  std::ofstream out(path, std::ios::binary);
  const std::string bytes = ToAnsi(utf8);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string DenseModule() {
  std::string out = "Attribute VB_Name = \"modDense\"\nOption Explicit\n";
  for (int p = 0; p < kDenseProcedures; ++p) {
    out += "\n' Procedure " + std::to_string(p) + " of the dense module\n";
    out += "Public Sub Dense" + std::to_string(p) + "()\n";
    for (int h = 0; h < 10; ++h) {
      out += "    Call " + std::string(kDenseWord) + "(" + std::to_string(h) + ")\n";
    }
    out += "End Sub\n";
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: tessaly-bench-generate OUTDIR [--modules N] [--lines N] [--seed N]\n";
    return 2;
  }
  const fs::path root = argv[1];
  bool realistic = true;
  int modules = 0;
  int linesPerModule = 0;
  unsigned seed = 1;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const int value = std::atoi(argv[i + 1]);
    if (option == "--profile") {
      realistic = std::string(argv[i + 1]) != "large";
      if (realistic && std::string(argv[i + 1]) != "realistic") {
        std::cerr << "unknown profile " << argv[i + 1] << "\n";
        return 2;
      }
    } else if (option == "--modules") {
      modules = value;
    } else if (option == "--lines") {
      linesPerModule = value;
    } else if (option == "--seed") {
      seed = static_cast<unsigned>(value);
    } else {
      std::cerr << "unknown option " << option << "\n";
      return 2;
    }
  }
  if (modules <= 0) {
    modules = realistic ? 1400 : 1000;
  }
  if (linesPerModule <= 0) {
    linesPerModule = realistic ? 420 : 1000;
  }
  Writer w(seed);
  fs::create_directories(root);
  std::string group = "VBGROUP 5.0\n";
  // Realistic: four projects of unequal size; large: projects of 100 modules.
  const int perProject = realistic ? (modules + 3) / 4 : kModulesPerProject;
  const int projects = (modules + perProject - 1) / perProject;
  long long lines = 0;
  long long hiddenLines = 0;  // description blocks and attribute lines
  for (int p = 0; p < projects; ++p) {
    const std::string projectName = "Bench" + std::to_string(p + 1);
    const fs::path dir = root / projectName;
    fs::create_directories(dir);
    std::string vbp = "Type=" + std::string(p % 3 == 2 ? "OleDll" : "Exe") + "\n";
    const int count = std::min(perProject, modules - p * perProject);
    for (int m = 0; m < count; ++m) {
      // Large: 4 modules, 3 classes, 3 forms of every 10; realistic: 35 modules, 25 classes
      // and 40 forms of every 100.
      const int kind = realistic ? (m % 20 < 7 ? 0 : m % 20 < 12 ? 4 : 7) : m % 10;
      const std::string id = std::to_string(p * perProject + m + 1);
      std::string name;
      std::string header;
      std::string extension;
      if (kind < 4) {
        name = "mod" + id;
        extension = ".bas";
        vbp.append("Module=").append(name).append("; ").append(name).append(extension);
      } else if (kind < 7) {
        name = "C" + id;
        extension = ".cls";
        header = "VERSION 1.0 CLASS\nBEGIN\n  MultiUse = -1  'True\nEND\n";
        vbp.append("Class=").append(name).append("; ").append(name).append(extension);
      } else {
        name = "frm" + id;
        extension = ".frm";
        header = w.FormDescription(name, realistic ? 10 + w.Pick(50) : 5 + w.Pick(15));
        vbp.append("Form=").append(name).append(extension);
      }
      vbp += '\n';
      header.append("Attribute VB_Name = \"").append(name).append("\"\n");
      if (kind >= 4) {
        header += "Attribute VB_Exposed = False\n";
      }
      const std::string code =
          w.Code(realistic ? w.SkewedLines(linesPerModule) : linesPerModule, kind >= 4 && kind < 7);
      WriteFile(dir / (name + extension), header + code);
      lines += static_cast<long long>(Writer::Lines(code, 0));
      hiddenLines += static_cast<long long>(Writer::Lines(header, 0));
    }
    if (p == 0 && !realistic) {
      WriteFile(dir / "modDense.bas", DenseModule());
      vbp += "Module=modDense; modDense.bas\n";
      lines += kDenseProcedures * 13 + 1;
    }
    vbp += "Name=\"" + projectName + "\"\n";
    WriteFile(dir / (projectName + ".vbp"), vbp);
    group.append(p == 0 ? "StartupProject=" : "Project=")
        .append(projectName)
        .append("\\")
        .append(projectName)
        .append(".vbp\n");
  }
  WriteFile(root / "Bench.vbg", group);
  std::cout << "wrote " << projects << " projects, " << modules + (realistic ? 0 : 1)
            << " modules, " << lines << " code lines and " << hiddenLines
            << " description and attribute lines ("
            << 100 * hiddenLines / std::max(1LL, lines + hiddenLines) << " %) to " << root.string()
            << "\n";
  return 0;
}
