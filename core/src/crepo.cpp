/*
 * Keeps named entries in one list per type and loads modules on demand to find entries that are
 * not there yet. A name may have the form key:module, where the part before the colon is the key
 * in the list and the rest names a module to load. Entries created during a load are noted in the
 * current load record and leave it again when they are destroyed. Lists are walked with entry
 * pointers, and null marks either end.
 */
#include "core/crepo.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "cmodload.h"
#include "core/cmodule.h"

cLoadRecord* cur_load_record = nullptr;
const std::string* cur_load_basename = nullptr;

namespace {
std::string readable_type_name(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

// \"shape:geo\" gives \"shape\"; without a colon the find result is npos and the whole name is the
// key.
std::string key_of(const std::string& name) { return name.substr(0, name.find(':')); }
}  // namespace

cRepositoryEntry::cRepositoryEntry(const std::string& name)
    : cHashNode<std::string, cRepositoryEntry>(name) {
    if (cur_load_record)
        cur_load_record->entries.push_back(this);
}

// An entry that goes away while a load is in progress leaves the load records too.
cRepositoryEntry::~cRepositoryEntry() {
    for (cLoadRecord* r = cur_load_record; r; r = r->outer) {
        auto& v = r->entries;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
}

cRepositories& cGetRepositories() {
    // As a local static it is constructed on the first call, so static objects of other source
    // files can register entries during their own construction.
    static cRepositories repositories;
    return repositories;
}

cRepositoryList* cRepoImpl::get(const std::type_info& type) {
    return &cGetRepositories().insert(std::string(type.name()))->value;
}

cRepositoryEntry* cRepoImpl::create(cRepositoryList* list, const std::string& name, void* ptr,
                                    const std::type_info& type,
                                    const std::type_info& derivedtype,
                                    const std::string& comment) {
    if (!list)
        return nullptr;
    // The first entry under a name stays; a second one is reported and the caller gets null.
    if (cRepositoryEntry* old = list->find(name)) {
        std::cerr << "error: repository entry already defined:" << name << ":type '"
                  << readable_type_name(type) << "'" << ":comment '" << comment << "'"
                  << " old '" << old->comment << "'" << std::endl;
        return nullptr;
    }
    cRepositoryEntry* e = list->insert(name);
    e->ptr = ptr;
    e->type = &type;
    e->derivedtype = &derivedtype;
    e->comment = comment;
    return e;
}

void cRepoImpl::release(cRepositoryEntry* entry) {
    if (!entry)
        return;
    // Only an entry that its list really holds under its key is deleted. One that is not found
    // there is reported and left alone.
    if (entry->type && lookup(get(*entry->type), entry->key) == entry) {
        delete entry;
        return;
    }
    std::cerr << "error:inconsistent repository" << std::endl;
}

cRepositoryEntry* cRepoImpl::lookup(cRepositoryList* list, const std::string& name) {
    if (!list)
        return nullptr;
    return list->find(key_of(name));
}

cRepositoryEntry* cRepoImpl::find(cRepositoryList* list, const std::string& name) {
    if (!list)
        return nullptr;
    if (cRepositoryEntry* e = lookup(list, name))
        return e;
    std::string::size_type colon = name.find(':');
    // The module is loaded only after the lookup has failed, and the entry is then looked up once
    // more, since loading may have registered it.
    if (colon != std::string::npos && cModule::load(name.substr(colon + 1)))
        return lookup(list, name);
    return nullptr;
}

cRepositoryEntry* cRepoImpl::findorload(cRepositoryList* list, const std::string& name,
                                        const std::string& module) {
    if (!list || name.empty())
        return nullptr;
    // The key no longer contains a colon, so the find() calls below cannot load anything
    // themselves. That keeps the order fixed: the entries present, then the given module, then the
    // module named after the colon, and last a module named like the key.
    const std::string key = key_of(name).substr(0, 255);
    if (cRepositoryEntry* e = find(list, key))
        return e;
    if (!module.empty() && cModule::load(module))
        if (cRepositoryEntry* e = find(list, key))
            return e;
    std::string::size_type colon = name.find(':');
    // A name that ends in its colon, such as \"shape:\", names no module and skips this step.
    if (colon != std::string::npos && colon + 1 < name.size() &&
        cModule::load(name.substr(colon + 1)))
        if (cRepositoryEntry* e = find(list, key))
            return e;
    if (cModule::load(key))
        return find(list, key);
    return nullptr;
}

namespace {
std::string unknown_text = "unknown";
std::string unknown_comment;
void* null_ptr = nullptr;
}  // namespace

const std::string& cRepoImpl::name(cRepositoryEntry* entry) {
    return entry ? entry->key : unknown_text;
}

// The text for a null entry is given afresh on every call, so a caller that changed it
// cannot change what later calls see.
std::string& cRepoImpl::comment(cRepositoryEntry* entry) {
    if (entry)
        return entry->comment;
    unknown_comment = "unknown";
    return unknown_comment;
}

void*& cRepoImpl::ptr(cRepositoryEntry* entry) {
    if (entry)
        return entry->ptr;
    null_ptr = nullptr;
    return null_ptr;
}

const std::type_info& cRepoImpl::type(cRepositoryEntry* entry) {
    return entry && entry->type ? *entry->type : typeid(dummyclass);
}

const std::type_info& cRepoImpl::derivedtype(cRepositoryEntry* entry) {
    return entry && entry->derivedtype ? *entry->derivedtype : typeid(dummyclass);
}

cModule* cRepoImpl::module(cRepositoryEntry* entry) {
    return entry && entry->module ? entry->module : cGetMainModule();
}

cRepositoryEntry* cRepoImpl::begin(cRepositoryList* list) {
    if (!list || list->empty())
        return nullptr;
    return list->begin().element();
}

cRepositoryEntry* cRepoImpl::end(cRepositoryList*) { return nullptr; }

cRepositoryEntry* cRepoImpl::next(cRepositoryEntry* entry) {
    if (!entry || !entry->owner)
        return nullptr;
    cNode<cRepositoryEntry>* n = entry->next;
    // The link that end() gives belongs to the list and is no entry, so it must be turned into
    // null and not cast.
    return n == entry->owner->end().link()
               ? nullptr
               : static_cast<cRepositoryEntry*>(n);
}

cRepositoryEntry* cRepoImpl::prev(cRepositoryEntry* entry) {
    // Stepping back from the first entry gives null too. As end() is null, a walk backwards cannot
    // start from it.
    if (!entry || !entry->owner)
        return nullptr;
    cNode<cRepositoryEntry>* p = entry->prev;
    return p == entry->owner->end().link()
               ? nullptr
               : static_cast<cRepositoryEntry*>(p);
}
