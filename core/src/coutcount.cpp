#include "core/cref.h"

#include <map>
#include <mutex>

namespace {
// Objects of several threads may be counted here at once, so the table has its own lock.
std::mutex table_lock;
std::map<void*, cShared*>* table = nullptr;
}  // namespace

cShared* cGetShared(void* object) {
    std::lock_guard<std::mutex> guard(table_lock);
    if (!table)
        table = new std::map<void*, cShared*>;
    auto [it, inserted] = table->try_emplace(object, nullptr);
    if (inserted)
        it->second = new cShared;
    return it->second;
}

void cPutShared(void* object) {
    std::lock_guard<std::mutex> guard(table_lock);
    if (!table)
        return;
    auto it = table->find(object);
    if (it != table->end()) {
        delete it->second;
        table->erase(it);
    }
    if (table->empty()) {
        delete table;
        table = nullptr;
    }
}
