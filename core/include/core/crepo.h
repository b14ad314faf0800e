// Repositories: process-wide registries of named objects, one per base type, found by the
// name of the base type so that every library of the process shares them.
#pragma once

#include <string>
#include <typeinfo>

#include "core/chash.h"

class cModule;

// One registered object. Entries are made and destroyed only through cRepoImpl.
class cRepositoryEntry : public cHashNode<std::string, cRepositoryEntry> {
public:
    explicit cRepositoryEntry(const std::string& name);
    cRepositoryEntry(const cRepositoryEntry&) = delete;
    cRepositoryEntry& operator=(const cRepositoryEntry&) = delete;
    ~cRepositoryEntry();

    void* ptr = nullptr;
    const std::type_info* type = nullptr;
    const std::type_info* derivedtype = nullptr;
    std::string comment;
    cModule* module = nullptr;  // null: registered outside a module load
};

// The repository of one base type; its entries in the order of their creation.
class cRepositoryList : public cHash<cRepositoryEntry, chash_fun<std::string>, chash_eq<std::string>> {
public:
    cRepositoryList() : cHash(50) {}
};

// The table of all repositories, keyed by the type name of the base type.
class cRepositories : public cHash<cHashPair<std::string, cRepositoryList>, chash_fun<std::string>,
                                   chash_eq<std::string>> {
public:
    cRepositories() : cHash(50) {}
};

// The process-wide table of repositories, made when the library is loaded.
cRepositories& cGetRepositories();

// Placeholder type reported for a null entry.
class dummyclass {};

class cRepoImpl {
public:
    // The repository of a base type; made empty on first use, never null.
    static cRepositoryList* get(const std::type_info& type);
    // A new entry at the end of list, or null for a null list or a taken name (reported on
    // the standard error stream; the old entry stays).
    static cRepositoryEntry* create(cRepositoryList* list, const std::string& name, void* ptr,
                                    const std::type_info& type, const std::type_info& derivedtype,
                                    const std::string& comment);
    // Destroys the entry when it is the one registered under its name; the registered
    // object is not touched.
    static void release(cRepositoryEntry* entry);
    // The entry of the name's part before its first colon; when that is absent and a module
    // name follows the colon, the module is loaded and the name looked up again.
    static cRepositoryEntry* find(cRepositoryList* list, const std::string& name);
    // As find, then trying the module given, the module after the colon, and a module named
    // like the name itself.
    static cRepositoryEntry* findorload(cRepositoryList* list, const std::string& name,
                                        const std::string& module);
    // The entry of the name's part before its first colon; never loads a module.
    static cRepositoryEntry* lookup(cRepositoryList* list, const std::string& name);

    // Accessors; for a null entry they answer "unknown", a null pointer variable (reset on
    // every such call), the type of dummyclass and the main module.
    static const std::string& name(cRepositoryEntry* entry);
    static std::string& comment(cRepositoryEntry* entry);
    static void*& ptr(cRepositoryEntry* entry);
    static const std::type_info& type(cRepositoryEntry* entry);
    static const std::type_info& derivedtype(cRepositoryEntry* entry);
    static cModule* module(cRepositoryEntry* entry);

    // Iteration in creation order: from begin(list) while the entry is not end(list) (null),
    // stepping with next. Null for a null list or entry.
    static cRepositoryEntry* begin(cRepositoryList* list);
    static cRepositoryEntry* end(cRepositoryList* list);
    static cRepositoryEntry* next(cRepositoryEntry* entry);
    static cRepositoryEntry* prev(cRepositoryEntry* entry);
};
