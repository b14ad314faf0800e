// The association of text units and plain comments with code elements: every code element
// tries the placements of the project in order, a higher priority takes a unit over, and an
// element that finds nothing may get a generated unit.
#include "ana/stages.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <climits>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string_view>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ana/anaglobals.h"
#include "ana/anamsg.h"
#include "ana/classhier.h"
#include "ana/cppdecl.h"
#include "ana/names.h"
#include "ana/plantedfault.h"
#include "ana/setting.h"
#include "ana/syntunit.h"
#include "baslen/msg.h"
#include "baslen/qapp.h"
#include "text/stagework.h"

namespace {

enum placement {
    comment_before = 1,
    comment_after = 2,
    unnamed_before = 3,
    unnamed_after = 4,
    named_before = 5,
    named_after = 6,
    qname_other_file = 7,
    qname_other_folder = 8,
};

// The settings of the current run (read_alloc_options).
struct AllocOptions {
    int order[8] = {};
    int prio[8] = {};
    int gen_unit = 0;
    bool gen_private = false;
    bool gen_static = false;
    bool gen_extern = false;
};

// Reads entries 0, 1, ... of a vector setting until one is missing or not an integer.
void read_int_list(const cRef<cObj>& list, int (&out)[8]) {
    for (int i = 0; i < 8; ++i)
        out[i] = 0;
    if (!list || cat::is_void(list))
        return;
    for (int i = 0; i < 8; ++i) {
        int v = 0;
        if (!setting_value(*list / i, v))
            return;
        out[i] = v;
    }
}

AllocOptions read_alloc_options() {
    AllocOptions o;
    cRef<cObj> alloc = setting_member(Qapp::options / "ana", "alloc");
    read_int_list(setting_member(alloc, "order"), o.order);
    read_int_list(setting_member(alloc, "prio"), o.prio);
    setting_value(setting_member(alloc, "gen_unit"), o.gen_unit);
    setting_value(setting_member(alloc, "gen_private"), o.gen_private);
    setting_value(setting_member(alloc, "gen_static"), o.gen_static);
    setting_value(setting_member(alloc, "gen_extern"), o.gen_extern);
    return o;
}

using UnitMap = gLineObjMap<cRef<gDocUnit>>;

// The names of one file's index as a few bits each. Most names an element asks for name no
// unit; "surely not" is then read from a small block that stays in the cache instead of
// costing a miss in the index, whose buckets lie all over memory.
class NameFilter {
public:
    void reset(std::size_t names) {
        std::size_t bits = 1024;
        while (bits < names * 16)
            bits *= 2;
        words_.assign(bits / 64, 0);
        mask_ = bits - 1;
    }
    void add(std::size_t hash) {
        set(first(hash));
        set(second(hash));
    }
    bool may_hold(std::size_t hash) const {
        return !words_.empty() && test(first(hash)) && test(second(hash));
    }

private:
    std::size_t first(std::size_t hash) const { return hash & mask_; }
    std::size_t second(std::size_t hash) const {
        return ((hash >> 29) ^ (hash * 0x9E3779B97F4A7C15ull)) & mask_;
    }
    void set(std::size_t bit) { words_[bit / 64] |= std::uint64_t(1) << (bit % 64); }
    bool test(std::size_t bit) const { return (words_[bit / 64] >> (bit % 64)) & 1u; }

    std::vector<std::uint64_t> words_;
    std::size_t mask_ = 0;
};

// Line look-ups in one table's file maps. The elements come in line order, so each look-up
// lands a few entries from the one before: walking there from the last answer touches the
// neighbouring nodes only, where a descent from the root misses the cache at every level
// once the tables outgrow it. The tables must not change while a finger is in use.
template <class T>
class LineFinger {
public:
    using line_map = gLineObjMap<T>;
    using iterator = typename line_map::const_iterator;

    explicit LineFinger(gFileObjTable<T>& table) : files_(table) {}

    // The map of a file, or null; the look-ups below go to the map asked for last.
    const line_map* lines(const gString& opath) {
        const line_map* m = files_.find(opath);
        if (m != map_) {
            map_ = m;
            valid_ = false;
        }
        return m;
    }

    iterator end() const { return map_->end(); }
    iterator lines_begin() const { return map_->begin(); }

    // The first entry whose line is not below line.
    iterator lower_bound(int line) {
        if (valid_) {
            iterator it = at_;
            int steps = 0;
            if (line >= line_) {
                while (it != map_->end() && it->first < line && steps++ < max_steps)
                    ++it;
                if (it == map_->end() || it->first >= line)
                    return remember(line, it);
            } else {
                while (it != map_->begin() && std::prev(it)->first >= line && steps++ < max_steps)
                    --it;
                if (it == map_->begin() || std::prev(it)->first < line)
                    return remember(line, it);
            }
        }
        return remember(line, map_->lower_bound(line));
    }

    // The first entry above line.
    iterator upper_bound(int line) { return line == INT_MAX ? end() : lower_bound(line + 1); }

    // As gFileObjTable::find_between for two lines of the file that lines() was asked for.
    bool any_between(int a, int b, bool exclusive) {
        if (!map_)
            return false;
        const int lo = a < b ? a : b;
        const int hi = a < b ? b : a;
        iterator it = exclusive ? upper_bound(lo) : lower_bound(lo);
        return it != end() && it->first < hi;
    }

private:
    static constexpr int max_steps = 16;

    iterator remember(int line, iterator it) {
        line_ = line;
        at_ = it;
        valid_ = true;
        return it;
    }

    gFileLines<T> files_;
    const line_map* map_ = nullptr;
    bool valid_ = false;
    int line_ = 0;
    iterator at_;
};

// The association of one stage run. A take-over does not recurse into the loser: the loser
// is associated right after the element that displaced it, which is the same order of
// events, since a successful claim is the last thing an element does.
class Associator {
public:
    explicit Associator(const AllocOptions& options) : opt_(options) {
        for (int i = 0; i < 8 && opt_.prio[i] > 0; ++i) {
            if (opt_.order[i] >= 1 && opt_.order[i] <= 8 && opt_.prio[i] > top_prio_)
                top_prio_ = opt_.prio[i];
            after_ranked_ = after_ranked_ || opt_.order[i] == comment_after;
            before_tried_ = before_tried_ || opt_.order[i] == comment_before;
        }
        // Where a named unit before its element ranks above one after it (or ties and is tried
        // first), a unit between two elements of its name is the later one's.
        int before_at = -1, after_at = -1;
        for (int i = 0; i < 8 && opt_.prio[i] > 0; ++i) {
            if (opt_.order[i] == named_before && before_at < 0)
                before_at = i;
            if (opt_.order[i] == named_after && after_at < 0)
                after_at = i;
        }
        named_before_first_ = before_at >= 0 &&
                              (after_at < 0 || opt_.prio[before_at] > opt_.prio[after_at] ||
                               (opt_.prio[before_at] == opt_.prio[after_at] && before_at < after_at));
    }

    // Associates elem and then every element displaced along the way.
    void associate(cRef<gCodeElem> elem) {
        leave_file_for(elem->loc().file().opath());
        while (elem) {
            associate_element(elem);
            elem = displaced_;
            displaced_ = cRef<gCodeElem>();
        }
    }

    // The definitions outside their class of the members that classes declare.
    void set_definitions(gMemberDefinitions definitions) { definitions_ = std::move(definitions); }

    // The declarations of members defined outside their class whose unit waited for the
    // definitions: each gets one where no definition of it took a text.
    void generate_undecided() {
        for (const cRef<gCodeElem>& elem : undecided_) {
            bool defined_with_text = false;
            for (const cRef<gCodeElem>& d : definitions_[elem.get()])
                defined_with_text = defined_with_text || defined_with_text_.count(d.get()) != 0;
            if (!defined_with_text)
                generate_unit(elem);
        }
        undecided_.clear();
    }

