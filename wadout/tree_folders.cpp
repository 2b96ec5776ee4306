/*
 * Places the files of a folder-tree export so that new directories are filled under temporary
 * names and take their final ones at the end. A missing tree directory is staged as a whole; in
 * one that exists, each missing subfolder is staged by itself, and files bound for existing
 * folders go through RunOutputs. Creating a file makes its folder on first use, and put_in_place()
 * comes last.
 */
#include "wadout/tree_folders.h"

#include "common/failure.h"
#include "common/platform.h"
#include "common/shown_text.h"

namespace wad::wadout {

namespace {

[[noreturn]] void cannot_make(const std::string& path) {
    throw Failure(format_text("Can't create directory %s", shown(path).c_str()));
}

}  // namespace

TreeFolders::TreeFolders(const std::string& tree_directory, RunOutputs& outputs)
    : directory_(tree_directory), outputs_(outputs) {
    if (directory_.empty() || platform::is_directory(directory_)) return;
    if (platform::path_exists(directory_)) cannot_make(directory_);
    const std::size_t slash = directory_.find_last_of('/');
    // A slash at index 0 means the parent is the root, so there is nothing to make: "/out" skips
    // this, "/a/out" makes "/a".
    if (slash != std::string::npos && slash > 0 && !platform::make_directories(directory_.substr(0, slash)))
        cannot_make(directory_);
    auto staged = StagedFolder::make(directory_);
    if (!staged) cannot_make(directory_);
    tree_.emplace(std::move(*staged));
}

std::string TreeFolders::path(const std::string& relative) const {
    return directory_.empty() ? relative : directory_ + "/" + relative;
}

void TreeFolders::make(TreeFolder folder) {
    bool& made = made_[static_cast<std::size_t>(folder)];
    if (made) return;
    const std::string name = tree_folder_name(folder);
    if (tree_) {
        // Inside the staged tree every folder is new.
        if (!platform::make_directories(tree_->temporary() + "/" + name)) cannot_make(path(name));
    } else if (!platform::is_directory(path(name))) {
        if (platform::path_exists(path(name))) cannot_make(path(name));
        auto staged = StagedFolder::make(path(name));
        if (!staged) cannot_make(path(name));
        staged_[static_cast<std::size_t>(folder)].emplace(std::move(*staged));
    }
    // Set only after success, so a folder that failed is tried again by the next call.
    made = true;
}

std::optional<std::string> TreeFolders::staged_path(std::optional<TreeFolder> folder,
                                                    const std::string& relative) const {
    if (tree_) return tree_->temporary() + "/" + relative;
    if (!folder) return std::nullopt;
    const auto& staged = staged_[static_cast<std::size_t>(*folder)];
    // With "abc/x.txt" and the folder "abc", substr(3) leaves "/x.txt", slash included.
    if (!staged) return std::nullopt;
    // relative is "folder/name": the name goes inside the staged folder.
    return staged->temporary() + relative.substr(std::string(tree_folder_name(*folder)).size());
}

OutputFile TreeFolders::create(std::optional<TreeFolder> folder, const std::string& relative,
                               const char* failure_format) {
    // Must precede staged_path(), which finds a staged folder only once make() has set it up.
    if (folder) make(*folder);
    const std::string shown_path = path(relative);
    const auto in_place = staged_path(folder, relative);
    if (!in_place) return outputs_.create(shown_path, failure_format);
    // A staged folder is the run's own: a file in it is new, and no input.
    auto file = OutputFile::create_new(*in_place, shown_path);
    if (!file) throw Failure(format_text(failure_format, shown(shown_path).c_str()), Failure::Kind::quiet_silences);
    return std::move(*file);
}

void TreeFolders::put_in_place(OutputFile& manifest) {
    // Holds nothing when the whole tree is staged. Otherwise the folders take their names before
    // the manifest is closed, so a throw here leaves it unclosed.
    for (auto& staged : staged_)
        if (staged) staged->put_in_place();
    manifest.close();
    if (tree_) tree_->put_in_place();
}

}  // namespace wad::wadout
