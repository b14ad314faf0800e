// A module that the tests load by name. It registers a factory while it is loaded, counts
// the calls of its set-up entry in a second entry, and may make a module object of its own.
#include <typeinfo>

#include "core/cmodule.h"
#include "core/crepo.h"
#include "testmodule.h"

#ifndef QL_MODULE_NAME
#error "QL_MODULE_NAME names the factory"
#endif

namespace {

struct Factory : cTestFactory {
    const char* made_by() const override { return QL_MODULE_NAME; }
};

// Registers an object under a name for as long as it lives.
struct Registration {
    Registration(const char* n, void* object, const std::type_info& derived) : name(n) {
        cRepoImpl::create(cRepoImpl::get(typeid(cTestFactory)), name, object,
                          typeid(cTestFactory), derived, "test");
    }
    ~Registration() {
        cRepoImpl::release(cRepoImpl::find(cRepoImpl::get(typeid(cTestFactory)), name));
    }
    const char* name;
};

Factory factory;
Registration factory_entry(QL_MODULE_NAME "Factory", &factory, typeid(Factory));

int setup_calls = 0;
Registration setup_entry(QL_MODULE_NAME "Setup", &setup_calls, typeid(int));

#ifdef QL_OWN_MODULE
cModule own_module(QL_OWN_MODULE, "made by the module itself");
#endif

}  // namespace

extern "C" __attribute__((visibility("default"))) void orvantaSetup() { ++setup_calls; }
