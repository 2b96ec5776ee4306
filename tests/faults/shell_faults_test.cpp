// The programs run as a shell runs them, nothing softened: under a file size
// limit (SIGXFSZ at its default, which would kill a program that did not
// ignore it), on a full file system, with a FIFO or a pipe where a file
// belongs, and on image files far larger than any image. Each ends with its
// message and status 1, within a second, leaving every older file as it was
// and nothing of its own.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/program_runner.h"
#include "tests/support/scratch.h"
#include "tests/support/shell_run.h"
#include "tests/support/wad_builder.h"
#include "tests/support/wad_reader.h"

namespace fs = std::filesystem;

namespace {

using Files = FilesByName;

std::string last_line(const std::string& out) {
    const std::size_t end = out.empty() ? 0 : out.size() - 1;
    const std::size_t start = out.rfind('\n', end == 0 ? 0 : end - 1);
    return out.substr(start == std::string::npos || end == 0 ? 0 : start + 1);
}

// MAP01 of freedoom2 as text and as a map raw entry file, and the palette.
struct RealFixtures {
    std::string map_text, map_raw, palette;
};

const RealFixtures& real_fixtures(const std::string& iwad) {
    static const RealFixtures fixtures = [&] {
        ScratchDir dir;
        RealFixtures made;
        run_as_shell(dir.path(), wadout_exe(), {iwad, "PLAYPAL"});
        made.palette = dir.read("PLAYPAL.DRI");
        run_as_shell(dir.path(), wadout_exe(), {iwad, "MAP01"});
        made.map_text = dir.read("MAP01.MAP");
        fs::remove(dir / "PLAYPAL.DRI");
        ShellRunOptions yes;
        yes.input = "Y\n";
        run_as_shell(dir.path(), rawgen_exe(), {}, yes);
        made.map_raw = dir.read("MAP01.DRI");
        return made;
    }();
    return fixtures;
}

// One run that meets a write that cannot be done: the files before it, and
// the line the run ends with.
struct WriteFault {
    std::string name;
    std::string program;
    std::vector<std::string> args;
    Files before;
    std::string last_line;
    std::string input;
    std::string full_disk_line = {};  // where a full disk stops it earlier
};

std::vector<WriteFault> write_faults(const std::string& iwad) {
    const RealFixtures& real = real_fixtures(iwad);
    const std::string my_text = "my edited map text\r\n";
    return {
        {"a text map over the user's own", wadout_exe(), {iwad, "MAP01"}, {{"MAP01.MAP", my_text}},
         "Error writing file MAP01.MAP.\n", ""},
        {"a picture and its header file over older ones", wadout_exe(), {"-c", iwad, "TITLEPIC"},
         {{"wadout.pal", real.palette}, {"TITLEPIC.PCX", "older image"}, {"TITLEPIC.dgh", "older header\r\n"}},
         "Error writing file TITLEPIC.PCX.\n", "", "Error writing file TITLEPIC.dgh.\n"},
        {"a listing over an older one", wadout_exe(), {"-ldir.txt", iwad}, {{"dir.txt", "older listing\r\n"}},
         "Error writing file dir.txt.\n", ""},
        {"a map raw entry file over an older one", rawgen_exe(), {}, {{"MAP01.MAP", real.map_text}, {"MAP01.DRI", "older"}},
         "Error writing file MAP01.DRI.\n", "Y\n"},
        {"a whole archive's tree, made new", wadout_exe(), {"-q", "-wtree", "-c", iwad}, {},
         "Error writing file tree/maps/MAP01.MAP.\n", ""},
        {"a new WAD", wadput_exe(), {"-n", "b.txt", "new.wad"}, {{"MAP01.DRI", real.map_raw}, {"b.txt", "MAP01,*\r\n"}},
         "Error writing file new.wad.\n", ""},
    };
}

// After the fault: the message, status 1, every file as it was and nothing
// else; and the same run without the fault then succeeds (no work file or
// other leftover stands in its way).
void check_fault(const WriteFault& fault, const std::string& directory, const ShellResult& result) {
    SCOPED_TRACE(fault.name);
    EXPECT_EQ(result.status, 1) << result.out.substr(0, 2000);
    EXPECT_EQ(last_line(result.out), fault.last_line);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(files_in(directory), fault.before);
}

TEST(FreedoomFaults, AShellsFileSizeLimitIsAFailedWrite) {
    REQUIRE_FREEDOOM(iwad, "freedoom2.wad");
    for (const WriteFault& fault : write_faults(iwad)) {
        ScratchDir dir;
        put_files(dir.path(), fault.before);
        ShellRunOptions limited;
        limited.input = fault.input;
        limited.file_size_limit = 8 * 1024;
        check_fault(fault, dir.path(), run_as_shell(dir.path(), fault.program, fault.args, limited));
        ShellRunOptions plain;
        plain.input = fault.input;
        EXPECT_EQ(run_as_shell(dir.path(), fault.program, fault.args, plain).status, 0) << fault.name;
    }
}

// A small file system of its own, unmounted at the end.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string& where) : where_(where) {
        fs::create_directory(where);
        mounted_ = ::mount("tmpfs", where.c_str(), "tmpfs", 0, "size=2m") == 0;
    }
    ~SmallFileSystem() {
        if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    // Takes every block that is left.
    void fill() const {
        std::FILE* file = std::fopen((where_ + "/filler").c_str(), "wb");
        const std::string block(4096, 'f');
        while (file && std::fwrite(block.data(), 1, block.size(), file) == block.size() && std::fflush(file) == 0) {
        }
        if (file) std::fclose(file);
    }

private:
    std::string where_;
    bool mounted_ = false;
};

