#include "baslen/globalobj.h"

#include <algorithm>

#include "core/csignal.h"

namespace {

bool registry_alive = false;

void init_global_objects() {
    Global::objects().init();
}

const cFunctionSlot<> init_slot(&init_global_objects, sig_init);

}  // namespace

gGlobalObj::gGlobalObj() {
    Global::objects().push_back(this);
}

gGlobalObj::~gGlobalObj() {
    if (!registry_alive)
        return;
    gGlobalObjects& all = Global::objects();
    auto it = std::find(all.begin(), all.end(), this);
    if (it != all.end())
        all.erase(it);
}

gGlobalObjects::~gGlobalObjects() {
    registry_alive = false;
}

// The walk steps on before each call, so an object may leave the registry in its own call.
void gGlobalObjects::init() {
    for (auto it = begin(); it != end();)
        (*it++)->init();
}

void gGlobalObjects::reset() {
    for (auto it = begin(); it != end();)
        (*it++)->reset();
}

namespace Global {

gGlobalObjects& objects() {
    static gGlobalObjects registry;
    registry_alive = true;
    return registry;
}

}  // namespace Global
