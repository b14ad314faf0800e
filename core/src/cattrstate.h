// The state that the attribute writer and reader share: one per process, used by one thread
// at a time.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "core/cobj.h"

namespace attrio {

struct State {
    int depth = -1;   // -1: no container is being written or read
    int indent = 0;
    std::vector<std::string> keys;  // key texts of the entries at hand, outermost first
    std::string path;               // "/" and the keys joined by "/"
    std::unordered_map<const cObj*, std::string> objects;  // writer: object -> first path
    std::unordered_map<std::string, cRef<cObj>> paths;     // reader: path -> object read
    bool reading_key = false;
    std::string pending_comment;
    cRef<cObj> last_object;
};

State& state();

// One level deeper or higher; leaving the outermost level empties both tables.
void enter();
void leave();
void push_key(const std::string& text);
void pop_key();

}  // namespace attrio
