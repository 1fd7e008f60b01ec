#include "host/memory/testing/builder.h"

#include "base/error.h"

namespace tessaly::host::memory {

IdeBuilder& IdeBuilder::Project(std::string name, std::int32_t type) {
  projects_.push_back(ProjectPlan{std::move(name), type, {}, {}, false});
  return *this;
}

IdeBuilder& IdeBuilder::Document(std::string projectName, std::string path) {
  const std::size_t slash = path.find_last_of("\\/");
  const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
  projects_.push_back(
      ProjectPlan{projectName + " (" + fileName + ")", kHostProject, {}, {}, false});
  projects_.back().document = MemoryProject::Document{std::move(projectName), std::move(path)};
  return *this;
}

IdeBuilder& IdeBuilder::Locked() {
  LastProject().locked = true;
  return *this;
}

IdeBuilder& IdeBuilder::Component(std::string name, std::int32_t type, std::string code) {
  LastProject().components.push_back(
      ComponentPlan{std::move(name), type, true, std::move(code), {}});
  return *this;
}

IdeBuilder& IdeBuilder::ComponentWithoutCode(std::string name, std::int32_t type) {
  LastProject().components.push_back(ComponentPlan{std::move(name), type, false, {}, {}});
  return *this;
}

IdeBuilder& IdeBuilder::Procedure(std::string name, std::int32_t firstLine, std::int32_t lastLine,
                                  ProcKind kind) {
  LastComponent().procedures.push_back(ProcedureSpan{std::move(name), kind, firstLine, lastLine});
  return *this;
}

IdeBuilder& IdeBuilder::AddIn(std::string progId) {
  addIns_.push_back(std::move(progId));
  return *this;
}

IdeBuilder& IdeBuilder::WithoutAddInsBar() {
  addInsBar_ = false;
  return *this;
}

IdeBuilder::ProjectPlan& IdeBuilder::LastProject() {
  if (projects_.empty()) {
    throw std::logic_error("IdeBuilder: add a project before its components");
  }
  return projects_.back();
}

IdeBuilder::ComponentPlan& IdeBuilder::LastComponent() {
  ProjectPlan& project = LastProject();
  if (project.components.empty()) {
    throw std::logic_error("IdeBuilder: add a component before its procedures");
  }
  return project.components.back();
}

std::shared_ptr<MemoryVbe> IdeBuilder::Build() {
  auto vbe = std::make_shared<MemoryVbe>();
  if (addInsBar_) {
    vbe->Bars()->AddBar("Add-Ins");
  }
  for (const auto& progId : addIns_) {
    vbe->AddinList()->Add(progId);
  }
  for (auto& projectPlan : projects_) {
    auto project = std::make_shared<MemoryProject>(projectPlan.name, projectPlan.type);
    for (auto& component : projectPlan.components) {
      AddComponent(
          vbe->Model(), *project, component.name, component.type,
          component.hasCode ? std::optional<ModuleText>(ModuleText(std::move(component.code)))
                            : std::nullopt,
          component.procedures.empty()
              ? std::nullopt
              : std::optional<std::vector<ProcedureSpan>>(std::move(component.procedures)));
    }
    if (projectPlan.document) {
      project->SetDocument(*projectPlan.document);
    }
    if (projectPlan.locked) {
      project->SetProtection(kProtectionLocked);
    }
    vbe->Projects()->Add(project);
  }
  return vbe;
}

std::shared_ptr<MemoryVbe> OneModule(std::string code) {
  return IdeBuilder().Project("Project1").Module("Module1", std::move(code)).Build();
}

}  // namespace tessaly::host::memory