    // A member or function whose declaration and definition both took a text is documented
    // by its declaration's: the definition's text is left out and told at its place, as a
    // comment that another one's text supersedes (438 before it, 437 after it). Of several
    // declarations (or definitions) with a text, the first as they are paired keeps it.
    void supersede_definition_texts() {
        // Told in the order of the declarations' files and lines, whatever the table's order.
        std::vector<const gCodeElem*> decls;
        decls.reserve(definitions_.size());
        for (const auto& entry : definitions_)
            decls.push_back(entry.first);
        std::sort(decls.begin(), decls.end(), [](const gCodeElem* a, const gCodeElem* b) {
            const std::string& pa = a->loc().file().opath();
            const std::string& pb = b->loc().file().opath();
            return pa != pb ? pa < pb : a->loc().line() < b->loc().line();
        });
        for (const gCodeElem* decl : decls) {
            const std::vector<cRef<gCodeElem>>& defs = definitions_[decl];
            bool kept = held(decl) != nullptr;
            for (const cRef<gCodeElem>& def : defs) {
                const Claimed* other = held(def.get());
                if (!other)
                    continue;
                if (!kept) {
                    kept = true;
                    continue;
                }
                const bool after = other->placement == comment_after || other->placement == unnamed_after ||
                                   other->placement == named_after;
                gLoc where;
                if (other->unit) {
                    gDocUnit& unit = *other->unit;
                    unit.code_element = cRef<gCodeElem>();
                    unit.superseded = true;
                    where = unit.location;
                    // No reference finds it: it stands in no manual.
                    if (auto* entry = gUnitNames.entry(unit.qname()); entry && entry->value)
                        entry->value->remove_if([&](const cRef<gDocUnit>& u) { return u.get() == &unit; });
                } else {
                    other->comment->set_match(cRef<gCodeElem>(), 0);
                    where = other->comment->loc();
                    // Told here: the reports of comments that no element took pass it by.
                    (after ? told_after_ : told_before_).insert(other->comment);
                }
                Msg::log(Msg::warning, after ? Ana::msg_trailing_not_taken : Ana::msg_before_not_taken,
                         def->qualified_name(), where.make_string());
            }
        }
    }

    // Whether the manual would hold e had it kept its line: a unit would be made for it, or a
    // named text unit documents it.
    bool would_document(gCodeElem& e) {
        correct_unit_type(e);
        if (may_generate_unit(e))
            return true;
        cRef<gUnitList> list;
        return gUnitNames.find(e.qualified_name(), list) && list && !list->empty();
    }

    // A comment after its element on the line it ends on that no element took, for a text
    // that ranks higher documents the element: said at the comment, naming the element, where
    // such comments are read. It is no later element's either (comment_of).
    void report_comments_after_not_taken() {
        if (!after_ranked_) {
            report_pascal_comments_after_not_taken();
            return;
        }
        std::unordered_set<const gCmt*>& said = told_after_;
        stagework::for_each_object(g_code_elems, [&](const cRef<gCodeElem>& elem) {
            if (!elem)
                return;
            const gString& path = elem->loc().file().opath();
            auto tell = [&](const gCmt* after) {
                if (after && !after->match() && !on_line(leading_forms_, path, after->loc().line()) &&
                    said.insert(after).second)
                    Msg::log(Msg::warning, Ana::msg_trailing_not_taken, elem->qualified_name(),
                             after->loc().make_string());
            };
            const gCmt* own = comment_of(*elem, false);
            tell(own);
            // One after its end, where an element over lines took one after its first line.
            const int end = elem->end_line();
            if (end > elem->loc().line() && comments_.lines(path)) {
                auto last = comments_.lower_bound(end);
                if (last != comments_.end() && last->first == end && last->second &&
                    last->second.get() != own && own && own->match().get() == elem.get())
                    tell(last->second.get());
            }
            // One after the body, where the element took one after its head.
            const int body_end = elem->body_end_line();
            if (body_end > elem->end_line() && !starts_at(path, body_end) && comments_.lines(path)) {
                auto last = comments_.lower_bound(body_end);
                if (last != comments_.end() && last->first == body_end && last->second)
                    tell(last->second.get());
            }
        });
    }

    // Where comments after their element are not read, a Pascal declaration over lines that
    // took a text still owns the comments after the code of its first and last lines (and of
    // its body's): the ones it did not take are said at their lines, naming it.
    void report_pascal_comments_after_not_taken() {
        if (!before_tried_)
            return;
        for (const auto& [elem, claimed] : pascal_texts_) {
            if (!holds(elem.get(), claimed))
                continue;
            const gString& path = elem->loc().file().opath();
            if (!comments_.lines(path))
                continue;
            for (const int line : {elem->loc().line(), elem->end_line(), elem->body_end_line()}) {
                if (line <= 0 || (line != elem->loc().line() && starts_at(path, line)))
                    continue;
                auto it = comments_.lower_bound(line);
                if (it == comments_.end() || it->first != line || !it->second)
                    continue;
                const gCmt* comment = it->second.get();
                if (line == elem->loc().line() && comment != pascal_head_comment(*elem))
                    continue;
                if (!comment->match() && told_after_.insert(comment).second)
                    Msg::log(Msg::warning, Ana::msg_trailing_not_taken, elem->qualified_name(),
                             comment->loc().make_string());
            }
        }
    }

    // A plain comment right before an element that took the one after it, or a unit above
    // that comment (comments do not block a unit), where the placement of a comment before its
    // element is tried: the element's text would have been that comment, which no element
    // took. Said at the comment, naming the element, as 437 says it of a comment after its
    // element.
    void report_comments_before_not_taken() {
        if (!before_tried_)
            return;
        auto tell = [&](const gCodeElem& elem, const gCmt* before) {
            if (told_before_.insert(before).second)
                Msg::log(Msg::warning, Ana::msg_before_not_taken, elem.qualified_name(),
                         before->loc().make_string());
        };
        for (const auto& [elem, after] : took_after_) {
            if (after->match().get() != elem.get())
                continue;
            const gCmt* before = comment_of(*elem, true, false);
            if (before && before != after.get() && !before->match())
                tell(*elem, before);
        }
        for (const TookBefore& took : took_before_) {
            if (took.unit->code_element.get() != took.elem.get())
                continue;
            const gCmt* before = comment_of(*took.elem, true, false);
            if (before && !before->match() && before->loc().line() > took.unit_line)
                tell(*took.elem, before);
        }
    }

    // A comment in the form of one after its element ("/**<", "///<") that no element took and
    // no other message names (an enumerator's, a forward declaration's, one that another text
    // supersedes): it follows no element on its line ("union {" ... "}; ///< The payload."),
    // so it documents nothing, which is said at its line where such comments are read.
    void report_trailing_comments_of_nothing() {
        if (!after_ranked_)
            return;
        std::unordered_set<std::string> forward;
        for (const gLoc& at : g_forward_declarations)
            forward.insert(std::string(at.make_string()));
        for (auto f = g_trailing_doc_lines.begin(); f != g_trailing_doc_lines.end(); ++f) {
            if (!f->value)
                continue;
            const gString& path = f->key;
            if (!comments_.lines(path))
                continue;
            for (const auto& [line, one] : *f->value) {
                auto c = comments_.lower_bound(line);
                if (c == comments_.end() || c->first != line || !c->second)
                    continue;
                const gCmt* comment = c->second.get();
                if (comment->match() || told_after_.count(comment) || told_before_.count(comment) ||
                    on_line(enum_comments_, path, line) || forward.count(std::string(comment->loc().make_string())))
                    continue;
                told_after_.insert(comment);
                Msg::log(Msg::warning, Ana::msg_trailing_of_nothing, gString(), comment->loc().make_string());
            }
        }
    }

