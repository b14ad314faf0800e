#include "outbase/stylesheet.h"

void gStyleSheetBase::add_style(const gString&, const gString&, const gString&, const gString&,
                                int, bool) {}

void gStyleSheetBase::add_styles(const std::vector<gString>& contexts, const gString& pre,
                                 const gString& post, const gString& file, int line,
                                 bool process_children) {
    for (const gString& context : contexts)
        add_style(context, pre, post, file, line, process_children);
}

gStyleSheetBase::~gStyleSheetBase() = default;

gContextPath& gStyleSheetBase::saved_path() {
    static gContextPath saved;
    return saved;
}
