#include "webbel/webbel.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <new>
#include <sstream>
#include <optional>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "baslen/filesys.h"
#include "baslen/globalobj.h"
#include "baslen/messages.h"
#include "baslen/msg.h"
#include "baslen/progress.h"
#include "baslen/srcfile.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "outbase/ctxpath.h"
#include "platform/heldfolder.h"
#include "platform/linktrust.h"
#include "platform/startmemory.h"
#include "platform/textfile.h"
#include "webbel/htmlinks.h"
#include "webbel/htmmsg.h"
#include "webbel/htmtags.h"

namespace {

using iterator = gAtxTree::iterator;

using cat::convert_value;

cRef<cObj> sub_setting(const char* map, const char* key) {
    cRef<cObj> m = Qapp::options / map;
    if (cat::is_void(m))
        return cRef<cObj>();
    cRef<cObj> value = *m / key;
    return cat::is_void(value) ? cRef<cObj>() : value;
}

gString htm_text(const char* key) {
    std::string s;
    convert_value(sub_setting("htm", key), s);
    return gString(s);
}

gString top_text(const char* key, const char* def) {
    std::string s = def;
    convert_value(Qapp::options / key, s);
    return gString(s);
}

int level_of(const gAtxSe& e) { return std::atoi(e.GetParm(0).c_str()); }

bool has_s(const gAtxSe& e) { return Outbase::has_letter(e.GetParm(3), 's'); }

// A plain internal-error line of this plug-in, not counted.
void plain_internal(int line, const gString& text) {
    Msg::log() << Baslen::txt_internal_error_head << "webbel\\webbel(" << line << ")" << text
               << std::endl;
}

cRef<gAtxSe> element(gAtxSym sym, int line, std::initializer_list<const char*> parms = {}) {
    cRef<gAtxSe> e(new gAtxSe(sym, gString(), line));
    int n = 0;
    for (const char* p : parms)
        e->SetParm(n++, gString(p));
    return e;
}

cRef<gAtxSe> cref(const gString& kind, const gString& target, int line) {
    cRef<gAtxSe> e(new gAtxSe(Cref, gString(), line));
    e->SetParm(0, kind);
    e->SetParm(1, target);
    e->SetParm(2, kind);
    e->SetParm(3, gString("0"));
    return e;
}

// The node at pos with its subtree goes directly after anchor.
iterator move_after(gAtxTree& t, iterator pos, iterator anchor) {
    iterator n;
    if (anchor.is_last_sibling()) {
        n = t.append_child(anchor.parent(), *pos);
    } else {
        iterator next = anchor;
        next.skip_children();
        n = t.insert_before(next, *pos);
    }
    Outbase::copy_subtrees(t, pos, n);
    t.erase(pos);
    return n;
}

// Straight into the stream's buffer, without a sentry per element; a short write fails the
// stream as the inserter would, and a stream that failed takes nothing more.
void put(std::ostream& to, const gString& text) {
    if (!to.good()) {
        to.setstate(std::ios_base::failbit);
        return;
    }
    const auto n = static_cast<std::streamsize>(text.size());
    if (n && to.rdbuf()->sputn(text.data(), n) != n)
        to.setstate(std::ios_base::badbit);
}

gString now_text(const char* format) {
    tzset();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, format, &local);
    return gString(buf);
}

// A page's file name as the link to it: a name may hold what a URL reads as markup
// ("#", "?", "%", blanks), which is percent-encoded; the page's anchors follow unchanged.
gString page_link(const gString& file_name) {
    gString link;
    for (char ch : file_name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7f || c == '#' || c == '?' || c == '%') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            link += hex;
        } else {
            link += ch;
        }
    }
    return link;
}

}  // namespace

namespace Htm {

void make_manual(void*) {
    const gString status = Baslen::GetStatus();
    try {
        Qapp::output_active = true;
        gWebbelput out;
        Msg::log() << std::endl;
        Msg::log.put_time();
        Msg::log(Msg::status, msg_generating);
        out.make_manual();
    } catch (const gException& e) {
        Msg::log() << e.what() << std::endl;
    } catch (const std::bad_alloc&) {
        Msg::log() << platform::out_of_memory_text("The HTML output") << std::endl;
    } catch (const std::exception& e) {
        Msg::log() << "Exception: " << e.what() << std::endl;
    } catch (const char* s) {
        Msg::log() << "Exception: " << s << std::endl;
    } catch (...) {
        Msg::log() << "Exception" << std::endl;
    }
    // What a break or an error left open was cut short: the earlier files stay.
    gOutStream::abandon_open();
    gOutStream::report_unwritten();
    // The link tables go with every run, one that a break or an error ended too: the program
    // kept open holds nothing of it.
    Htm::page_table().reset();
    Htm::unit_table().reset();
    Baslen::SetStatus(status, true);
    // The break belongs to this run: cleared before the flag lets the next one start, and
    // kept for the run's owner, which no step may have seen.
    Qapp::end_output_break();
    Qapp::output_active = false;
}

}  // namespace Htm

