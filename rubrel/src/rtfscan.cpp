/*
 * Resets the base scanner and starts counting lines at 1 again.
 */
#include "rubrel/rtfscan.h"

void rr_scan_base::reset() {
    gScanBase::reset();
    line_ = 1;
}
