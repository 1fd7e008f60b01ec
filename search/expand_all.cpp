#include "search/expand_all.h"

#include "search/tables.h"

namespace tessaly::search {

void ShowFolderOpen(Node& node) {
  if (node.Tag() == kTagGroup) {
    node.SetImage(kImageOpen);
  }
}

void ShowFolderClosed(Node& node) {
  if (node.Tag() == kTagGroup) {
    node.SetImage(kImageClose);
  }
}

}  // namespace tessaly::search
