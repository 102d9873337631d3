#pragma once
// The files polycone-cli writes (-o, --png), atomically: the bytes go to a
// temporary file next to the target (TARGET.XXXXXX, so that the rename stays
// on one file system), which replaces the target only once it is complete
// and synced. Any failure, and any interrupt before the rename, leaves the
// target as it was and no temporary file behind.
//
// A target that is a symbolic link is replaced where the link points; a target
// that exists and is no regular file (a folder, a device, a FIFO) is refused,
// since renaming over it would replace the device node or block on the FIFO.

#include <atomic>
#include <csignal>
#include <cstddef>
#include <functional>
#include <string>

namespace pc {

// SIGINT and SIGTERM wait while it lives (a pending one comes when it ends).
class TInterruptsHeld {
  public:
    TInterruptsHeld();
    ~TInterruptsHeld();
    TInterruptsHeld(const TInterruptsHeld&) = delete;
    TInterruptsHeld& operator=(const TInterruptsHeld&) = delete;

  private:
    sigset_t before;
};

class TOutputFile {
  public:
    explicit TOutputFile(std::string target);
    ~TOutputFile(); // removes the temporary file unless it was committed
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    const std::string& Target() const { return target; }

    // Creates the temporary file, writes bytes, syncs and closes it. Returns
    // "" or the system's text ("No space left on device", …); on failure the
    // temporary file is gone.
    std::string Write(const std::string& bytes);
    // The same with the bytes written by put to the file's descriptor; put
    // returns 0 or the errno of its failure.
    std::string Write(const std::function<int(int fd)>& put);

    // Renames the written file over the target; "" or the system's text.
    std::string Commit();

  private:
    void Discard();

    std::string target;
    std::string destination; // the target with a symbolic link resolved
    std::string temporary;   // "" when there is none
    int slot = -1;           // in the table RemoveTemporaryFiles reads
};

// Removes every temporary file not yet committed or discarded. Only
// async-signal-safe calls: for a signal handler's last moment.
void RemoveTemporaryFiles();

// Writes size bytes to the descriptor, in pieces, looking at stop between them
// and after a signal interrupted a write. Returns 0 when all was written,
// EINTR when stop was set, otherwise the errno of the failure.
int WriteAll(int fd, const char* data, std::size_t size, const std::atomic<bool>& stop);

} // namespace pc
