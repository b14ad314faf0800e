/*
 * Holds one documentation unit, its name, attributes and text pieces, and turns the markers among
 * those pieces into output markup. This goes in stages: clone settles bookmarks and index entries,
 * prepare picks the source link text and resolves table markers, and resolve_text handles
 * citations, names and cross references through g_doc_manager. write_unit_head and
 * write_link_lines put out what surrounds the text. Copies share their subentries, so each stage
 * asks may_hold and has_marker before it iterates in a way that may change them. markers_ must
 * therefore cover the kinds of marker the text holds.
 */
#include "ana/docunit.h"

#include <iterator>
#include <list>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "ana/anaglobals.h"
#include "ana/anamsg.h"
#include "ana/docmanager.h"
#include "ana/outctx.h"
#include "ana/qlattr.h"
#include "ana/setting.h"
#include "baslen/msg.h"
#include "baslen/qapp.h"

namespace {

gString joined(const gStrList& parts, const char* sep) { return parts.make_string(sep); }

bool present(const cRef<cObj>& v) { return v && !cat::is_void(v); }

cRef<gString> line(const char* text) { return cRef<gString>(new gString(text)); }
cRef<gString> line(const gString& text) { return cRef<gString>(new gString(text)); }

gString upper(const gString& s) {
    gString u(s);
    u.toupper();
    return u;
}

gString text_at(const gStrList::iterator& it) { return *it ? **it : gString(); }

// Markers and variables start with '@' or '$'; plain text, most pieces, can be passed by.
bool may_be_marker(const cRef<gString>& piece) {
    return piece && !piece->empty() && ((*piece)[0] == '@' || (*piece)[0] == '$');
}

// Whether any piece of the subentries (those that is_verbatim names left out) is a marker
// that resolving would act on. A copy that shares its text asks before it takes its own.
template <std::size_t N>
bool has_marker(const gSubentries& subentries, const gVerbatimSubentries* is_verbatim,
                const char* const (&markers)[N]) {
    for (const auto& [sub, lines] : subentries) {
        if (is_verbatim && (*is_verbatim)(sub))
            continue;
        for (const cRef<gString>& piece : lines) {
            if (!may_be_marker(piece))
                continue;
            for (const char* m : markers)
                if (static_cast<const std::string&>(*piece) == m)
                    return true;
        }
    }
    return false;
}

// The markers that resolve_marker_lines, resolve_tables and resolve_line act on.
constexpr const char* const copy_markers[] = {"@_qlbkmk", "@_qlxe"};
// These lists must keep step with the functions that resolve them. A marker handled there but
// absent here stays unresolved when no listed one stands beside it, because the search reports
// that there is nothing to do.
constexpr const char* const table_markers[] = {"$curclass", "@_qltbeg", "@_qltrow", "@_qltend"};
constexpr const char* const line_markers[] = {"@cite",     "$name",     "$qname",   "$cname",
                                              "$curfile",  "$curpage",  "$curdate", "$curtime",
                                              "@cref",     "@hidalias", "@outattr"};

// The kinds of marker (gDocUnit's marks_ bits: 1 copy, 2 table, 4 line) among the pieces.
unsigned char marker_kinds_of(const gStrList& lines) {
    // The bits add up: pieces "@cite" and "$curclass" give 4 and 2, so 6.
    unsigned char kinds = 0;
    for (const cRef<gString>& piece : lines) {
        if (!may_be_marker(piece))
            continue;
        const std::string& p = *piece;
        for (const char* m : copy_markers)
            if (p == m)
                kinds |= 1;
        for (const char* m : table_markers)
            if (p == m)
                kinds |= 2;
        for (const char* m : line_markers)
            if (p == m)
                kinds |= 4;
    }
    return kinds;
}

}  // namespace

