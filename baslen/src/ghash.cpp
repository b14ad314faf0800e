/*
 * Explicitly instantiates gHash for gStrList, so its member definitions are emitted here.
 */
#include "baslen/ghash.h"

#include "baslen/gstrlist.h"

template class gHash<gStrList>;
