#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessaly::office {

// A relationship of an Office Open XML package (ECMA-376 part 2): its type and where it leads.
struct Relationship {
  std::string type;
  std::string target;
  bool external = false;  // TargetMode="External": outside the package
};

// The Relationship elements of a relationships part, in their order, their attribute values
// with XML's character references and predefined entities replaced. Elements it cannot make out
// are passed over; never throws.
std::vector<Relationship> ParseRelationships(std::string_view xml);

// The name of the part that holds the relationships of `part` ("xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels"; the package's own, "", gives "_rels/.rels").
std::string RelationshipsPartOf(std::string_view part);

// The part that a relationship of `source` ("" for the package) leads to, without a leading
// "/": an absolute target from the package's root, a relative one from the source's folder,
// with "." and ".." segments resolved (".." above the root stays at the root).
std::string ResolveTarget(std::string_view source, std::string_view target);

}  // namespace tessaly::office