    // A comment after a struct or union without a name that closes on the line of more than one
    // of its fields, which no element took: said at its line, where comments after their
    // element are read.
    void report_unnamed_member_comments() {
        if (!after_ranked_)
            return;
        for (auto f = g_unnamed_close_lines.begin(); f != g_unnamed_close_lines.end(); ++f) {
            if (!f->value || !comments_.lines(f->key))
                continue;
            for (const auto& [line, last] : *f->value) {
                auto c = comments_.lower_bound(line);
                if (c == comments_.end() || c->first != line || !c->second)
                    continue;
                gCmt* comment = c->second.get();
                if (comment->match() || !after_unnamed_close(f->key, *comment, line, last.get()) ||
                    !told_after_.insert(comment).second)
                    continue;
                Msg::log(Msg::warning, Ana::msg_unnamed_member_comment, gString(), comment->loc().make_string());
            }
        }
    }

    // A named unit that stands before no element of its name, where several have it, went to
    // the first of them: said at the unit, naming the element.
    void report_ambiguous_units() {
        for (const Ambiguous& a : ambiguous_)
            if (a.unit->code_element.get() == a.elem.get())
                Msg::log(Msg::warning, Ana::msg_unit_name_ambiguous, a.elem->qualified_name(),
                         a.unit->location.make_string());
    }

    // A plain comment that a placement would have given an element, but for a "#define" or the
    // end of the file's head between them, that no element took: it documents the macro or the
    // file, and is told so at its line.
    void report_comments_of_no_element() {
        std::unordered_set<const gCmt*> said;
        for (const Blocked& b : blocked_) {
            if (b.comment->match() || told_before_.count(b.comment) || !said.insert(b.comment).second)
                continue;
            Msg::log(Msg::warning,
                     b.kind == no_element_macro ? Ana::msg_macro_comment : Ana::msg_file_head_comment,
                     gString(), b.comment->loc().make_string());
        }
    }

private:
    // The named units of one file by name, each in line order. A unit that holds the highest
    // priority of the run can never be taken over and is dropped when a walk meets it.
    struct NameIndex {
        // Not counted: g_text_units holds the units while the association lasts, and the
        // index goes without visiting every unit once more.
        std::unordered_map<std::string, std::map<int, gDocUnit*>> names;
        NameFilter filter;
    };

    void associate_element(const cRef<gCodeElem>& elem) {
        correct_unit_type(*elem);
#ifdef QL_PLANTED_FAULTS
        if (ql_planted_fault() == 2 && elem->decl_only() && elem->end_line() >= before_line(*elem) + 1)
            return;
#endif
        qname_ = elem->qualified_name();
        lists_made_ = false;
        // A definition that was displaced has its text again only where it finds one.
        if (elem->declared_elsewhere())
            defined_with_text_.erase(elem.get());
        for (int i = 0; i < 8; ++i) {
            int p = opt_.prio[i];
            if (p <= 0)
                break;
            int t = opt_.order[i];
            if (t < 1 || t > 8)
                continue;
            claimed_unit_ = nullptr;
            claimed_comment_ = nullptr;
            if (try_placement(t, elem, p)) {
                if (elem->loc().file().type() == gSrcFile::pascal &&
                    (elem->end_line() > elem->loc().line() || elem->body_end_line() > elem->loc().line()))
                    pascal_texts_.push_back({elem, {claimed_unit_, claimed_comment_, t}});
                if (elem->declared_elsewhere())
                    defined_with_text_.insert(elem.get());
                if (elem->declared_elsewhere() || definitions_.count(elem.get()))
                    texts_[elem.get()] = {claimed_unit_, claimed_comment_, t};
                return;
            }
        }
        if (!may_generate_unit(*elem))
            return;
        // A member defined outside its class: where the definition has a text, that one
        // element documents the member, and the declaration gets no unit of its own.
        if (definitions_.count(elem.get())) {
            undecided_.push_back(elem);
            return;
        }
        generate_unit(elem);
    }

    void generate_unit(const cRef<gCodeElem>& elem) {
        const gCodeElem& e = *elem;
        cRef<gDocUnit> unit(new gSyntUnit(e.name_parts(), e.loc().file().name_sep(),
                                          e.loc().file(), e.loc().line()));
        unit->assoc_set_match(elem, 1);
        unit->check_association();
        gString name = unit->qualified_name();
        if (auto* entry = g_units_by_name.entry(name))
            entry->value.push_back(unit);
        else
            g_units_by_name.insert(name, std::list<cRef<gDocUnit>>(1, unit));
    }

    // The own names of the C++ classes read, as a member's qualifier ends with them: the
    // hierarchy knows a specialisation by its arguments ("V<T *>") and a class defined outside
    // its enclosing one by its qualifier ("A::B"), where a member's scope is "V" or "B".
    const std::unordered_set<std::string>& cpp_class_names() {
        if (!cpp_class_names_made_) {
            cpp_class_names_made_ = true;
            for (auto c = g_base_clauses.bases.begin(); c != g_base_clauses.bases.end(); ++c) {
                const std::string& key = c->key;
                std::size_t own = 0;
                int depth = 0;
                for (std::size_t i = 0; i + 1 < key.size(); ++i) {
                    if (key[i] == '<' || key[i] == '(')
                        ++depth;
                    else if ((key[i] == '>' || key[i] == ')') && depth > 0)
                        --depth;
                    else if (depth == 0 && key[i] == ':' && key[i + 1] == ':')
                        own = i + 2;
                }
                cpp_class_names_.insert(without_template_arguments(gString(key.substr(own))));
            }
        }
        return cpp_class_names_;
    }

    // A function of a known class is a method, a var of a known class a member.
    void correct_unit_type(gCodeElem& e) {
        if (e.kind() != gCodeElem::k_function && e.kind() != gCodeElem::k_var)
            return;
        gString scope = e.enclosing_name();
        const gSrcFile::file_type type = e.loc().file().type();
        // The members of a class come one after the other: the class is looked up once.
        if (!scope_known_ || type != scope_type_ || scope != scope_) {
            scope_known_ = true;
            scope_type_ = type;
            scope_ = scope;
            scope_is_class_ = false;
            switch (type) {
            case gSrcFile::cpp:
                scope_is_class_ = g_base_clauses.bases.contains(scope) || cpp_class_names().count(scope) != 0;
                break;
            case gSrcFile::pascal:
                scope_is_class_ = g_pas_base_clauses.bases.contains(scope);
                break;
            case gSrcFile::java:
            case gSrcFile::text:
                break;
            }
        }
        if (scope_is_class_)
            e.kind(e.kind() == gCodeElem::k_function ? gCodeElem::k_method : gCodeElem::k_member);
    }

    bool may_generate_unit(const gCodeElem& e) const {
        if ((opt_.gen_unit & e.kind()) == 0 || e.declared_elsewhere())
            return false;
        if (!opt_.gen_private && e.visibility() == "private")
            return false;
        if (!opt_.gen_static &&
            (e.kind() == gCodeElem::k_function || e.kind() == gCodeElem::k_var) &&
            (e.spec_flags() & gCodeElem::spec_static))
            return false;
        if (!opt_.gen_extern && e.kind() == gCodeElem::k_var &&
            (e.spec_flags() & gCodeElem::spec_extern))
            return false;
        return true;
    }