gDocUnit::gDocUnit(const gDocUnit& other)
    : gDocNode(other.parent),
      subentries(other.subentries),
      flags(other.flags),
      name_parts(other.name_parts),
      separator(other.separator),
      attributes(other.attributes),
      location(other.location),
      code_element(other.code_element),
      match_priority(other.match_priority),
      unnamed_reported(other.unnamed_reported),
      named_by_keyword(other.named_by_keyword),
      markers_(other.markers_),
      numbers(other.numbers),
      extras_(other.extras_ ? std::make_unique<Extras>(*other.extras_) : nullptr),
      srclink_(other.srclink_) {
    // Assigned here because children belongs to the base class, which the initialiser list cannot
    // reach. The copy has the same parent as the original but is not entered among that parent's
    // children.
    children = other.children;
    // The bookmark is not copied: a copy makes its own (resolve_markers), and the original's
    // text, which lies apart from the unit, is not read for nothing.
    // The copy shares the pieces, and the subentries until one of the two changes them: the
    // resolution replaces a piece in the copy's own list and never changes one in place, and
    // what is changed in place is a deep copy made for it.
}

// Keeps one string per distinct text and returns a reference to it. Nodes of a set do not move, so
// the reference stays valid while further texts are inserted. The mutex is needed because the one
// set serves all callers.
const std::string& gNameSep::held(const std::string& text) {
    // Never freed: a unit that the end of the program destroys may still hold one.
    static std::set<std::string>* const texts = new std::set<std::string>;
    static std::mutex lock;
    const std::lock_guard<std::mutex> hold(lock);
    return *texts->insert(text).first;
}

const std::string& gNameSep::none() {
    // The address is looked up once, so later calls do not take the lock in held.
    static const std::string* const text = &held("");
    return *text;
}

std::string gDocUnit::bookmark_name() const { return joined(name_parts, ""); }

// An empty list that outlives any unit, for callers that return a reference when there is nothing
// to refer to.
const gStrList& gDocUnit::no_lines() {
    static const gStrList none;
    return none;
}

// Made on the first write. Code that reads, such as style_name, has to test extras_ for null
// instead of calling this.
gDocUnit::Extras& gDocUnit::extras() {
    if (!extras_)
        extras_ = std::make_unique<Extras>();
    return *extras_;
}

// Units with equal link text point to one stored list, so a unit carries just a pointer. Entries
// are not removed, and a std::list does not move them, so that pointer stays valid. Empty text is
// kept as null.
void gDocUnit::set_srclink_text(const gStrList& text) {
    if (text.empty()) {
        srclink_ = nullptr;
        return;
    }
    static std::mutex lock;
    static std::list<gStrList> texts;
    const std::lock_guard<std::mutex> hold(lock);
    for (const gStrList& t : texts)
        if (t == text) {
            srclink_ = &t;
            return;
        }
    // Pieces of its own: a piece of the caller's list may change in place later.
    srclink_ = &texts.emplace_back(text.deep_clone());
}

const std::string& gDocUnit::style_name() const {
    static const std::string none;
    return extras_ ? extras_->style_name : none;
}

gString gDocUnit::qualified_name() const {
    gString q;
    bool first = true;
    for (const cRef<gString>& part : name_parts) {
        if (!first)
            q += separator;
        q += *part;
        first = false;
    }
    return q;
}

// A missing attribute gives the text "undefined", not an empty string; write_unit_head and the
// attribute filters count on that word.
gString gDocUnit::getattr(const gString& name) const {
    auto it = attributes.find(name);
    return it == attributes.end() ? gString("undefined") : it->second;
}

// Does nothing, and so does not reach the children either, unlike the version in gDocNode.
void gDocUnit::write_atx(std::ostream&) {}

// The copy gets a bookmark of its own, and its copy markers are resolved at once, since they
// decide which copy carries a given bookmark id.
cRef<gDocUnit> gDocUnit::clone() const {
    cRef<gDocUnit> copy(new gDocUnit(*this));
    copy->resolve_markers();
    return copy;
}

