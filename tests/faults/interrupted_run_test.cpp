// Runs cut short as a user cuts them: SIGINT, SIGTERM, SIGHUP and SIGKILL at many
// points of a freedoom2 export over an older export, of a rawgen walk over
// older raw entry files, of a wadout -w into an older tree and into a new
// one, and of a wadput -r. After each, every file is the
// older one byte for byte or the new one complete (a picture and its .dgh
// both one or both the other), no temporary or work file is left (except
// after SIGKILL, which nothing can catch), the status is 128 + the signal
// and what was printed is the start of what a whole run prints.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/signal_cleanup.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch.h"
#include "tests/support/shell_run.h"
#include "tests/support/wad_reader.h"

namespace fs = std::filesystem;

namespace {

using Files = FilesByName;

// One program's run to be cut short: the files before it, the files a whole
// run leaves and what it prints, and the pairs that go together.
struct Interruptible {
    std::string program;
    std::vector<std::string> args;
    std::string input;
    Files before;
    Files after;
    std::string out;
    double seconds = 0;  // a whole run's time
    // Files a whole run writes more than once (entries of one name in many
    // maps, each replacing the one before): cut short, one of the earlier
    // ones may stand there, complete.
    std::set<std::string> rewritten;
};

enum class FileState { older, newer, absent, other };

FileState state_of(const Interruptible& run, const Files& now, const std::string& name) {
    const auto found = now.find(name);
    if (found == now.end()) return FileState::absent;
    const auto older = run.before.find(name);
    const auto newer = run.after.find(name);
    if (newer != run.after.end() && found->second == newer->second) return FileState::newer;
    if (older != run.before.end() && found->second == older->second) return FileState::older;
    return FileState::other;
}

// A whole run from the state before: what it leaves and prints.
void measure_whole_run(Interruptible& run) {
    ScratchDir dir;
    put_files(dir.path(), run.before);
    ShellRunOptions options;
    options.input = run.input;
    const ShellResult result = run_as_shell(dir.path(), run.program, run.args, options);
    ASSERT_EQ(result.status, 0) << result.out.substr(0, 2000);
    run.after = files_in(dir.path());
    run.out = result.out;
    run.seconds = result.seconds;
    std::map<std::string, int> writes;
    for (std::size_t at = 0; (at = run.out.find(" bytes to ", at)) != std::string::npos;) {
        at += 10;
        const std::size_t end = run.out.find('\n', at);
        std::string name = run.out.substr(at, end - at);
        if (!name.empty() && name.back() == '.') name.pop_back();
        if (++writes[name] > 1) run.rewritten.insert(name);
    }
}

// Cuts the run short with each signal at `points` moments spread over a
// whole run's time, and checks what each leaves.
void cut_short_everywhere(const Interruptible& run, const std::vector<std::pair<std::string, std::string>>& pairs,
                          int points) {
    int interrupted = 0;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        for (int point = 0; point < points; ++point) {
            const double after = run.seconds * (point + 0.5) / points;
            SCOPED_TRACE(std::string(strsignal(signal)) + " after " + std::to_string(after) + " s");
            ScratchDir dir;
            put_files(dir.path(), run.before);
            ShellRunOptions options;
            options.input = run.input;
            options.signal = signal;
            options.signal_after_seconds = after;
            const ShellResult result = run_as_shell(dir.path(), run.program, run.args, options);
            EXPECT_EQ(result.err, "");
            const Files now = files_in(dir.path());
            if (result.status == 0) {
                // The run was over before the signal came.
                EXPECT_EQ(now, run.after);
                continue;
            }
            ++interrupted;
            EXPECT_EQ(result.status, 128 + signal);
            EXPECT_EQ(run.out.compare(0, result.out.size(), result.out), 0) << "printed what a whole run does not";
            for (const auto& [name, bytes] : now) {
                if (run.rewritten.count(name)) continue;
                if (run.before.count(name) || run.after.count(name)) {
                    const FileState state = state_of(run, now, name);
                    EXPECT_TRUE(state == FileState::older || state == FileState::newer) << name << " is neither";
                    continue;
                }
                // Only a signal that cannot be caught leaves anything of its own.
                EXPECT_EQ(signal, SIGKILL) << name << " left behind";
                EXPECT_TRUE(wad::is_temporary_name(name) || name == "xyz_123.456") << name;
            }
            for (const auto& [name, bytes] : run.before)
                EXPECT_TRUE(now.count(name)) << "older " << name << " is gone";
            if (signal == SIGKILL) continue;
            for (const auto& [first, second] : pairs)
                EXPECT_EQ(state_of(run, now, first), state_of(run, now, second)) << first << " and " << second;
        }
    }
    // Timing decides where each signal lands; most must land inside the run.
    EXPECT_GT(interrupted, 0);
}