// ---- target output

gWebbelput::gWebbelput() = default;

gWebbelput::~gWebbelput() = default;

void gWebbelput::add_xe(const gString& keyword, const gString& target, const gString& sub,
                        const gString& title) {
    gString key(keyword);
    key.toupper();
    if (index_titles_.empty() || index_titles_.back() != title)
        index_titles_.push_back(title);
    index_record r{};
    r.fields.reserve(key.size() + sub.size() + keyword.size() + target.size());
    int n = 0;
    const gString* const parts[] = {&key, &sub, &keyword, &target};
    for (const gString* f : parts) {
        r.fields.append(*f);
        if (n < 3)
            r.ends[n++] = static_cast<std::uint32_t>(r.fields.size());
    }
    r.title = static_cast<std::uint32_t>(index_titles_.size() - 1);
    index_.push_back(std::move(r));
}

std::string_view gWebbelput::index_record::get(field f) const {
    const std::size_t from = f == key ? 0 : ends[f - 1];
    const std::size_t to = f == target ? fields.size() : ends[f];
    return std::string_view(fields).substr(from, to - from);
}

bool gWebbelput::make_manual_out() {
    Msg::log.reset();
    const gPathstring atc(top_text("atc_file", ""));
    const gString base = atc.base_name();
    const gPathstring html_dir(htm_text("out_dir"));
    gPathstring cnt_path(html_dir);
    cnt_path.append("content.htm");
    gPathstring idx_path(html_dir);
    idx_path.append(base + "_idx.htm");

    const int flags = gOutStream::f_out | gOutStream::f_trunc;
    // A file that cannot be opened has been reported by its stream.
    idx_.open(idx_path, gOutStream::overwrite, flags);
    cnt_.open(cnt_path, gOutStream::overwrite, flags);

    bookmark_targets.clear();
    Htm::page_table().reset();
    Htm::unit_table().reset();
    Htm::page_table().add("content.htm", "content.htm", 0, true);
    Msg::log(Msg::status, Htm::msg_transforming);

    cRef<gTreeWalker<gHtmProcessor1>> w1(new gTreeWalker<gHtmProcessor1>(*this));
    push_walker(*w1);
    Qapp::progress.pos(0);
    if (!w1->run())
        return false;

    resolve_hid_aliases();
    read_hm_files();
    // Numbered now: the names are not read again, and the pages to come want the room.
    bookmarks = {};
    Msg::log(Msg::status, Htm::msg_generating_files);
    Htm::page_table().add(base + "_idx.htm", page_link(base + "_idx.htm"), 0, true);
    Htm::page_table().link();
    Htm::unit_table().link();

    cRef<gTreeWalker<gHtmProcessor2>> w2(new gTreeWalker<gHtmProcessor2>(*this));
    w2->copy_state(*w1);
    push_walker(*w2);
    Qapp::progress.pos(0);
    if (!w2->run())
        return false;

    w2->processor->flush_queued();
    make_index(*w2);
    write_hid_mapping();
    // Closed here, not with the output and its walker: a write that fails on the close is
    // counted in the summary and reported before it.
    w2->processor->close_page();
    cnt_.close();
    idx_.close();
    copy_helpers(html_dir);
    gOutStream::report_unwritten();
    Global::objects().reset();

    Msg::log() << std::endl;
    Msg::log() << atc.file_name() << (atc.empty() ? "" : " - ");
    Msg::log.put_summary();
    return true;
}

namespace {

// A copy that failed for want of room (a full disk, a quota, the file-size limit) is a file
// of the output not written, said with the others.
bool no_room(int err) { return err == ENOSPC || err == EDQUOT || err == EFBIG; }

// The text with title between its TITLE tags; nothing when either tag is missing.
std::optional<std::string> retitled(std::string text, const gString& title) {
    std::size_t open = text.find("<TITLE>");
    if (open == std::string::npos)
        open = text.find("<title>");
    if (open == std::string::npos)
        return std::nullopt;
    const std::size_t from = open + 7;
    std::size_t close = text.find("</TITLE>", from);
    if (close == std::string::npos)
        close = text.find("</title>", from);
    if (close == std::string::npos)
        return std::nullopt;
    // The title comes from the project file: markup in it must stay text.
    gString escaped;
    append_html_escaped(escaped, title);
    text.replace(from, close - from, escaped);
    return text;
}

}  // namespace