gString gDocUnit::type_name() const {
    return getattr("UNITTYPE");
}

gString gDocUnit::name() const {
    return name_parts.empty() || !name_parts.back() ? gString() : *name_parts.back();
}

// The part before the last one: "B" for a::B::f. A name of a single part has no class, so the
// answer is empty.
gString gDocUnit::cname() const {
    if (name_parts.size() < 2)
        return gString();
    auto it = name_parts.end();
    --it;
    --it;
    return *it ? **it : gString();
}

// The parts without the last, joined by the separator: "a::B" for a::B::f.
gString gDocUnit::class_qname() const {
    gString q;
    if (name_parts.size() < 2)
        return q;
    const auto last = std::prev(name_parts.end());
    for (auto it = name_parts.begin(); it != last; ++it) {
        if (it != name_parts.begin())
            q += separator;
        if (*it)
            q += **it;
    }
    return q;
}

// Gives the same answer as comparing with class_qname, without building that string. For "a::B" it
// matches "a" at 0, the separator at 1 and "B" at 3, and ends at 4, the length of the text.
bool gDocUnit::class_qname_is(const gString& text) const {
    if (name_parts.size() < 2)
        return text.empty();
    const std::string& t = text;
    const std::string& sep = separator;
    std::size_t at = 0;
    const auto last = std::prev(name_parts.end());
    for (auto it = name_parts.begin(); it != last; ++it) {
        if (it != name_parts.begin()) {
            // compare throws if the offset lies past the end. A part is added to the offset only
            // after it has matched in full, so the offset cannot go beyond the size.
            if (t.compare(at, sep.size(), sep) != 0)
                return false;
            at += sep.size();
        }
        static const std::string none;
        const std::string& part = *it ? static_cast<const std::string&>(**it) : none;
        if (t.compare(at, part.size(), part) != 0)
            return false;
        at += part.size();
    }
    // Rejects text that goes on after the last part, such as "a::BC" for the class a::B.
    return at == t.size();
}

// Looks at the one part next to the last. A unit without a class is no match even for an empty
// name, unlike in class_qname_is.
bool gDocUnit::class_name_is(const gString& name) const {
    if (name_parts.size() < 2)
        return false;
    const cRef<gString>& part = *std::prev(name_parts.end(), 2);
    return part && *part == name;
}

// The bookmark is made from the name, so the two are set together.
void gDocUnit::set_name(const gStrList& parts) {
    name_parts = parts;
    bookmark_ = make_bookmark(joined(parts, ""));
}

// Counts the kinds of marker afresh and makes them known. The const view reads the subentries
// without taking a copy of shared text.
void gDocUnit::note_markers() {
    unsigned char kinds = 0;
    for (const auto& [sub, lines] : std::as_const(subentries))
        kinds |= marker_kinds_of(lines);
    markers_ = kinds;
}

void gDocUnit::add_subentry(const gString& name, const gStrList& lines) {
    // Kinds that are unknown stay unknown: adding the bits of these lines alone would pass for a
    // full count of the unit's text.
    if (markers_ != marks_unknown)
        markers_ |= marker_kinds_of(lines);
    auto it = subentries.find(name);
    if (it == subentries.end()) {
        subentries[name].deep_copy(lines);
    } else {
        // A subentry that already exists is extended. A null piece becomes an empty one, so the
        // pieces added here can be dereferenced.
        for (const cRef<gString>& l : lines)
            it->second.push_back(l ? *l : gString());
    }
}

void gDocUnit::add_subentry(const gString& name, gStrList&& lines) {
    // A piece held elsewhere as well could still be changed there, so the unit gets its own.
    for (cRef<gString>& piece : lines)
        if (!piece || piece->refs() != 1)
            piece = cRef<gString>(new gString(piece ? *piece : gString()));
    if (markers_ != marks_unknown)
        markers_ |= marker_kinds_of(lines);
    gSubText& text = subentries[name];
    // splice moves the pieces without copying their text and leaves the caller's list empty.
    text.splice(text.end(), lines);
}

