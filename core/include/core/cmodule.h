// Modules: shared libraries loaded by name at run time, with the repository entries that they
// register while they are loaded.
#pragma once

#include <string>

#include "core/cref.h"

class cModule : public cShared {
public:
    // Registers the module in the repository of cModule under name; a taken name is reported
    // there and leaves this module unregistered. fixed: not use-counted.
    cModule(const std::string& name, const std::string& comment = std::string(),
            bool fixed = false);
    // Releases the repository entry of its name only when that entry is this module's.
    ~cModule();
    // Copies the strings, handle, counts and id; registers nothing.
    cModule(const cModule& other);
    cModule& operator=(const cModule& other);

    // The module of a bare name (no folder, no ".."; a ".dll" ending is ignored), loaded as
    // lib<name>.so from the program's folder or its modules/ folder; null when there is none.
    // A module already known by name or base name is returned again, its load count raised.
    static cModule* load(const std::string& name);
    // Drops one load; the last one frees the library. False while the module is in use, still
    // loaded by others, or not loaded by load().
    bool unload();

    const std::string& name() const { return name_; }
    const std::string& comment() const { return comment_; }
    const std::string& basename() const { return basename_; }
    void* handle() const { return handle_; }
    int usage() const { return usecnt_; }
    int loadcount() const { return loadcnt_; }
    unsigned id() const { return id_; }
    bool canunload() const { return loadcnt_ >= 0 && usecnt_ == 0; }
    void inc_use_cnt() {
        if (usecnt_ >= 0)
            ++usecnt_;
    }
    void dec_use_cnt() {
        if (usecnt_ > 0)
            --usecnt_;
    }

private:
    std::string name_;
    std::string comment_;
    std::string basename_;
    void* handle_ = nullptr;
    int usecnt_;
    int loadcnt_ = -1;
    unsigned id_ = 0;
};

// Holds one use of a module while it lives.
class cModuleUse {
public:
    explicit cModuleUse(cModule* m) : module_(m) { inc(); }
    explicit cModuleUse(cModule& m) : module_(&m) { inc(); }
    cModuleUse(const cModuleUse& other) : module_(other.module_) { inc(); }
    ~cModuleUse() { dec(); }
    cModuleUse& operator=(const cModuleUse& other) {
        if (this != &other) {
            dec();
            module_ = other.module_;
            inc();
        }
        return *this;
    }
    void inc() {
        if (module_)
            module_->inc_use_cnt();
    }
    void dec() {
        if (module_)
            module_->dec_use_cnt();
    }
    cModule* module() const { return module_; }

private:
    cModule* module_;
};

// The module that stands for the program itself: "orvanta", never unloaded.
cModule* cGetMainModule();