void gWebbelput::copy_helpers(const gPathstring& html_dir) {
    const gString helpers = htm_text("cur_helpers_dir");
    if (helpers.empty()) {
        Msg::log(Msg::warning, Htm::msg_no_aux_dir);
        return;
    }
    // A folder that is not there, or cannot be listed, is said with its reason (ERROR 24), and
    // the manual is not whole: it would have no style sheet.
    struct HelperList : gFileList {
        bool unlisted = false;
        void report(const gString& text) override {
            unlisted = true;
            if (report_code() == 2) {
                const std::string folder(text.substr(Baslen::txt_no_folder.size()));
                Msg::log(Msg::error, Baslen::msg_cannot_list,
                         Baslen::with_reason(gString(folder), ENOENT));
                return;
            }
            gFileList::report(text);
        }
    } list;
    list.add(helpers + "*", "*.*", gFileList::Files);
    if (list.size() == 0 && !list.unlisted)
        Msg::log(Msg::error, Htm::msg_aux_copy, helpers);
    // The entry page is not copied: it is written once, with its title, from the last of the
    // list, whose copy would have replaced the others.
    gPathstring index_source;
    list.remove_if([&index_source](const gFileInfo& entry) {
        if (std::string(entry.path.file_name()) != "index.htm")
            return false;
        index_source = entry.path;
        return true;
    });
    // Each copy goes through a temporary name, as the pages do: a full disk leaves no file
    // empty, and the error names the file.
    bool unread = list.unlisted;
    list.fcopy(html_dir, true, true, [&](const gFileInfo& entry) {
        const int err = errno;
        gPathstring target(html_dir);
        target.append(entry.path.file_name());
        if (no_room(err)) {
            gOutStream::note_unwritten(target, err);
            return;
        }
        // A helper that cannot be read is named with the system's reason: the manual lacks it.
        const int in = platform::open_regular(entry.path.native().c_str());
        if (in < 0) {
            const int why = errno ? errno : err;
            unread = true;
            Msg::log(Msg::error, Baslen::msg_cannot_read, gSrcFile::failed_read(entry.path, why));
            return;
        }
        ::close(in);
        Msg::log(Msg::error, Htm::msg_aux_copy, Baslen::with_reason(gString(target), err));
    });
    if (Qapp::run_broken())
        throw gExcUserBreak();
    // A manual with files missing gets no entry page: an earlier one stays the way in.
    if (unread || gOutStream::unwritten_count() > 0)
        return;
    gPathstring index(html_dir);
    index.append("index.htm");
    write_index(index, gString(projecttitle()), index_source);
}

void gWebbelput::write_index(const gPathstring& path, const gString& title,
                             const gPathstring& source) {
    const std::string file = path.native();
    std::string text;
    // The page an earlier run left: opened without following a link (through the run's
    // folder), and only when it is this user's file of one name. It is the user's to change,
    // as the copy of a read-only page was made writable.
    const int fd = platform::open_at(file, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0 && source.empty())
        return;
    if (fd >= 0) {
        struct stat st {};
        const bool own = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                         platform::own_file(st.st_uid) && st.st_nlink == 1;
        if (own && !(st.st_mode & S_IWUSR))
            (void)::fchmod(fd, (st.st_mode & 07777) | S_IWUSR);
        const int read_error =
            !source.empty() ? 0 : own ? platform::read_opened_file(fd, text) : EINVAL;
        ::close(fd);
        if (read_error != 0 && Qapp::run_broken())
            throw gExcUserBreak();
        if (read_error != 0)
            return;
    }
    if (!source.empty()) {
        const int in = platform::open_regular(source.native().c_str());
        const int read_error = in < 0 ? errno : platform::read_opened_file(in, text);
        if (in >= 0)
            ::close(in);
        if (read_error != 0 && Qapp::run_broken())
            throw gExcUserBreak();
        // The entry page of the helpers is one of them: named with the system's reason, and
        // the manual, which would have no way in, is not whole.
        if (read_error != 0) {
            Msg::log(Msg::error, Baslen::msg_cannot_read,
                     gSrcFile::failed_read(source, read_error));
            return;
        }
    }
    std::optional<std::string> page = retitled(text, title);
    if (!page && source.empty())
        return;
    // Written as the other pages are: beside it under a temporary name, and put in its place
    // whole. Whatever ends the run, the page under its name has a title, this run's or the
    // earlier one; a write that fails leaves none.
    gOutStream out;
    if (out.open(gString(file), gOutStream::overwrite, gOutStream::f_out | gOutStream::f_trunc) ==
        gOutStream::failed)
        return;
    out << (page ? *page : text);
    out.close();
    if (Qapp::run_broken())
        throw gExcUserBreak();
}

