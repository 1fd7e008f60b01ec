#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "code/line_search.h"

namespace tessaly::tools {

// A property in a form description, as its hits show it.
struct DesignerProperty {
  DesignerProperty(std::string control, std::string property, std::string value)
      : control(std::move(control)),
        property(std::move(property)),
        value(std::move(value)),
        shown(this->control + " > " + this->property + " = " + this->value) {}

  std::string control;   // the control (or the form) whose property it is
  std::string property;  // "Caption"; in a BeginProperty block "Font.Name"
  std::string value;     // the value as written after the "="
  std::string shown;     // "control > property = value"
};

// A match of the search text in a property value of a form description.
struct DesignerHit {
  std::shared_ptr<const DesignerProperty> of;  // one for all the matches on its line
  std::int32_t line = 0;                       // the file line
  std::int32_t startColumn = 0;  // the match in that line, in characters, the end excluded
  std::int32_t endColumn = 0;
};

// Finds the search text in the property values of the form description at the top of a
// component file (its decoded text): the text of a quoted value (a doubled quote standing for
// one), or a bare value up to a comment. Values kept in the binary .frx file ("x.frx":0000,
// $"x.frx":0000) are not searched. Every match is found once, as the IDE's Find does in code,
// overlapping ones too.
std::vector<DesignerHit> SearchDescription(std::string_view text,
                                           const code::LineSearcher& searcher);

}  // namespace tessaly::tools
