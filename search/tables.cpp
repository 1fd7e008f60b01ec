#include "search/tables.h"

namespace tessaly::search {

std::optional<ComponentTypeInfo> LookUpComponentType(std::int32_t type) {
  switch (type) {
    case 1:
      return ComponentTypeInfo{"StdModule", 1};
    case 2:
      return ComponentTypeInfo{"ClassModule", 2};
    case 3:
      return ComponentTypeInfo{"MSForm", 0};
    case 5:
      return ComponentTypeInfo{"VBForm", 0};
    case 6:
      return ComponentTypeInfo{"VBMDIForm", 0};
    case 7:
      return ComponentTypeInfo{"PropPage", 4};
    case 8:
      return ComponentTypeInfo{"UserControl", 3};
    case 9:
      return ComponentTypeInfo{"DocObject", 6};
    case 11:
      return ComponentTypeInfo{"ActiveXDesigner", 5};
    case 101:  // document modules of Excel, Word, PowerPoint, another application
      return ComponentTypeInfo{"DocObject", 8};
    case 102:
      return ComponentTypeInfo{"DocObject", 9};
    case 103:
      return ComponentTypeInfo{"DocObject", 10};
    case 104:
      return ComponentTypeInfo{"DocObject", 11};
    default:
      return std::nullopt;  // 4 resource file, 10 related document, anything else
  }
}

std::optional<std::string_view> LookUpProjectImage(std::int32_t type) {
  switch (type) {
    case 0:
      return "StandardExe";
    case 1:
      return "ActiveXExe";
    case 2:
      return "ActiveXDll";
    case 3:
      return "ActiveXControl";
    case 100:
      return "DocObject";
    default:
      return std::nullopt;
  }
}

}  // namespace tessaly::search
