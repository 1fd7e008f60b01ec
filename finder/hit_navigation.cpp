#include "finder/hit_navigation.h"

namespace tessaly::finder {

search::HitJump NavigateToHit(search::Node& node, const std::shared_ptr<host::VBE>& vbe,
                              host::Platform& platform) {
  const search::HitTarget target = search::FindHitTarget(node, vbe);
  if (target.jump != search::HitJump::Selected) {
    return target.jump;
  }
  const host::WindowHandle main = host::Required(host::Required(vbe).MainWindow()).HWnd();
  const host::WindowUpdateLock lock(platform, main);
  search::SelectHit(target);
  return search::HitJump::Selected;
}

}  // namespace tessaly::finder
