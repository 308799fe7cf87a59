/*
 * Looks asset names up in an ordered list of search paths and reads whole regular files under a
 * byte limit. A lookup yields a path only where a regular file stands; reading by name hands that
 * path to the bounded reader, which checks the file again because it may have changed in between.
 * The reader reports each failure as a status with details, and the by-name read folds them all
 * into nullopt.
 */
#include "engine/base/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace tw {
namespace {
bool isRegularFile(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
std::string joined(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}
// Links never show up here, because the mode comes from stat or fstat, which report the link's
// target.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}
}  // namespace

FileRead readRegularFile(const std::string& path, size_t limit) {
    FileRead r;
    // Fills in the result and returns true when the file must not be read. It runs on the path
    // before the open and on the descriptor after it, so both checks apply the same rules.
    auto refuse = [&](const struct stat& st) {
        if (!S_ISREG(st.st_mode)) {
            r.status = FileRead::Status::NotRegular;
            r.kind = kindOf(st.st_mode);
            return true;
        }
        // A file of exactly `limit` bytes passes.
        if (static_cast<uint64_t>(st.st_size) > limit) {
            r.status = FileRead::Status::TooLarge;
            r.size = static_cast<uint64_t>(st.st_size);
            return true;
        }
        return false;
    };
    // The type is known before the open: opening a FIFO for reading waits for a writer.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        r.error = errno;
        r.status = errno == ENOENT ? FileRead::Status::Missing : FileRead::Status::Failed;
        return r;
    }
    if (refuse(st)) return r;
    // What was looked at may have been swapped since: the open never waits, and the
    // opened descriptor is what is checked again.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        r.error = errno;
        r.status = errno == ENOENT ? FileRead::Status::Missing : FileRead::Status::Failed;
        return r;
    }
    if (::fstat(fd, &st) != 0) {
        // The status stays at its initial Failed here, as it does when a read fails below.
        r.error = errno;
        ::close(fd);
        return r;
    }
    if (refuse(st)) {
        ::close(fd);
        return r;
    }
    // A file that grows while it is read still stops one byte past the limit.
    std::string data;
    // The size is only a hint for the allocation; the loop reads until end of file whatever it
    // says.
    if (st.st_size > 0) data.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const size_t room = limit - std::min(limit, data.size());
        // Asks for one byte more than may be kept, so that an oversized file shows itself. With a
        // limit of 10 and nothing read yet, room is 10 and want is 11; an 11th byte means
        // TooLarge. The addition cannot overflow, even for SIZE_MAX, as room is below the buffer
        // size there.
        const size_t want = room < sizeof buf ? room + 1 : sizeof buf;
        const ssize_t n = ::read(fd, buf, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            r.error = errno;
            ::close(fd);
            return r;
        }
        if (n == 0) break;
        data.append(buf, static_cast<size_t>(n));
        if (data.size() > limit) {
            ::close(fd);
            r.status = FileRead::Status::TooLarge;
            r.size = data.size();
            return r;
        }
    }
    ::close(fd);
    r.status = FileRead::Status::Ok;
    r.data = std::move(data);
    return r;
}

FileUtils& FileUtils::instance() {
    static FileUtils utils;
    return utils;
}

void FileUtils::setAssetRoot(const std::string& dir) { paths_ = {dir}; }

void FileUtils::addSearchPath(const std::string& dir) { paths_.push_back(dir); }

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    if (name.front() == '/') return isRegularFile(name) ? name : std::string();
    for (const auto& dir : paths_) {
        std::string p = joined(dir, name);
        if (isRegularFile(p)) return p;
    }
    // The last resort is the name as given, relative to the working directory.
    return isRegularFile(name) ? name : std::string();
}

std::optional<std::string> FileUtils::readFile(const std::string& name) const {
    const std::string path = fullPathForFilename(name);
    if (path.empty()) return std::nullopt;
    FileRead r = readRegularFile(path);
    if (!r.ok()) return std::nullopt;
    return std::move(r.data);
}

std::string FileUtils::directoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace tw
