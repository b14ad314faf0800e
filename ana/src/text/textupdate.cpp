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
#include "text/stagework.h"
#include "gprescanbase.h"

void strip_comment_markers(gString& text, int earlier) {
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

bool comment_text(const gCmt& comment, CommentSource& source, gString& out) {
    if (comment.loc().line() <= 0)
        return false;
    gString text;
    if (!source.lines(comment.loc().file(), comment.loc().line(), comment.last(), text))
        Msg::log(Msg::error, Baslen::msg_cannot_read,
                 gSrcFile::failed_read(comment.loc().file().path(), source.error()));
    if (text.empty())
        return false;
    strip_comment_markers(text, comment.ordinal());
    text.wsp_norm();
    // Nothing between the markers reads as no text, like an empty range.
    if (text.empty())
        return false;
    out = text;
    return true;
}

}  // namespace

bool gCmt::read_text(gString& out) const {
    CommentSource source;
    return comment_text(*this, source, out);
}

namespace {

// The unit that a taken comment becomes: the partner's name, the comment's place, and the
// comment's text as its description.
cRef<gDocUnit> unit_of_comment(const gCmt& comment, CommentSource& source) {
    const gCodeElem& e = *comment.match();
    cRef<gDocUnit> unit(new gSyntUnit(e.name_parts(), e.loc().file().name_sep(),
                                      comment.loc().file(), comment.loc().line()));
    unit->assoc_set_match(comment.match(), comment.priority());
    gString text;
    if (comment_text(comment, source, text)) {
        text.wsp_norm();
        unit->set_subentry("@description", gStrList(atx_escape(text)));
    } else {
        Msg::log(Msg::error, Ana::msg_cannot_read_comment, gString(),
                 unit->location.make_string());
    }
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
    stagework::for_each_object(g_comments, [&](const cRef<gCmt>& comment) {
        if (comment && comment->match()) {
            g_unnamed_text_units.add(comment->loc(), unit_of_comment(*comment, source));
            progress.add_work(1);
        }
        progress.step();
    });

    stagework::for_each_object(g_unnamed_text_units, [&](const cRef<gDocUnit>& unit) {
        if (unit) {
            unit->check_association();
            enter_name(unit);
        }
        progress.step();
    });

    for (auto n = g_units_by_name.begin(); n != g_units_by_name.end(); ++n) {
        for (const cRef<gDocUnit>& unit : n->value) {
            stagework::check_break();
            if (unit)
                enter_name(unit);
            progress.step();
        }
    }

    stagework::for_each_object(g_text_units, [&](const cRef<gDocUnit>& unit) {
        if (unit)
            unit->check_association();
        progress.step();
    });
}
