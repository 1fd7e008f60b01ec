#pragma once

// The finder's pictures as Windows icons and as the result tree's image list.

#include "com/handles.h"
#include "finder/pictures.h"

namespace tessaly::finder::win32 {

// A 16 x 16 icon of the picture, its transparent pixels masked out.
com::UniqueHicon MakeIcon(const Picture& picture);

// The 20 pictures of the image list, in the order of its keys (search::kPictureKeys).
com::UniqueHimagelist MakeTreeImageList();

}  // namespace tessaly::finder::win32
