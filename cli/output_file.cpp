/*
 * Writes an output file through a sibling temporary created by mkostemp, filled by the caller's
 * put function, given the old file's mode or the umask default, synced and closed; Commit later
 * renames it over the target. Write must come before Commit, a second Write discards the first
 * temporary, and the destructor discards one never committed. Each live temporary path also sits
 * in a four-slot table that RemoveTemporaryFiles reads from a signal handler, so creation and slot
 * entry happen with SIGINT and SIGTERM held.
 */
#include "cli/output_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {

namespace {

// The temporary files in use, for RemoveTemporaryFiles. A path is copied in
// before its slot is marked used, so a handler never sees half a path.
constexpr int kSlots = 4;
// Paths of PATH_MAX bytes or more get no slot.
char slotPaths[kSlots][PATH_MAX];
std::atomic<bool> slotUsed[kSlots];

// Returns -1 when the path is too long or all four slots are taken; Write reports either case as
// ENAMETOOLONG.
int TakeSlot(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (slotUsed[i].load()) continue;
        // The terminator is copied too, and only then is the slot marked used.
        std::memcpy(slotPaths[i], path.c_str(), path.size() + 1);
        slotUsed[i].store(true);
        return i;
    }
    return -1;
}

void FreeSlot(int& slot) {
    if (slot >= 0) slotUsed[slot].store(false);
    slot = -1;
}

std::string SystemText(int err) {
    return std::strerror(err);
}

// The mode of the new file: the old file's, or what a plain creation gets.
mode_t NewMode(const struct stat* old) {
    // Keeps the permission bits with setuid, setgid and sticky, dropping the file-type bits.
    if (old) return old->st_mode & 07777;
    // The umask can only be read by setting it, so it is set to 0 and put back; a mask of 022
    // gives 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

TOutputFile::TOutputFile(std::string target0) : target(std::move(target0)) {}

TOutputFile::~TOutputFile() {
    Discard();
}

void TOutputFile::Discard() {
    if (temporary.empty()) return;
    ::unlink(temporary.c_str());
    FreeSlot(slot);
    temporary.clear();
}

std::string TOutputFile::Write(const std::string& bytes) {
    static const std::atomic<bool> never{false};
    return Write([&](int fd) { return WriteAll(fd, bytes.data(), bytes.size(), never); });
}

std::string TOutputFile::Write(const std::function<int(int fd)>& put) {
    // A leftover uncommitted temporary from an earlier Write is removed first.
    Discard();
    destination = target;
    struct stat st {};
    // stat follows links, so a link to a regular file passes S_ISREG and lstat then finds the
    // link; a dangling link fails stat, counts as absent, and the rename replaces the link itself.
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists) {
        if (S_ISDIR(st.st_mode)) return SystemText(EISDIR);
        if (!S_ISREG(st.st_mode)) return "Not a regular file";
        struct stat link {};
        if (::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            char* real = ::realpath(target.c_str(), nullptr);
            if (!real) return SystemText(errno);
            destination = real;
            std::free(real);
        }
    }
    std::string path = destination + ".XXXXXX";
    // No interrupt between the creation and the entry in the table: its
    // handler could otherwise miss the file.
    int fd, createErr;
    {
        const TInterruptsHeld held;
        fd = ::mkostemp(path.data(), O_CLOEXEC);
        // errno is saved at once, before TakeSlot, close or unlink can change it.
        createErr = errno;
        if (fd >= 0) slot = TakeSlot(path);
        if (fd >= 0 && slot < 0) {
            ::close(fd);
            ::unlink(path.c_str());
        }
    }
    if (fd < 0) return SystemText(createErr);
    if (slot < 0) return SystemText(ENAMETOOLONG);
    temporary = path;
    int err = 0;
    try {
        err = put(fd);
    } catch (...) {
        ::close(fd);
        Discard();
        throw;
    }
    // mkostemp creates the file for the owner only, so the mode is set on the descriptor before
    // the rename makes it visible.
    if (err == 0 && ::fchmod(fd, NewMode(exists ? &st : nullptr)) != 0) err = errno;
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    // Only the first failure is reported; a close error counts only when put, fchmod and fsync
    // succeeded.
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) {
        Discard();
        return SystemText(err);
    }
    return "";
}

std::string TOutputFile::Commit() {
    // Commit without a successful Write reports ENOENT.
    if (temporary.empty()) return SystemText(ENOENT);
    if (::rename(temporary.c_str(), destination.c_str()) != 0) {
        const int err = errno;
        Discard();
        return SystemText(err);
    }
    // After the rename the temporary name is gone, so the slot is freed without an unlink.
    FreeSlot(slot);
    temporary.clear();
    return "";
}

void RemoveTemporaryFiles() {
    for (int i = 0; i < kSlots; ++i)
        if (slotUsed[i].load()) ::unlink(slotPaths[i]);
}

int WriteAll(int fd, const char* data, std::size_t size, const std::atomic<bool>& stop) {
    // 1 MiB pieces bound the time between two looks at stop.
    constexpr std::size_t kPiece = std::size_t(1) << 20;
    while (size > 0) {
        if (stop.load()) return EINTR;
        const ssize_t n = ::write(fd, data, size < kPiece ? size : kPiece);
        if (n < 0) {
            // The retry passes the stop check at the top of the loop first.
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // A descriptor left non-blocking by the caller's shell.
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, -1);
                continue;
            }
            return errno;
        }
        // A short write advances past what was written and tries the rest.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

TInterruptsHeld::TInterruptsHeld() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // The previous mask is saved in before, so the destructor restores it exactly and nested holds
    // work.
    sigprocmask(SIG_BLOCK, &signals, &before);
}

TInterruptsHeld::~TInterruptsHeld() {
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

} // namespace pc