    bool try_placement(int t, const cRef<gCodeElem>& elem, int p) {
        const gLoc& at = elem->loc();
        const gString& path = at.file().opath();
        switch (static_cast<placement>(t)) {
        case comment_before:
        case comment_after: {
#ifdef QL_PLANTED_FAULTS
            if (ql_planted_fault() == 1 && t == comment_after)
                return false;
#endif
            last_blocked_ = {};
            gCmt* comment = comment_of(*elem, t == comment_before);
            if (last_blocked_.comment)
                blocked_.push_back(last_blocked_);
            // A Pascal record or class takes the comment after its head where none stands
            // before it: no field or later declaration may have it.
            if (!comment || !claim_comment(*comment, elem, p)) {
                gCmt* head = t == comment_before ? pascal_head_comment(*elem) : nullptr;
                return head && claim_comment(*head, elem, p);
            }
            if (t == comment_after)
                took_after_.emplace_back(elem, cRef<gCmt>(*comment));
            return true;
        }
        case unnamed_before:
        case unnamed_after: {
            const bool before = t == unnamed_before;
            const int line = before ? before_line(*elem) : elem->end_line();
#ifdef QL_PLANTED_FAULTS
            if (ql_planted_fault() == 1 && !before)
                return false;
#endif
            if (!unnamed_.lines(path))
                return false;
            auto it = nearest(unnamed_, line, before);
            // A unit inside a body or a declaration before the element is no element's: it
            // hides none before it (one inside the element's own parameter list).
            while (before && it != unnamed_.end() && it->second && it->second->in_body)
                it = it == unnamed_.lines_begin() ? unnamed_.end() : std::prev(it);
            if (it == unnamed_.end() || !it->second)
                return false;
            gDocUnit& unit = *it->second;
            if (before && it->first < elem->comments_from())
                return false;
            if (before && unit_closes_before(path, unit, line))
                return false;
            if (!before && !after_on_end_line(*elem, it->first))
                return false;
            // A "/**" or "///" comment opens a unit for the element after it, also where it
            // stands after another one on its line ("int r; /** The s. */" before "int s;").
            if (!before && unit.by_opener)
                return false;
            if (stands_between(path, it->first, line, before, unit.by_opener ? 1 : 2))
                return false;
            // A "/**" or "///" unit before a "#define" or the end of the file's head documents
            // the macro or the file: no element's, told as such (430). A keyword of the user's
            // names the kind of element it documents, which any directive may stand before;
            // before an element of another kind it stays the macro's.
            if (before && macro_or_head_between(path, it->first, line)) {
                const gString stated = unit.getattr("UNITTYPE");
                if (unit.by_opener || !(stated == "undefined" || unittype_documents(stated, *elem)))
                    return false;
            }
            if (!claim_text_unit(unit, elem, p))
                return false;
            if (before)
                took_before_.push_back({elem, cRef<gDocUnit>(unit), it->first});
            return true;
        }
        case named_before:
        case named_after:
            return claim_named(elem, p, t == named_before);
        case qname_other_file:
        case qname_other_folder:
            return claim_by_qname(elem, p, t == qname_other_file);
        }
        return false;
    }

    // The plain comment that stands right before the element (before) or after it on the line
    // it ends on, which placement 1 or 2 would give it; null when there is none.
    // With taking false, what a placement would have given the element had nothing kept it:
    // the file's opening comment too.
    gCmt* comment_of(const gCodeElem& elem, bool before, bool taking = true) {
        const gLoc& at = elem.loc();
        const gString& path = at.file().opath();
        int line = before ? before_line(elem) : elem.end_line();
#ifdef QL_PLANTED_FAULTS
        line += ql_planted_fault() == 5 && !before ? 1 : 0;
#endif
        if (!comments_.lines(path))
            return nullptr;
#ifdef QL_PLANTED_FAULTS
        if (ql_planted_fault() == 8 && !before && enum_comments_.lines(path) && elems_.lines(path)) {
            const auto next = elems_.upper_bound(at.line());
            const int last = next == elems_.end() ? INT_MAX : next->first;
            for (auto e = enum_comments_.lower_bound(at.line() + 1); e != enum_comments_.end() && e->first < last; ++e) {
                auto c = comments_.lower_bound(e->first);
                if (c != comments_.end() && c->first == e->first && c->second)
                    return c->second.get();
            }
        }
#endif
        auto it = nearest(comments_, line, before);
        // An element over lines takes a comment after the code of its first line too, where
        // none stands after its end ("TPoint = record // The point." as "end; // The point.").
        // A Pascal record or class takes it first, as a C struct takes the one after its head:
        // the one after its "end;" is then told (437).
        if (!before && line != at.line() &&
            (it == comments_.end() || it->first != line || at.file().type() == gSrcFile::pascal) &&
            stands_alone_at(path, elem)) {
            auto first = comments_.lower_bound(at.line());
            if (first != comments_.end() && first->first == at.line()) {
                it = first;
                line = at.line();
            }
        }
        // A routine's body ends after its heading: a comment after the body on its last line
        // is the routine's where none stands after the heading ("end; // The routine.").
        if (!before && elem.body_end_line() > line && (it == comments_.end() || it->first != line) &&
            !starts_at(path, elem.body_end_line())) {
            auto last = comments_.lower_bound(elem.body_end_line());
            if (last != comments_.end() && last->first == elem.body_end_line()) {
                it = last;
                line = last->first;
            }
        }
        if (it == comments_.end() || !it->second)
            return nullptr;
        gCmt& comment = *it->second;
        const int from = it->first;
        if (before && from < elem.comments_from())
            return nullptr;
        if (!before && after_unnamed_close(path, comment, from, &elem))
            return nullptr;
        // A comment on the line an element ends on is that element's, taken or told (437),
        // never the next one's: one in the form of a comment after its element always, a plain
        // one where such comments are read. One in the form of a comment before its element
        // may still be the next one's.
#ifdef QL_PLANTED_FAULTS
        if (ql_planted_fault() == 1 && before && from == line - 1 && element_ends_at(path, from))
            return &comment;
#endif
        if (before && element_ends_at(path, from) &&
            (on_line(trailing_forms_, path, from) ||
             (after_ranked_ && !on_line(leading_forms_, path, from))))
            return nullptr;
        // A Pascal declaration over lines owns the comments after the code of its first line
        // and of its last, under any placement: they are never the next declaration's.
        if (before && at.file().type() == gSrcFile::pascal && over_lines_at(path, from))
            return nullptr;
        if (enum_comments_.lines(path)) {
            auto in_enum = enum_comments_.lower_bound(from);
            if (in_enum != enum_comments_.end() && in_enum->first == from &&
                in_enum->second > comment.ordinal())
                return nullptr;
        }
        if (!before && from != line && !after_on_end_line(elem, from))
            return nullptr;
        if (before && closes_between(path, comment, from, line))
            return nullptr;
        if (stands_between(path, from, line, before) ||
            (unnamed_.lines(path) && unnamed_.any_between(from, line, before)))
            return nullptr;
        if (before) {
            int kind = macro_or_head_between(path, from, line);
#ifdef QL_PLANTED_FAULTS
            kind = ql_planted_fault() == 7 && kind == no_element_macro ? 0 : kind;
#endif
            if (kind) {
                last_blocked_ = {&comment, kind};
                return nullptr;
            }
            // A file's opening comment is its licence or its title where an empty line parts it
            // from the first declaration, also where no directive ends the head; one that
            // touches the declaration is its text. Where the element took another text, the
            // comment is told as one that it did not take (438).
            if (taking && at.file().type() == gSrcFile::cpp && it == comments_.lines_begin() &&
                opens_file(path, from) && head_ends_between(path, from, line)) {
                last_blocked_ = {&comment, no_element_file_head};
                return nullptr;
            }
        }
        return &comment;
    }

