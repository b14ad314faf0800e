// The RTF output: the plug-in entry, the RTF target output and its two passes (preparing the
// trees for print, writing one RTF file per ATX file).
#pragma once

#include "baslen/ghash.h"
#include "baslen/gstring.h"
#include "core/cobj.h"
#include "core/cref.h"
#include "outbase/output.h"
#include "outbase/processor.h"
#include "outbase/stylesheet.h"
#include "outbase/tmpoutput.h"
#include "outbase/walker.h"
#include "rubrel/fmtstack.h"
#include "rubrel/rtfsd.h"
#include "rubrel/rtftemplate.h"
#include "rubrel/rubrelstream.h"

using gRtfStyleSheet = gStyleSheet<gFmtStyle<gRtfSD>>;

class gRubrelput;

// First pass: removes what is not printed and collects the help-ID aliases.
class gRtfProcessor0
    : public gPrintProcessor<gRtfStyleSheet, gRubrelput, gTreeWalker<gRtfProcessor0>> {
public:
    using W = gTreeWalker<gRtfProcessor0>;
    explicit gRtfProcessor0(gRubrelput& out) : gPrintProcessor(out) {}
    bool process(W& w) override;
};

// Second pass: writes the RTF file of one ATX file.
class gRtfProcessor
    : public gPrintProcessor<gRtfStyleSheet, gRubrelput, gTreeWalker<gRtfProcessor>> {
public:
    using W = gTreeWalker<gRtfProcessor>;
    explicit gRtfProcessor(gRubrelput& out);
    ~gRtfProcessor() override;

    bool start_element(W& w, const iterator& it) override;
    bool end_element(W& w, const iterator& it) override;
    bool begin_doc(W& w) override;
    bool end_doc(W& w) override;
    bool process(W& w) override;

    gRubrelStream stream;
    cRef<gRtfFmtStack> fmt_stack;

private:
    void write_style(W& w, const iterator& it, const gRtfSD& def);
};

// Collects the table definitions a style opening a table needs ahead of the table.
class gRtfTDProcessor;
class gRtfTDProcessor
    : public gTmpProcessorTD<gPrintProcessor<gRtfStyleSheet, gTmpOutputTD<gRtfSD>,
                                             gTreeWalker<gRtfTDProcessor>>> {
public:
    using gTmpProcessorTD::gTmpProcessorTD;
    bool process(gTreeWalker<gRtfTDProcessor>&) override { return true; }
};

class gRubrelput : public gTargetOutput {
public:
    gRubrelput();
    ~gRubrelput() override;

    gString cntfile() override { return gString(); }
    gString idxfile() override { return gString(); }
    bool make_manual_out() override;

    cRef<gRtfTemplate> rtf_template;
};

namespace RTF {
// The target output of the latest run; kept until the next run replaces it.
extern cRef<gTargetOutput> current_output;
// The plug-in's thread body; the argument is not read.
void make_manual(void* unused);

// A file name from an ATX file or a setting names a file inside the output folder: not
// absolute and without a ".." component.
bool stays_inside(const gString& name);
// Fixed pieces of RTF go through the style-definition parser like everything else.
void write_fixed(gRubrelStream& stream, const char* text);
// Opens one RTF document of a pass (name empty: the stream stays closed) and ends it; the
// end reports braces left open by the styles and answers false then.
void begin_document(gRubrelStream& stream, gRtfFmtStack& fmt_stack, const gString& name);
bool end_document(gRubrelStream& stream, gRtfFmtStack& fmt_stack);
// Points index entries and cross references at the help-ID aliases; a removed element goes
// alone, its children taking its place.
void substitute_aliases(gAtxTree& tree, gHash<gString>& aliases);
// The value of a setting, or def when it is missing or nil.
gString text_of(const cRef<cObj>& value, const char* def);
}  // namespace RTF
