// Global objects: static objects of every deliverable that fill their constant tables once
// at start-up (on sig_init) and return to their empty state after every analysis run.
#pragma once

#include <list>

class gGlobalObj {
public:
    // Registers the object.
    gGlobalObj();
    // A copy is not registered; assignment does nothing.
    gGlobalObj(const gGlobalObj&) {}
    gGlobalObj& operator=(const gGlobalObj&) { return *this; }
    // Leaves the registry, so that an object that dies early is never called again.
    virtual ~gGlobalObj();

    // Fills the constant tables; called once at start-up.
    virtual void init() = 0;
    // Returns to the empty state; called after every analysis run.
    virtual void reset() = 0;
};

// The registry, in registration order. It does not own the objects.
class gGlobalObjects : public std::list<gGlobalObj*> {
public:
    gGlobalObjects() = default;
    gGlobalObjects(const gGlobalObjects&) = delete;
    gGlobalObjects& operator=(const gGlobalObjects&) = delete;
    ~gGlobalObjects();

    // Each call every registered object in registration order.
    void init();
    void reset();
};

namespace Global {
// The one registry, made on first use so that objects of any deliverable can register
// during static initialisation; its init() runs when sig_init is emitted.
gGlobalObjects& objects();
}  // namespace Global
