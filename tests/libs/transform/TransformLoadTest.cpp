// Tests of the transform library: it loads and unloads cleanly and offers no symbol.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <thread>

namespace {

// Opens the library on construction and closes it on destruction when dlopen succeeded, so an
// ASSERT that returns early does not leave it loaded.
struct Loaded {
    explicit Loaded(int flags) : handle(dlopen(TRANSFORM_LIBRARY, flags)) {}
    ~Loaded()
    {
        if (handle) dlclose(handle);
    }
    void* handle;
};

}  // namespace

TEST(TransformLibrary, LoadsAndUnloadsWithThreadsComingAndGoing)
{
    // Both binding modes and both symbol scopes, each opened and closed in turn.
    for (int flags : {RTLD_NOW | RTLD_LOCAL, RTLD_LAZY | RTLD_GLOBAL}) {
        void* handle = dlopen(TRANSFORM_LIBRARY, flags);
        ASSERT_NE(handle, nullptr) << dlerror();
        bool ran = false;
        // A thread is started and joined while the library is loaded, before it is closed.
        std::thread worker([&ran] { ran = true; });
        worker.join();
        EXPECT_TRUE(ran);
        EXPECT_EQ(dlclose(handle), 0);
    }
}

TEST(TransformLibrary, FindsNoFunctionByAnyName)
{
    Loaded library(RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library.handle, nullptr) << dlerror();
    // Each name must be absent from the dynamic symbol table, which dlsym searches.
    for (const char* name : {"DllMain", "DllEntryPoint", "transform", "Transform", "z3dCreateContext", "_init", "main"})
        EXPECT_EQ(dlsym(library.handle, name), nullptr) << name;
}
