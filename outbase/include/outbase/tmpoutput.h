// Template output: one element with what lies below it rendered into memory by a nested walk
// that shares the calling walk's style sheet and answers its position questions meanwhile.
#pragma once

#include <vector>

#include "baslen/gexception.h"
#include "baslen/msg.h"
#include "core/cref.h"
#include "outbase/ctxpath.h"
#include "outbase/outmsg.h"
#include "outbase/output.h"
#include "outbase/processor.h"
#include "outbase/walker.h"
#include "tramlet/atxtree.h"

namespace Outbase {

inline const gMessage msg_table_not_closed(
    2032, "Table opened but not closed within this structural element ");
inline const gMessage msg_table_crosses_incl(2081, "Table definition crosses '@incl_atx'");
inline const gString txt_no_manual_type("Cannot determine  manual type (g_Manual)");

}  // namespace Outbase

// The sink of a string template.
class gTmpOutputStr : public gOutput {
public:
    explicit gTmpOutputStr(const gOutput& caller) : gOutput(caller) {}

    gString text;
};

// The sink of a table-definition template. SD is the style definition: it answers
// has_table_def(), table_def() (a cRef to its shared entry list, SD::parm_type),
// open_count() and close_count(); an entry answers opens(), closes(), clone() and
// expand(tables, element) (a cRef to an entry list); SD::current_tables() gives the
// meta-symbol tables of the current target output, null when there is none. An entry list
// is iterable over cRef entries and has append(const list&).
template <class SD>
class gTmpOutputTD : public gOutput {
public:
    using parm_type = typename SD::parm_type;

    explicit gTmpOutputTD(const gOutput& caller) : gOutput(caller) {}

    // The levels, level 1 first; reports levels left open (location: the walk's position).
    std::vector<cRef<parm_type>> table_levels() {
        if (!closed)
            Msg::log(Msg::error, Outbase::msg_table_not_closed, gString(), location());
        return levels;
    }

    gString location() {
        try {
            return Outbase::line_location(infile(), infile_line());
        } catch (const gExcNoInfoAvail&) {
            return gString();
        }
    }

    std::vector<cRef<parm_type>> levels;
    int level = 0;
    int level_count = 0;
    bool collecting = true;
    bool closed = false;
};

// String template processor over a processor base B whose output is a gTmpOutputStr.
template <class B>
class gTmpProcessorStr : public B {
public:
    using typename B::iterator;
    using W = typename B::walker_type;

    explicit gTmpProcessorStr(typename B::output_type& out) : B(out) {}

    bool start_element(W&, const iterator& at) override {
        this->output->text += (*at)->GetText();
        return true;
    }
};

// Table-definition template processor over a processor base B whose output is a
// gTmpOutputTD.
template <class B>
class gTmpProcessorTD : public B {
public:
    using typename B::iterator;
    using W = typename B::walker_type;

    explicit gTmpProcessorTD(typename B::output_type& out) : B(out) {}

    bool start_element(W& w, const iterator& at) override {
        if (w.style_stack.empty())
            throw gExcNoInfoAvail(Outbase::txt_no_style_def);
        auto style = w.style_stack.back();
        if (style->pre.has_table_def()) {
            collect(w, at, style->pre);
            this->output->collecting = false;
            if ((*at)->GetIndex() == Incl_atx)
                Msg::log(Msg::warning, Outbase::msg_table_crosses_incl, gString(),
                         this->output->location());
        }
        return true;
    }

    bool end_element(W& w, const iterator& at) override {
        if (w.style_stack.empty())
            throw gExcNoInfoAvail(Outbase::txt_no_style_def);
        auto style = w.style_stack.back();
        if (style->post.has_table_def()) {
            collect(w, at, style->post);
            this->output->collecting = false;
        }
        return true;
    }