namespace {

// The first character of an index key as its headline shows it: a letter in upper case, a
// whole UTF-8 character, else the byte.
gString index_letter(const gString& key) {
    if (key.empty())
        return gString(" ");
    const auto c = static_cast<unsigned char>(key[0]);
    std::size_t n = 1;
    if (c >= 0xc2 && c <= 0xf4) {
        n = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
        for (std::size_t i = 1; i < n; ++i)
            if (i >= key.size() || (static_cast<unsigned char>(key[i]) & 0xc0) != 0x80)
                n = 1;
    }
    gString letter(key.data(), static_cast<unsigned>(n));
    if (n == 1)
        letter[0] = static_cast<char>(std::toupper(c));
    return letter;
}

// The anchor of a letter's headline: printable ASCII as it is, but for what a link's target
// or an attribute value would take as markup; any other byte in hex.
gString index_anchor(const gString& letter) {
    gString name("QL_SINDEXHDL_");
    for (char ch : letter) {
        const auto c = static_cast<unsigned char>(ch);
        if (c > 0x20 && c < 0x7f && !std::strchr("\"#%&'<>", ch)) {
            name += ch;
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "x%02X", c);
            name += hex;
        }
    }
    return name;
}

}  // namespace

void gWebbelput::make_index(const gTreeWalker<gHtmProcessor2>& walker) {
    if (!walker.style_sheet)
        throw gExcNoInfoAvail(Outbase::txt_no_style_sheet);
    // Keywords, titles and targets are the user's text.
    auto text = [](std::string_view t) {
        gString out;
        append_html_escaped(out, t);
        return out;
    };
    using R = index_record;
    // By keyword, then subentry; entries alike keep the order they came in.
    std::vector<const R*> order;
    order.reserve(index_.size());
    for (const R& r : index_)
        order.push_back(&r);
    std::stable_sort(order.begin(), order.end(), [](const R* a, const R* b) {
        const std::string_view ka = a->get(R::key), kb = b->get(R::key);
        return ka != kb ? ka < kb : a->get(R::sub) < b->get(R::sub);
    });
    // The entries of one keyword: [from, to).
    std::vector<std::pair<std::size_t, std::size_t>> keys;
    for (std::size_t i = 0; i < order.size(); ++i)
        if (i == 0 || order[i]->get(R::key) != order[i - 1]->get(R::key))
            keys.emplace_back(i, i + 1);
        else
            keys.back().second = i + 1;
    auto key_of = [&](const std::pair<std::size_t, std::size_t>& k) {
        const std::string_view v = order[k.first]->get(R::key);
        return gString(v.data(), static_cast<unsigned>(v.size()));
    };
    std::ostream& o = idx_;
    o << "<P >\n";
    gString letter;
    for (const auto& key : keys) {
        const gString first = index_letter(key_of(key));
        if (first != letter) {
            letter = first;
            o << "<A HREF=\"#" << index_anchor(letter) << "\">" << text(letter) << "</A>  ";
        }
    }
    o << "<HR>";
    gContextPath hdl;
    Outbase::parse_context_path("Intern.IndexHeadline", hdl);
    auto style = walker.style_sheet->find_style(hdl);
    letter.clear();
    for (const auto& key : keys) {
        const gString first = index_letter(key_of(key));
        if (first != letter) {
            letter = first;
            o << "<P><A NAME=\"" << index_anchor(letter) << "\"></A>";
            o << style->pre.text() << text(letter) << style->post.text();
        }
        const R& head = *order[key.first];
        if (key.second - key.first == 1) {
            const std::string_view sub = head.get(R::sub);
            o << "<P><A HREF=\"" << text(head.get(R::target)) << "\">"
              << text(head.get(R::keyword)) << (sub.empty() ? "" : "&nbsp;&nbsp;") << text(sub)
              << "</A>";
        } else {
            o << "<P>" << text(head.get(R::keyword));
            for (std::size_t i = key.first; i < key.second; ++i) {
                const R& r = *order[i];
                const std::string_view sub = r.get(R::sub);
                o << "<BR>&nbsp;&nbsp;&nbsp;<A HREF=\"" << text(r.get(R::target)) << "\">"
                  << text(sub) << (sub.empty() ? "" : "&nbsp;&nbsp;") << "["
                  << text(index_titles_[r.title]) << "]</A>";
            }
        }
    }
    o << idx_end_;
}