// Replaces the subentry with a deep copy. The bits of the replaced text stay set in markers_; that
// costs at most a needless search, whereas a missing bit would leave a marker unresolved.
void gDocUnit::set_subentry(const gString& name, const gStrList& lines) {
    gSubText copy;
    copy.deep_copy(lines);
    if (markers_ != marks_unknown)
        markers_ |= marker_kinds_of(copy);
    subentries.assign(name, std::move(copy));
}

// The bookmark is renewed even if there is no marker. Two tests then spare the shared text: the
// noted kinds, which cost nothing, and the search through the pieces. Only after both does the
// loop open the subentries for change.
void gDocUnit::resolve_markers() {
    bookmark_ = make_bookmark(joined(name_parts, ""));
    if (!may_hold(marks_copy))
        return;
    const gVerbatimSubentries is_verbatim(getattr("UNITTYPE"));
    if (!has_marker(std::as_const(subentries), &is_verbatim, copy_markers))
        return;
    for (auto&& [sub, lines] : subentries)
        if (!is_verbatim(sub))
            resolve_marker_lines(lines);
}

// The same question as has_marker with the copy markers, for a single list and without regard to
// verbatim subentries.
bool gDocUnit::has_marker_lines(const gStrList& lines) {
    for (const cRef<gString>& piece : lines) {
        if (!may_be_marker(piece))
            continue;
        for (const char* m : copy_markers)
            if (static_cast<const std::string&>(*piece) == m)
                return true;
    }
    return false;
}

// Replaces markers by new pieces and leaves the old ones alone, since another unit may share them.
// "@_qlbkmk" is followed by a name and a piece that may be "hid"; "intro" and "hid" give "@bkmk",
// "<INTRO>" and "<hid> ".
void gDocUnit::resolve_marker_lines(gStrList& lines) {
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        if (!may_be_marker(*it))
            continue;
        gString text = text_at(it);
        if (text == "@_qlbkmk") {
            auto n = std::next(it);
            if (n == lines.end())
                break;
            auto h = std::next(n);
            gString name = upper(text_at(n));
            bool hid = h != lines.end() && text_at(h) == "hid";
            int seen = 0;
            // An id that is unknown, or known with the value 0, is written here and entered again
            // with 1. The next copy finds 1 and blanks its pieces, so the bookmark is put out
            // once.
            if (!g_bookmark_ids.find(name, seen) || seen == 0) {
                if (g_bookmark_ids.contains(name))
                    g_bookmark_ids.remove(name);
                g_bookmark_ids.insert(name, 1);
                *it = line("@bkmk");
                *n = line(gString("<") + name + gString(">"));
                if (h != lines.end())
                    *h = line(hid ? "<hid> " : "");
            } else {
                *it = line("");
                *n = line("");
                if (h != lines.end())
                    *h = line("");
            }
            // Stops on the last piece dealt with, as the loop steps on from there. If the third
            // piece is missing, that is the name; stepping on from end() would be undefined.
            it = h == lines.end() ? n : h;
        } else if (text == "@_qlxe") {
            // A fresh bookmark on each resolution lets an index entry in several copies lead to
            // each of them.
            gString b = make_bookmark("xebkmk");
            *it = line(gString("@bkmk<") + b + gString("> @xe<") + b + gString(">"));
        }
    }
}

