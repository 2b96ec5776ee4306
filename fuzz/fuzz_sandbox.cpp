// The fuzz targets' scratch directory: made once per process, entered, and
// emptied before each input.
#include "fuzz/fuzz_sandbox.h"

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

using namespace wad;

// Makes one temporary directory, under /dev/shm when that is writable and otherwise under /tmp,
// and makes it the current directory. The relative names given to write and read resolve there, so
// reset comes first for each input: it goes back to the directory and removes what the last run
// left.
FuzzSandbox::FuzzSandbox() {
    std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/wadfuzz.XXXXXX");
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    if (chdir(path_.c_str()) != 0) throw std::runtime_error("chdir failed");
    setenv("WADOUT_DIR", path_.c_str(), 1);
}

void FuzzSandbox::reset() {
    // Going on after a failure would delete the files of whatever directory is current.
    if (chdir(path_.c_str()) != 0) return;
    DIR* dir = opendir(".");
    if (!dir) return;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    for (const auto& name : names) {
        // unlink fails on a directory, so rmdir is tried, which removes only an empty one.
        if (unlink(name.c_str()) != 0) rmdir(name.c_str());
    }
}

void FuzzSandbox::write(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void FuzzSandbox::write(const std::string& name, const std::string& bytes) {
    write(name, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::string FuzzSandbox::read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

FuzzSandbox& fuzz_sandbox() {
    static FuzzSandbox sandbox;
    return sandbox;
}
