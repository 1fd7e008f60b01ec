#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "search/result_tree.h"
#include "tools/find/found_hits.h"
#include "tools/find/hit_places.h"

namespace tessaly::tools {

// What a hit is known by in a baseline: not its line number, so that code moved within its
// procedure, or procedures moved within their module, is not new.
struct BaselineKey {
  std::string project;
  std::string component;
  std::string procedure;  // empty outside every procedure
  // The hit's line without its leading blanks: the tree's text, shared by the hits on one line
  // (or the baseline's own copy), so that a long line is not copied for every hit on it.
  std::string_view text;

  // NOLINTNEXTLINE(modernize-use-nullptr): a defaulted comparison, no pointer in sight
  friend auto operator<=>(const BaselineKey&, const BaselineKey&) = default;
};

// The hits of a tree with their keys, in the tree's order.
struct KeyedHit {
  BaselineKey key;
  const search::Node* node;
};
std::vector<KeyedHit> KeyHits(const FoundHits& found);

// A saved list of hits: each key with the number of hits it had.
class Baseline {
 public:
  Baseline() = default;
  // The keys of the hits, which hold the texts of their tree.
  explicit Baseline(const std::vector<KeyedHit>& hits);
  Baseline(Baseline&&) = default;
  Baseline& operator=(Baseline&&) = default;

  // Reads a file that Save wrote. Throws std::runtime_error when it cannot be read or is not a
  // baseline.
  static Baseline Load(const std::filesystem::path& file);
  // Writes the baseline to a file: into a file beside it first, then renamed, so that a failed
  // write leaves the old file as it was. Throws std::runtime_error.
  void Save(const std::filesystem::path& file) const;

  // The hits that the baseline does not hold: a key counts as many hits as it had when saved.
  std::vector<KeyedHit> NewHits(const std::vector<KeyedHit>& hits) const;

 private:
  std::map<BaselineKey, std::int64_t> counts_;
  std::set<std::string, std::less<>> texts_;  // the texts of a baseline read from a file, once each
};

}  // namespace tessaly::tools
