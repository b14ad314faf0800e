// The update of the text units after the association: taken comments become units, every
// unit is checked against its code element, and the named ones enter the unit name index.
#include "ana/stages.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "ana/anaglobals.h"
#include "ana/anamsg.h"
#include "ana/names.h"
#include "ana/syntunit.h"
#include "baslen/messages.h"
#include "baslen/msg.h"
#include "baslen/srcfile.h"
#include "baslen/gexception.h"
#include "doc_parse.h"
#include "gprescanbase.h"
#include "text/stagework.h"

namespace {

// The text between the markers as the preprocessor wrote it: the source's own "@_ql" still
// escaped.
void cut_comment_markers(gString& text, int earlier) {
    static const std::string begin_mark = "@_qlbcom";
    static const std::string end_mark = "@_qlecom";
    std::size_t at = text.find(begin_mark);
    for (; earlier > 0 && at != std::string::npos; --earlier)
        at = text.find(begin_mark, at + begin_mark.size());
    if (at != std::string::npos)
        text.erase(0, at + begin_mark.size());
    at = text.find(end_mark);
    if (at != std::string::npos)
        text.erase(at);
}

}  // namespace

void strip_comment_markers(gString& text, int earlier) {
    cut_comment_markers(text, earlier);
    // The preprocessor escaped the source's own "@_ql": the text is the source's again.
    if (has_frame_escape(text.c_str()))
        text = frame_unescaped(text);
}

namespace {

// The text of one file at a time, read once for all the comments in it: the comments of a
// file come in line order, and reading the file from its start for each of them made the
// update grow with comments times lines.
class CommentSource {
public:
    // The characters of lines first..last as a read from the file's start gives them: the line
    // break before the first line (after line 1) and those inside, not the one after last.
    // False when the file cannot be opened or read; error() tells why.
    bool lines(const gSrcFile& file, int first, int last, gString& text) {
        if (!loaded_ || file.path() != path_)
            load(file);
        if (!readable_)
            return false;
        const std::size_t nlines = starts_.size();
        if (static_cast<std::size_t>(first) > nlines || last < first)
            return true;
        std::size_t from = starts_[static_cast<std::size_t>(first) - 1];
        if (first > 1)
            --from;
        std::size_t to = static_cast<std::size_t>(last) < nlines
                             ? starts_[static_cast<std::size_t>(last)] - 1
                             : content_.size();
        text.assign(content_, from, to - from);
        return true;
    }

    int error() const { return err_; }

private:
    void load(const gSrcFile& file) {
        loaded_ = true;
        path_ = file.path();
        content_.clear();
        starts_.assign(1, 0);
        readable_ = false;
        err_ = 0;
        FILE* f = file.open_read_text();
        if (!f) {
            err_ = errno;
            return;
        }
        char buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
            stagework::check_break();
            content_.append(buf, n);
        }
        err_ = std::ferror(f) ? errno : 0;
        std::fclose(f);
        readable_ = err_ == 0;
        for (std::size_t i = 0; i < content_.size(); ++i)
            if (content_[i] == '\n')
                starts_.push_back(i + 1);
    }

    int err_ = 0;  // why the file could not be read
    bool loaded_ = false;
    bool readable_ = false;
    gPathstring path_;
    std::string content_;
    std::vector<std::size_t> starts_;  // the offset of each line's first character
};

// The comment's lines between its markers as the preprocessor wrote them; false for no lines.
bool comment_lines(const gCmt& comment, CommentSource& source, gString& text) {
    if (comment.loc().line() <= 0)
        return false;
    if (!source.lines(comment.loc().file(), comment.loc().line(), comment.last(), text))
        Msg::log(Msg::error, Baslen::msg_cannot_read,
                 gSrcFile::failed_read(comment.loc().file().path(), source.error()));
    if (text.empty())
        return false;
    cut_comment_markers(text, comment.ordinal());
    return true;
}

// A comment's lines as plain text: the source's words, white space made single blanks.
gString plain_text(gString lines) {
    if (has_frame_escape(lines.c_str()))
        lines = frame_unescaped(lines);
    lines.wsp_norm();
    return lines;
}

bool comment_text(const gCmt& comment, CommentSource& source, gString& out) {
    gString lines;
    if (!comment_lines(comment, source, lines))
        return false;
    // Nothing between the markers reads as no text, like an empty range.
    out = plain_text(lines);
    return !out.empty();
}

}  // namespace

bool gCmt::read_text(gString& out) const {
    CommentSource source;
    return comment_text(*this, source, out);
}

