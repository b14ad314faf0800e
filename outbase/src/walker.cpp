// Instantiates the framework's templates once over a minimal processor, so that the library
// itself checks them.
#include "outbase/processor.h"
#include "outbase/stylesheet.h"
#include "outbase/tmpoutput.h"
#include "outbase/walker.h"

namespace {

struct gPlainSD : cShared {
    gPlainSD() = default;
    gPlainSD(const gString&, const gString&, int) {}
};

class gPlainTarget : public gTargetOutput {
public:
    bool make_manual_out() override { return true; }
};

class gPlainProcessor;
using gPlainSheet = gStyleSheet<gFmtStyle<gPlainSD>>;
using gPlainWalker = gTreeWalker<gPlainProcessor>;

class gPlainProcessor : public gOnlineProcessor<gPlainSheet, gPlainTarget, gPlainWalker> {
public:
    using gOnlineProcessor::gOnlineProcessor;
};

class gPlainStrProcessor;
class gPlainStrProcessor
    : public gTmpProcessorStr<
          gPrintProcessor<gPlainSheet, gTmpOutputStr, gTreeWalker<gPlainStrProcessor>>> {
public:
    using gTmpProcessorStr::gTmpProcessorStr;
};

}  // namespace

template class gTreeWalker<gPlainProcessor>;
template class gTreeWalker<gPlainStrProcessor>;
template gString render_tmp_str<gPlainStrProcessor, gPlainProcessor>(gPlainWalker&,
                                                                     gAtxTree::iterator);