    // The comment follows the closing brace of a struct or union without a name on a line that
    // holds more than one of its fields: it is none of theirs (of field, the last, where given).
    bool after_unnamed_close(const gString& path, const gCmt& comment, int line, const gCodeElem* field = nullptr) {
        if (!unnamed_closes_.lines(path))
            return false;
        auto closing = unnamed_closes_.lower_bound(line);
        if (closing == unnamed_closes_.end() || closing->first != line || (field && closing->second.get() != field) ||
            !closes_.lines(path))
            return false;
        auto close = closes_.lower_bound(line);
        return close != closes_.end() && close->first == line && comment.ordinal() >= close->second.comments;
    }

    // The empty line that ends a file's head stands between the lines.
    bool head_ends_between(const gString& path, int from, int at) {
        if (!no_element_.lines(path))
            return false;
        for (auto it = no_element_.lower_bound(from); it != no_element_.end() && it->first < at; ++it)
            if (it->second & no_element_head_blank)
                return true;
        return false;
    }

    // Nothing but comments stands in the file up to line: no element, no declaration that is
    // none, no directive.
    bool opens_file(const gString& path, int line) {
        if (elems_.lines(path) && elems_.lines_begin() != elems_.end() && elems_.lines_begin()->first <= line)
            return false;
        return !(no_element_.lines(path) && no_element_.lines_begin() != no_element_.end() &&
                 no_element_.lines_begin()->first <= line);
    }

    // The line that a comment or unit before the element stands before: the element's, or the
    // one after its name where its declaration goes on after that.
    static int before_line(const gCodeElem& elem) {
        const int until = elem.comments_until();
        return until > 0 && until < elem.loc().line() ? until + 1 : elem.loc().line();
    }

    // The entry of a file's line map with the greatest line below line (before), or with the
    // smallest line not below it; the map's end when there is none.
    template <class Finger>
    static typename Finger::iterator nearest(Finger& lines, int line, bool before) {
        auto it = lines.lower_bound(line);
        if (!before)
            return it;
        return it == lines.lines_begin() ? lines.end() : std::prev(it);
    }

    // An element that stands where its struct began ("struct {" ... "} sock;") takes a
    // comment after it only on the line it ends on, as one on a single line does: a comment
    // on a later line stands before the next element.
    static bool after_on_end_line(const gCodeElem& e, int from) {
        return e.end_line() == e.loc().line() || from == e.end_line();
    }

    // A named text unit or a code element between a candidate's line and the element's; the
    // candidate's own line counts only after the element (exclusive for a candidate before).
    // An enumerator or a forward declaration on the candidate's line or after it, before the
    // element's line, takes the candidate before the element: it is theirs, and they are no
    // element.
    // unit: 0 for a plain comment, 1 for a unit that its opener opens, 2 for one that a
    // keyword of the user's opens.
    bool stands_between(const gString& path, int from, int at, bool exclusive, int unit = 0) {
        return (units_.lines(path) && units_.any_between(from, at, exclusive)) ||
               (elems_.lines(path) && elems_.any_between(from, at, exclusive)) ||
               (!exclusive && ends_between(path, at, from)) ||
               (exclusive && from < at && no_declaration_between(path, from, at, unit));
    }

    // A declaration that is no element (an enumerator, "struct X;", a block's brace) from a
    // candidate's line up to the element's: the candidate is that declaration's. A block's
    // closing brace keeps only a plain comment on its line: a unit there ("}  /* @function */")
    // documents what follows, as one after a class's "};" does. So does a unit of a keyword
    // after a block's opening brace ("namespace a {  // @function"): the keyword names an
    // element, which the block is not.
    bool no_declaration_between(const gString& path, int from, int at, int unit) {
        if (!no_element_.lines(path))
            return false;
        for (auto it = no_element_.lower_bound(from); it != no_element_.end() && it->first < at; ++it) {
            if (it->second >= no_element_macro)
                continue;
            const bool brace_before = it->first == from &&
                                      ((unit >= 1 && it->second == 4) || (unit == 2 && it->second == 3));
            if (!brace_before)
                return true;
        }
        return false;
    }

    // A "#define" from a candidate's line before the element up to the element's, or the end
    // of the file's head where the candidate stands in it: the candidate documents that macro,
    // or opens the file, and is no element's text, though other directives do not keep a
    // comment from its element. Answers which (no_element_macro, no_element_file_head), or 0.
    int macro_or_head_between(const gString& path, int from, int at) {
        if (!no_element_.lines(path))
            return 0;
        for (auto it = no_element_.lower_bound(from); it != no_element_.end() && it->first < at; ++it) {
            if (it->second & no_element_file_head)
                return no_element_file_head;
            if (it->second & no_element_macro)
                return no_element_macro;
        }
        return 0;
    }

    // A body closes after the comment and before line: the comment is inside that body.
    bool closes_between(const gString& path, const gCmt& comment, int from, int line) {
        if (!closes_.lines(path))
            return false;
        for (auto it = closes_.lower_bound(from); it != closes_.end() && it->first < line; ++it)
            if (it->first > from || comment.ordinal() < it->second.comments)
                return true;
        return false;
    }

    // As closes_between for a text unit, by its comment block.
    bool unit_closes_before(const gString& path, const gDocUnit& unit, int line) {
        if (!closes_.lines(path) || unit.block_line <= 0)
            return false;
        const int from = unit.block_line;
        for (auto it = closes_.lower_bound(from); it != closes_.end() && it->first < line; ++it)
            if (it->first > from || unit.block_ordinal < it->second.blocks)
                return true;
        return false;
    }

    static bool on_line(LineFinger<int>& lines, const gString& path, int line) {
        if (!lines.lines(path))
            return false;
        auto it = lines.lower_bound(line);
        return it != lines.end() && it->first == line;
    }

    // An element stands on line: one on that line alone, one that begins there and goes on
    // (its first line's comment is its own), or one that began before it and ends there.
    bool element_ends_at(const gString& path, int line) {
        return starts_at(path, line) || ends_between(path, line - 1, line);
    }

    // An element over lines starts on line, or one that began before it ends there.
    bool over_lines_at(const gString& path, int line) {
        if (ends_between(path, line - 1, line))
            return true;
        if (!elems_.lines(path))
            return false;
        auto it = elems_.lower_bound(line);
        return it != elems_.end() && it->first == line && it->second &&
               (it->second->end_line() > line || it->second->body_end_line() > line);
    }

    // The comment after the code of a Pascal element's first line, where the element goes on
    // over lines ("TPoint = record // The point."); null when there is none.
    gCmt* pascal_head_comment(const gCodeElem& elem) {
        const gLoc& at = elem.loc();
        const gString& path = at.file().opath();
        if (at.file().type() != gSrcFile::pascal || elem.end_line() <= at.line() ||
            !comments_.lines(path) || !stands_alone_at(path, elem))
            return nullptr;
        auto it = comments_.lower_bound(at.line());
        return it != comments_.end() && it->first == at.line() && it->second ? it->second.get() : nullptr;
    }

    // An element's declaration starts on line.
    bool starts_at(const gString& path, int line) {
        if (!elems_.lines(path))
            return false;
        auto it = elems_.lower_bound(line);
        return it != elems_.end() && it->first == line && it->second;
    }

    // The element is the one its first line declares.
    bool stands_alone_at(const gString& path, const gCodeElem& elem) {
        if (!elems_.lines(path))
            return false;
        auto it = elems_.lower_bound(elem.loc().line());
        return it != elems_.end() && it->first == elem.loc().line() && it->second.get() == &elem;
    }