TEST(FreedoomFaults, AFullFileSystemIsAFailedWrite) {
    REQUIRE_FREEDOOM(iwad, "freedoom2.wad");
    if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs";
    for (WriteFault fault : write_faults(iwad)) {
        ScratchDir dir;
        SmallFileSystem disk(dir / "disk");
        if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
        put_files(dir / "disk", fault.before);
        disk.fill();
        fault.before["filler"] = read_file(dir / "disk/filler");
        if (!fault.full_disk_line.empty()) fault.last_line = fault.full_disk_line;
        ShellRunOptions options;
        options.input = fault.input;
        check_fault(fault, dir / "disk", run_as_shell(dir / "disk", fault.program, fault.args, options));
    }
}

// Images far larger than any image are refused before they are read: the
// run stays small.
TEST(ShellFaults, RawgenReadsNoHugeImage) {
    ScratchDir dir;
    std::string header(128, '\0');
    header[0] = 10, header[1] = 5, header[2] = 1, header[3] = 8;
    header[8] = 63, header[10] = 63, header[65] = 1, header[66] = 64;
    const off_t huge = 3LL << 30;
    dir.write("BIG.PCX", header);
    dir.write("NOTPCX.PCX", "not a picture");
    dir.write("HUGE.PNG", "\x89PNG\r\n\x1A\n");
    for (const char* name : {"BIG.PCX", "NOTPCX.PCX", "HUGE.PNG"}) ASSERT_EQ(truncate((dir / name).c_str(), huge), 0);
    fs::create_symlink("/dev/zero", dir / "Z.PCX");
    ShellRunOptions yes;
    yes.input = "Y\n";
    const ShellResult result = run_as_shell(dir.path(), rawgen_exe(), {}, yes);
    EXPECT_EQ(result.status, 1);
    const std::string start =
        "RAWGEN - DOOM WAD resource conversion utility 1.1\n"
        "         Please see RAWGEN.DOC for more information.\n\n"
        "         Ready to convert files ? (enter 'Y' to begin) : \n"
        "Reading directory...\n\n";
    EXPECT_EQ(result.out, start +
                              "Converting BIG.PCX... Can't convert PCX file. (3221225472 bytes, more than a PCX image of "
                              "320 x 200 can need)\n"
                              "Converting HUGE.PNG... Can't convert PNG file. (3221225472 bytes, more than a PNG image of "
                              "320 x 200 can need)\n"
                              "Converting NOTPCX.PCX... Can't convert PCX file. (not a PCX image)\n"
                              "Converting Z.PCX... Can't convert. (not a regular file: a device)\n");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"BIG.PCX", "HUGE.PNG", "NOTPCX.PCX", "Z.PCX"}));
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "memory not measured in a sanitized build";
#else
    EXPECT_LT(result.peak_memory_kb, 16 * 1024);
