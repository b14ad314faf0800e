// The update of the text units after the association: taken comments become units, every
// unit is checked against its code element, and the named ones enter the unit name index.
#include "ana/stages.h"

#include <cstdio>

#include "ana/anaglobals.h"
#include "ana/anamsg.h"
#include "ana/names.h"
#include "ana/syntunit.h"
#include "baslen/messages.h"
#include "baslen/msg.h"
#include "text/stagework.h"

void strip_comment_markers(gString& text) {
    static const std::string begin_mark = "@_qlbcom";
    static const std::string end_mark = "@_qlecom";
    std::size_t at = text.find(begin_mark);
    if (at != std::string::npos)
        text.erase(0, at + begin_mark.size());
    at = text.find(end_mark);
    if (at != std::string::npos)
        text.erase(at);
}

bool gCmt::read_text(gString& out) const {
    if (loc_.line() <= 0)
        return false;
    gString text;
    if (FILE* f = loc_.file().open_read_text()) {
        int line = 1;
        int c;
        while ((c = std::getc(f)) != EOF) {
            if (c == '\n')
                ++line;
            if (line > last_)
                break;
            if (line >= loc_.line())
                text += static_cast<char>(c);
        }
        std::fclose(f);
    } else {
        Msg::log(Msg::error, Baslen::msg_cannot_read, loc_.file().path());
    }
    if (text.empty())
        return false;
    strip_comment_markers(text);
    text.wsp_norm();
    // Nothing between the markers reads as no text, like an empty range.
    if (text.empty())
        return false;
    out = text;
    return true;
}

namespace {

// The unit that a taken comment becomes: the partner's name, the comment's place, and the
// comment's text as its description.
cRef<gDocUnit> unit_of_comment(const gCmt& comment) {
    const gCodeElem& e = *comment.match();
    cRef<gDocUnit> unit(new gSyntUnit(e.name_parts(), e.loc().file().name_sep(),
                                      comment.loc().file(), comment.loc().line()));
    unit->assoc_set_match(comment.match(), comment.priority());
    gString text;
    if (comment.read_text(text)) {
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

    stagework::for_each_object(g_comments, [&](const cRef<gCmt>& comment) {
        if (comment && comment->match()) {
            g_unnamed_text_units.add(comment->loc(), unit_of_comment(*comment));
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
