#include "tools/find/arguments.h"

#include <charconv>

#include "code/utf8.h"

namespace tessaly::tools {

std::string UsageText() {
  return "Usage: tessaly-find [OPTION]... TEXT FILE...\n"
         "  or:  tessaly-find --export DIR DOCUMENT...\n"
         "Searches every code module of the VB6 projects (.vbp), project groups (.vbg) and the\n"
         "VBA projects of Office documents (.xlsm, .xlsb, .xls, .docm, .dotm, .doc, .pptm, ...,\n"
         "told by their content) for TEXT, as the add-in's tool window does, and prints the\n"
         "window's result tree.\n"
         "\n"
         "  -w, --whole-word       match whole words only\n"
         "  -c, --match-case       match letter case (ignored with --pattern, as in the IDE)\n"
         "  -p, --pattern          TEXT is a pattern: ? * # [list] [!list], as VB's Like\n"
         "  -P, --procedures       group hits under their procedures\n"
         "  -e, --encoding NAME    the files' ANSI code page (default Windows-1252; also\n"
         "                         Shift-JIS, GBK, Big5, UTF-8 or any name iconv knows)\n"
         "  -j, --threads N        load and search on N threads (default: one per core)\n"
         "      --max-hits N       stop after N hits, keeping them (default 1000000)\n"
         "      --json             print the whole tree as JSON\n"
         "      --outline          print every node with its key, picture, tag and colour\n"
         "      --export DIR       search nothing: write each document's modules as stored\n"
         "                         (attribute lines, code page) to DIR/<document>/, as .bas,\n"
         "                         .cls or .frm (a form's code only, not its designer)\n"
         "  -h, --help             print this help\n"
         "\n"
         "Exit status: 0 when something was found, 1 when nothing was, 2 on an error.\n"
         "Warnings about the projects' files go to standard error. Projects that share a name\n"
         "are all searched, each shown with its project file: \"Project1 (a\\Project1.vbp)\".\n";
}

namespace {

// A whole number from 1 to most, for the option named.
long long CountOf(const std::string& option, const std::string& text, long long most) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1 ||
      value > most) {
    throw UsageError("option " + option + " needs a whole number from 1 to " +
                     std::to_string(most) + ", not '" + text + "'");
  }
  return value;
}

}  // namespace

FindArguments ParseArguments(const std::vector<std::string>& arguments) {
  FindArguments parsed;
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "-w" || arg == "--whole-word") {
      parsed.options.find.wholeWord = true;
    } else if (arg == "-c" || arg == "--match-case") {
      parsed.options.find.matchCase = true;
    } else if (arg == "-p" || arg == "--pattern") {
      parsed.options.find.patternSearch = true;
    } else if (arg == "-P" || arg == "--procedures") {
      parsed.options.showProcedures = true;
    } else if (arg == "--json") {
      parsed.format = OutputFormat::Json;
    } else if (arg == "--outline") {
      parsed.format = OutputFormat::Outline;
    } else if (arg == "-h" || arg == "--help") {
      parsed.help = true;
    } else if (arg == "-e" || arg == "--encoding") {
      if (i + 1 == arguments.size()) {
        throw UsageError("option " + arg + " needs a code page name");
      }
      parsed.encoding = arguments[++i];
    } else if (arg.rfind("--encoding=", 0) == 0) {
      parsed.encoding = arg.substr(11);
    } else if (arg == "-j" || arg == "--threads" || arg == "--max-hits") {
      if (i + 1 == arguments.size()) {
        throw UsageError("option " + arg + " needs a number");
      }
      const std::string& value = arguments[++i];
      if (arg == "--max-hits") {
        parsed.maxHits = static_cast<std::int32_t>(CountOf(arg, value, INT32_MAX));
      } else {
        parsed.threads = static_cast<std::size_t>(CountOf(arg, value, kMostThreads));
      }
    } else if (arg.rfind("--threads=", 0) == 0) {
      parsed.threads = static_cast<std::size_t>(CountOf("--threads", arg.substr(10), kMostThreads));
    } else if (arg.rfind("--max-hits=", 0) == 0) {
      parsed.maxHits = static_cast<std::int32_t>(CountOf("--max-hits", arg.substr(11), INT32_MAX));
    } else if (arg == "--export") {
      if (i + 1 == arguments.size()) {
        throw UsageError("option " + arg + " needs a directory");
      }
      parsed.exportDir = arguments[++i];
    } else if (arg.rfind("--export=", 0) == 0) {
      parsed.exportDir = arg.substr(9);
    } else {
      throw UsageError("unknown option " + arg);
    }
  }
  if (parsed.help) {
    return parsed;
  }
  if (!parsed.exportDir.empty()) {
    parsed.files = std::move(operands);
    if (parsed.files.empty()) {
      throw UsageError("no document given to export");
    }
    return parsed;
  }
  if (operands.empty()) {
    throw UsageError("no search text given");
  }
  parsed.text = operands.front();
  if (parsed.text.empty()) {
    throw UsageError("the search text is empty");
  }
  // The code is searched as UTF-8: text in another encoding could never be found.
  if (!code::IsValidUtf8(parsed.text)) {
    throw UsageError("the search text is not valid UTF-8");
  }
  parsed.files.assign(operands.begin() + 1, operands.end());
  if (parsed.files.empty()) {
    throw UsageError("no project, group or document given");
  }
  return parsed;
}

}  // namespace tessaly::tools