// Removes the copy markers and "@hidalias" together with the pieces that belong to them, and
// enters no bookmark. A marker left without its operands, or the reverse, would show up as text.
void gDocUnit::drop_marker_lines(gStrList& lines) {
    auto ends_entry = [](const gString& piece) {
        const std::string& p = piece;
        // The least length of 11 is the 3 characters of the beginning plus the 8 of the ending, so
        // that the two cannot overlap in a short piece.
        return p == "> " || p == "><><> " ||
               (p.size() >= 11 && p.compare(0, 3, "<><") == 0 &&
                p.compare(p.size() - 8, 8, "><><><> ") == 0);
    };
    for (auto it = lines.begin(); it != lines.end();) {
        if (!may_be_marker(*it)) {
            ++it;
            continue;
        }
        const gString text = text_at(it);
        // The number of operand pieces after the marker: two for "@_qlbkmk", one for "@hidalias".
        // A list that ends early simply ends the removal.
        std::size_t fields = text == "@_qlbkmk" ? 2 : text == "@hidalias" ? 1 : 0;
        if (text == "@_qlxe") {
            it = lines.erase(it);
            // An index entry has no fixed number of pieces, so they are erased up to and with the
            // one that closes it.
            while (it != lines.end()) {
                const bool last = ends_entry(text_at(it));
                it = lines.erase(it);
                if (last)
                    break;
            }
        } else if (fields > 0) {
            it = lines.erase(it);
            for (; fields > 0 && it != lines.end(); --fields)
                it = lines.erase(it);
        } else {
            ++it;
        }
    }
}

// "{" and "@footnote{" open a group; text such as "if (x) {" does not, although it ends in a
// brace.
bool gDocUnit::opens_group(const cRef<gString>& piece) {
    if (!piece || piece->empty() || piece->back() != '{')
        return false;
    return piece->size() == 1 || (*piece)[0] == '@';
}

bool gDocUnit::closes_group(const cRef<gString>& piece) {
    // "} " and "}\n" are the closings of markup pieces that older writers made.
    return piece && (*piece == "}" || *piece == "} " || *piece == "}\n");
}

namespace {

// Erases from it, just after an opening piece, up to and with its closing piece; answers
// the position after it.
gStrList::iterator erase_group(gStrList& lines, gStrList::iterator it) {
    // The depth starts at 1 because the opening piece is already gone. Inner groups raise and
    // lower it, so their closings do not end the outer group; an unclosed group is erased to the
    // end of the list.
    for (int depth = 1; it != lines.end() && depth > 0;) {
        if (gDocUnit::opens_group(*it))
            ++depth;
        else if (gDocUnit::closes_group(*it))
            --depth;
        it = lines.erase(it);
    }
    return it;
}

}  // namespace

// Reduces the lines to plain running text: markers and notes go, and of a cross reference only its
// text is kept. The marker lines are dropped first, so the loop does not meet them.
void gDocUnit::contents_lines(gStrList& lines) {
    drop_marker_lines(lines);
    for (auto it = lines.begin(); it != lines.end();) {
        const gString text = text_at(it);
        if (text == "@footnote{" || text == "@endnote{" || text == "@marnote{") {
            it = erase_group(lines, lines.erase(it));
            continue;
        }
        if (text != "@cref") {
            ++it;
            continue;
        }
        // "@cref", "<window>", target, "{", the text, "}": the text stays.
        it = lines.erase(it);
        // At most three pieces are removed, and none after the "{", so a reference with a piece
        // missing does not lose its text.
        for (int n = 0; n < 3 && it != lines.end(); ++n) {
            const bool open = text_at(it) == "{";
            it = lines.erase(it);
            if (open)
                break;
        }
        auto close = it;
        // Groups inside the reference's text are counted, so that the brace found is the one that
        // closes the reference.
        for (int depth = 1; close != lines.end(); ++close)
            if (opens_group(*close))
                ++depth;
            else if (closes_group(*close) && --depth == 0)
                break;
        if (close == it) {
            it = lines.erase(close);
            continue;
        }
        if (close != lines.end())
            lines.erase(close);
        // The text itself is looked at next: a note in it goes too.
    }
}

