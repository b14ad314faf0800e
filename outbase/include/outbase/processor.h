// Processors: what a pass does at each file and element of a walk, and the tree work of the
// online and print targets before they write (unit selection, topics, bookmarks, aliases).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "baslen/msg.h"
#include "core/cref.h"
#include "outbase/outmsg.h"
#include "outbase/output.h"
#include "tramlet/atxtree.h"

template <class SS, class O, class W>
class gProcessor : public cShared {
public:
    using style_sheet_type = SS;
    using output_type = O;
    using walker_type = W;
    using iterator = gAtxTree::iterator;

    explicit gProcessor(O& out) : output(&out) {}
    gProcessor(const gProcessor&) = delete;
    gProcessor& operator=(const gProcessor&) = delete;
    virtual ~gProcessor() = default;

    virtual bool start_element(W&, const iterator&) { return true; }
    virtual bool end_element(W&, const iterator&) { return true; }
    virtual bool do_start(W& w, const iterator& it) { return start_element(w, it); }
    virtual bool do_end(W& w, const iterator& it) { return end_element(w, it); }
    virtual bool begin_doc(W&) { return true; }
    virtual bool end_doc(W&) { return true; }
    virtual bool process(W&) { return true; }
    virtual bool finish(W&) { return true; }

    // Turns HidAlias elements into alias entries and withdraws the aliased units.
    bool collect_help_ids(W& w);

    O* output;

protected:
    // Removes every unit whose output letters lack letter, and the reader's blocks.
    bool select_units_for(W& w, char letter);

private:
    void apply_hid_alias(W& w, iterator unit, const iterator& end, const gString& alias);
};

template <class SS, class O, class W>
class gOnlineProcessor : public gProcessor<SS, O, W> {
public:
    using base = gProcessor<SS, O, W>;
    using typename base::iterator;

    explicit gOnlineProcessor(O& out) : base(out) {}

    bool process(W& w) override {
        select_units(w);
        make_topics(w);
        return true;
    }

    void select_units(W& w) { this->select_units_for(w, 'o'); }
    // Notes (and class hierarchies when hieratounit is on) become units of their own; units
    // not marked to stay go to the end of their section.
    void make_topics(W& w);
    bool collect_bookmarks(W& w);
    // Points index entries and cross references at the aliases; drops links into units that
    // are not in this output.
    bool prepare_pass2(W& w);
};

template <class SS, class O, class W>
class gPrintProcessor : public gProcessor<SS, O, W> {
public:
    using base = gProcessor<SS, O, W>;

    explicit gPrintProcessor(O& out) : base(out) {}

    bool process(W& w) override { return select_units(w); }
    bool select_units(W& w) { return this->select_units_for(w, 'p'); }
};

namespace Outbase {

inline bool has_letter(const gString& letters, char c) {
    return letters.find(c) != std::string::npos;
}

inline gString line_location(const gString& file, int line) {
    return file + "(" + std::to_string(line) + ")";
}

// Copies of the children of src, with their subtrees, become the last children of dst; copy
// makes each new node's element from the old one's.
template <class F>
void copy_subtrees(gAtxTree& t, gAtxTree::iterator src, gAtxTree::iterator dst, F copy) {
    if (!src.has_children())
        return;
    gAtxTree::iterator c = src;
    ++c;
    for (;;) {
        gAtxTree::iterator n = t.append_child(dst, copy(*c));
        copy_subtrees(t, c, n, copy);
        if (c.is_last_sibling())
            break;
        c.skip_children();
    }
}

// The copies share the elements.
inline void copy_subtrees(gAtxTree& t, gAtxTree::iterator src, gAtxTree::iterator dst) {
    copy_subtrees(t, src, dst, [](const cRef<gAtxSe>& e) { return e; });
}

// Removes the element at it alone: its children take its place. Answers the position
// before the first element that now stands there, so that a walk goes on with it.
inline gAtxTree::iterator remove_alone(gAtxTree& t, gAtxTree::iterator it) {
    gAtxTree::iterator first = it;
    bool moved = false;
    if (it.has_children()) {
        gAtxTree::iterator c = it;
        ++c;
        for (;;) {
            gAtxTree::iterator n = t.insert_before(it, *c);
            copy_subtrees(t, c, n);
            if (!moved)
                first = n;
            moved = true;
            if (c.is_last_sibling())
                break;
            c.skip_children();
        }
    }
    gAtxTree::iterator gone = it;
    it = moved ? first : it;
    --it;
    t.erase(gone);
    return it;
}

}  // namespace Outbase

