// Keeps the README true: runs its road as written. Every command block that
// follows a line "<!-- road -->" is taken in order and run, line by line, in
// one shell, in an empty directory, with a HOME of its own (so the README's
// `cmake --install build --prefix ~/.local` is a fresh install into a
// scratch prefix) and on a PATH without any other wadout, rawgen or wadput.
// Each command must end with status 0; the file names with which its comment
// begins ("# TROOA1.PCX and TROOA1.dgh", "# new.wad: a full copy") are what
// it writes: they are removed before it runs (unless the command names them
// itself) and must exist after it.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_runner.h"
#include "tests/support/scratch.h"
#include "tests/support/wad_reader.h"

namespace {

struct RoadLine {
    int number = 0;          // line of the README
    std::string command;     // as the shell gets it, comment included
    std::vector<std::string> writes;
};

// Where the comment of a shell line begins: the first '#' outside quotes
// that starts a word; the line's length when there is none.
std::size_t comment_start(const std::string& line) {
    char quote = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
            return i;
        }
    }
    return line.size();
}

std::string comment_of(const std::string& line) {
    const std::size_t start = comment_start(line);
    return start < line.size() ? line.substr(start + 1) : std::string();
}

// A word that names a file: a path of name characters with a '.' or '/' in
// it, ending in a letter, digit or '_' ("wadout.pal", "~/.local/bin/wadout";
// not "...", "-c" or "(the").
bool names_a_file(const std::string& word) {
    if (word.find_first_of("./") == std::string::npos) return false;
    for (const char c : word)
        if (!std::isalnum(static_cast<unsigned char>(c)) && std::string("~_./!-").find(c) == std::string::npos)
            return false;
    const char last = word.back();
    return std::isalnum(static_cast<unsigned char>(last)) || last == '_';
}

// The file names with which a comment begins, joined by "and" or commas.
std::vector<std::string> files_named_first(const std::string& comment) {
    std::vector<std::string> files;
    std::istringstream words(comment);
    std::string word;
    while (words >> word) {
        if (word == "and") continue;
        while (!word.empty() && (word.back() == ',' || word.back() == ':' || word.back() == ';')) word.pop_back();
        if (word.empty() || !names_a_file(word)) break;
        files.push_back(word);
    }
    return files;
}

// The lines of the marked blocks, in order.
std::vector<RoadLine> road_of(const std::string& readme) {
    std::vector<std::string> lines;
    std::istringstream in(readme);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::vector<RoadLine> road;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != "<!-- road -->") continue;
        std::size_t j = i + 1;
        while (j < lines.size() && lines[j].empty()) ++j;
        for (; j < lines.size() && (lines[j].empty() || lines[j].rfind("    ", 0) == 0); ++j) {
            const std::string command = lines[j].empty() ? "" : lines[j].substr(4);
            const auto first = command.find_first_not_of(' ');
            if (first == std::string::npos || command[first] == '#') continue;  // blank or comment alone
            RoadLine line;
            line.number = static_cast<int>(j + 1);
            line.command = command;
            line.writes = files_named_first(comment_of(command));
            road.push_back(line);
        }
        i = j - 1;
    }
    return road;
}

std::string quoted(const std::string& text) {
    std::string result = "'";
    for (const char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

// A file name of a comment as the shell names it (~/ is the home).
std::string shell_path(const std::string& file) {
    return file.rfind("~/", 0) == 0 ? "\"$HOME\"/" + quoted(file.substr(2)) : quoted(file);
}

// The script: each road line, its status and the files it writes checked.
std::string script_of(const std::vector<RoadLine>& road) {
    std::string script =
        "set -o pipefail\n"
        "road_fails() { printf 'README line %s: %s\\n' \"$1\" \"$2\" >&2; exit 1; }\n";
    for (const auto& line : road) {
        const std::string where = std::to_string(line.number);
        for (const auto& file : line.writes)
            if (line.command.substr(0, comment_start(line.command)).find(file) == std::string::npos) script += "rm -f -- " + shell_path(file) + "\n";
        script += line.command + "\n";
        script += "status=$?; [ $status -eq 0 ] || road_fails " + where + " \"status $status: \"" +
                  quoted(line.command) + "\n";
        for (const auto& file : line.writes)
            script += "[ -e " + shell_path(file) + " ] || road_fails " + where + " " +
                      quoted(file + " was not written") + "\n";
    }
    return script;
}

// The directories of PATH that hold none of the programs, so that the road
// runs the ones it installs.
std::string path_without_the_programs() {
    const char* path = std::getenv("PATH");
    std::istringstream parts(path ? path : "/usr/bin:/bin");
    std::string result;
    for (std::string dir; std::getline(parts, dir, ':');) {
        if (dir.empty()) continue;
        bool holds = false;
        for (const char* program : {"wadout", "rawgen", "wadput"}) holds = holds || file_exists(dir + "/" + program);
        if (!holds) result += (result.empty() ? "" : ":") + dir;
    }
    return result;
}

TEST(ReadmeRoad, CommentsNameWhatACommandWrites) {
    EXPECT_EQ(files_named_first(" TROOA1.PCX and TROOA1.dgh"), (std::vector<std::string>{"TROOA1.PCX", "TROOA1.dgh"}));
    EXPECT_EQ(files_named_first(" new.wad: a full copy, TROOA1 replaced"), std::vector<std::string>{"new.wad"});
    EXPECT_EQ(files_named_first(" ~/.local/bin/wadout, ~/.local/bin/rawgen"),
              (std::vector<std::string>{"~/.local/bin/wadout", "~/.local/bin/rawgen"}));
    EXPECT_EQ(files_named_first(" wadout starts here (default /doom2)"), std::vector<std::string>{});
    EXPECT_EQ(comment_of("printf 'A,B # C\\r\\n' > b.txt   # b.txt"), " b.txt");
    EXPECT_EQ(comment_of("echo a#b"), "");
}

TEST(ReadmeRoad, RunsAsWrittenOnAFreshInstallOfFreedoom2) {
    REQUIRE_FREEDOOM(iwad, "freedoom2.wad");
    const std::vector<RoadLine> road = road_of(read_file(WADTOOLS_README));
    ASSERT_FALSE(road.empty()) << "no block of the README is marked <!-- road -->";
    bool installs = false;
    for (const auto& line : road) installs = installs || line.command.rfind("cmake --install build", 0) == 0;
    ASSERT_TRUE(installs) << "the road does not begin with the install the README describes";

    // The README's commands run from the top of the repository after the
    // build: here `build` is the build directory, and nothing else is there.
    ScratchDir top;
    std::filesystem::create_directory(top / "home");
    std::filesystem::create_directory_symlink(std::filesystem::path(WADOUT_EXE).parent_path(), top / "build");
    top.write("road.sh", script_of(road));

    RunOptions shell;
    shell.env["HOME"] = top / "home";
    shell.env["PATH"] = path_without_the_programs();
    shell.unset_env = {"WADOUT_DIR", "CDPATH"};
    shell.timeout_seconds = 300;
    const RunResult result = run_in(top.path(), "bash", {"--noprofile", "--norc", "road.sh"}, shell);
    EXPECT_EQ(result.status, 0) << result.err << "\n" << result.out.substr(result.out.size() > 3000 ? result.out.size() - 3000 : 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(file_exists(top / "home/.local/share/man/man1/wadout.1"));
}

}  // namespace