// Sets the link text if the section template has a srclink entry for this unit's type, with
// "Source Code" where no text is configured. Without such an entry the unit keeps the link text it
// had.
void gDocUnit::prepare(gOutContext& context) {
    gString type = getattr("UNITTYPE");
    cRef<cObj> stpl = kept_member(kept_member(gQLAttributes, "secttpl"), context.section_template);
    cRef<cObj> link = kept_member(kept_member(stpl, "srclink"), type);
    if (present(link)) {
        gStrList text;
        if (setting_value(kept_member(stpl, "slnktext"), text))
            set_srclink_text(text);
        else
            set_srclink_text(gStrList(gString("Source Code")));
    }
    resolve_tables(context);
}

void gDocUnit::resolve_tables(gOutContext& context) {
    // No verbatim set is passed: table markers are resolved in verbatim subentries too, unlike
    // copy and line markers.
    if (!may_hold(marks_table) || !has_marker(std::as_const(subentries), nullptr, table_markers))
        return;
    for (auto&& entry : subentries) {
        gSubText& lines = entry.second;
        for (auto it = lines.begin(); it != lines.end(); ++it) {
            if (!may_be_marker(*it))
                continue;
            gString text = text_at(it);
            // The innermost class open at this moment, so prepare has to run while
            // context.class_stack still fits the unit's place. Outside any class the marker
            // becomes empty.
            if (text == "$curclass") {
                *it = line(context.class_stack.empty() ? gString()
                                                       : atx_escape(context.class_stack.back()));
            } else if (text == "@_qltbeg") {
                *it = line("@b_table");
                // The piece after "@_qltbeg" belongs to the marker and has no counterpart in
                // "@b_table", so it is erased.
                auto mode = std::next(it);
                if (mode != lines.end())
                    lines.erase(mode);
            } else if (text == "@_qltrow") {
                *it = line("@row ");
            } else if (text == "@_qltend") {
                *it = line("@e_table\n");
            }
        }
    }
}

// A cross reference finds only units that g_doc_manager already holds, so this has to wait until
// the possible targets have been added.
void gDocUnit::resolve_text() {
    // A table's class name, put in by resolve_tables, is text that may read as a marker.
    if (may_hold(marks_line | marks_table)) {
        const gVerbatimSubentries is_verbatim(getattr("UNITTYPE"));
        if (has_marker(std::as_const(subentries), &is_verbatim, line_markers)) {
            for (auto&& [sub, lines] : subentries) {
                bool verbatim = is_verbatim(sub);
                gStrList::iterator pos = lines.begin();
                // The loop has no step of its own, because resolve_line may insert or erase pieces
                // and moves pos itself.
                while (pos != lines.end())
                    resolve_line(lines, pos, verbatim);
            }
        }
    }
    // The cross references of the link line need their targets' bookmarks as well.
    if (extras_)
        for (gStrList::iterator pos = extras_->link_lines.begin(); pos != extras_->link_lines.end();)
            resolve_line(extras_->link_lines, pos, false);
}