    // An element that stands at an earlier line and ends after line `at`, up to `to`: a
    // comment after it is its own, not that of a field inside it.
    bool ends_between(const gString& path, int at, int to) {
        auto found = ends_.find(path);
        if (found == ends_.end()) {
            std::vector<int> ends;
            if (const auto* lines = elems_.lines(path))
                for (const auto& entry : *lines)
                    if (entry.second) {
                        if (entry.second->end_line() != entry.first)
                            ends.push_back(entry.second->end_line());
                        if (entry.second->body_end_line() > 0)
                            ends.push_back(entry.second->body_end_line());
                    }
            std::sort(ends.begin(), ends.end());
            found = ends_.emplace(std::string(path), std::move(ends)).first;
        }
        auto it = std::upper_bound(found->second.begin(), found->second.end(), at);
        return it != found->second.end() && *it <= to;
    }

    // Placements 5 and 6: the named units of the element's file whose names match, in line
    // order, before the element's line (from line 1) or from its line to the end.
    bool claim_named(const cRef<gCodeElem>& elem, int p, bool before) {
        const gLoc& at = elem->loc();
        NameIndex* index = name_index(at.file().opath());
        if (!index)
            return false;
        // The names that name_matches accepts: the qualified name and every tail of it
        // after a separator. Placements 5 and 6 of one element share them; the vectors keep
        // their room from element to element.
        auto& lists = lists_;
        auto& pos = pos_;
        auto& end = end_;
        if (!lists_made_) {
            lists_made_ = true;
            lists.clear();
            name_ = qname_;
            for_each_tail(name_, at.file().name_sep(), [&](const std::string& name) {
                if (index->filter.may_hold(std::hash<std::string_view>{}(name))) {
                    auto found = index->names.find(name);
                    if (found != index->names.end())
                        lists.push_back(&found->second);
                }
            });
        }
        pos.clear();
        end.clear();
        for (auto* list : lists) {
            pos.push_back(before ? list->lower_bound(1) : list->lower_bound(at.line()));
            end.push_back(before ? list->lower_bound(at.line()) : list->end());
        }
        for (;;) {
            std::size_t best = lists.size();
            for (std::size_t k = 0; k < lists.size(); ++k) {
                if (pos[k] != end[k] && (best == lists.size() || pos[k]->first < pos[best]->first))
                    best = k;
            }
            if (best == lists.size())
                return false;
            Iter it = pos[best]++;
            gDocUnit& unit = *it->second;
            if (unit.code_element && unit.match_priority >= top_prio_) {
                lists[best]->erase(it);
                continue;
            }
            // A unit documents the element of its name that it stands before: one below it,
            // where this one is above it, takes it there (an overload after the unit), unless
            // the units of that name follow their elements.
            const std::string uname = unit.qualified_name();
            const int kind = kind_group(elem->kind());
            const gString& path = at.file().opath();
            const gString& sep = at.file().name_sep();
            const Named* named = elements_named(path, sep, uname, kind);
            const bool stands_before =
                named && std::upper_bound(named->at.begin(), named->at.end(), it->first, line_below) != named->at.end();
            if (!before && stands_before && named_before_first_ &&
                !follows_its_element(path, *named, uname, kind, it->first))
                continue;
            if (claim_text_unit(unit, elem, p)) {
                if (before)
                    took_before_.push_back({elem, cRef<gDocUnit>(unit), it->first});
                else if (named && reached_past_its_element(*named, *elem, it->first))
                    ambiguous_.push_back({cRef<gDocUnit>(unit), elem});
                return true;
            }
        }
    }

    // Calls f with the name and each tail that a unit may name an element by: after each
    // scope separator, and for a field of a struct without a name ("S::in.x") its own name and
    // every tail of its path. Spoils name.
    template <class F>
    static void for_each_tail(std::string& name, const gString& sep, F f) {
        for (;;) {
            f(name);
            std::size_t cut = sep.empty() ? std::string::npos : name.find(sep);
            std::size_t skip = sep.size();
            if (cut == std::string::npos && sep == "::") {
                cut = name.find('.');
                skip = 1;
                if (cut != std::string::npos &&
                    (cut + 1 >= name.size() ||
                     !(std::isalpha(static_cast<unsigned char>(name[cut + 1])) || name[cut + 1] == '_')))
                    cut = std::string::npos;
            }
            if (cut == std::string::npos)
                break;
            name.erase(0, cut + skip);
        }
    }

    // Kinds that one unit may document alike: a function and a method (an element's kind is
    // corrected only when it is associated), a variable and a member.
    static int kind_group(int kind) {
        if (kind == gCodeElem::k_method)
            return gCodeElem::k_function;
        return kind == gCodeElem::k_member ? gCodeElem::k_var : kind;
    }

    // A file's element at its line, and whether it is a definition of one declared elsewhere
    // (a member's outside its class, a Pascal routine's body).
    struct NamedAt {
        int line;
        bool defines;
    };
    static bool line_below(int line, const NamedAt& e) { return line < e.line; }

    // The file's elements of one name and kind group in line order, with how many of them are
    // definitions of members declared elsewhere.
    struct Named {
        std::vector<NamedAt> at;
        std::size_t defines = 0;
    };

    // The file's elements by every name a unit may name them by and then their kind group.
    using ElementNames = std::unordered_map<std::string, std::map<int, Named>>;
    const ElementNames& element_names(const gString& path, const gString& sep) {
        auto found = element_names_.find(path);
        if (found != element_names_.end())
            return found->second;
        auto& names = element_names_[path];
        if (const auto* lines = elems_.lines(path)) {
            std::string name;
            for (const auto& entry : *lines) {
                const cRef<gCodeElem>& elem = entry.second;
                if (!elem)
                    continue;
                const NamedAt at{entry.first, elem->declared_elsewhere()};
                const int kind = kind_group(elem->kind());
                name = elem->qualified_name();
                for_each_tail(name, sep, [&](const std::string& n) {
                    Named& named = names[n][kind];
                    named.at.push_back(at);
                    named.defines += at.defines ? 1 : 0;
                });
            }
        }
        return names;
    }

    const Named* elements_named(const gString& path, const gString& sep, const std::string& name, int kind) {
        const ElementNames& names = element_names(path, sep);
        auto found = names.find(name);
        if (found == names.end())
            return nullptr;
        auto of_kind = found->second.find(kind);
        return of_kind == found->second.end() ? nullptr : &of_kind->second;
    }

    // The lines of a file's named units of one name outside bodies, in line order.
    const std::vector<int>& unit_lines(const gString& path, const std::string& name) {
        auto found = unit_lines_.find(path);
        if (found == unit_lines_.end()) {
            auto& names = unit_lines_[path];
            if (cRef<UnitMap> lines = g_text_units.file_map(path))
                for (const auto& [line, unit] : *lines)
                    if (unit && !unit->in_body)
                        names[unit->qualified_name()].push_back(line);
            found = unit_lines_.find(path);
        }
        static const std::vector<int> none;
        auto of_name = found->second.find(name);
        return of_name == found->second.end() ? none : of_name->second;
    }

