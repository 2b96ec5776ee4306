// Where the files of the whole archive's tree are made. A folder the run
// makes (the tree's own, or that of a kind) is staged: made under a
// temporary name, its files created in place inside it, and moved onto its
// name when the walk is done, so that it appears only complete and a run
// that fails or is interrupted leaves none. In a folder that is there
// already each file goes through a temporary of its own (RunOutputs), so an
// older file stays as it was until its new one is whole.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "common/files.h"
#include "common/staged_folder.h"
#include "wadout/run_outputs.h"
#include "wadout/tree_names.h"

namespace wad::wadout {

class TreeFolders {
public:
    // Makes the tree's folder (its parents as they are needed), staged when
    // it is not there.
    TreeFolders(const std::string& tree_directory, RunOutputs& outputs);

    // The path of a file of the tree (`relative` to its folder), as the
    // user names it and messages show it.
    std::string path(const std::string& relative) const;
    // Makes the kind's folder, the first time it is asked for.
    void make(TreeFolder folder);
    // Creates the file `relative` (inside the kind's folder, which is made,
    // or beside the kinds' folders when there is none); a failure to create
    // it throws failure_format ("%s" the path).
    OutputFile create(std::optional<TreeFolder> folder, const std::string& relative, const char* failure_format);
    // The walk is done: the kinds' staged folders go into place, then the
    // manifest is closed (moved into place, when written through a
    // temporary), then the tree's folder when it is staged.
    void put_in_place(OutputFile& manifest);

private:
    // Where the file is written: in place inside a staged folder, or
    // nothing for a file written through a temporary.
    std::optional<std::string> staged_path(std::optional<TreeFolder> folder, const std::string& relative) const;

    std::string directory_;  // the tree's folder; empty for the start-up directory
    RunOutputs& outputs_;
    std::optional<StagedFolder> tree_;  // the tree's own folder, when the run makes it
    std::array<bool, kTreeFolders> made_{};
    std::array<std::optional<StagedFolder>, kTreeFolders> staged_;
};

}  // namespace wad::wadout
