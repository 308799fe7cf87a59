/*
 * Finds files by trying a name in each search path in order, and reads them whole. Only regular
 * files count, so a folder of the same name is passed over. Each lookup goes to the disk, so a
 * change to paths_ or to the files takes effect at once.
 */
#include "engine/base/FileUtils.h"

#include <sys/stat.h>

#include <cstdio>

namespace tw {
namespace {
bool isRegularFile(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
// Both "pics" and "pics/" give "pics/a.png" for "a.png".
std::string joined(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}
}  // namespace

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
    // Last resort: the name as given, relative to the working directory.
    return isRegularFile(name) ? name : std::string();
}

std::optional<std::string> FileUtils::readFile(const std::string& name) const {
    const std::string path = fullPathForFilename(name);
    if (path.empty()) return std::nullopt;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::string data;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    // fread also returns 0 on an error, so this keeps a half-read file from passing as whole.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::nullopt;
    return data;
}

std::string FileUtils::directoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace tw
