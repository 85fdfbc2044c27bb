// The administrator part of the uninstall, run through pkexec. It takes no arguments: the script it
// runs is the one installed beside it, and only when the helper, the script and their folders are
// owned by root and writable by nobody else.

#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/shell/RootOwned.hpp"

int main(int argc, char**)
{
    if (argc != 1) {
        std::fprintf(stderr, "quorin-pro-uninstall-helper takes no arguments\n");
        return 2;
    }
    if (::geteuid() != 0) {
        std::fprintf(stderr, "quorin-pro-uninstall-helper must run as root\n");
        return 1;
    }
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // <prefix>/libexec/quorin-pro/helper -> <prefix>/share/quorin-pro/uninstall.sh
    const std::filesystem::path script =
        self.parent_path().parent_path().parent_path() / "share" / "quorin-pro" / "uninstall.sh";
    std::string why;
    if (error || !RootOwned::trusted(self, why) || !RootOwned::trusted(script, why)) {
        std::fprintf(stderr, "quorin-pro-uninstall-helper: %s\n", error ? "cannot find itself" : why.c_str());
        return 1;
    }
    const std::string path = script.string();
    char* const arguments[] = {const_cast<char*>("/bin/sh"), const_cast<char*>(path.c_str()),
                               const_cast<char*>("--system"), nullptr};
    char* const environment[] = {const_cast<char*>("PATH=/usr/sbin:/usr/bin:/sbin:/bin"), nullptr};
    ::execve("/bin/sh", arguments, environment);
    std::perror("quorin-pro-uninstall-helper: /bin/sh");
    return 1;
}
