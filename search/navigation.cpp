#include "search/navigation.h"

#include "host/error.h"
#include "search/keys.h"
#include "search/tables.h"

namespace tessaly::search {

namespace {

constexpr const char* kObjectNotSet = "Object variable or With block variable not set";

template <class T>
T& Required(const std::shared_ptr<T>& object) {
  if (!object) {
    throw host::HostError(kObjectNotSet);
  }
  return *object;
}

}  // namespace

bool NavigateToHit(Node& node, const std::shared_ptr<host::VBE>& vbe, host::Platform& platform) {
  if (node.Tag() != kTagCode) {
    return false;
  }
  const HitKeyFields fields = ReadHitKey(node.Key());
  Node* componentNode = node.Parent();
  if (componentNode != nullptr && componentNode->Tag() == kTagProcedure) {
    componentNode = componentNode->Parent();
  }
  if (componentNode == nullptr) {
    throw host::HostError(kObjectNotSet);
  }

  host::VBE& ide = Required(vbe);
  const std::shared_ptr<host::VBProject> project = Required(ide.VBProjects()).Item(fields.project);
  const std::shared_ptr<host::VBComponent> component =
      Required(Required(project).VBComponents()).Item(componentNode->Text());
  const std::shared_ptr<host::CodeModule> module = Required(component).CodeModule();
  const std::shared_ptr<host::CodePane> pane = Required(module).CodePane();
  Required(pane);

  const host::WindowHandle main = Required(ide.MainWindow()).HWnd();
  const host::WindowUpdateLock lock(platform, main);
  Required(pane->Window()).SetVisible(false);
  const HitPosition& hit = fields.position;
  pane->SetSelection(hit.startLine, hit.startColumn, hit.endLine, hit.endColumn);
  Required(pane->Window()).SetFocus();
  return true;
}

}  // namespace tessaly::search