    // The unit at line follows the element of its name before it: in the run of elements of
    // that name around it (declarations, or definitions of members declared elsewhere), each
    // is followed by one unit of that name, and none stands before the first ("int f(int a);",
    // its unit, "int f(double d);", its unit).
    bool follows_its_element(const gString& path, const Named& named, const std::string& name, int kind, int line) {
        const std::vector<NamedAt>& at = named.at;
        auto after = std::upper_bound(at.begin(), at.end(), line, line_below);
        if (after == at.begin())
            return false;
        auto from = std::prev(after);
        const bool defines = from->defines;
        while (from != at.begin() && std::prev(from)->defines == defines)
            --from;
        std::string key = std::string(path);
        key += '\0';
        key += name;
        key += '\0';
        key += std::to_string(kind) + ':' + std::to_string(from - at.begin());
        auto known = follows_.find(key);
        if (known != follows_.end())
            return known->second;
        const std::vector<int>& units = unit_lines(path, name);
        auto units_in = [&](int lo, int hi) {
            return std::lower_bound(units.begin(), units.end(), hi) - std::lower_bound(units.begin(), units.end(), lo);
        };
        bool follows = units_in(from == at.begin() ? 1 : std::prev(from)->line, from->line) == 0;
        for (auto e = from; follows && e != at.end() && e->defines == defines; ++e)
            follows = units_in(e->line, std::next(e) == at.end() ? INT_MAX : std::next(e)->line) == 1;
        follows_.emplace(std::move(key), follows);
        return follows;
    }

    // A unit that elem took after it stands before no element of elem's sort, and follows
    // another one than elem, of which the file has several: it went to the first of them by
    // the order of the walk, which is said.
    static bool reached_past_its_element(const Named& named, const gCodeElem& elem, int line) {
        const bool defines = elem.declared_elsewhere();
        const std::size_t count = defines ? named.defines : named.at.size() - named.defines;
        if (count < 2)
            return false;
        const std::vector<NamedAt>& at = named.at;
        auto after = std::upper_bound(at.begin(), at.end(), line, line_below);
        for (auto e = after; e != at.end(); ++e)
            if (e->defines == defines)
                return false;
        for (auto e = after; e != at.begin();) {
            --e;
            if (e->defines == defines)
                return e->line != elem.loc().line();
        }
        return true;
    }

    // Placements 7 and 8: the units registered under exactly the element's qualified name,
    // skipping those of the element's file (7) or folder (8); both compared exactly.
    bool claim_by_qname(const cRef<gCodeElem>& elem, int p, bool other_file) {
        cRef<gUnitList> list;
        if (!gUnitNames.find(qname_, list) || !list)
            return false;
        const gPathstring& path = elem->loc().file().opath();
        const gString dir = path.dir_name();
        for (const cRef<gDocUnit>& unit : *list) {
            if (!unit)
                continue;
            const gPathstring& upath = unit->location.file().opath();
            if (other_file ? upath == path : upath.dir_name() == dir)
                continue;
            if (claim_text_unit(*unit, elem, p))
                return true;
        }
        return false;
    }

    bool claim_text_unit(gDocUnit& unit, const cRef<gCodeElem>& elem, int p) {
        // A unit inside a body is the body's: no placement reaches it (msg_no_code_element).
        if (unit.in_body)
            return false;
        if (!unit.code_element) {
            unit.assoc_set_match(elem, p);
            claimed_unit_ = &unit;
            return true;
        }
        if (p <= unit.match_priority)
            return false;
        assert(!displaced_ && "an element makes one take-over at most");
        displaced_ = unit.code_element;
        unit.assoc_set_match(elem, p);
        claimed_unit_ = &unit;
        return true;
    }

    bool claim_comment(gCmt& comment, const cRef<gCodeElem>& elem, int p) {
        if (!comment.match()) {
            comment.set_match(elem, p);
            claimed_comment_ = &comment;
            return true;
        }
        if (p <= comment.priority())
            return false;
        assert(!displaced_ && "an element makes one take-over at most");
        displaced_ = comment.match();
        comment.set_match(elem, p);
        claimed_comment_ = &comment;
        return true;
    }

    // The run's elements come file by file: the units' tables of the file left go while they
    // are at hand, not at the end when the association has read the other files. An element
    // displaced into that file later makes them again, as they were.
    void leave_file_for(const gString& path) {
        if (static_cast<const std::string&>(path) == walked_path_)
            return;
        if (!walked_path_.empty()) {
            names_.erase(walked_path_);
            unit_lines_.erase(walked_path_);
            if (index_known_ && static_cast<const std::string&>(index_path_) == walked_path_) {
                index_known_ = false;
                index_ = nullptr;
            }
        }
        walked_path_ = path;
    }

    NameIndex* name_index(const gString& path) {
        if (index_known_ && index_path_ == path)
            return index_;
        index_known_ = true;
        index_path_ = path;
        index_ = find_name_index(path);
        return index_;
    }

    NameIndex* find_name_index(const gString& path) {
        auto found = names_.find(path);
        if (found != names_.end())
            return &found->second;
        cRef<UnitMap> lines = g_text_units.file_map(path);
        if (!lines)
            return nullptr;
        NameIndex& index = names_[path];
        for (const auto& [line, unit] : *lines) {
            if (unit)
                index.names[unit->qualified_name()].emplace(line, unit.get());
        }
        index.filter.reset(index.names.size());
        for (const auto& entry : index.names)
            index.filter.add(std::hash<std::string_view>{}(entry.first));
        return &index;
    }

    using Iter = std::map<int, gDocUnit*>::iterator;

