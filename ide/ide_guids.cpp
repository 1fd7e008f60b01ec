// The identifiers of the IDE's interfaces (ide.idl), defined here once.

#include <initguid.h>

#include "ide/ide_h.h"
