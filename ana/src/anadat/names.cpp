#include "ana/names.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <unordered_map>

#include "ana/setting.h"
#include "baslen/gexception.h"
#include "baslen/messages.h"
#include "baslen/msg.h"
#include "baslen/qapp.h"
#include "baslen/srcfile.h"
#include "core/cobj.h"
#include "core/cvop.h"

gCounter g_bookmark_counter;

namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Freed gPString objects of one thread, ready for the next. The sanitizers see every object
// come and go instead, so that a use after free is still found.
#if defined(__SANITIZE_ADDRESS__)
constexpr int pstring_keep = 0;
#else
constexpr int pstring_keep = 4096;
#endif

// Plain data, so that a thread reaches its store without a guarded initialisation; the
// owner below frees what is left when the thread ends.
struct PStringStore {
    struct Node {
        Node* next;
    };
    Node* head = nullptr;
    int count = 0;
};

// Set once the thread's store is gone (objects may still die later, in static destructors).
thread_local bool t_store_gone = false;
thread_local PStringStore t_store;

struct PStringStoreOwner {
    bool armed = false;
    ~PStringStoreOwner();
};

// Made with the first object kept, to free the store when the thread ends.
thread_local PStringStoreOwner t_store_owner;

PStringStoreOwner::~PStringStoreOwner() {
    t_store_gone = true;
    while (t_store.head) {
        PStringStore::Node* n = t_store.head;
        t_store.head = n->next;
        ::operator delete(n);
    }
    t_store.count = 0;
}

}  // namespace

void* gPString::operator new(std::size_t size) {
    if (size == sizeof(gPString) && !t_store_gone && t_store.head) {
        PStringStore::Node* n = t_store.head;
        t_store.head = n->next;
        --t_store.count;
        return n;
    }
    return ::operator new(size);
}

void gPString::operator delete(void* p, std::size_t size) noexcept {
    if (p && size == sizeof(gPString) && !t_store_gone && t_store.count < pstring_keep) {
        if (!t_store.head)
            t_store_owner.armed = true;
        auto* n = static_cast<PStringStore::Node*>(p);
        n->next = t_store.head;
        t_store.head = n;
        ++t_store.count;
        return;
    }
    ::operator delete(p);
}

gString make_bookmark(const gString& name) {
    gString text(name.substr(0, 23));
    text.toupper();
    for (char& c : text)
        if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '_')
            c = '_';
    gString result("QL_A");
    result += text;
    result += '_';
    result += g_bookmark_counter.get_next_str();
    return result;
}

bool is_valid_name(const gString& name) {
    if (name.empty() || name.size() > 35 || !is_ascii_letter(name[0]))
        return false;
    for (char c : name)
        if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '_')
            return false;
    return true;
}

gPString& gPString::escape_atx() {
    escape(",>}@\\", '\\');
    return *this;
}

gString atx_escape(const gString& text) {
    gPString s(text);
    s.escape_atx();
    return s;
}

gString atx_code_escape(const gString& text) {
    gString s(text);
    s.escape(",>{}@\\", '\\');
    return s;
}

gString atx_written_escape(const gString& text) {
    // A loop of its own: find_first_of looks each character up in the set by a call.
    bool brace = false;
    for (const char c : text)
        brace = brace || c == '{' || c == '}';
    if (!brace && (text.empty() || text.back() != '\\'))
        return text;
    gString s;
    s.reserve(text.size() + 4);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            s += c;
            s += text[++i];
            continue;
        }
        // So is a backslash that has nothing after it, lest it take the next piece's.
        if (c == '{' || c == '}' || c == '\\')
            s += '\\';
        s += c;
    }
    return s;
}

