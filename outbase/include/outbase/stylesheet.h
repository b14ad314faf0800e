// Style sheets: the format style of every structural element in every context a
// transformation script names, stored as a tree of sheets that mirrors the context paths
// read from the element outwards, and looked up by the context path of an element.
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "baslen/gstring.h"
#include "baslen/msg.h"
#include "core/cref.h"
#include "outbase/ctxpath.h"
#include "outbase/outmsg.h"

// What the script reader fills without knowing the target's format style.
class gStyleSheetBase : public cShared {
public:
    gStyleSheetBase() = default;
    gStyleSheetBase(const gStyleSheetBase&) = delete;
    gStyleSheetBase& operator=(const gStyleSheetBase&) = delete;

    virtual void add_style(const gString& context, const gString& pre, const gString& post,
                           const gString& file, int line, bool process_children);
    // One definition for several contexts: a style for each, as add_style gives.
    virtual void add_styles(const std::vector<gString>& contexts, const gString& pre,
                            const gString& post, const gString& file, int line,
                            bool process_children);
    virtual ~gStyleSheetBase();

    // Reads a transformation script and adds its entries. False when the parse failed.
    // Throws gExcFatalErr after reporting a fatal error; a break or the error maximum
    // passes on.
    bool read_script(const gString& file);

protected:
    // The path of the last top-level look-up, named by the message of a failed one.
    static gContextPath& saved_path();
};

// The format style of one script definition. A style definition type SD is built from
// (text, file, line), or from (text, file, line, is_post) when it needs to know which side
// it is; SD() is the empty definition.
template <class SD>
class gFmtStyle : public cShared {
public:
    gFmtStyle() : pre(), post(), process_children(true), line(0) {}
    gFmtStyle(const gString& pre_text, const gString& post_text, const gString& file,
              int script_line, bool children)
        : pre(make(pre_text, file, script_line, false)),
          post(make(post_text, file, script_line, true)),
          process_children(children),
          line(script_line) {}
    // A style of its own: a definition that shares its elements when copied is cloned.
    gFmtStyle(const gFmtStyle& other)
        : cShared(),
          pre(copy(other.pre)),
          post(copy(other.post)),
          process_children(other.process_children),
          line(other.line) {}
    gFmtStyle& operator=(const gFmtStyle&) = delete;

    SD pre;
    SD post;
    bool process_children;
    int line;

private:
    static SD copy(const SD& sd) {
        if constexpr (requires { { sd.clone() } -> std::same_as<SD>; })
            return sd.clone();
        else
            return SD(sd);
    }
    static SD parse(const gString& text, const gString& file, int l, bool is_post) {
        if constexpr (std::is_constructible_v<SD, const gString&, const gString&, int, bool>)
            return SD(text, file, l, is_post);
        else
            return SD(text, file, l);
    }
    // A type whose parse depends on nothing but the text (file and line only place its
    // reports) says so with text_decides_parse: a text parsed without a report is not parsed
    // again, its definition is copied. A text that gave a report is parsed every time, so
    // that it reports again.
    static SD make(const gString& text, const gString& file, int l, bool is_post) {
        if constexpr (requires { SD::text_decides_parse; }) {
            if (!text.empty()) {
                std::string key(1, is_post ? 'b' : 'a');
                key += text;
                Known& known = known_definitions();
                {
                    const std::lock_guard<std::mutex> hold(known.lock);
                    const auto it = known.by_text.find(key);
                    if (it != known.by_text.end())
                        return copy(*it->second);
                }
                const unsigned long reports = Msg::log.reports();
                std::unique_ptr<SD> sd(new SD(parse(text, file, l, is_post)));
                if (Msg::log.reports() != reports)
                    return copy(*sd);
                const std::lock_guard<std::mutex> hold(known.lock);
                // Bounded for a process that reads many scripts.
                if (known.by_text.size() >= 4096)
                    known.by_text.clear();
                return copy(*known.by_text.emplace(std::move(key), std::move(sd)).first->second);
            }
        }
        return parse(text, file, l, is_post);
    }
    struct Known {
        std::mutex lock;
        std::unordered_map<std::string, std::unique_ptr<SD>> by_text;
    };
    // Kept to the end of the process: nothing to take apart at exit.
    static Known& known_definitions() {
        static Known* known = new Known;
        return *known;
    }
};

template <class S>
class gStyleSheet;

// One structural element at one node of the sheet tree: its sheets by modifier (the empty
// modifier: none) and the style of the element without modifier there.
template <class S>
class gModifierMap : public cShared, public std::map<gString, cRef<gStyleSheet<S>>> {
public:
    bool add_path(gContextPath& path, cRef<S> new_style);

