// The WinHelp output: the target output, its two passes (preparing the trees and dividing
// them into topics, writing one topic file per ATX file), the topic footnotes, the help
// project and contents files, and the start of the help compiler.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "baslen/gstring.h"
#include "baslen/pathstring.h"
#include "core/cref.h"
#include "outbase/outstream.h"
#include "outbase/output.h"
#include "outbase/processor.h"
#include "outbase/tmpoutput.h"
#include "outbase/walker.h"
#include "rubrel/fmtstack.h"
#include "rubrel/hpjparse.h"
#include "rubrel/rubrel.h"

class gHlpOutput;

// First pass: selects the online units, divides them into topics and gives windows their
// short names.
class gHlpProcessor1
    : public gOnlineProcessor<gRtfStyleSheet, gHlpOutput, gTreeWalker<gHlpProcessor1>> {
public:
    using W = gTreeWalker<gHlpProcessor1>;
    explicit gHlpProcessor1(gHlpOutput& out) : gOnlineProcessor(out) {}

    bool start_element(W& w, const iterator& it) override;
    bool process(W& w) override;
};

// Second pass: writes the topic file of one ATX file with its footnotes and contents
// entries.
class gHlpProcessor2
    : public gOnlineProcessor<gRtfStyleSheet, gHlpOutput, gTreeWalker<gHlpProcessor2>> {
public:
    using W = gTreeWalker<gHlpProcessor2>;
    explicit gHlpProcessor2(gHlpOutput& out);
    ~gHlpProcessor2() override;

    bool start_element(W& w, const iterator& it) override;
    bool end_element(W& w, const iterator& it) override;
    bool begin_doc(W& w) override;
    bool end_doc(W& w) override;
    bool process(W& w) override;

    gRubrelStream stream;
    cRef<gRtfFmtStack> fmt_stack;
    int headline_number = 0;
    // A topic's headline is its title and its contents entry: rendered once for both.
    gHeadlineTexts titles;

private:
    void pend_table_definition(W& w, const iterator& it, const gRtfSD& def);
    void write(const iterator& it, const gRtfSDParm& entries);
    void topic_head(W& w, const iterator& it, gRtfSDParm& def);
    void contents_headline(W& w, const iterator& it, gRtfSDParm& def);
    gString contents_context(const iterator& unit);
};

// Titles of topics and contents entries: a headline's text through the string template.
class gRtfStrProcessor;
class gRtfStrProcessor
    : public gTmpProcessorStr<
          gOnlineProcessor<gRtfStyleSheet, gTmpOutputStr, gTreeWalker<gRtfStrProcessor>>> {
public:
    using gTmpProcessorStr::gTmpProcessorStr;
    bool process(gTreeWalker<gRtfStrProcessor>&) override { return true; }
};

// Short names of help window types: at most 8 characters, each given out once, the same
// name (without regard to case) always getting the same short name.
class gWindowNames {
public:
    gString short_name(const gString& name);

private:
    std::map<gString, gString, gLessNoCase> names_;
    std::set<gString> used_;
    const std::size_t max_length_ = 8;
};

class gHlpOutput : public gTargetOutput {
public:
    gHlpOutput();
    ~gHlpOutput() override;

    gString cntfile() override { return cnt_path; }
    gString idxfile() override { return gString(); }
    bool make_manual_out() override;

    gString short_window_name(const gString& name) { return window_names.short_name(name); }

    // The help project template as parsed; none when it cannot be read (reported).
    std::optional<gHpjProject> read_help_project_template(const gPathstring& template_path);
    // Reads the help project template and writes the project file from it, or the default
    // project file when it cannot be read. Always true.
    bool write_help_project(const gPathstring& template_path);
    bool write_hpj_merged(gHpjProject& project);
    bool write_hpj_default();
    // Writes one line of the contents file; book: the next headline lies deeper.
    void write_contents_entry(int level, const gString& title, const gString& context,
                              const gString& window, bool book);
    // The keyword text of the topic that unit begins, from its index entries.
    gString collect_keywords(gTreeWalker<gHlpProcessor2>& w, const gAtxTree::iterator& unit);
    gString make_keyword(int level, const gString& p1, const gString& p2, const gString& p3,
                         const gString& p4, const gString& p5) const;
    // Starts the help compiler on the project file; failures are logged.
    void start_help_compiler();

    gOutStream cnt;
    gOutStream hpj;
    // Taken from the master file's name before the streams are opened.
    gPathstring cnt_path;
    gPathstring hpj_path;
    gPathstring hlp_name;
    cRef<gRtfTemplate> rtf_template;
    int browse_number = 10000000;
    int headline_count = 0;
    int section_number = 0;
    int splitlevel = 2;
    int cnt_level = 0;
    int cnt_prev_level = 0;
    // Context ids made for units without a help ID, so that none is given twice.
    std::set<gString> unit_contexts;
    bool simpleindex = false;
    gString indexsubst;
    gString indexsep;
    gWindowNames window_names;
};

// A footnote of a topic: mark "#", "$", "K", ">" or "+" and its text, as entries. A plain
// text (a topic's title as the contents file shows it) holds no RTF escapes to undo.
gRtfSDParm make_footnote(const gString& mark, const gString& text, bool plain = false);

// The open command of help project files, "%1" removed and normalised; empty when none is
// associated.
gPathstring find_help_compiler();

namespace RTF {
// Starts a program from an argument vector without waiting: its process id, or -1 with a
// reason. Tests replace it to see what would be started.
using process_starter = long (*)(const std::vector<std::string>& argv, std::string* error);
extern process_starter start_process;
}  // namespace RTF