template <class SS, class O, class W>
bool gProcessor<SS, O, W>::select_units_for(W& w, char letter) {
    gAtxTree& t = *w.tree();
    for (iterator it = t.begin(); it != t.end(); ++it) {
        const gAtxSe& e = **it;
        const gAtxSym sym = e.GetIndex();
        if (sym == Unit && !Outbase::has_letter(e.GetParm(3), letter)) {
            iterator b = it;
            iterator after = it;
            after.skip_children();
            for (++b; b != after; ++b)
                if ((*b)->GetIndex() == Bookmark)
                    output->hid_aliases.insert((*b)->GetParm(0), gString());
            iterator gone = it;
            --it;
            t.erase(gone);
            output->progress_step(-1, 1);
        } else if (sym == BWinType || sym == BATXFiles || sym == DocInfo) {
            iterator gone = it;
            --it;
            t.erase(gone);
        }
    }
    return true;
}

template <class SS, class O, class W>
bool gProcessor<SS, O, W>::collect_help_ids(W& w) {
    gAtxTree& t = *w.tree();
    gString alias;
    iterator unit = t.end();
    for (iterator it = t.begin(); it != t.end(); ++it) {
        const gAtxSym sym = (*it)->GetIndex();
        if (sym == HidAlias) {
            alias = (*it)->GetParm(0);
            iterator gone = it;
            --it;
            t.erase(gone);
        } else if (sym == Unit) {
            // An alias before the first unit has nothing to stand for.
            if (!alias.empty() && unit != t.end())
                apply_hid_alias(w, unit, it, alias);
            alias = gString();
            unit = it;
        }
    }
    if (!alias.empty() && unit != t.end())
        apply_hid_alias(w, unit, t.end(), alias);
    return true;
}

template <class SS, class O, class W>
void gProcessor<SS, O, W>::apply_hid_alias(W& w, iterator unit, const iterator& end,
                                           const gString& alias) {
    std::vector<gString> names;
    for (iterator it = unit; it != end; ++it) {
        if ((*it)->GetIndex() != Bookmark)
            continue;
        const gString& name = (*it)->GetParm(0);
        if (name == alias) {
            Msg::log(Msg::warning, Outbase::msg_hidalias_same, alias,
                     Outbase::line_location(w.infile(), w.infile_line()));
            return;
        }
        names.push_back(name);
    }
    for (const gString& name : names)
        output->hid_aliases.insert(name, alias);
    (*unit)->SetParm(3, gString());
}

template <class SS, class O, class W>
bool gOnlineProcessor<SS, O, W>::collect_bookmarks(W& w) {
    gAtxTree& t = *w.tree();
    for (iterator it = t.begin(); it != t.end(); ++it)
        if ((*it)->GetIndex() == Bookmark && (*it)->GetParm(1).empty())
            this->output->bookmarks.push_back((*it)->GetParm(0));
    return true;
}

template <class SS, class O, class W>
bool gOnlineProcessor<SS, O, W>::prepare_pass2(W& w) {
    gAtxTree& t = *w.tree();
    auto& aliases = this->output->hid_aliases;
    for (iterator it = t.begin(); it != t.end(); ++it) {
        gAtxSe& e = **it;
        if (e.GetIndex() == Xe) {
            gString value;
            if (!aliases.find(e.GetParm(0), value))
                continue;
            if (value.empty()) {
                iterator gone = it;
                --it;
                t.erase(gone);
            } else {
                e.SetParm(0, value);
            }
        } else if (e.GetIndex() == Cref) {
            gString value;
            if (aliases.find(e.GetParm(1), value))
                e.SetParm(1, value);
            // A link without target goes, but its text stays where it stood.
            if (e.GetParm(1).empty() && e.GetParm(3) == "-1")
                it = Outbase::remove_alone(t, it);
        }
    }
    return true;
}