void gWebbelput::write_hid_mapping() {
    gPathstring path(htm_text("out_dir"));
    gPathstring name(gPathstring(top_text("atc_file", "")).file_name());
    name.cut_extension();
    name.set_extension("map");
    path.append(name);
    gOutStream out;
    out.open(path, gOutStream::overwrite, gOutStream::f_out | gOutStream::f_trunc);
    if (!out.is_open())
        return;
    auto line = [&out](int id, const gString& dest) {
        char num[24];
        std::snprintf(num, sizeof num, "0x%x", static_cast<unsigned>(id));
        std::string field(num);
        if (field.size() < 20)
            field.resize(20, ' ');
        out << field << ' ' << dest << '\n';
    };
    for (const auto& entry : help_ids) {
        gString stands_for;
        if (hid_aliases.find(entry.key, stands_for)) {
            gHmDest dest;
            if (!help_ids.find(stands_for, dest)) {
                Msg::log(Msg::error, Htm::msg_hidalias_no_bkmk, stands_for);
                continue;
            }
            if (!dest.url.empty())
                line(entry.value.id, dest.url);
        } else if (!entry.value.url.empty()) {
            line(entry.value.id, entry.value.url);
        }
    }
}

// ---- first pass

gHtmProcessor1::gHtmProcessor1(gWebbelput& out) : gOnlineProcessor(out) {}

bool gHtmProcessor1::process(W& w) {
    collect_bookmarks(w);
    collect_help_ids(w);
    select_units(w);
    split_pages(w);
    return true;
}

iterator gHtmProcessor1::split_section(gAtxTree& t, const iterator& before,
                                       const iterator& section) {
    cRef<gAtxSe> copy(new gAtxSe(**section));
    iterator ns;
    if (section.is_last_sibling()) {
        ns = t.append_child(section.parent(), copy);
    } else {
        iterator next = section;
        next.skip_children();
        ns = t.insert_before(next, copy);
    }
    if (section.has_children()) {
        iterator head = section;
        ++head;
        iterator nh = t.append_child(ns, cRef<gAtxSe>(new gAtxSe(**head)));
        Outbase::copy_subtrees(
            t, head, nh, [](const cRef<gAtxSe>& e) { return cRef<gAtxSe>(new gAtxSe(*e)); });
    }
    // One relink for the whole tail: moving it node by node made splitting quadratic.
    t.move_rest_to_end_of(ns, before);
    return ns;
}

void gHtmProcessor1::split_pages(W& w) {
    gAtxTree& t = *w.tree();
    int split_level = 2;
    convert_value(sub_setting("htm", "splitlevel"), split_level);

    iterator section = t.end();
    int count = 0;
    // Splitting copies no units or bookmarks: they are counted on the way.
    std::size_t units = 0, unit_bytes = 0, marks = 0, mark_bytes = 0;
    for (iterator it = t.begin(); it != t.end(); ++it) {
        const gAtxSe& e = **it;
        if (e.GetIndex() == Unit) {
            const std::size_t n = e.GetParm(6).size();
            units += n != 0;
            unit_bytes += n;
        } else if (e.GetIndex() == Bookmark) {
            const std::size_t n = e.GetParm(0).size();
            marks += n != 0;
            mark_bytes += n;
        }
        if (e.GetIndex() == Section) {
            section = it;
            count = 0;
        } else if (e.GetIndex() == Unit && section != t.end()) {
            ++count;
            if (count > 1) {
                if (has_s(e) && level_of(e) > split_level)
                    continue;
                // The unit comes again under its new section.
                const std::size_t n = e.GetParm(6).size();
                units -= n != 0;
                unit_bytes -= n;
                it = split_section(t, it, section);
                section = it;
                count = 0;
            } else if (!has_s(e) && !it.is_last_sibling()) {
                iterator next = it;
                next.skip_children();
                split_section(t, next, section);
            }
        }
    }

    // The tables are filled below at once: made to measure, they take no spare room.
    Htm::unit_table().reserve(units, unit_bytes);
    output->bookmark_targets.reserve(marks, mark_bytes);

    const gPathstring html_dir(htm_text("out_dir"));
    const gString out_base = gPathstring(w.outfile()).base_name();
    gString page_name;
    for (iterator it = t.begin(); it != t.end(); ++it) {
        gAtxSe& e = **it;
        if (e.GetIndex() == Section) {
            gPathstring path(html_dir);
            path.append(out_base + "_" + page_cnt.get_next_str());
            path.set_extension("htm");
            e.SetParm(1, path);
            page_name = page_link(path.file_name());
            iterator unit;
            if (t.SubtreeFind(Unit, unit, it))
                Htm::page_table().add(path, page_name, level_of(**unit), has_s(**unit));
            else
                Htm::page_table().add(path, page_name, 11, false);
        } else if (e.GetIndex() == Unit) {
            // A headline unit of the script carries no bookmark: nothing can link to it.
            if (!e.GetParm(6).empty())
                Htm::unit_table().add(e.GetParm(6), page_name + "#" + e.GetParm(6),
                                      level_of(e), has_s(e));
        } else if (e.GetIndex() == Bookmark) {
            const gString& name = e.GetParm(0);
            if (name.empty())
                continue;
            if (!output->bookmark_targets.insert(name, page_name + "#" + name))
                Msg::log(Msg::error, Htm::msg_repeated_bookmark, name,
                         Outbase::line_location(w.infile(), e.GetLineNo()));
        }
    }
}