    cRef<S> style;
};

template <class S>
class gStyleSheet : public gStyleSheetBase, public std::map<gAtxSym, cRef<gModifierMap<S>>> {
public:
    gStyleSheet() : parent(nullptr) {}

    void add_style(const gString& context, const gString& pre, const gString& post,
                   const gString& file, int line, bool process_children) override;
    // Parses the definition once for all the contexts when that parse reports nothing; the
    // other contexts get copies, as a parse of their own would have given.
    void add_styles(const std::vector<gString>& contexts, const gString& pre,
                    const gString& post, const gString& file, int line,
                    bool process_children) override;
    ~gStyleSheet() override = default;
    virtual cRef<S> default_style(const gContextPath& path, const gContextPath& saved);

    // The style for an element; a new empty style, after a report, when nothing matches.
    cRef<S> find_style(const gContextPath& path);
    cRef<S> find_style_ref(gContextPath& path, bool top);

    bool add_path(gContextPath& path, cRef<S> style, gModifierMap<S>* parent_map);
    void replace_default(const cRef<S>& old_style, const cRef<S>& new_style);

    cRef<S> default_;
    gModifierMap<S>* parent;

    // find_style for a walk over a sheet that no one changes meanwhile: an element whose
    // symbol the sheet names in no context of ancestors gets its style without the path.
    class symbol_cache {
    public:
        cRef<S> find(gStyleSheet& sheet, const gContextPath& path);
        void clear() { sheet_ = nullptr; }

    private:
        enum class kind : unsigned char { unknown, whole_path, sheet_default, by_modifier };
        struct entry {
            kind how = kind::unknown;
            const gModifierMap<S>* modifiers = nullptr;
            // The sheet of the element without modifier, the one of every modifier not named.
            gStyleSheet* plain = nullptr;
        };
        gStyleSheet* sheet_ = nullptr;
        std::array<entry, EmptySeClass + 1> entries_;
    };

private:
    void add_context(const gString& context, const cRef<S>& style);
    // Takes path apart from its end; whole is the path as it was asked for.
    cRef<S> look_up(gContextPath& path, const gContextPath& whole, bool top = true);
    // The same search over the first n elements of path, which stays as it is.
    cRef<S> look_up_first(const gContextPath& path, std::size_t n);
};

template <class S>
void gStyleSheet<S>::add_style(const gString& context, const gString& pre, const gString& post,
                               const gString& file, int line, bool process_children) {
    add_context(context, cRef<S>(new S(pre, post, file, line, process_children)));
}

template <class S>
void gStyleSheet<S>::add_styles(const std::vector<gString>& contexts, const gString& pre,
                                const gString& post, const gString& file, int line,
                                bool process_children) {
    cRef<S> first;
    bool quiet = false;
    for (const gString& context : contexts) {
        if (quiet) {
            add_context(context, cRef<S>(new S(*first)));
            continue;
        }
        const unsigned long reports = Msg::log.reports();
        cRef<S> style(new S(pre, post, file, line, process_children));
        if (!first) {
            first = style;
            quiet = Msg::log.reports() == reports;
        }
        add_context(context, style);
    }
}

template <class S>
void gStyleSheet<S>::add_context(const gString& context, const cRef<S>& style) {
    gContextPath path;
    Outbase::parse_context_path(context, path);
    path.remove_empty_classes();
    add_path(path, style, nullptr);
}

template <class S>
bool gStyleSheet<S>::add_path(gContextPath& path, cRef<S> style, gModifierMap<S>* parent_map) {
    if (path.empty()) {
        Msg::log(Msg::error, Outbase::msg_empty_context);
        return false;
    }
    const gContextPath::element& e = path.last();
    if (e.first == EmptySeClass) {
        if (e.second.empty() && parent_map) {
            for (auto& entry : *parent_map)
                entry.second->replace_default(parent_map->style, style);
            parent_map->style = style;
        }
        replace_default(default_, style);
        return true;
    }
    cRef<gModifierMap<S>>& m = (*this)[e.first];
    if (!m) {
        m = new gModifierMap<S>;
        if (parent_map)
            m->style = parent_map->style;
    }
    cRef<gModifierMap<S>> held(m);
    return held->add_path(path, style);
}

template <class S>
bool gModifierMap<S>::add_path(gContextPath& path, cRef<S> new_style) {
    if (path.empty()) {
        Msg::log(Msg::error, Outbase::msg_empty_context);
        return false;
    }
    gString key = path.last().second;
    if (path.size() == 1) {
        path.remove_last();
        path.append(EmptySeClass, key);
    } else {
        path.remove_last();
    }
    cRef<gStyleSheet<S>>& c = (*this)[key];
    if (!c) {
        c = new gStyleSheet<S>;
        c->default_ = style;
        c->parent = this;
    }
    cRef<gStyleSheet<S>> held(c);
    return held->add_path(path, new_style, this);
}