// An older version of every other file of a complete state: the pairs (X.PCX
// and X.dgh) go older together.
Files older_half(const Files& complete, const std::string& kept_whole) {
    Files older;
    int index = 0;
    std::string last_base;
    for (const auto& [name, bytes] : complete) {
        if (name == kept_whole) continue;
        const std::string base = name.substr(0, name.find('.'));
        if (base != last_base) ++index;
        last_base = base;
        if (index % 2 == 0) older[name] = "older " + name + "\r\n";
    }
    return older;
}

// The entries of freedoom2 whose names begin with P (sprites, patches and
// more) exported with -c: a picture and its .dgh each.
Files sprite_export(const std::string& iwad, std::string* palette) {
    ScratchDir dir;
    run_as_shell(dir.path(), wadout_exe(), {iwad, "PLAYPAL"});
    fs::rename(dir / "PLAYPAL.DRI", dir / "wadout.pal");
    *palette = dir.read("wadout.pal");
    const ShellResult result = run_as_shell(dir.path(), wadout_exe(), {"-c", "-m", iwad, "P"});
    EXPECT_EQ(result.status, 0) << result.out.substr(0, 2000);
    return files_in(dir.path());
}

std::vector<std::pair<std::string, std::string>> picture_pairs(const Files& files) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& [name, bytes] : files) {
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".PCX") != 0) continue;
        const std::string header = name.substr(0, name.size() - 4) + ".dgh";
        if (files.count(header)) pairs.emplace_back(name, header);
    }
    return pairs;
}

TEST(FreedoomFaults, ASignalDuringAnExportLeavesEachFileOlderOrNewWhole) {
    REQUIRE_FREEDOOM(iwad, "freedoom2.wad");
    std::string palette;
    const Files complete = sprite_export(iwad, &palette);
    ASSERT_GT(complete.size(), 300u);
    Interruptible run;
    run.program = wadout_exe();
    run.args = {"-c", "-m", iwad, "P"};
    run.before = older_half(complete, "wadout.pal");
    run.before["wadout.pal"] = palette;
    measure_whole_run(run);
    ASSERT_EQ(run.after, complete);
    cut_short_everywhere(run, picture_pairs(complete), 5);
}

TEST(FreedoomFaults, ASignalDuringARawgenWalkLeavesEachRawEntryFileOlderOrNewWhole) {
    REQUIRE_FREEDOOM(iwad, "freedoom2.wad");
    std::string palette;
    const Files exported = sprite_export(iwad, &palette);
    Interruptible run;
    run.program = rawgen_exe();
    run.input = "Y\n";
    run.before = exported;
    // A whole walk first, for the raw entry files an older run left.
    Interruptible first = run;
    measure_whole_run(first);
    Files older_raw;
    for (const auto& [name, bytes] : first.after)
        if (!exported.count(name)) older_raw[name] = bytes;
    for (const auto& [name, bytes] : older_half(older_raw, "")) run.before[name] = bytes;
    measure_whole_run(run);
    ASSERT_EQ(run.after.size(), first.after.size());
    cut_short_everywhere(run, {}, 5);
}

// A file's bytes in a few: its size and a hash, so that a whole tree's
// states are compared without holding each one.
std::string digest(const std::string& bytes) {
    return std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>{}(bytes));
}

// The digest of every file under the directory, by its path relative to it.
Files tree_files(const std::string& directory) {
    Files files;
    if (!fs::exists(directory)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(directory))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), directory).string()] = digest(read_file(entry.path().string()));
    return files;
}

// The files of one folder of the tree ("sprites/..."), or those at its top ("").
Files folder_files(const Files& tree, const std::string& folder) {
    Files found;
    for (const auto& [path, bytes] : tree) {
        const std::size_t slash = path.find('/');
        const std::string in = slash == std::string::npos ? "" : path.substr(0, slash);
        if (in == folder) found[path] = bytes;
    }
    return found;
}

bool has_temporary_part(const std::string& path) {
    for (const auto& part : fs::path(path))
        if (wad::is_temporary_name(part.string())) return true;
    return false;
}

