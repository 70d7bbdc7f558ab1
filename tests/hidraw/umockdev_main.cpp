// Test entry for programs that need an emulated kernel device tree: when the
// umockdev preload library is not loaded yet, the program runs itself again
// under umockdev-wrapper, so that ctest (and a developer) can start it plainly.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    const char* preload = std::getenv("LD_PRELOAD");
    if (preload == nullptr || std::strstr(preload, "libumockdev-preload") == nullptr) {
        // The preload library comes before the sanitizer runtime in the
        // library list, which AddressSanitizer would otherwise refuse.
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::string options = asan != nullptr ? std::string(asan) + ":" : std::string();
        options += "verify_asan_link_order=0";
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
        const char* tsan = std::getenv("TSAN_OPTIONS");
        std::string threadOptions = tsan != nullptr ? std::string(tsan) + ":" : std::string();
        threadOptions += "suppressions=" QV71T_UMOCKDEV_TSAN_SUPPRESSIONS;
        ::setenv("TSAN_OPTIONS", threadOptions.c_str(), 1);
        std::vector<char*> args;
        std::string wrapper = "umockdev-wrapper";
        // The wrapper starts another program first, so the name must be the file's own.
        std::string self(4096, '\0');
        const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
        if (length <= 0) {
            std::perror("/proc/self/exe");
            return 1;
        }
        self.resize(static_cast<std::size_t>(length));
        args.push_back(wrapper.data());
        args.push_back(self.data());
        for (int i = 1; i < argc; ++i) {
            args.push_back(argv[i]);
        }
        args.push_back(nullptr);
        ::execvp(wrapper.c_str(), args.data());
        std::perror("umockdev-wrapper (Debian package umockdev)");
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