template <class S>
void gStyleSheet<S>::replace_default(const cRef<S>& old_style, const cRef<S>& new_style) {
    if (default_.get() != old_style.get())
        return;
    // old_style may be default_ itself: keep the object while the subtree compares with it.
    cRef<S> old(old_style);
    default_ = new_style;
    for (auto& m : *this)
        for (auto& c : *m.second)
            c.second->replace_default(old, new_style);
}

template <class S>
cRef<S> gStyleSheet<S>::find_style(const gContextPath& path) {
    // A walk looks up every element it visits: no working copy of the path.
    return look_up_first(path, path.size());
}

template <class S>
cRef<S> gStyleSheet<S>::symbol_cache::find(gStyleSheet& sheet, const gContextPath& path) {
    if (&sheet != sheet_) {
        sheet_ = &sheet;
        entries_.fill(entry());
    }
    if (path.empty())
        return sheet.find_style(path);
    const gContextPath::element& e = path[path.size() - 1];
    const auto sym = static_cast<std::size_t>(e.first);
    if (sym >= entries_.size())
        return sheet.find_style(path);
    entry& x = entries_[sym];
    if (x.how == kind::unknown) {
        // The same steps as look_up_first takes: with no sheet below the element's own, the
        // search ends at that sheet's default whatever the ancestors are.
        auto m = sheet.find(e.first);
        if (m == sheet.end()) {
            x.how = kind::sheet_default;
        } else {
            const gModifierMap<S>& mods = *m->second;
            const bool flat = mods.find(gString()) != mods.end() &&
                              std::all_of(mods.begin(), mods.end(), [](const auto& c) {
                                  return c.second && c.second->empty();
                              });
            x.how = flat ? kind::by_modifier : kind::whole_path;
            if (flat) {
                x.plain = mods.find(gString())->second.get();
                if (mods.size() > 1)
                    x.modifiers = &mods;
            }
        }
    }
    switch (x.how) {
    case kind::sheet_default:
        return sheet.default_style(path, path);
    case kind::by_modifier: {
        if (x.modifiers && !e.second.empty()) {
            auto c = x.modifiers->find(e.second);
            if (c != x.modifiers->end())
                return c->second->default_style(path, path);
        }
        return x.plain->default_style(path, path);
    }
    case kind::unknown:
    case kind::whole_path:
        break;
    }
    return sheet.find_style(path);
}

template <class S>
cRef<S> gStyleSheet<S>::look_up_first(const gContextPath& path, std::size_t n) {
    gStyleSheet<S>* t = this;
    bool top = true;
    for (;; --n) {
        if (n == 0) {
            if (top)
                Msg::log(Msg::error, Outbase::msg_empty_context);
            return t->default_style(path, path);
        }
        const gContextPath::element& e = path[n - 1];
        auto m = t->find(e.first);
        if (m == t->end()) {
            if (top)
                return t->default_style(path, path);
            continue;
        }
        auto c = m->second->find(e.second);
        if (c == m->second->end())
            c = m->second->find(gString());
        if (c != m->second->end())
            t = c->second.get();
        top = false;
    }
}

template <class S>
cRef<S> gStyleSheet<S>::find_style_ref(gContextPath& path, bool top) {
    if (!top)
        return look_up(path, saved_path(), false);
    saved_path() = path;
    return look_up(path, saved_path());
}

template <class S>
cRef<S> gStyleSheet<S>::look_up(gContextPath& path, const gContextPath& whole, bool top) {
    gStyleSheet<S>* t = this;
    for (;;) {
        if (path.empty()) {
            if (top)
                Msg::log(Msg::error, Outbase::msg_empty_context);
            return t->default_style(path, whole);
        }
        const gContextPath::element& e = path.last();
        auto m = t->find(e.first);
        if (m == t->end()) {
            if (top)
                return t->default_style(path, whole);
            path.remove_last();
            continue;
        }
        auto c = m->second->find(e.second);
        if (c == m->second->end())
            c = m->second->find(gString());
        if (c != m->second->end())
            t = c->second.get();
        path.remove_last();
        top = false;
    }
}

template <class S>
cRef<S> gStyleSheet<S>::default_style(const gContextPath&, const gContextPath& saved) {
    if (default_)
        return default_;
    // A look-up without any element names none rather than failing on the empty path.
    gString name = saved.empty() ? gString() : Outbase::element_text(saved.last());
    Msg::log(Msg::error, Outbase::msg_no_style_def, name);
    return cRef<S>(new S);
}