// ---- second pass

gHtmProcessor2::gHtmProcessor2(gWebbelput& out) : gOnlineProcessor(out), current(&page) {}

// A walk that stopped early leaves its text as the direct writes did.
gHtmProcessor2::~gHtmProcessor2() { flush_queued(); }

gString gHtmProcessor2::page_file() { return page.name(); }

bool gHtmProcessor2::begin_doc(W&) {
    pending.clear();
    titles_.clear();
    return true;
}

bool gHtmProcessor2::end_doc(W&) { return true; }

void gHtmProcessor2::close_page() {
    flush_queued();
    if (page.is_open())
        page.close();
}

void gHtmProcessor2::flush_queued() {
    if (queued_to_)
        put(*queued_to_, queued_);
    queued_to_ = nullptr;
    queued_.clear();
}

gString& gHtmProcessor2::queue_for(std::ostream& to) {
    // Far beyond a page's usual size: a long page still goes out in parts.
    constexpr std::size_t limit = 1 << 16;
    if (queued_to_ != &to || queued_.size() >= limit)
        flush_queued();
    queued_to_ = &to;
    return queued_;
}

void gHtmProcessor2::queue(std::ostream& to, const gString& text) { queue_for(to) += text; }

bool gHtmProcessor2::process(W& w) {
    prepare_pass2(w);
    resolve_references(w);
    move_notes(w);
    place_prints(w);
    return true;
}

void gHtmProcessor2::write(gHtmSD& sd, W& w, const iterator& it, std::ostream& to) {
    gString text;
    sd.append_expanded(text, &pending, it, w.tree());
    queue(to, text);
}

void gHtmProcessor2::write_file_style(W& w, const iterator& it, bool start) {
    if (!w.style_sheet)
        throw gExcNoInfoAvail(Outbase::txt_no_style_sheet);
    const char* names[] = {"file.cnt", "file.idx"};
    std::ostream* streams[] = {&output->cnt(), &output->idx()};
    for (int i = 0; i < 2; ++i) {
        gContextPath p;
        Outbase::parse_context_path(names[i], p);
        auto style = w.style_sheet->find_style(p);
        gHtmSD sd = start ? style->pre : style->post;
        if (i == 1 && !start) {
            output->idx_end().clear();
            sd.append_expanded(output->idx_end(), &pending, it, w.tree());
            continue;
        }
        write(sd, w, it, *streams[i]);
    }
}

