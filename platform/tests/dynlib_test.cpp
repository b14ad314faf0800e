// The loader is reached only for the program's own modules, and a module's handle answers
// only for what the module itself defines.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "platform/dynlib.h"
#include "platform/process.h"

namespace {

std::string c_library() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&::dlopen), &info) || !info.dli_fname)
        return "";
    return info.dli_fname;
}

// None of these is a module of the program: the program itself (""), a name the loader would
// look up on its path, a library elsewhere, a name not absolute, a link or folder in place.
TEST(Dynlib, OnlyTheProgramsOwnModulesAreOpened) {
    const std::string lib = c_library();
    ASSERT_FALSE(lib.empty());
    const std::string dir = platform::program_dir();
    const std::string refused[] = {
        "", "libc.so.6", lib, "./libc.so.6", "bin/../" + lib, dir, dir + "/",
        dir + "/../" + lib.substr(lib.rfind('/') + 1), dir + "/no_such_module.so",
    };
    for (const std::string& name : refused) {
        SCOPED_TRACE("'" + name + "'");
        std::string why;
        void* handle = platform::dynlib_open(name, &why);
        EXPECT_EQ(handle, nullptr);
        EXPECT_NE(why, "");
        if (handle)
            platform::dynlib_close(handle);
        EXPECT_FALSE(platform::dynlib_is_loaded(name));
    }
}

// A library's handle reaches the libraries it depends on too: only its own entries answer.
TEST(Dynlib, AHandleAnswersOnlyForTheLibrarysOwnEntries) {
    void* cxx = dlopen("libstdc++.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!cxx)
        GTEST_SKIP() << "the C++ runtime is linked statically";
    EXPECT_NE(platform::dynlib_symbol(cxx, "_ZSt9terminatev"), nullptr);
    for (const char* name : {"unlink", "open", "dlsym", "fopen"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(platform::dynlib_symbol(cxx, name), nullptr);
    }
    dlclose(cxx);
}

}  // namespace