// Resolves the marker at pos with its operands and leaves pos after them. That rule keeps the
// callers' loops moving and keeps inserted text from being read as a marker again.
void gDocUnit::resolve_line(gStrList& lines, gStrList::iterator& pos, bool verbatim) {
    // Every piece passes here: plain text, the common case, leaves at once.
    if (verbatim || !may_be_marker(*pos)) {
        ++pos;
        return;
    }
    const gString text = **pos;
    auto where = [this] { return location.make_string(); };
    if (text == "@cite") {
        *pos = line("@endp\n@b_verbatim\n");
        ++pos;
        if (pos == lines.end()) {
            // "@cite" was the last piece. The verbatim block has been opened by now, so it is
            // closed here, with nothing in it.
            lines.insert(pos, gString("\n@e_verbatim\n@endp\n"));
            return;
        }
        gString name = text_at(pos);
        gSubText cited;
        cRef<gCitation> cit;
        if (!g_citations.find(name, cit)) {
            // After an error the code below still runs with no cited text, which gives an empty
            // but properly closed block.
            Msg::log(Msg::doc_error, Ana::msg_undefined_citation, name, where());
        } else {
            cit->read_text();
            if (cit->status == gCitation::read_complete ||
                cit->status == gCitation::read_cut_short) {
                // A citation that ended too early is still quoted as far as it was read, with a
                // warning that names its file and first line.
                if (cit->status == gCitation::read_cut_short)
                    Msg::log(Msg::warning, Ana::msg_citation_eof, name,
                             gLoc(gPathstring(cit->path), static_cast<int>(cit->first))
                                 .make_string());
                // One entry per line, so indentation is measured per line.
                std::string::size_type from = 0;
                while (from < cit->text.size()) {
                    std::string::size_type nl = cit->text.find('\n', from);
                    // The newline stays with its line: "a\nb" becomes "a\n" and "b".
                    std::string::size_type end = nl == std::string::npos ? cit->text.size() : nl + 1;
                    cited.push_back(gString(cit->text.substr(from, end - from)));
                    from = end;
                }
                // The indentation shared by the lines goes first, then the configured one is put
                // in front. Lines indented by 4 and 6 with verb_indent 2 end up at 2 and 4, so
                // their relation is kept.
                cited.strip_indent(common_indent(cited));
                int indent = 0;
                setting_value(kept_member(kept_member(Qapp::options, "ana"), "verb_indent"),
                              indent);
                cited.prefix_lines(indent);
            } else {
                Msg::log(Msg::error, Ana::msg_cannot_read_citation, name, where());
            }
        }
        // Quoted source is code: every character the master reads as markup stays text.
        *pos = line(atx_code_escape(cited.make_string("")));
        ++pos;
        // insert returns the place of the closing piece, and the step after it moves past that
        // piece.
        pos = lines.insert(pos, gString("\n@e_verbatim\n@endp\n"));
        ++pos;
        return;
    }
    if (text == "$name" || text == "$qname" || text == "$cname") {
        // Names of code (an operator's, say) may hold characters the master reads.
        *pos = line(atx_escape(text == "$name" ? name() : text == "$qname" ? qname() : cname()));
        ++pos;
        return;
    }
    // These become macro calls in the output, so no page, date or time is fixed at this point.
    static const char* const macros[][2] = {{"$curfile", "@macro<cur_file>{} "},
                                            {"$curpage", "@macro<cur_page>{} "},
                                            {"$curdate", "@macro<cur_date>{} "},
                                            {"$curtime", "@macro<cur_time>{} "}};
    for (const auto& m : macros)
        if (text == m[0]) {
            *pos = line(m[1]);
            ++pos;
            return;
        }
    if (text == "@cref") {
        ++pos;
        if (pos == lines.end())
            return;
        auto wintype = pos;
        ++pos;
        if (pos == lines.end())
            return;
        gString target = text_at(pos);
        // The target may be one of the unit's own names. An empty value is reported and then still
        // looked up.
        if (target == "$name" || target == "$qname" || target == "$cname") {
            gString value = target == "$name" ? name() : target == "$qname" ? qname() : cname();
            if (value.empty())
                Msg::log(Msg::warning, Ana::msg_unit_var_empty, target, where());
            target = value;
        }
        gString bm;
        // The unit's own numbers are the position from which the nearest target is chosen when
        // several share the name.
        if (g_doc_manager.find_bookmark(numbers, target, bm)) {
            *pos = line(gString("<") + bm + gString(">"));
        } else {
            // Both operands are replaced, not erased: the reference keeps its form, and the text
            // that follows still has a marker to belong to.
            Msg::log(Msg::doc_error, Ana::msg_ref_target_not_found,
                     gString("\"") + target + gString("\""), where());
            *wintype = line("<void>");
            *pos = line("<>");
        }
        ++pos;
        return;
    }
    if (text == "@hidalias") {
        auto marker = pos;
        ++pos;
        if (pos == lines.end())
            return;
        gString name = text_at(pos);
        // The ids are kept in upper case, so the name is raised both for the question and for the
        // output.
        if (g_bookmark_ids.contains(upper(name))) {
            *pos = line(gString("<") + upper(name) + gString(">"));
            ++pos;
        } else {
            // Without a target, the marker is blanked and the name erased, so that neither turns
            // up in the text.
            Msg::log(Msg::doc_error, Ana::msg_ref_target_not_found,
                     gString("\"") + name + gString("\""), where());
            *marker = line("");
            pos = lines.erase(pos);
        }
        return;
    }
    if (text == "@outattr") {
        auto marker = pos;
        ++pos;
        if (pos == lines.end())
            return;
        gString attr = text_at(pos);
        gStrList words;
        // Looks up the words for this unit's value of the attribute under attr, the attribute's
        // name, val. A unit without the attribute asks for the entry "undefined".
        setting_value(kept_member(kept_member(kept_member(kept_member(Qapp::options, "attr"), attr),
                                              "val"),
                                  getattr(attr)),
                      words);
        // The project's value is text: an "@" or a brace in it is no markup of the master.
        *marker = line(atx_escape(words.make_string("")));
        // The words took the marker's place, so the piece with the attribute's name has to go.
        pos = lines.erase(pos);
        return;
    }
    ++pos;
}

