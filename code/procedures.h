#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "code/module_text.h"
#include "code/proc_kind.h"

namespace tessaly::code {

// A procedure as ProcOfLine reports it: its name and kind for lines first..last (1-based).
struct ProcedureSpan {
  std::string name;
  ProcKind kind = ProcKind::Proc;
  std::int32_t firstLine = 0;
  std::int32_t lastLine = 0;
};

// The procedures of a module's code as ProcOfLine reports them. A procedure is a Sub, a Function
// or a Property Get, Let or Set (with Public, Private, Friend or Static before it; headers may be
// continued with " _") up to its End Sub, End Function or End Property; a Declare statement is
// no procedure. Statements are read the way VB reads them: a line ending in " _" goes on in the
// next one (a comment too), ":" separates statements (so "Sub A(): End Sub" is a whole
// procedure), and a line number or a label may stand before a header or an End line.
//
// The first procedure starts after the declarations section, that is after its last logical
// line that is neither blank nor a comment, so blank and comment lines right above a header
// belong to that procedure. Every later one starts right after the End line of the one before,
// and the last one reaches to the end of the module. Lines before the first procedure belong to
// none. A header while a procedure is still open ends that one on the line before, so of two
// headers under #If and #Else that share one End, the first ends above the second and the
// second takes the End. A line holding more than one procedure belongs to the first. The spans
// come sorted and never overlap.
//
// Reads only the lines that hold one of the words Sub, Function and Property and the few around
// them, found by one scan of the code, without the module's line index.
std::vector<ProcedureSpan> ParseProcedures(const ModuleText& text);
// The same for the lines up to the one that holds the byte at `needed` of the code: the reading
// stops past that line as soon as a procedure is open there, so the spans give what
// ParseProcedures gives for those lines, and may differ after them. For a program that asks
// about a few lines only.
std::vector<ProcedureSpan> ParseProcedures(const ModuleText& text, std::size_t needed);

// The same spans, from reading every line in turn: slower, and simple enough to check
// ParseProcedures against.
std::vector<ProcedureSpan> ParseProceduresLineByLine(const ModuleText& text);

}  // namespace tessaly::code
