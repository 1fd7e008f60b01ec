#pragma once

// What a search finds, as typed values, and the interface of what takes them: the search hands
// every hit to a sink, in the walk's order (project by project in the host's order, each
// project's components in theirs, each component's hits in the order of their positions). The
// result tree is one sink (search/tree_sink.h); the command-line finder's printers and filters
// are others.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "host/ide.h"
#include "search/tables.h"

namespace tessaly::search {

// What one search found.
struct SearchOutcome {
  std::int32_t hits = 0;
  // The search stopped at the hit limit: there is at least one hit more than it handed on.
  bool limitReached = false;
};

// Where a hit stands: in the code the search looks through, or (in the command-line finder) in
// a property value of a form description.
enum class HitKind : std::uint8_t { Code, Designer };

// A searched component of a project, as the search meets it. The component's name is asked of
// the host the first time it is needed, as the IDE's search asks it only of a module with a hit.
class HitComponent {
 public:
  HitComponent(host::VBProject& project, const std::string& projectName,
               const ComponentTypeInfo& type, host::CodeModule& module)
      : project_(project), projectName_(projectName), type_(type), module_(module) {}

  host::VBProject& Project() const { return project_; }
  // The project's name, unique among the projects searched.
  const std::string& ProjectName() const { return projectName_; }
  // The component type's picture and group.
  const ComponentTypeInfo& Type() const { return type_; }
  host::CodeModule& Module() const { return module_; }
  // The name of the module's component (VBComponent.Name of CodeModule.Parent).
  const std::string& Name() const {
    if (!name_) {
      name_ = host::Required(module_.Parent()).Name();
    }
    return *name_;
  }

 private:
  host::VBProject& project_;
  const std::string& projectName_;
  ComponentTypeInfo type_;
  host::CodeModule& module_;
  mutable std::optional<std::string> name_;
};

// What a hit shows, read from the host when first asked (so that a sink that makes nodes for a
// hit asks the host in the IDE's order: the nodes above it, then its procedure, then its line).
// A view handed out is valid until the next hit.
class HitText {
 public:
  virtual ~HitText() = default;
  // The match's whole line as the module holds it; for a designer hit the text shown for it.
  // The hits on one line are handed over one after the other, the line read once.
  virtual std::string_view Line() = 0;
  // The procedure that holds the match, empty outside every procedure; read only for a sink
  // that asks for procedures (HitSink::NeedsProcedures), empty for the others.
  virtual std::string_view Procedure() = 0;
};

// One hit, valid only during the call that hands it over.
struct Hit {
  const HitComponent& component;
  // The extent of the match as the host's Find reported it (for a designer hit: its file line
  // and its columns there).
  host::FindRange range;
  HitText& text;
  HitKind kind = HitKind::Code;

  std::string_view Line() const { return text.Line(); }
  std::string_view Procedure() const { return text.Procedure(); }
};

// The text of a hit that is known beforehand.
class FixedHitText : public HitText {
 public:
  FixedHitText(std::string_view line, std::string_view procedure)
      : line_(line), procedure_(procedure) {}
  std::string_view Line() override { return line_; }
  std::string_view Procedure() override { return procedure_; }

 private:
  std::string_view line_;
  std::string_view procedure_;
};

// What takes the hits of a search. The search calls BeginComponent for every component whose
// code it looks through, then Add for each of its hits (LockedProject instead for a project it
// cannot look into), and End once after the last, unless a failure ended it first.
class HitSink {
 public:
  HitSink() = default;
  HitSink(const HitSink&) = delete;
  HitSink& operator=(const HitSink&) = delete;
  virtual ~HitSink() = default;

  // Whether the hits must carry their procedures, which costs a look-up a hit.
  virtual bool NeedsProcedures() const { return false; }
  virtual void BeginComponent(const HitComponent& /*component*/) {}
  virtual void Add(const Hit& hit) = 0;
  // A project of the VBA editor that is locked, whose code cannot be read: it is not searched.
  virtual void LockedProject(host::VBProject& /*project*/, const std::string& /*name*/) {}
  virtual void End(const SearchOutcome& /*outcome*/) {}
};

// A sink that hands everything on to another: the base of the sinks that filter, add to or
// watch what reaches the next one.
class ForwardingSink : public HitSink {
 public:
  explicit ForwardingSink(HitSink& next) : next_(next) {}

  bool NeedsProcedures() const override { return next_.NeedsProcedures(); }
  void BeginComponent(const HitComponent& component) override { next_.BeginComponent(component); }
  void Add(const Hit& hit) override { next_.Add(hit); }
  void LockedProject(host::VBProject& project, const std::string& name) override {
    next_.LockedProject(project, name);
  }
  void End(const SearchOutcome& outcome) override { next_.End(outcome); }

 protected:
  HitSink& Next() const { return next_; }

 private:
  HitSink& next_;
};

}  // namespace tessaly::search