namespace {

// A comment's lines read as unit text, with its markup, by the comment reader: the unit it
// gives, which holds the text as its description. Null when the reader gave up.
cRef<gDocUnit> read_comment_unit(doc_parse& parser, const gCmt& comment, const gString& lines) {
    try {
        parser.reset();
        parser.own_scanner().reset();
        parser.own_scanner().set_text("@_qlbcom @_qlctxt" + lines + " @_qlecom \n",
                                      comment.loc().file(), comment.loc().line());
        if (parser.parse() != 0 || !parser.cur_unit)
            return cRef<gDocUnit>();
    } catch (const gExcFatalErr&) {
        return cRef<gDocUnit>();
    }
    cRef<gDocUnit> unit = parser.cur_unit;
    auto description = unit->subentries.find("@description");
    if (description != unit->subentries.end())
        description->second.wsp_norm();
    return unit;
}

// The unit that a taken comment becomes: the partner's name, the comment's place, and the
// comment's text as its description.
cRef<gDocUnit> unit_of_comment(doc_parse& parser, const gCmt& comment, CommentSource& source) {
    const gCodeElem& e = *comment.match();
    gString lines;
    const bool read = comment_lines(comment, source, lines);
    // A "/**" comment's frame word is none of its text.
    static const std::string opener = "@_qlukwd";
    if (const std::size_t at = lines.find_first_not_of(" \t");
        at != std::string::npos && lines.compare(at, opener.size(), opener) == 0)
        lines.erase(0, at + opener.size());
    cRef<gDocUnit> unit;
    if (read && !lines.wsp_only())
        unit = read_comment_unit(parser, comment, lines);
    if (!unit) {
        unit = cRef<gDocUnit>(new gSyntUnit(gStrList(), gString(), comment.loc().file(), comment.loc().line()));
        const gString text = read ? plain_text(lines) : gString();
        if (!text.empty())
            unit->set_subentry("@description", gStrList(atx_escape(text)));
        else
            Msg::log(Msg::error, Ana::msg_cannot_read_comment, gString(), unit->location.make_string());
    }
    unit->set_name(e.name_parts());
    unit->separator = e.loc().file().name_sep();
    unit->location = gLoc(comment.loc().file(), comment.loc().line());
    unit->assoc_set_match(comment.match(), comment.priority());
    return unit;
}

void enter_name(const cRef<gDocUnit>& unit) {
    gString name = unit->qualified_name();
    if (!name.empty())
        gUnitNames.add(name, unit);
}

}  // namespace

void update_text_units() {
    long total = static_cast<long>(g_comments.object_count()) +
                 static_cast<long>(g_unnamed_text_units.object_count()) +
                 static_cast<long>(g_text_units.object_count());
    for (auto n = g_units_by_name.begin(); n != g_units_by_name.end(); ++n)
        total += static_cast<long>(n->value.size());
    Msg::log(Msg::status, Ana::msg_updating_text_units);
    const gSettingsScope settings;

    stagework::Progress progress(Ana::msg_updating_text_units, total);

    CommentSource source;
    doc_parse parser(150);
    parser.own_scanner().grow_tokens(true);
    stagework::for_each_object(g_comments, [&](const cRef<gCmt>& comment) {
        if (comment && comment->match()) {
            g_unnamed_text_units.add(comment->loc(), unit_of_comment(parser, *comment, source));
            progress.add_work(1);
        }
        progress.step();
    });
    // The taken comments are units now: the rest go before the units grow.
    g_comments.reset();

    stagework::for_each_object(g_unnamed_text_units, [&](const cRef<gDocUnit>& unit) {
        if (unit) {
            unit->check_association();
            unit->attributes.share_alike(unit_attribute_maps());
            share_unit_text(*unit);
            enter_name(unit);
        }
        progress.step();
    });

    // The units of code elements join the pools of alike attribute maps and texts in the same
    // visit: nothing changes their attributes after this.
    for (auto n = g_units_by_name.begin(); n != g_units_by_name.end(); ++n) {
        for (const cRef<gDocUnit>& unit : n->value) {
            stagework::check_break();
            if (unit) {
                enter_name(unit);
                unit->attributes.share_alike(unit_attribute_maps());
                share_unit_text(*unit);
            }
            progress.step();
        }
    }

    stagework::for_each_object(g_text_units, [&](const cRef<gDocUnit>& unit) {
        if (unit) {
            unit->check_association();
            unit->attributes.share_alike(unit_attribute_maps());
            share_unit_text(*unit);
        }
        progress.step();
    });
}
