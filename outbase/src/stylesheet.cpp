#include "outbase/stylesheet.h"

void gStyleSheetBase::add_style(const gString&, const gString&, const gString&, const gString&,
                                int, bool) {}

gStyleSheetBase::~gStyleSheetBase() = default;

gContextPath& gStyleSheetBase::saved_path() {
    static gContextPath saved;
    return saved;
}
