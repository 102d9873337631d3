#include "cli/private_part.h"

#include <dlfcn.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace pc {

void* PrivatePartSymbol(const char* file, const char* symbol, bool global) {
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
        throw std::runtime_error(std::string(file) +
                                 " cannot be found: /proc/self/exe is unreadable");
    path.resize(static_cast<std::size_t>(length));
    path.erase(path.rfind('/') + 1);
    path = path + POLYCONE_CLI_PRIVATE_DIR + "/" + file;
    void* handle = dlopen(path.c_str(), RTLD_NOW | (global ? RTLD_GLOBAL : RTLD_LOCAL));
    if (!handle) throw std::runtime_error(dlerror());
    void* address = dlsym(handle, symbol);
    if (!address) throw std::runtime_error(path + " lacks " + symbol);
    return address;
}

} // namespace pc
