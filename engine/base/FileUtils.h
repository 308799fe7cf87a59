#pragma once
// Where assets are found. The host sets the asset folder (`--assets DIR`); a name is looked
// up in each search path in order, and an absolute path or one that exists as given is
// taken as it is.
#include <optional>
#include <string>
#include <vector>

namespace tw {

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
    // The whole file; nullopt when missing or unreadable (the caller names it in its log).
    std::optional<std::string> readFile(const std::string& name) const;
    // The folder part of a path, with its trailing slash ("" for a bare name).
    static std::string directoryOf(const std::string& path);

private:
    FileUtils() = default;
    std::vector<std::string> paths_;
};

}  // namespace tw
