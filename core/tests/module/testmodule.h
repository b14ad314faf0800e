// What the test modules register, seen from the tests and from the modules.
#pragma once

// Base type of the repository the test modules register their factories in.
struct cTestFactory {
    virtual ~cTestFactory() = default;
    virtual const char* made_by() const = 0;
};
