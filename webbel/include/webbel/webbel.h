// The HTML output: the plug-in entry, the target output and its two passes (page splitting
// and naming, page writing).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "baslen/ghash.h"
#include "baslen/gstring.h"
#include "baslen/pathstring.h"
#include "baslen/qapp.h"
#include "outbase/outstream.h"
#include "outbase/output.h"
#include "outbase/processor.h"
#include "outbase/tmpoutput.h"
#include "outbase/walker.h"
#include "webbel/htmlinks.h"
#include "webbel/htmsd.h"
#include "webbel/htmstyle.h"

class gWebbelput;
class gHtmProcessor1;
class gHtmProcessor2;

// First pass: prepares the trees, splits sections into pages and names pages, units and
// bookmarks.
class gHtmProcessor1
    : public gOnlineProcessor<gHtmStyleSheet, gWebbelput, gTreeWalker<gHtmProcessor1>> {
public:
    using W = gTreeWalker<gHtmProcessor1>;
    explicit gHtmProcessor1(gWebbelput& out);

    bool process(W& w) override;
    void split_pages(W& w);
    iterator split_section(gAtxTree& t, const iterator& before, const iterator& section);

    gCounter page_cnt;
};

// Second pass: writes pages, contents entries and index entries.
class gHtmProcessor2
    : public gOnlineProcessor<gHtmStyleSheet, gWebbelput, gTreeWalker<gHtmProcessor2>> {
public:
    using W = gTreeWalker<gHtmProcessor2>;
    explicit gHtmProcessor2(gWebbelput& out);
    ~gHtmProcessor2() override;

    bool start_element(W& w, const iterator& it) override;
    bool end_element(W& w, const iterator& it) override;
    bool begin_doc(W& w) override;
    bool end_doc(W& w) override;
    bool process(W& w) override;
    virtual gString page_file();
    // The last page, which no later section closes.
    void close_page();
    // Writes what is queued: before anything else writes to the streams directly.
    void flush_queued();

    void resolve_references(W& w);
    void move_notes(W& w);
    void place_prints(W& w);

private:
    void write(gHtmSD& sd, W& w, const iterator& it, std::ostream& to);
    void make_index_entries(W& w, const iterator& it);
    // The rendered headline hdl; the entries of a unit share it.
    gString index_title(W& w, const iterator& hdl);
    void write_file_style(W& w, const iterator& it, bool start);
    // Text for `to`, written when another stream is written to or the page closes: a page
    // goes out in a few large writes, not in one per element.
    void queue(std::ostream& to, const gString& text);
    // The queued text of `to`, for an element's text to be written into directly.
    gString& queue_for(std::ostream& to);

    std::ostream* current;
    gOutStream page;
    gHtmSD pending;
    gHeadlineTexts titles_;
    std::ostream* queued_to_ = nullptr;
    gString queued_;
};

// String rendering of headlines for contents and index titles.
class gHtmStrProcessor;
class gHtmStrProcessor
    : public gTmpProcessorStr<
          gOnlineProcessor<gHtmStyleSheet, gTmpOutputStr, gTreeWalker<gHtmStrProcessor>>> {
public:
    using gTmpProcessorStr::gTmpProcessorStr;
    bool process(gTreeWalker<gHtmStrProcessor>&) override { return true; }
};

class gWebbelput : public gTargetOutput {
public:
    // One index entry in a single block: the upper-case keyword, the subentry text, the
    // keyword and the target one after the other, the first three ending at ends. The
    // entries of one unit share its title.
    struct index_record {
        enum field { key, sub, keyword, target };
        std::string fields;
        std::uint32_t ends[3];
        std::uint32_t title;
        std::string_view get(field f) const;
    };

    gWebbelput();
    ~gWebbelput() override;

    gString cntfile() override { return cnt_.name(); }
    gString idxfile() override { return idx_.name(); }

    gOutStream& cnt() { return cnt_; }
    gOutStream& idx() { return idx_; }
    // The end part of the index page's style: written after the index body, which the
    // master's end comes before.
    gString& idx_end() { return idx_end_; }
    gCounter& unit_cnt() { return unit_cnt_; }
    gCounter& anchor_cnt() { return anchor_cnt_; }

    void add_xe(const gString& keyword, const gString& target, const gString& sub,
                const gString& title);

    // Bookmark name to "page.htm#name".
    gLinkTargets bookmark_targets;

    bool make_manual_out() override;

    // Writes the entry page at path with title between its TITLE tags: the auxiliary
    // folder's page source, or without one the page an earlier run left there (left as it is
    // when either tag is missing). Made beside it under a temporary name and put in its
    // place whole; a break keeps the earlier page.
    static void write_index(const gPathstring& path, const gString& title,
                            const gPathstring& source = gPathstring());

private:
    void make_index(const gTreeWalker<gHtmProcessor2>& walker);
    void write_hid_mapping();
    void alias_hid() {}
    void copy_helpers(const gPathstring& html_dir);

    gOutStream cnt_;
    gOutStream idx_;
    gString idx_end_;
    // In the order they came; the index page sorts them by keyword and subentry.
    std::deque<index_record> index_;
    // In parts, not one block: they grow while the pages written give back the tree's room
    // in pieces that a block of them would not fit.
    std::deque<gString> index_titles_;
    gCounter unit_cnt_;
    gCounter anchor_cnt_;
};

namespace Htm {

// The plug-in's thread body; the argument is not read.
void make_manual(void* unused);

}  // namespace Htm
