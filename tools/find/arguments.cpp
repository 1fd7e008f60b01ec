#include "tools/find/arguments.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iterator>
#include <limits>
#include <map>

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
         "      --code             only hits outside comments and string literals\n"
         "      --comments         only hits in comments\n"
         "      --strings          only hits inside string literals\n"
         "      --designers        also search the forms' property values (Caption, Text, ...)\n"
         "  -j, --threads N        load and search on N threads (default: one per core)\n"
         "      --max-hits N       stop after N hits, keeping them and saying so\n"
         "                         (default 1000000)\n"
         "      --json             print the whole tree as JSON, with file paths and lines\n"
         "      --outline          print every node with its key, picture, tag and colour\n"
         "      --vimgrep          print path:line:column:text, one hit a line\n"
         "      --count            print the hits of each component and in all\n"
         "  -l, --files-with-matches  print the path of each file with a hit\n"
         "  -A, -B, -C N           N lines of code after, before, around each hit\n"
         "      --color WHEN       colour the tree: auto (on a terminal), always, never;\n"
         "                         NO_COLOR in the environment turns auto off\n"
         "      --baseline FILE    exit 1 and print the hits that FILE does not hold\n"
         "      --write-baseline FILE  save the hits to FILE\n"
         "      --export DIR       search nothing: write each document's modules as stored\n"
         "                         (attribute lines, code page) to DIR/<document>/, as .bas,\n"
         "                         .cls or .frm (a form's code only, not its designer)\n"
         "  -h, --help             print this help\n"
         "\n"
         "Examples:\n"
         "  tessaly-find -w -P Balance examples/Sample.vbg\n"
         "  tessaly-find --vimgrep --code Owner examples/Sample.vbg\n"
         "  tessaly-find --baseline known.txt \"On Error Resume Next\" App.vbg\n"
         "\n"
         "Exit status: 0 when something was found, 1 when nothing was, 2 on an error (a file\n"
         "given that cannot be loaded, or results that cannot be written); with --baseline, 1\n"
         "when there are new hits and 0 when there are none. Warnings about the projects' files\n"
         "go to standard error. Projects that share a name are all searched, each shown with\n"
         "its project file: \"Project1 (a\\Project1.vbp)\".\n"
         "See tessaly-find(1) for more.\n";
}

namespace {

// Several flags that each set the same value; at most one may be given.
template <typename Value>
void AddChoice(CLI::App& app, Value& target,
               const std::vector<std::pair<std::string, Value>>& flags) {
  std::vector<CLI::Option*> options;
  options.reserve(flags.size());
  for (const auto& [names, value] : flags) {
    options.push_back(app.add_flag_callback(names, [&target, value = value] { target = value; }));
  }
  for (CLI::Option* a : options) {
    for (CLI::Option* b : options) {
      if (a != b) {
        a->excludes(b);
      }
    }
  }
}

}  // namespace

FindArguments ParseArguments(const std::vector<std::string>& arguments) {
  FindArguments parsed;
  std::vector<std::string> operands;
  int context = -1;

  CLI::App app("tessaly-find");
  app.set_help_flag();
  app.add_flag("-h,--help", parsed.help);
  app.add_flag("-w,--whole-word", parsed.options.find.wholeWord);
  app.add_flag("-c,--match-case", parsed.options.find.matchCase);
  app.add_flag("-p,--pattern", parsed.options.find.patternSearch);
  app.add_flag("-P,--procedures", parsed.options.showProcedures);
  app.add_option("-e,--encoding", parsed.encoding);
  AddChoice<OutputFormat>(app, parsed.format,
                          {{"--json", OutputFormat::Json},
                           {"--outline", OutputFormat::Outline},
                           {"--vimgrep", OutputFormat::Vimgrep},
                           {"--count", OutputFormat::Count},
                           {"-l,--files-with-matches", OutputFormat::FilesWithMatches}});
  AddChoice<HitFilter>(app, parsed.filter,
                       {{"--code", HitFilter::Code},
                        {"--comments", HitFilter::Comments},
                        {"--strings", HitFilter::Strings}});
  app.add_flag("--designers", parsed.designers);
  const std::map<std::string, ColorMode> colors{
      {"auto", ColorMode::Auto}, {"always", ColorMode::Always}, {"never", ColorMode::Never}};
  std::string color = "auto";
  app.add_option("--color", color)->check(CLI::IsMember({"auto", "always", "never"}));
  app.add_option("-A,--after-context", parsed.linesAfter)->check(CLI::NonNegativeNumber);
  app.add_option("-B,--before-context", parsed.linesBefore)->check(CLI::NonNegativeNumber);
  app.add_option("-C,--context", context)->check(CLI::NonNegativeNumber);
  app.add_option("--baseline", parsed.baseline);
  app.add_option("--write-baseline", parsed.writeBaseline);
  app.add_option("--export", parsed.exportDir);
  app.add_option("-j,--threads", parsed.threads)->check(CLI::Range(std::size_t{1}, kMostThreads));
  app.add_option("--max-hits", parsed.maxHits)
      ->check(CLI::Range(std::int32_t{1}, std::numeric_limits<std::int32_t>::max()));
  // The operands are what CLI11 does not take, as they are (an operand of its own would be split
  // when it looks like a list, "[a,b]"); everything after "--" is one.
  app.allow_extras();
  const auto optionsEnd = std::find(arguments.begin(), arguments.end(), "--");
  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(std::make_reverse_iterator(optionsEnd), arguments.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    throw UsageError(e.what());
  }
  operands = app.remaining();
  for (const std::string& operand : operands) {
    if (operand.size() >= 2 && operand[0] == '-') {
      throw UsageError("unknown option " + operand);
    }
  }
  if (optionsEnd != arguments.end()) {
    operands.insert(operands.end(), optionsEnd + 1, arguments.end());
  }
  parsed.color = colors.at(color);
  // An empty name would turn the option off without a word.
  const std::pair<const char*, const std::string*> named[] = {
      {"--baseline", &parsed.baseline},
      {"--write-baseline", &parsed.writeBaseline},
      {"--export", &parsed.exportDir}};
  for (const auto& [option, value] : named) {
    // (CLI11 reads "--baseline=" as "--baseline" and takes the next argument for its value.)
    if ((app.count(option) > 0 && value->empty()) ||
        std::find(arguments.begin(), optionsEnd, std::string(option) + "=") != optionsEnd) {
      throw UsageError(std::string(option) + " is given an empty name");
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
  if (context >= 0) {
    if (app.count("-A") == 0) {
      parsed.linesAfter = context;
    }
    if (app.count("-B") == 0) {
      parsed.linesBefore = context;
    }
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