// wadout -w cut short: a folder the run makes (a kind's, or the tree's own)
// is there whole or not at all; in a folder that was there, each file is the
// older one or the new one whole, a picture and its .dgh alike; the manifest
// is the older one until every folder is in place.
TEST(FreedoomFaults, ASignalDuringAWholeTreeExportLeavesEachFolderOlderOrWhole) {
    REQUIRE_FREEDOOM(iwad, "freedoom2.wad");
    const std::vector<std::string> args = {"-wtree", "-c", iwad};
    ScratchDir whole_dir;
    const ShellResult whole = run_as_shell(whole_dir.path(), wadout_exe(), args);
    ASSERT_EQ(whole.status, 0) << whole.out.substr(0, 2000);
    const Files complete = tree_files(whole_dir / "tree");
    const Files sprites = folder_files(complete, "sprites");
    ASSERT_GT(sprites.size(), 1000u);
    std::set<std::string> folders;
    for (const auto& [path, bytes] : complete)
        if (path.find('/') != std::string::npos) folders.insert(path.substr(0, path.find('/')));

    // An older tree (bytes, where the trees are digests): its manifest and
    // half its sprites (a picture with its .dgh); every other folder is the
    // run's to make.
    Files older = {{"MANIFEST.TXT", "older manifest\r\n"}};
    for (const auto& [name, bytes] : older_half(sprites, "")) older[name] = bytes;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& [first, second] : picture_pairs(sprites))
        if (older.count(first)) pairs.emplace_back(first, second);

    int interrupted = 0;
    for (const bool older_tree : {true, false}) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
            for (int point = 0; point < 3; ++point) {
                const double after = whole.seconds * (point + 0.5) / 3;
                SCOPED_TRACE(std::string(older_tree ? "older tree, " : "no tree, ") + strsignal(signal) + " after " +
                             std::to_string(after) + " s");
                ScratchDir dir;
                if (older_tree) {
                    fs::create_directories(dir / "tree/sprites");
                    put_files(dir / "tree", older);
                }
                ShellRunOptions options;
                options.signal = signal;
                options.signal_after_seconds = after;
                const ShellResult result = run_as_shell(dir.path(), wadout_exe(), args, options);
                const Files now = tree_files(dir / "tree");
                if (result.status == 0) {
                    EXPECT_EQ(now, complete);
                    continue;
                }
                ++interrupted;
                EXPECT_EQ(result.status, 128 + signal);
                EXPECT_EQ(whole.out.compare(0, result.out.size(), result.out), 0) << "printed what a whole run does not";
                if (!older_tree) {
                    // Only a signal that cannot be caught leaves a temporary folder.
                    for (const auto& entry : fs::directory_iterator(dir.path()))
                        EXPECT_TRUE(signal == SIGKILL && wad::is_temporary_name(entry.path().filename().string()))
                            << entry.path().filename() << " left behind";
                    continue;
                }
                for (const auto& [path, bytes] : now) {
                    if (has_temporary_part(path)) {
                        EXPECT_EQ(signal, SIGKILL) << path << " left behind";
                        continue;
                    }
                    const bool was_older = older.count(path) && digest(older.at(path)) == bytes;
                    const bool is_new = complete.count(path) && complete.at(path) == bytes;
                    EXPECT_TRUE(was_older || is_new) << path << " is neither older nor new";
                }
                for (const auto& [path, bytes] : older) EXPECT_TRUE(now.count(path)) << "older " << path << " is gone";
                for (const std::string& folder : folders) {
                    if (folder == "sprites" && older_tree) continue;
                    const Files made = folder_files(now, folder);
                    EXPECT_TRUE(made.empty() || made == folder_files(complete, folder)) << folder << " is not whole";
                }
                if (now.count("MANIFEST.TXT") && now.at("MANIFEST.TXT") == complete.at("MANIFEST.TXT")) {
                    for (const std::string& folder : folders)
                        EXPECT_EQ(folder_files(now, folder), folder_files(complete, folder)) << "the manifest came first";
                }
                if (signal == SIGKILL) continue;
                for (const auto& [first, second] : pairs) {
                    const bool first_older = now.at(first) == digest(older.at(first));
                    const bool second_older = now.at(second) == digest(older.at(second));
                    EXPECT_EQ(first_older, second_older) << first << " and " << second;
                }
            }
        }
    }
    EXPECT_GT(interrupted, 0);
}

TEST(FreedoomFaults, ASignalDuringWadputReplaceLeavesNoNewWadOrAWholeOne) {
    REQUIRE_FREEDOOM(iwad, "freedoom2.wad");
    const ReadWad wad = read_wad_file(iwad);
    Interruptible run;
    run.program = wadput_exe();
    run.args = {"-r", "batch.txt", iwad, "new.wad"};
    std::string batch;
    for (std::size_t i = 0; i < wad.records.size(); i += 10) {
        const std::string file = "R" + std::to_string(i);
        run.before[file + ".DRI"] = std::string(1000 + i, static_cast<char>('a' + i % 26));
        batch += file + "," + wad.records[i].name + "\r\n";
    }
    run.before["batch.txt"] = batch;
    measure_whole_run(run);
    ASSERT_TRUE(run.after.count("new.wad"));
    cut_short_everywhere(run, {}, 5);
    // A run cut short by SIGINT leaves nothing in the way of the next.
    ScratchDir dir;
    put_files(dir.path(), run.before);
    ShellRunOptions options;
    options.signal = SIGINT;
    options.signal_after_seconds = run.seconds / 2;
    run_as_shell(dir.path(), run.program, run.args, options);
    const ShellResult again = run_as_shell(dir.path(), run.program, run.args);
    EXPECT_EQ(again.status, 0) << again.out.substr(0, 400);
    EXPECT_EQ(files_in(dir.path()), run.after);
}

}  // namespace