bool gHtmProcessor2::start_element(W& w, const iterator& it) {
    if (w.style_stack.empty() || !w.style_stack.back())
        throw gExcNoInfoAvail(Outbase::txt_no_style_def);
    // What the style's pre text gets in front and behind, written as one expansion without
    // copying the style's definition.
    const auto style = w.style_stack.back();
    cRef<gHtmSDE> before;
    gString after;
    // Running text is escaped straight into the element's text.
    std::optional<gAtxText> plain;
    bool with_pre = true;
    gAtxSe& e = **it;
    // Only a few elements need the page's file name, or the link to the page.
    auto file = [this] { return gString(gPathstring(page.name()).file_name()); };
    auto link = [&file] { return page_link(file()); };
    switch (e.GetIndex()) {
    case File:
        if (e.GetParm(0) == "ATC") {
            write_file_style(w, it, true);
            with_pre = false;
        }
        break;
    case Section: {
        close_page();
        const gString& path = e.GetParm(1);
        page.open(path, gOutStream::overwrite, gOutStream::f_out | gOutStream::f_trunc);
        current = &page;
        break;
    }
    case HdlToc: {
        const gString anchor = gString("QL_STOC") + output->anchor_cnt().get_next_str();
        queue(*current, "<A NAME=\"" + anchor + "\">");
        current = &output->cnt();
        // The page's name is the user's: a value, never parsed as a style definition.
        gHtmTag a(Htm::tag_types().get("a"), true, gString("HREF=\""));
        a.add_attribute(gHtmSDEText::of_value(link() + "#" + anchor));
        a.add_attribute(gHtmSDEText("\""));
        before = new gHtmSDETag(a);
        break;
    }
    case Xe:
        make_index_entries(w, it);
        break;
    case Macro: {
        const gString& name = e.GetParm(0);
        if (name == "cur_file")
            append_html_escaped(after, file());
        else if (name == "cur_date")
            append_html_escaped(after, now_text("%m/%d/%y"));
        else if (name == "cur_time")
            append_html_escaped(after, now_text("%H:%M:%S"));
        break;
    }
    case PlainText:
        plain = e.GetText();
        break;
    case Unit:
        output->unit_cnt().get_next();
        Qapp::progress.step(1);
        break;
    case Bookmark: {
        const gString& name = e.GetParm(0);
        const bool in_use = output->hm_create || !output->hm_file_list.empty();
        if (!e.GetParm(1).empty() && in_use) {
            if (auto* entry = output->help_ids.entry(name))
                entry->value.url = gString("\"") + link() + "#" + name + "\"";
        }
        break;
    }
    default:
        break;
    }
    gString& text = queue_for(*current);
    if (before)
        before->append_expanded(text, &pending, it, w.tree());
    if (with_pre)
        style->pre.append_expanded(text, &pending, it, w.tree());
    if (plain)
        append_html_escaped(text, *plain);
    else
        text += after;
    return true;
}

bool gHtmProcessor2::end_element(W& w, const iterator& it) {
    if (w.style_stack.empty() || !w.style_stack.back())
        throw gExcNoInfoAvail(Outbase::txt_no_style_def);
    const gHtmSD& post = w.style_stack.back()->post;
    gAtxSe& e = **it;
    if (e.GetIndex() == File && e.GetParm(0) == "ATC") {
        write_file_style(w, it, false);
        return true;
    }
    gString& text = queue_for(*current);
    post.append_expanded(text, &pending, it, w.tree());
    if (e.GetIndex() == HdlToc) {
        gHtmSDETag a(gHtmTag(Htm::tag_types().get("a"), false, gString()));
        a.append_expanded(text, &pending, it, w.tree());
        current = &page;
    }
    // A written page is read no more: its elements make room for the index and the pages
    // still to come. The headline texts kept are keyed by element, whose place a new one
    // may take.
    if (e.GetIndex() == Section) {
        titles_.clear();
        w.tree()->erase_children(it);
    }
    return true;
}

void gHtmProcessor2::make_index_entries(W& w, const iterator& it) {
    const gAtxSe& e = **it;
    if (e.GetParm(2).empty() && e.GetParm(4).empty())
        return;
    // The substitute mark is looked up only for an entry that shows it.
    auto s = [] { return top_text("indexsubst", "~"); };
    auto p = [&e](int n) {
        const gString& v = e.GetParm(n);
        return v.empty() ? gString() : v + " ";
    };
    gString title;
    gAtxTree& t = *w.tree();
    iterator unit;
    if (t.UpFind(Unit, unit, it)) {
        iterator hdl;
        if (t.RevFindFromTo(HdlToc, hdl, unit, it) || t.SubtreeFind(HdlToc, hdl, unit))
            title = index_title(w, hdl);
    }
    if (!e.GetParm(2).empty()) {
        const gString x = e.GetParm(1).empty() ? gString() : s() + " ";
        output->add_xe(e.GetParm(2), e.GetParm(0), p(1) + x + p(3) + p(4) + p(5), title);
    }
    if (!e.GetParm(4).empty()) {
        const bool before = !e.GetParm(1).empty() || !e.GetParm(2).empty() ||
                            !e.GetParm(3).empty();
        const gString y = before ? s() + " " : gString();
        output->add_xe(e.GetParm(4), e.GetParm(0), p(1) + p(2) + p(3) + y + p(5), title);
    }
}

gString gHtmProcessor2::index_title(W& w, const iterator& hdl) {
    gString title = titles_.get<gHtmStrProcessor>(w, hdl);
    title.wsp_rmright();  // the headline's own line end is no part of the title
    return title;
}

// ---- tree preparation of the second pass