    const AllocOptions& opt_;
    int top_prio_ = 0;
    bool after_ranked_ = false;  // the placement of a comment after its element is tried
    bool before_tried_ = false;  // a comment before its element is among the placements
    bool named_before_first_ = false;  // a named unit before its element outranks one after it
    // The qualified name of the element being associated.
    gString qname_;
    std::string name_;
    // The name lists of the element being associated, in its file's index, once made.
    bool lists_made_ = false;
    std::vector<std::map<int, gDocUnit*>*> lists_;
    std::vector<Iter> pos_, end_;
    // The scope that correct_unit_type looked up last.
    bool scope_known_ = false;
    gSrcFile::file_type scope_type_ = gSrcFile::text;
    gString scope_;
    bool scope_is_class_ = false;
    bool cpp_class_names_made_ = false;
    std::unordered_set<std::string> cpp_class_names_;
    cRef<gCodeElem> displaced_;
    gMemberDefinitions definitions_;
    // What an element of a declaration and its definitions took, by the element, and what the
    // last claim took.
    struct Claimed {
        gDocUnit* unit = nullptr;
        gCmt* comment = nullptr;
        int placement = 0;
    };
    std::unordered_map<const gCodeElem*, Claimed> texts_;
    gDocUnit* claimed_unit_ = nullptr;
    gCmt* claimed_comment_ = nullptr;
    // The text an element took, where it still holds it (no take-over moved it).
    const Claimed* held(const gCodeElem* e) const {
        auto found = texts_.find(e);
        if (found == texts_.end())
            return nullptr;
        return holds(e, found->second) ? &found->second : nullptr;
    }
    static bool holds(const gCodeElem* e, const Claimed& c) {
        return (c.unit && c.unit->code_element.get() == e) || (c.comment && c.comment->match().get() == e);
    }
    // What the Pascal declarations over lines took last.
    std::vector<std::pair<cRef<gCodeElem>, Claimed>> pascal_texts_;
    // The definitions among them that hold a text, and the declarations waiting for that.
    std::unordered_set<const gCodeElem*> defined_with_text_;
    std::vector<cRef<gCodeElem>> undecided_;
    // The elements that took a comment after them, with that comment.
    std::vector<std::pair<cRef<gCodeElem>, cRef<gCmt>>> took_after_;
    // The elements that took a unit before them, with that unit and its line.
    struct TookBefore {
        cRef<gCodeElem> elem;
        cRef<gDocUnit> unit;
        int unit_line;
    };
    std::vector<TookBefore> took_before_;
    // The comments that a "#define" or the end of the file's head kept from an element.
    struct Blocked {
        const gCmt* comment = nullptr;
        int kind = 0;
    };
    Blocked last_blocked_;
    std::vector<Blocked> blocked_;
    // The comments told as ones before an element that it did not take (438), and after it
    // (437, 436).
    std::unordered_set<const gCmt*> told_before_;
    std::unordered_set<const gCmt*> told_after_;
    std::unordered_map<std::string, NameIndex> names_;
    std::string walked_path_;  // the file of the elements being associated
    // The index asked for last; names_ keeps its entries where they are.
    bool index_known_ = false;
    gString index_path_;
    NameIndex* index_ = nullptr;
    LineFinger<cRef<gCmt>> comments_{g_comments};
    LineFinger<cRef<gDocUnit>> units_{g_text_units};
    LineFinger<cRef<gDocUnit>> unnamed_{g_unnamed_text_units};
    LineFinger<cRef<gCodeElem>> elems_{g_code_elems};
    LineFinger<int> no_element_{g_no_element_lines};
    LineFinger<int> enum_comments_{g_enum_body_comments};
    LineFinger<gBeforeClose> closes_{g_body_close_lines};
    LineFinger<int> trailing_forms_{g_trailing_doc_lines};
    LineFinger<int> leading_forms_{g_leading_doc_lines};
    LineFinger<cRef<gCodeElem>> unnamed_closes_{g_unnamed_close_lines};
    std::unordered_map<std::string, std::vector<int>> ends_;  // per file, see ends_between
    std::unordered_map<std::string, ElementNames> element_names_;
    std::unordered_map<std::string, std::unordered_map<std::string, std::vector<int>>> unit_lines_;
    std::unordered_map<std::string, bool> follows_;  // see follows_its_element
    // Named units that stand before no element of their name, of which the file has several:
    // each documents the first, which is said.
    struct Ambiguous {
        cRef<gDocUnit> unit;
        cRef<gCodeElem> elem;
    };
    std::vector<Ambiguous> ambiguous_;
};

// Whether the placement of a comment after its element is tried: the placements are tried in
// their order up to the first unranked one.
bool comment_after_ranked(const AllocOptions& options) {
    for (int i = 0; i < 8 && options.prio[i] > 0; ++i)
        if (options.order[i] == comment_after)
            return true;
    return false;
}

// Comments after their element in the form that documents a member are read only under two
// settings: said once, at the first of them, with the settings that are missing.
void report_trailing_comments(const AllocOptions& options) {
    if (g_trailing_doc_comments.empty())
        return;
    const bool ranked = comment_after_ranked(options);
    std::string frame;
    setting_value(setting_member(Qapp::options / "ana", "cpp_frame"), frame);
    const bool framed = frame.find('<') != std::string::npos;
    if (ranked && framed)
        return;
    const gString where = g_trailing_doc_comments.front().make_string();
    if (!ranked) {
        Msg::log(Msg::warning, Ana::msg_trailing_not_read, gString(), where);
        Msg::log(Msg::info_detail, Ana::msg_read_trailing);
    } else {
        Msg::log(Msg::warning, Ana::msg_trailing_with_frame, gString(), where);
        Msg::log(Msg::info_detail, Ana::msg_trailing_frame);
    }
}

// A comment after an enumerator in the form that documents its element after it documents
// nothing, for an enumerator is no element: said at each one, where comments after their
// element are read at all (else the warning above says so).
void report_enumerator_comments(const AllocOptions& options) {
    if (g_enumerator_doc_comments.empty())
        return;
    const bool ranked = comment_after_ranked(options);
    if (!ranked)
        return;
    for (const gLoc& at : g_enumerator_doc_comments)
        Msg::log(Msg::warning, Ana::msg_enumerator_comment, gString(), at.make_string());
}

// So does one on a "#define" line: a macro is no element either.
void report_macro_comments(const AllocOptions& options) {
    if (g_macro_doc_comments.empty() || !comment_after_ranked(options))
        return;
    for (const gLoc& at : g_macro_doc_comments)
        Msg::log(Msg::warning, Ana::msg_macro_trailing_comment, gString(), at.make_string());
}

// A comment after a forward declaration on the line it ends on documents nothing, as one after
// an enumerator: said at each one that no element took, where comments after their element are
// read. In C/C++ only the form that documents its element after it ("/**<") is meant so;
// Pascal has no such form, and every comment there is.
void report_forward_comments(const AllocOptions& options) {
    if (g_forward_declarations.empty() || !comment_after_ranked(options))
        return;
    const gCmt* said = nullptr;  // "struct A; struct B; /**< x */" is one comment
    for (const gLoc& at : g_forward_declarations) {
        const gString& path = at.file().opath();
        const cRef<gLineObjMap<cRef<gCmt>>> comments = g_comments.file_map(path);
        cRef<gCmt> comment;
        if (!comments || !comments->lookup(at.line(), comment) || !comment || comment->match() ||
            comment.get() == said)
            continue;
        if (at.file().type() != gSrcFile::pascal) {
            const cRef<gLineObjMap<int>> trailing = g_trailing_doc_lines.file_map(path);
            if (!trailing || !trailing->count(at.line()))
                continue;
        }
        said = comment.get();
        Msg::log(Msg::warning, Ana::msg_forward_comment, gString(), comment->loc().make_string());
    }
}

}  // namespace

void associate_units() {
    settle_function_typed();
    const long total = static_cast<long>(g_code_elems.object_count());
    Msg::log(Msg::status, Ana::msg_associating);
    const gSettingsScope settings;
    const AllocOptions options = read_alloc_options();
    Associator assoc(options);
    assoc.set_definitions(settle_member_definitions());
    stagework::Progress progress(Ana::msg_associating, total);
    stagework::for_each_object(g_code_elems, [&](const cRef<gCodeElem>& elem) {
        if (elem)
            assoc.associate(elem);
        progress.step();
    });
    assoc.supersede_definition_texts();
    assoc.generate_undecided();
    report_trailing_comments(options);
    report_enumerator_comments(options);
    report_macro_comments(options);
    report_forward_comments(options);
    assoc.report_comments_after_not_taken();
    assoc.report_comments_before_not_taken();
    assoc.report_comments_of_no_element();
    assoc.report_ambiguous_units();
    assoc.report_unnamed_member_comments();
    assoc.report_trailing_comments_of_nothing();
    if (g_left_out_elems.empty())
        return;
    // The classes by full name: a member of a class that the manual leaves out (a private
    // nested struct, say) is no loss of its own.
    std::unordered_map<std::string, std::vector<cRef<gCodeElem>>> classes;
    stagework::for_each_object(g_code_elems, [&](const cRef<gCodeElem>& elem) {
        if (elem && elem->kind() == gCodeElem::k_class)
            classes[elem->qualified_name()].push_back(elem);
    });
    auto in_documented_scopes = [&](const gCodeElem& e) {
        const std::string& sep = e.loc().file().name_sep();
        std::string scope;
        const gStrList& parts = e.name_parts();
        for (auto it = parts.begin(); it != parts.end() && std::next(it) != parts.end(); ++it) {
            if (it != parts.begin())
                scope += sep;
            scope += **it;
            auto found = classes.find(scope);
            if (found == classes.end())
                continue;
            bool documented = false;
            for (const cRef<gCodeElem>& c : found->second)
                documented = documented || assoc.would_document(*c);
            if (!documented)
                return false;
        }
        return true;
    };
    for (const cRef<gCodeElem>& elem : g_left_out_elems)
        if (elem && assoc.would_document(*elem) && in_documented_scopes(*elem))
            Msg::log(Msg::warning, Ana::msg_elem_replaced, elem->qualified_name(),
                     elem->loc().make_string());
}
