#include "search/navigation.h"

#include "base/error.h"
#include "search/keys.h"
#include "search/tables.h"

namespace tessaly::search {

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
    throw base::Error(base::ErrorCode::kObjectNotSet);
  }

  host::VBE& ide = host::Required(vbe);
  const std::shared_ptr<host::VBProject> project =
      host::Required(ide.VBProjects()).Item(fields.project);
  const std::shared_ptr<host::VBComponent> component =
      host::Required(host::Required(project).VBComponents())
          .Item(std::string(componentNode->Text()));
  const std::shared_ptr<host::CodeModule> module = host::Required(component).CodeModule();
  const std::shared_ptr<host::CodePane> pane = host::Required(module).CodePane();
  host::Required(pane);

  const host::WindowHandle main = host::Required(ide.MainWindow()).HWnd();
  const host::WindowUpdateLock lock(platform, main);
  host::Required(pane->Window()).SetVisible(false);
  const host::FindRange& hit = fields.position;
  pane->SetSelection(hit.startLine, hit.startColumn, hit.endLine, hit.endColumn);
  host::Required(pane->Window()).SetFocus();
  return true;
}

}  // namespace tessaly::search
