#include "core/cmodule.h"

#include <sys/stat.h>

#include <iostream>
#include <list>
#include <typeinfo>

#include "cmodload.h"
#include "core/crepo.h"
#include "platform/dynlib.h"
#include "platform/heldfolder.h"
#include "platform/process.h"

namespace {

// The modules that load() made itself; it owns them.
std::list<cRef<cModule>>& module_list() {
    cGetRepositories();  // the repositories must outlive the modules that hold entries there
    static std::list<cRef<cModule>> modules;
    return modules;
}

unsigned module_number = 0;

cRepositoryList* module_repository() { return cRepoImpl::get(typeid(cModule)); }

bool ends_with_nocase(const std::string& s, const char* tail, std::string::size_type n) {
    if (s.size() <= n)
        return false;
    for (std::string::size_type i = 0; i < n; ++i) {
        char a = s[s.size() - n + i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (a != tail[i])
            return false;
    }
    return true;
}

// A module is named, never located: a name that could lead out of the program's folders is
// refused.
bool is_bare_name(const std::string& name) {
    return !name.empty() && name.find_first_of("/\\:") == std::string::npos &&
           name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

bool file_exists(const std::string& path) {
    struct stat st;
    return platform::stat_at(path, st) == 0 && S_ISREG(st.st_mode);
}

// Saves the loading state of an outer load and puts it back on every way out.
class LoadScope {
public:
    explicit LoadScope(const std::string& basename)
        : saved_record_(cur_load_record), saved_basename_(cur_load_basename) {
        record_.outer = cur_load_record;
        cur_load_record = &record_;
        cur_load_basename = &basename;
    }
    ~LoadScope() {
        cur_load_record = saved_record_;
        cur_load_basename = saved_basename_;
    }
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;
    cLoadRecord& record() { return record_; }

private:
    cLoadRecord record_;
    cLoadRecord* saved_record_;
    const std::string* saved_basename_;
};

}  // namespace

cModule::cModule(const std::string& name, const std::string& comment, bool fixed)
    : name_(name),
      comment_(comment),
      basename_(cur_load_basename ? *cur_load_basename : std::string()),
      usecnt_(fixed ? -1 : 0) {
    cRepoImpl::create(module_repository(), name_, this, typeid(cModule), typeid(cModule),
                      comment_);
}

// Entries that name this module as theirs can outlive it: a freed library may stay mapped
// (another user holds it, or the loader keeps it for good) with its registrations in place.
// They fall back to the main module.
cModule::~cModule() {
    cRepositoryEntry* e = cRepoImpl::lookup(module_repository(), name_);
    if (e && e->ptr == this)
        cRepoImpl::release(e);
    cRepositories& all = cGetRepositories();
    for (auto it = all.begin(); it != all.end(); ++it)
        for (cRepositoryEntry* r = cRepoImpl::begin(&it->value); r; r = cRepoImpl::next(r))
            if (r->module == this)
                r->module = nullptr;
}

cModule::cModule(const cModule&) = default;
cModule& cModule::operator=(const cModule&) = default;

cModule* cModule::load(const std::string& name) {
    if (name.empty())
        return nullptr;
    cGetMainModule();
    std::string base = name;
    if (ends_with_nocase(base, ".dll", 4))
        base.resize(base.size() - 4);
    if (!is_bare_name(base)) {
        std::cerr << "Invalid module name: " << name << std::endl;
        return nullptr;
    }

    cRepositoryList* modules = module_repository();
    for (cRepositoryEntry* e = cRepoImpl::begin(modules); e; e = cRepoImpl::next(e)) {
        auto* m = static_cast<cModule*>(e->ptr);
        if (m && (m->basename_ == base || m->name_ == base)) {
            if (m->loadcnt_ > 0)
                ++m->loadcnt_;
            return m;
        }
    }

    LoadScope scope(base);
    void* handle = nullptr;
    const std::string dir = platform::program_dir();
    if (!dir.empty()) {
        for (const char* sub : {"/", "/modules/"}) {
            std::string path = dir + sub + "lib" + base + ".so";
            std::string why;
            handle = platform::dynlib_open(path, &why);
            if (handle)
                break;
            if (file_exists(path))
                std::cerr << "Cannot load module " << path << ": " << why << std::endl;
        }
    }
    if (!handle)
        return nullptr;

    if (auto setup = reinterpret_cast<void (*)()>(platform::dynlib_symbol(handle, "orvantaSetup")))
        setup();

    cModule* result = nullptr;
    for (cRepositoryEntry* e : scope.record().entries) {
        if (e->type && *e->type == typeid(cModule)) {
            auto* m = static_cast<cModule*>(e->ptr);
            m->handle_ = handle;
            m->loadcnt_ = 1;
            if (!result)
                result = m;
        }
    }
    if (!result) {
        result = new cModule(base, std::string(), false);
        result->handle_ = handle;
        result->loadcnt_ = 1;
        result->id_ = ++module_number;
        module_list().emplace_back(result);
    }
    for (cRepositoryEntry* e : scope.record().entries)
        e->module = result;
    return result;
}

// A load count of 0 means the library was given back already (its module object lives on
// only because the library stayed mapped); freeing it again could drop another user's hold.
bool cModule::unload() {
    if (loadcnt_ <= 0 || usecnt_ != 0)
        return false;
    if (--loadcnt_ != 0)
        return false;
    // Releasing the list's references may delete this module: nothing of it is used after.
    void* handle = handle_;
    auto& list = module_list();
    for (auto it = list.begin(); it != list.end();) {
        if ((*it)->handle_ == handle)
            it = list.erase(it);
        else
            ++it;
    }
    platform::dynlib_close(handle);
    return true;
}

cModule* cGetMainModule() {
    static cModule main_module("orvanta", "orvanta main module", false);
    return &main_module;
}
