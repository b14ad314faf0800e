// The object kernel in one include: objects, attribute hashes, types, executables, value
// objects, attribute references, containers, and the standard methods shared by all types.
#pragma once

#include "core/cattr.h"
#include "core/cattrhash.h"
#include "core/cattspec.h"
#include "core/cexe.h"
#include "core/cmap.h"
#include "core/cobj.h"
#include "core/cobjsig.h"
#include "core/csigobj.h"
#include "core/ctype.h"
#include "core/cvop.h"

namespace cat {
// The default write method of every type: "/* id=<id>, refs=<count> */".
bool write_voiddata(cObj& self, cRef<cObj>& stream);
// The default read method: reads nothing.
bool read_voiddata(cObj& self, cRef<cObj>& stream);
// The read method of the scalar types: one value of the attribute text into the object.
bool scan_attrset(cObj& self, cRef<cObj>& stream);
}  // namespace cat
