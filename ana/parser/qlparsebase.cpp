#include "qlparsebase.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <locale>
#include <cstdlib>
#include <sstream>

#include "ana/anamsg.h"
#include "ana/cmddefs.h"
#include "ana/cmdpar.h"
#include "ana/docunit.h"
#include "ana/keywords.h"
#include "baslen/gexception.h"
#include "baslen/marks.h"
#include "baslen/messages.h"
#include "core/cvop.h"

void gQLParseBase::reset() {
    gParseBase::reset();
    table_columns = 0;
    row_cells = 0;
    end_lies_in_comment = false;
    syntax_errors_ = 0;
}

void gQLParseBase::error(Msg::type t, const gMessage& msg, const gString& detail) const {
    if (msg.code == Baslen::msg_syntax_error.code) {
        if (end_lies_in_comment && lookahead() == 0)
            return;
        ++syntax_errors_;
        if (const int began = lookahead() == 0 ? unfinished_line() : 0; began > 0) {
            Msg::log(t, msg, detail, gLoc(infile(), began).make_string());
            return;
        }
    }
    gParseBase::error(t, msg, detail);
}

bool gQLParseBase::check_cmd_args(const gString& command, gActParList& args) {
    cRef<gFParList> formal;
    const bool known = gCmdDefs.find(command, formal);
    ASSERT_(known);
    const gLoc where(infile(), line());
    return formal->check_positional(args, where) && formal->check_options(args, where);
}

namespace {

// The number as the master's readers read it: fixed notation with at most six decimals, in
// the C locale. False for a number they cannot carry (not finite, or a billion and above).
bool fixed_number(double number, gString& out) {
    if (!std::isfinite(number) || std::fabs(number) >= 1e9)
        return false;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", number);
    std::string text(buf);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    if (text == "-0")
        text = "0";
    out = gString(text);
    return true;
}

std::istringstream number_stream(const gString& text) {
    std::istringstream is(static_cast<const std::string&>(text));
    is.imbue(std::locale::classic());
    return is;
}

}  // namespace

std::pair<gString, gString> norm_length(const gString& text) {
    std::istringstream is = number_stream(text);
    double number = 0;
    std::string unit;
    gString written;
    if (!(is >> number) || !(is >> unit) || number < 0 ||
        (unit != "cm" && unit != "mm" && unit != "pt" && unit != "%") ||
        !fixed_number(number, written))
        return {gString(), gString()};
    return {written, gString(unit)};
}

bool norm_percent(gString& text) {
    std::istringstream is = number_stream(text);
    double number = 0;
    gString written;
    if (!(is >> number) || !(number > 0) || !fixed_number(number, written) || written == "0")
        return false;
    text = written + "%";
    return true;
}

cRef<cObj> get_attr(cRef<cObj> map, const std::string& key) {
    if (!map || cat::is_void(map))
        return cat::stdobj().nil;
    return *map / key;
}

bool gQLParseBase::check_column_defs(const gStrList& defs) {
    bool ok = true;
    for (const auto& d : defs) {
        if (*d == "*")
            continue;
        std::istringstream is = number_stream(*d);
        double number = 0;
        std::string unit;
        // Nothing may follow the unit: the outputs read the definition as it is written, so
        // its number must be plain digits with a point as well (no sign, no exponent).
        std::string more;
        gString written;
        const std::size_t digits = d->find_first_not_of(" \t0123456789.");
        bool valid = (is >> number) && number > 0 && (is >> unit) &&
                     (unit == "mm" || unit == "cm" || unit == "pt" || unit == "%") &&
                     !(is >> more) && fixed_number(number, written) && digits != std::string::npos &&
                     d->compare(digits, unit.size(), unit) == 0;
        if (!valid) {
            error(Msg::error, Ana::msg_invalid_column_def, *d);
            ok = false;
        }
    }
    return ok;
}

bool gQLParseBase::check_mark_spec(const gStrList& spec, int at_line) {
    bool ok = true;
    for (const auto& s : spec) {
        // A 1 would mark every row: the outputs refuse it, so it is reported here, where
        // the comment or the script can be mended.
        bool one = false;
        table_mark_set(*s, one);
        if ((*s == "first" || *s == "last" || std::atoi(s->c_str()) >= 1) && !one)
            continue;
        if (at_line > 0)
            Msg::log(Msg::error, Ana::msg_invalid_markup, *s,
                     gLoc(infile(), at_line).make_string());
        else
            error(Msg::error, Ana::msg_invalid_markup, *s);
        ok = false;
    }
    return ok;
}

void gQLParseBase::doc_var_macro(gStrList& items) {
    static const char* const macros[][2] = {{"$curfile", "@macro<cur_file>{} "},
                                             {"$curpage", "@macro<cur_page>{} "},
                                             {"$curdate", "@macro<cur_date>{} "},
                                             {"$curtime", "@macro<cur_time>{} "}};
    for (auto& item : items) {
        bool replaced = false;
        for (const auto& m : macros) {
            if (*item == m[0]) {
                item = cRef<gString>(new gString(m[1]));
                replaced = true;
                break;
            }
        }
        int value = 0;
        if (!replaced && gDocVars.find(*item, value)) {
            error(Msg::warning, Ana::msg_illegal_var_type, *item);
            item = cRef<gString>(new gString());
        }
    }
}

void strip_comment_line(const char* text, gString& line, char& frame_char, int& length) {
    line = gString(text ? text : "");
    if (line.empty()) {
        frame_char = 0;
        length = 0;
        return;
    }
    const unsigned char last = static_cast<unsigned char>(line.back());
    if (std::isalnum(last) || last == '_' || last == '-' || last == ' ' ||
        (last >= 9 && last <= 13)) {
        // Loops of their own: find_last_not_of looks each character up in the set by a call.
        std::size_t end = line.size();
        while (end > 0 && gString::is_wsp(line[end - 1]))
            --end;
        line.erase(end);
        frame_char = 0;
        length = static_cast<int>(line.size());
        std::size_t begin = 0;
        while (begin < line.size() && gString::is_wsp(line[begin]))
            ++begin;
        line.erase(0, begin);
        return;
    }
    frame_char = static_cast<char>(last);
    length = static_cast<int>(line.size());
    line.pop_back();
    line.wsp_norm();
}

void gQLParseBase::unnest_notes(gStrList& text) {
    auto is = [](const cRef<gString>& piece, const char* what) {
        return piece && static_cast<const std::string&>(*piece) == what;
    };
    for (auto it = text.begin(); it != text.end();) {
        if (!is(*it, "@marnote{") && !is(*it, "@footnote{") && !is(*it, "@endnote{")) {
            ++it;
            continue;
        }
        error(Msg::error, Ana::msg_illegal_in_text_param, gString());
        it = text.erase(it);
        // The inner note keeps its text; its closing piece is the one that ends its group.
        int depth = 1;
        for (auto close = it; close != text.end(); ++close)
            if (gDocUnit::opens_group(*close)) {
                ++depth;
            } else if (gDocUnit::closes_group(*close) && --depth == 0) {
                text.erase(close);
                break;
            }
    }
}
