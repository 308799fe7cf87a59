#pragma once
// Where assets are found. The host sets the asset folder (`--assets DIR`); a name is looked
// up in each search path in order, and an absolute path or one that exists as given is
// taken as it is.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tw {

// One read of a whole file that cannot hang or run away: only a regular file (links
// followed) is read, and never more than `limit` bytes of it. A FIFO, a device, a socket
// or a folder standing where a file is expected is refused before a byte is read, and a
// FIFO is never opened in a way that waits for a writer.
struct FileRead {
    enum class Status { Ok, Missing, NotRegular, TooLarge, Failed };
    Status status = Status::Failed;
    std::string data;      // the whole file when Ok
    std::string kind;      // when NotRegular: "a FIFO", "a folder", "a character device"...
    uint64_t size = 0;     // when TooLarge: the size the file gave (at least limit + 1)
    int error = 0;         // when Failed (or Missing): the errno
    bool ok() const { return status == Status::Ok; }
};
FileRead readRegularFile(const std::string& path, size_t limit = SIZE_MAX);

class FileUtils {
public:
    static FileUtils& instance();

    // Replaces every search path by `dir` (the host's asset folder).
    void setAssetRoot(const std::string& dir);
    void addSearchPath(const std::string& dir);
    void setSearchPaths(std::vector<std::string> dirs) { paths_ = std::move(dirs); }
    const std::vector<std::string>& searchPaths() const { return paths_; }

    // The full path of an existing file, or empty when it is nowhere to be found.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }
    // The whole file; nullopt when missing, not a regular file or unreadable (the caller
    // names it in its log).
    std::optional<std::string> readFile(const std::string& name) const;
    // The folder part of a path, with its trailing slash ("" for a bare name).
    static std::string directoryOf(const std::string& path);

private:
    FileUtils() = default;
    std::vector<std::string> paths_;
};

}  // namespace tw