template <class SS, class O, class W>
void gOnlineProcessor<SS, O, W>::make_topics(W& w) {
    static const char* const source = "outbase/outproc";
    gAtxTree& t = *w.tree();
    if (t.empty())
        return;
    const bool hieratounit = Outbase::target_flag("hieratounit");
    int counter = 0;
    auto progress = [this] { this->output->progress_step(1, 1); };

    // The number a note shows where it stood, counted as the HTML pages count them: the
    // footnotes of a unit and the endnotes of a section, in document order.
    std::map<const gAtxSe*, int> note_numbers;
    int footnotes = 0, endnotes = 0;
    for (iterator at = t.begin(); at != t.end(); ++at) {
        const gAtxSym sym = (*at)->GetIndex();
        if (sym == Unit)
            footnotes = 0;
        else if (sym == Section)
            endnotes = 0;
        else if (sym == Footnote)
            note_numbers[(*at).get()] = ++footnotes;
        else if (sym == Endnote)
            note_numbers[(*at).get()] = ++endnotes;
    }

    // Phase 1, backwards in document order.
    iterator it = t.end();
    --it;
    while (it != t.end()) {
        gAtxSe& e = **it;
        const gAtxSym sym = e.GetIndex();
        if (sym == Unit) {
            if (counter > 500000)
                Outbase::internal_error(source, 310, Outbase::txt_unit_count_overflow);
            counter = 0;
        } else if (sym == Footnote || sym == Endnote ||
                   (sym == Classhierarchy && hieratounit)) {
            iterator s, u;
            const bool found = t.RevFindFromTo(Section, s, t.begin(), it) &&
                               t.RevFindFromTo(Unit, u, t.begin(), it);
            if (!found) {
                Outbase::internal_error(
                    source, sym == Classhierarchy ? 431 : 369,
                    sym == Classhierarchy ? Outbase::txt_no_unit_for_hiera
                                          : Outbase::txt_no_unit_for_note);
                iterator gone = it;
                --it;
                t.erase(gone);
                continue;
            }
            const char* k = sym == Footnote ? "F" : sym == Endnote ? "E" : "H";
            const gString id = gString("QL_O") + (*u)->GetParm(6) + k + std::to_string(counter);
            ++counter;
            const gString modifier = sym == Footnote ? "autof" : sym == Endnote ? "autoe" : "autoh";
            cRef<gAtxSe> x(new gAtxSe(**u));
            x->SetLineNo(e.GetLineNo());
            iterator xi = t.wrap(it, x);
            x->SetParm(1, modifier);
            x->SetParm(2, modifier);
            x->SetParm(7, modifier);
            x->SetParm(3, "o");
            x->SetParm(6, id);
            progress();
            cRef<gAtxSe> b(new gAtxSe(Bookmark, gString(), x->GetLineNo()));
            t.prepend_child(xi, b);
            b->SetParm(0, id);
            if (sym != Classhierarchy) {
                const int number = note_numbers[&e];
                cRef<gAtxSe> note = *it;  // still e; it is stale after the wrap
                note->clear();
                note->SetIndex(Text);
                note->SetLineNo(x->GetLineNo());
                cRef<gAtxSe> c(new gAtxSe(*note));
                iterator ci = t.wrap(xi, c);
                c->SetIndex(Cref);
                c->SetParm(0, modifier);
                c->SetParm(2, modifier);
                c->SetParm(1, id);
                iterator xc = ci;
                ++xc;  // X, the only child of C
                t.move_to_end_of(s, xc);
                // The reference shows the note's number: a link needs text to be clicked.
                t.prepend_child(ci, cRef<gAtxSe>(new gAtxSe(PlainText, std::to_string(number),
                                                            c->GetLineNo())));
                it = ci;
                --it;  // C itself needs nothing; go on before it
                continue;
            }
            // Class hierarchy: the unit's link line takes the reference.
            iterator l;
            if (t.SubtreeFind(Linkline, l, u)) {
                cRef<gAtxSe> r(new gAtxSe(e));
                r->SetIndex(Cref);
                r->SetParm(0, modifier);
                r->SetParm(2, modifier);
                r->SetParm(1, id);
                // Taken before X leaves: the element before the hierarchy's place.
                iterator before = xi;
                --before;
                t.prepend_child(l, r);
                t.move_to_end_of(s, xi);
                it = before;
                continue;
            }
            Msg::log(Msg::warning, Outbase::msg_hiera_no_linkline, gString(),
                     Outbase::line_location(w.infile(), e.GetLineNo()));
            Msg::log(Msg::info_detail, Outbase::msg_inserting_linkline);
            cRef<gAtxSe> m(new gAtxSe(e));
            iterator mi = t.wrap(xi, m);
            m->SetIndex(Cref);
            m->SetParm(0, modifier);
            m->SetParm(2, modifier);
            m->SetParm(1, id);
            cRef<gAtxSe> n(new gAtxSe(e));
            iterator ni = t.wrap(mi, n);
            n->SetIndex(Linkline);
            n->SetParm(0, gString());
            iterator xn = ni;
            ++xn;  // M
            ++xn;  // X
            t.move_to_end_of(s, xn);
            it = ni;
            --it;  // M and N need nothing
            continue;
        }
        --it;
    }

    // Phase 2: units that do not stay go behind the other children of their section.
    auto last_top = [&t] {
        iterator i = t.begin();
        while (i != t.end() && !i.is_last_sibling())
            i.skip_children();
        return i;
    };
    iterator a = last_top();
    while (a != t.end()) {
        gAtxSe& e = **a;
        iterator s;
        if (e.GetIndex() != Unit || Outbase::has_letter(e.GetParm(3), 's')) {
            a.rev_children_next();
            continue;
        }
        if (!t.RevFindFromTo(Section, s, t.begin(), a)) {
            Outbase::internal_error(source, 455, Outbase::txt_no_section);
            a.rev_children_next();
            continue;
        }
        iterator p = a;
        p.rev_children_prev();
        iterator moved = t.move_to_end_of(s, a);
        if (p == s) {
            a = moved;
            a.rev_children_next();
        } else if (p == t.end()) {
            a = last_top();
        } else {
            a = p;
            a.rev_children_next();
        }
    }
}