namespace {

struct SettingsCache {
    struct Members {
        // Holds the map, so that no other object takes its address while it is a key.
        cRef<cObj> holder;
        std::unordered_map<std::string, cRef<cObj>> by_key;
    };
    std::unordered_map<const cObj*, Members> maps;
};

thread_local SettingsCache* t_settings = nullptr;

cRef<cObj> root_member(const cObj& root, const std::string& key) {
    cRef<cObj> value = root / key;
    return cat::is_void(value) ? cRef<cObj>() : value;
}

template <class Lookup>
cRef<cObj> kept(const cObj* map, const cRef<cObj>& holder, const std::string& key,
                Lookup&& lookup) {
    SettingsCache::Members& members = t_settings->maps[map];
    if (!members.holder)
        members.holder = holder;
    auto it = members.by_key.find(key);
    if (it == members.by_key.end())
        it = members.by_key.emplace(key, lookup()).first;
    return it->second;
}

cRef<cObj> unitconfig_type(const gString& unittype) {
    return kept_member(kept_member(Qapp::options, "unitconfig"), unittype);
}

}  // namespace

gSettingsScope::gSettingsScope() : outermost_(t_settings == nullptr) {
    if (outermost_)
        t_settings = new SettingsCache;
}

gSettingsScope::~gSettingsScope() {
    if (outermost_) {
        delete t_settings;
        t_settings = nullptr;
    }
}

cRef<cObj> kept_member(const cRef<cObj>& map, const std::string& key) {
    if (!t_settings || !map)
        return setting_member(map, key);
    return kept(map.get(), map, key, [&] { return setting_member(map, key); });
}

cRef<cObj> kept_member(const cObj& root, const std::string& key) {
    if (!t_settings)
        return root_member(root, key);
    return kept(&root, cRef<cObj>(), key, [&] { return root_member(root, key); });
}

bool unitconfig_code(const gString& unittype, const gString& subentry, int& code) {
    if (unittype.empty() || subentry.empty())
        return false;
    return setting_value(kept_member(unitconfig_type(unittype), subentry), code);
}

gVerbatimSubentries::gVerbatimSubentries(const gString& unittype)
    : typed_(!unittype.empty()), type_map_(typed_ ? unitconfig_type(unittype) : cRef<cObj>()) {}

bool gVerbatimSubentries::operator()(const gString& subentry) const {
    int code = 0;
    return typed_ && !subentry.empty() && setting_value(kept_member(type_map_, subentry), code) &&
           unitconfig_verbatim(code);
}

bool subentry_flag(const gString& unittype, const gString& subentry, int mode) {
    int code = 0;
    if (!unitconfig_code(unittype, subentry, code))
        return false;
    switch (mode) {
    case 100: return unitconfig_fill_out(code);
    case 10: return unitconfig_automatic(code);
    case 1: return unitconfig_verbatim(code);
    default: return false;
    }
}

bool is_automatic_subentry(const gString& unittype, const gString& subentry) {
    return subentry_flag(unittype, subentry, 10);
}

bool is_verbatim_subentry(const gString& unittype, const gString& subentry) {
    return subentry_flag(unittype, subentry, 1);
}

void gCitation::read_text() {
    if (status == read_complete)
        return;
    gSrcFile file{gPathstring(path)};
    std::unique_ptr<FILE, int (*)(FILE*)> f(file.open_read_text(), &std::fclose);
    if (!f) {
        Msg::log(Msg::error, Baslen::msg_cannot_read, gSrcFile::failed_read(path, errno));
        return;
    }
    text.clear();
    unsigned line = 1;
    bool stopped = false;
    int c;
    for (unsigned long n = 1; (c = std::getc(f.get())) != EOF; ++n) {
        if (n % 65536 == 0 && Qapp::user_break)
            throw gExcUserBreak();
        if (line < first) {
            if (line > last) {
                stopped = true;
                break;
            }
        } else if (line > last) {
            stopped = true;
            break;
        } else {
            text += static_cast<char>(c);
        }
        if (c == '\n')
            ++line;
    }
    if (!stopped && std::ferror(f.get())) {
        Msg::log(Msg::error, Baslen::msg_cannot_read, gSrcFile::failed_read(path, errno));
        text.clear();
        return;
    }
    status = stopped ? read_complete : read_cut_short;
}