    template <class SD>
    void collect(W&, const iterator& at, const SD& def) {
        auto& t = *this->output;
        const auto* tables = SD::current_tables();
        if (!tables) {
            Outbase::internal_error("outbase/tmpoutput", __LINE__, Outbase::txt_no_manual_type);
            return;
        }
        const auto entries = def.table_def();
        const int opens = def.open_count();
        const int closes = def.close_count();
        bool block = opens == 0 && closes == 0;
        if (!block) {
            const bool entry_mode = t.collecting || (t.level <= 1 && t.level + opens >= 1) ||
                                    (t.level >= t.level_count &&
                                     t.level - closes <= t.level_count);
            if (!entry_mode) {
                t.level += opens - closes;
                block = true;
            }
        }
        if (block) {
            if (t.level >= 1 && t.level <= t.level_count)
                for (const auto& e : *entries)
                    t.levels[t.level - 1]->append(*e->clone()->expand(*tables, **at));
            return;
        }
        for (const auto& e : *entries) {
            if (e->opens()) {
                ++t.level;
                if (t.collecting) {
                    ++t.level_count;
                    t.levels.push_back(cRef<typename SD::parm_type>(new typename SD::parm_type));
                }
            }
            if (t.level >= 1 && t.level <= t.level_count)
                t.levels[t.level - 1]->append(*e->clone()->expand(*tables, **at));
            if (e->closes()) {
                if (t.level == t.level_count)
                    --t.level_count;
                --t.level;
            }
        }
        if (t.level <= 0)
            t.closed = true;
    }
};

namespace Outbase {

// Runs the nested walk of P over the element at `at` for the calling walker.
// The walker is handed back so that it still answers position questions for the result.
template <class P, class Q>
cRef<gTreeWalker<P>> render_tmp(gTreeWalker<Q>& caller, typename P::output_type& sink,
                                gAtxTree::iterator at) {
    cRef<gTreeWalker<P>> w(new gTreeWalker<P>(sink));
    w->copy_state(caller, true);
    w->context_path = context_path(element_chain(at));
    w->context_path.remove_last();
    w->set_infile_line(0);
    w->style_stack.clear();
    caller.push_walker(sink);
    sink.push_walker(*w);
    w->visit(at);
    return w;
}

}  // namespace Outbase

template <class P, class Q>
gString render_tmp_str(gTreeWalker<Q>& caller, gAtxTree::iterator at) {
    cRef<typename P::output_type> sink(new typename P::output_type(caller));
    auto walker = Outbase::render_tmp<P>(caller, *sink, at);
    return sink->text;
}

template <class P, class Q>
auto render_tmp_td(gTreeWalker<Q>& caller, gAtxTree::iterator at) {
    cRef<typename P::output_type> sink(new typename P::output_type(caller));
    auto walker = Outbase::render_tmp<P>(caller, *sink, at);
    return sink->table_levels();
}

// Headlines rendered through a string template, the last two kept: a headline asked for
// again gets the text of its first rendering when a second could only repeat it, having
// given no reports and holding nothing below it but running text. Any other is rendered
// at every use, and so reports at every use.
class gHeadlineTexts {
public:
    template <class P, class Q>
    gString get(gTreeWalker<Q>& w, const gAtxTree::iterator& hdl) {
        const gAtxSe* se = hdl->get();
        const gAtxTree* tree = w.tree().get();
        for (const Kept& k : kept_)
            if (k.se && k.se == se && k.tree == tree)
                return k.text;
        const unsigned long reports = Msg::log.reports();
        gString text = render_tmp_str<P>(w, hdl);
        bool plain = Msg::log.reports() == reports;
        if (plain && hdl.has_children()) {
            gAtxTree::iterator end = hdl;
            end.skip_children();
            gAtxTree::iterator it = hdl;
            for (++it; plain && it != end; ++it)
                plain = *it && (*it)->GetIndex() == PlainText;
        }
        if (plain) {
            kept_[next_] = Kept{se, tree, text};
            next_ = 1 - next_;
        }
        return text;
    }
    void clear() { kept_[0] = kept_[1] = Kept{}; }

private:
    struct Kept {
        const gAtxSe* se = nullptr;
        const gAtxTree* tree = nullptr;
        gString text;
    };
    Kept kept_[2];
    int next_ = 0;
};