void gHtmProcessor2::resolve_references(W& w) {
    gAtxTree& t = *w.tree();
    for (iterator it = t.begin(); it != t.end(); ++it) {
        gAtxSe& e = **it;
        gString target;
        if (e.GetIndex() == Cref) {
            const gString name = e.GetParm(1);
            if (output->bookmark_targets.find(name, target)) {
                e.SetParm(1, target);
            } else if (e.GetParm(0) != "void") {
                plain_internal(519, Htm::msg_ref_not_found.text + name);
                e.SetParm(0, gString("void"));
                e.SetParm(2, gString("void"));
                e.SetParm(1, gString("#") + name);
            }
        } else if (e.GetIndex() == Xe) {
            const gString name = e.GetParm(0);
            if (output->bookmark_targets.find(name, target))
                e.SetParm(0, target);
            else
                plain_internal(533, Htm::msg_ref_not_found.text + name);
        }
    }
}

void gHtmProcessor2::move_notes(W& w) {
    gAtxTree& t = *w.tree();
    iterator unit = t.end();
    iterator section = t.end();
    int foot_cnt = 0;
    int end_cnt = 0;
    for (iterator it = t.begin(); it != t.end(); ++it) {
        gAtxSe& e = **it;
        const gAtxSym sym = e.GetIndex();
        if (sym == Unit) {
            unit = it;
            foot_cnt = 0;
            continue;
        }
        if (sym == Section) {
            section = it;
            end_cnt = 0;
            continue;
        }
        if ((sym != Footnote && sym != Endnote) || !e.GetParm(0).empty())
            continue;
        const bool foot = sym == Footnote;
        iterator home = foot ? unit : section;
        if (home == t.end()) {
            Msg::log(Msg::error) << Baslen::txt_internal_error_head << "webbel\\webbel("
                                 << (foot ? 612 : 670) << ")"
                                 << "Cannot find unit or section for "
                                    "annotation/footnote/endnote."
                                 << std::endl;
            if (it == t.begin()) {
                t.erase(it);
                it = t.begin();
                if (it == t.end())
                    break;
                --it;  // counted on again by the loop
            } else {
                iterator gone = it;
                --it;
                t.erase(gone);
            }
            continue;
        }
        const gString n(std::to_string(foot ? ++foot_cnt : ++end_cnt));
        const gString kind(foot ? "autof" : "autoe");
        const gString note_anchor = gString(foot ? "QL_SFOOT" : "QL_SEND") + n;
        const gString ret_anchor = gString(foot ? "QL_SFOOTRET" : "QL_SENDRET") + n;
        const int line = e.GetLineNo();
        cRef<gAtxSe> bm = element(Bookmark, line);
        bm->SetParm(0, note_anchor);
        t.prepend_child(it, bm);
        iterator tb;
        if (!t.SubtreeFind(TextBlock, tb, it))
            tb = t.prepend_child(it, element(TextBlock, line));
        t.append_child(tb, cref(kind, gString("#") + ret_anchor, line));
        e.SetParm(0, n);
        iterator c = t.wrap(it, cref(kind, gString("#") + note_anchor, line));
        iterator f = c;
        ++f;
        t.move_to_end_of(home, f);
        iterator ntb = t.prepend_child(c, element(TextBlock, line));
        cRef<gAtxSe> num(new gAtxSe(PlainText, n, line));
        t.prepend_child(ntb, num);
        cRef<gAtxSe> ret = element(Bookmark, line);
        ret->SetParm(0, ret_anchor);
        t.insert_before(c, ret);
        it = c;
    }
}

void gHtmProcessor2::place_prints(W& w) {
    gAtxTree& t = *w.tree();
    iterator head = t.begin();
    if (head == t.end())
        return;
    iterator from = head;
    bool first = (*head)->GetIndex() == BSectHead;
    while (first || t.FindNext(BSectHead, head, from)) {
        first = false;
        std::vector<iterator> children;
        if (head.has_children()) {
            iterator c = head;
            ++c;
            for (;;) {
                children.push_back(c);
                if (c.is_last_sibling())
                    break;
                c.skip_children();
            }
        }
        iterator after = head;
        for (const iterator& c : children) {
            const gAtxSym sym = (*c)->GetIndex();
            const gString side = (*c)->GetParm(0);
            if (sym == Headprint && side == "left") {
                after = move_after(t, c, after);
            } else if (sym == Footprint && side == "left") {
                t.move_to_end_of(head.parent(), c);
            } else if ((sym == Headprint || sym == Footprint) && side == "right") {
                t.erase(c);
            }
        }
        from = head;
    }
}