void gDocUnit::write_unit_head(std::ostream& os) {
    // Counts the ancestors, and the level written is that number less two: a unit with three
    // ancestors gets 1. At least two are required, as the subtraction is unsigned.
    unsigned depth = 0;
    for (const gDocNode* p = parent; p; p = p->parent)
        ++depth;
    gString wintype = getattr("WINTYPE");
    if (wintype == "undefined")
        wintype = "main";
    // The flags become letters in a fixed order: print and online together give "po".
    std::string letters;
    if (flags & f_print)
        letters += 'p';
    if (flags & f_online)
        letters += 'o';
    if (flags & f_s)
        letters += 's';
    const gLoc& src = source_location();
    // The window and unit types are the project's values: escaped like every text.
    os << "\n@unit<" << static_cast<unsigned>(depth - 2) << "><" << atx_escape(wintype) << "><"
       << atx_escape(type_name()) << "><" << letters << "><"
       << atx_escape(gString(src.file().opath().c_str())) << "><" << src.line() << "><"
       << bookmark() << ">\n";
    // A unit without a name, such as a headline of the script, is no jump target.
    if (!bookmark().empty())
        os << "@bkmk<" << bookmark() << ">\n";
    // The index gets the qualified name and, for a unit with a class or other scope, the bare name
    // as well, so a::B::f is found under both. A name of white space alone gets no entry.
    if ((flags & f_index) && !name_parts.is_wsp()) {
        os << "@xe<" << bookmark() << "><><" << atx_escape(qname()) << "><><><>\n";
        if (name_parts.size() >= 2)
            os << "@xe<" << bookmark() << "><><" << atx_escape(name()) << "><><><>\n";
    }
}

// Answers false, with nothing written, if there are neither link lines nor source link text;
// otherwise the two stand in one block. resolve_text must have run before, or the link lines would
// still hold their markers.
bool gDocUnit::write_link_lines(std::ostream& os) const {
    const gStrList& srclink = srclink_text();
    if (link_lines().empty() && srclink.empty())
        return false;
    os << "@b_ll\n" << link_lines().make_string("");
    if (!srclink.empty()) {
        const gLoc& src = source_location();
        os << "@macro<srclink><" << atx_escape(gString(src.file().opath().c_str())) << "><"
           << src.line() << ">{" << srclink.make_string("") << "}\n";
    }
    os << "@e_ll\n";
    return true;
}
