// A folder of the test's own under the system's temporary folder, removed
// with all it holds when the test ends.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace ravelbox {

class temp_folder {
  public:
    temp_folder() : temp_folder(std::filesystem::temp_directory_path()) {}
    explicit temp_folder(const std::filesystem::path& base) {
        std::string pattern = (base / "ravelbox-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp");
        path_ = name.data();
    }
    ~temp_folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string path(const std::string& name) const { return (path_ / name).string(); }

    // Writes a file of these bytes into the folder; returns its path.
    std::string write(const std::string& name, const std::string& bytes) const {
        std::string file = path(name);
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

  private:
    std::filesystem::path path_;
};

// Where a large file costs memory rather than disk: reading gigabytes of holes
// from tmpfs takes a fraction of a second, from a disk's file system many
// seconds. The system's temporary folder where there is no such place.
inline std::filesystem::path memory_temp_directory() {
    const std::filesystem::path shm = "/dev/shm";
    std::error_code ignored;
    if (std::filesystem::is_directory(shm, ignored) && ::access(shm.c_str(), W_OK | X_OK) == 0)
        return shm;
    return std::filesystem::temp_directory_path();
}

}  // namespace ravelbox