#endif
}

// A FIFO where any program expects a file is refused with its cause at once:
// nothing waits for a writer that never comes.
TEST(ShellFaults, AFifoInEveryRoleIsRefusedAtOnce) {
    struct Case {
        std::string name;
        std::string program;
        std::vector<std::string> args;
        std::vector<std::string> fifos;
        std::string out;
    };
    const std::string fifo_cause = " (not a regular file: a FIFO or pipe)";
    const std::string rawgen_start =
        "RAWGEN - DOOM WAD resource conversion utility 1.1\n"
        "         Please see RAWGEN.DOC for more information.\n\n"
        "         Ready to convert files ? (enter 'Y' to begin) : \n"
        "Reading directory...\n\n";
    const std::vector<Case> cases = {
        {"wadout's archive", wadout_exe(), {"fifo.wad", "A"}, {"fifo.wad"}, "Unable to open fifo.wad" + fifo_cause + "\n"},
        {"wadout's listed archive", wadout_exe(), {"-l", "fifo.wad"}, {"fifo.wad"},
         "Unable to open fifo.wad" + fifo_cause + "\n"},
        {"wadout's batch list", wadout_exe(), {"a.wad", "@list.txt"}, {"list.txt"},
         "Unable to open batch entry file list.txt" + fifo_cause + "\n"},
        {"wadout's palette file", wadout_exe(), {"-c", "a.wad", "TROOA1"}, {"wadout.pal"},
         "Unable to open wadout.pal" + fifo_cause + "\n"},
        {"rawgen's inputs", rawgen_exe(), {}, {"F.WAV", "G.MAP", "X.PCX"},
         rawgen_start + "Converting F.WAV... Can't convert." + fifo_cause + "\nConverting G.MAP... Can't open files." +
             fifo_cause + "\nConverting X.PCX... Can't convert." + fifo_cause + "\n"},
        {"wadput's batch file", wadput_exe(), {"-n", "b.txt", "new.wad"}, {"b.txt"},
         "Can't open batch file b.txt" + fifo_cause + "\n"},
        {"wadput's source archive", wadput_exe(), {"-r", "batch.txt", "fifo.wad", "new.wad"}, {"fifo.wad"},
         "Can't open WAD file fifo.wad" + fifo_cause + "\n"},
        {"wadput's raw entry file", wadput_exe(), {"-n", "batch.txt", "new.wad"}, {"R.DRI"},
         "Can't find file R.DRI" + fifo_cause + "\n"},
        {"wadput's map raw entry file", wadput_exe(), {"-n", "maps.txt", "new.wad"}, {"R.DRI"},
         "Can't find file R.DRI" + fifo_cause + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        dir.write("a.wad", WadBuilder("IWAD").add("S_START").add("TROOA1", std::string("\1\0\1\0\0\0\0\0\x0C\0\0\0\0\1\x05\x05\x05\xFF", 18)).add("S_END").build());
        dir.write("batch.txt", "R,ENTRY\r\n");
        dir.write("maps.txt", "R,*\r\n");
        for (const std::string& fifo : c.fifos) ASSERT_EQ(mkfifo((dir / fifo).c_str(), 0644), 0);
        ShellRunOptions options;
        options.input = "Y\n";
        options.timeout_seconds = 10;
        const ShellResult result = run_as_shell(dir.path(), c.program, c.args, options);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, c.out);
        EXPECT_LT(result.seconds, 1.0);
        EXPECT_FALSE(dir.exists("new.wad"));
        EXPECT_FALSE(dir.exists("xyz_123.456"));
    }
}

// An archive read from a pipe cannot be sought: refused with the cause, not
// listed as empty nor searched in vain.
TEST(ShellFaults, AnArchiveOnAPipeIsRefused) {
    ScratchDir dir;
    ShellRunOptions piped;
    piped.input = WadBuilder("IWAD").add("A", "abc").build();
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-l", "/dev/stdin"},
                                                 std::vector<std::string>{"/dev/stdin", "A"}}) {
        const ShellResult result = run_as_shell(dir.path(), wadout_exe(), args, piped);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "Unable to open /dev/stdin (not a regular file: a FIFO or pipe)\n");
    }
    EXPECT_TRUE(dir.names().empty());
}

}  // namespace
