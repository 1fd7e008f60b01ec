#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/memory/ide.h"

namespace tessaly::host::memory {

// Builds an in-memory IDE that reads like the situation a test sets up:
//
//   auto vbe = IdeBuilder()
//                  .Project("Project1")
//                  .Module("Module1", "Sub A()\r\nEnd Sub")
//                  .Procedure("A", 1, 2)
//                  .Build();
//
// Components go to the last project, procedure spans to the last component. The IDE has an
// "Add-Ins" command bar unless WithoutAddInsBar() is called.
class IdeBuilder {
 public:
  IdeBuilder& Project(std::string name, std::int32_t type = kStandardExe);
  // An Office document's project as the document loader makes it: the VBA project's name and the
  // document's path, named projectName + " (" + its file name + ")" here.
  IdeBuilder& Document(std::string projectName, std::string path);
  // The last project is locked (VBA's Protection 1): its components cannot be read.
  IdeBuilder& Locked();
  IdeBuilder& Component(std::string name, std::int32_t type, std::string code);
  IdeBuilder& Module(std::string name, std::string code) {
    return Component(std::move(name), kStdModule, std::move(code));
  }
  IdeBuilder& Class(std::string name, std::string code) {
    return Component(std::move(name), kClassModule, std::move(code));
  }
  IdeBuilder& Form(std::string name, std::string code) {
    return Component(std::move(name), kVBForm, std::move(code));
  }
  // A component without a code module, such as a resource file.
  IdeBuilder& ComponentWithoutCode(std::string name, std::int32_t type);
  IdeBuilder& Procedure(std::string name, std::int32_t firstLine, std::int32_t lastLine,
                        ProcKind kind = ProcKind::Proc);
  IdeBuilder& AddIn(std::string progId);
  IdeBuilder& WithoutAddInsBar();

  std::shared_ptr<MemoryVbe> Build();

 private:
  struct ComponentPlan {
    std::string name;
    std::int32_t type = kStdModule;
    bool hasCode = true;
    std::string code;
    std::vector<ProcedureSpan> procedures;
  };
  struct ProjectPlan {
    std::string name;
    std::int32_t type = kStandardExe;
    std::vector<ComponentPlan> components;
    std::optional<MemoryProject::Document> document;
    bool locked = false;
  };

  ProjectPlan& LastProject();
  ComponentPlan& LastComponent();

  std::vector<ProjectPlan> projects_;
  std::vector<std::string> addIns_;
  bool addInsBar_ = true;
};

// The most common fixture: project "Project1" with one standard module "Module1" holding code.
std::shared_ptr<MemoryVbe> OneModule(std::string code);

}  // namespace tessaly::host::memory
