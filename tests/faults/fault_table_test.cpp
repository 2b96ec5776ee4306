// Damaged and hostile input, in one table: for each case the program must
// not crash, must say exactly what is wrong, end with the right status,
// write nothing outside its directory and leave existing files whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

#include "tests/support/png_builder.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch.h"
#include "tests/support/wad_builder.h"


namespace fs = std::filesystem;

namespace {

// Runs the three programs on damaged or awkward input and compares exit status, console text and
// the files left behind. Each row of the fault table carries a setup function, a command line and
// the expected outcome; check() makes a fresh directory, lets the row fill it, has run_fault()
// start the right program and then compares everything. Two tests stand beside the table: one
// feeds in every shorter prefix of an archive and asks only for an orderly end, the other runs as
// an unprivileged user on read-only files. No state passes from one case to the next, since each
// builds its own ScratchDir.
enum class Program { Wadout, Rawgen, Wadput };

// Every rawgen row expects this text first, and console output is compared whole, so a change to
// the banner or the prompt fails all of those rows at once.
const std::string kRawgenStart =
    "RAWGEN - DOOM WAD resource conversion utility 1.1\n"
    "         Please see RAWGEN.DOC for more information.\n\n"
    "         Ready to convert files ? (enter 'Y' to begin) : \n"
    "Reading directory...\n\n";

// Rows fill this aggregate by position, so a new field belongs at the end or every row must
// change. The two file lists may be empty, in which case nothing is asked about particular files.
struct Fault {
    std::string name;
    std::function<void(const std::string& work)> setup;  // fills the work directory
    Program program;
    std::vector<std::string> args;  // rawgen: none, answered Y
    int status;
    std::string out;                        // the whole console output
    std::vector<std::string> must_be_absent;  // files that must not exist afterwards
    std::map<std::string, std::string> must_keep;  // files that must keep these bytes
};

void put(const std::string& work, const std::string& name, const std::string& bytes) {
    write_file(work + "/" + name, bytes);
}

// The default palette size gives the 768 bytes that the export rows expect on the console. Data
// holding NUL bytes needs an explicit length, as with the 18 of TROOA1; a plain literal would be
// cut at its first NUL.
std::string small_archive(std::size_t palette_size = 768) {
    return WadBuilder("IWAD")
        .add("PLAYPAL", std::string(palette_size, '\7'))
        .add("MAP01")
        .add("THINGS", std::string(20, '\1'))
        .add("VERTEXES", std::string(8, '\2'))
        .add("DSPISTOL", "\3\0\x11\x2B\4\0\0\0abcd")
        .add("S_START")
        .add("TROOA1", std::string("\1\0\1\0\0\0\0\0\x0C\0\0\0\0\1\x05\x05\x05\xFF", 18))
        .add("S_END")
        .build();
}

// Builds a header alone, with no pixel data. The limits are stored as last coordinates, low byte
// first: a width of 64 is stored as 63, bytes 0x3F and 0, while the bytes per line keep the full
// 64.
std::string pcx_header(int width, int height) {
    std::string header(128, '\0');
    header[0] = 10, header[1] = 5, header[2] = 1, header[3] = 8;
    header[8] = static_cast<char>((width - 1) & 0xFF), header[9] = static_cast<char>((width - 1) >> 8);
    header[10] = static_cast<char>((height - 1) & 0xFF), header[11] = static_cast<char>((height - 1) >> 8);
    header[65] = 1, header[68] = 1;
    header[66] = static_cast<char>(width & 0xFF), header[67] = static_cast<char>(width >> 8);  // bytes per line
    return header;
}

// Arguments of a rawgen row are not passed on, so any put there would be silently ignored.
RunResult run_fault(const Fault& fault, const std::string& work) {
    switch (fault.program) {
        case Program::Wadout: return run_wadout(work, fault.args);
        case Program::Rawgen: return run_rawgen(work);
        case Program::Wadput: return run_wadput(work, fault.args);
    }
    // Reached only by a value outside the enumeration; without it the function could run off its
    // end, which is undefined.
    return {};
}

// The program runs in a subdirectory, not in the scratch directory itself. A name such as ../X
// that got through would then land beside "work", where the listing of the parent shows it.
void check(const Fault& fault) {
    SCOPED_TRACE(fault.name);
    ScratchDir dir;
    const std::string work = dir / "work";
    fs::create_directory(work);
    fault.setup(work);
    const RunResult result = run_fault(fault, work);
    // The status message carries at most 2000 characters of output, which keeps a failure readable
    // when a program prints a great deal.
    EXPECT_EQ(result.status, fault.status) << result.out.substr(0, 2000);
    EXPECT_EQ(result.out, fault.out);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"work"}) << "a file was written outside the directory";
    for (const auto& name : fault.must_be_absent) EXPECT_FALSE(file_exists(work + "/" + name)) << name;
    for (const auto& [name, bytes] : fault.must_keep) EXPECT_EQ(read_file(work + "/" + name), bytes) << name;
    // Holds for every row that comes through here, failed imports included: a program that gives
    // up halfway must still remove its work file.
    EXPECT_FALSE(file_exists(work + "/xyz_123.456")) << "work file left behind";
}

// Lengths run from 0 to one byte short of the whole, so the cut falls once at every place in the
// header, the data and the directory. Which error appears depends on the place, so only the status
// is pinned: 0 or 1, anything else counts as a crash.
TEST(FaultTable, EveryPrefixOfAnArchive) {
    // A palette of 16 bytes instead of 768 saves 752 lengths, each of which costs four program
    // runs.
    const std::string archive = small_archive(16);
    for (std::size_t length = 0; length < archive.size(); ++length) {
        SCOPED_TRACE(length);
        ScratchDir dir;
        dir.write("a.wad", archive.substr(0, length));
        dir.write("wadout.pal", std::string(768, '\1'));
        dir.write("list.txt", "PLAYPAL\r\nMAP01\r\nDSPISTOL\r\nTROOA1\r\n");
        dir.write("A.DRI", "abcd");
        dir.write("batch.txt", "A,THINGS\r\n");
        // The three exports share one directory, so the later ones also meet files which the
        // earlier ones wrote.
        for (const auto& args : std::vector<std::vector<std::string>>{
                 {"-ldir.txt", "a.wad"}, {"a.wad", "@list.txt"}, {"-c", "a.wad", "@list.txt"}}) {
            const auto result = run_wadout(dir.path(), args);
            EXPECT_TRUE(result.status == 0 || result.status == 1) << result.out;
        }
        // This local hides the function put() for the rest of the loop body; files are written
        // through dir here.
        const auto put = run_wadput(dir.path(), {"-r", "batch.txt", "a.wad", "new.wad"});
        EXPECT_TRUE(put.status == 0 || put.status == 1) << put.out;
        // A prefix may still be usable, so a new archive is allowed on success; after a failure
        // none may be left.
        if (put.status != 0) {
            EXPECT_FALSE(dir.exists("new.wad"));
        }
        EXPECT_FALSE(dir.exists("xyz_123.456"));
    }
}

TEST(FaultTable, DamagedAndHostileInputs) {
    // Rows put these bytes where the output would go and list them under must_keep, which proves
    // that a refused input is found before the old file is touched.
    const std::string precious = "precious bytes";
    // Setups run only when check() or the loop below calls them. The first two rows show that
    // wadout takes an excessive entry count as an upper bound: the listing succeeds, and an export
    // simply fails to find its name.
    const std::vector<Fault> faults = {
        {"entry count far above the records present",
         [](const std::string& w) { put(w, "a.wad", WadBuilder().add("A", "xyz").build_with_count(0x7FFFFFFF)); },
         Program::Wadout, {"-ldir.txt", "a.wad"}, 0, "", {}, {}},
        {"entry count far above the records, export",
         [](const std::string& w) { put(w, "a.wad", WadBuilder().add("A", "xyz").build_with_count(0x7FFFFFFF)); },
         Program::Wadout, {"a.wad", "NOPE"}, 1, "Can't locate entry NOPE\n", {}, {}},
        {"negative entry position",
         [](const std::string& w) { put(w, "a.wad", WadBuilder().add_record("A", -100, 10).build()); },
         Program::Wadout, {"a.wad", "A"}, 1, "Entry A runs past the end of a.wad.\n", {}, {}},
        {"huge entry size",
         [](const std::string& w) { put(w, "a.wad", WadBuilder().add("A", "xyz").add_record("B", 12, 0x7FFFFFFF).build()); },
         Program::Wadout, {"a.wad", "B"}, 1, "Entry B runs past the end of a.wad.\n", {}, {}},
        {"negative entry size",
         [precious](const std::string& w) {
             // Position 12 is a valid place just after the header, so the size alone is at fault.
             put(w, "a.wad", WadBuilder().add_record("A", 12, -5).build());
             put(w, "A.DRI", precious);
         },
         Program::Wadout, {"a.wad", "A"}, 1, "Entry A of a.wad has a negative size.\n", {}, {{"A.DRI", precious}}},
        {"directory position past the end",
         [](const std::string& w) {
             std::string bytes = WadBuilder().add("A", "xyz").build();
             // Bytes 8 to 11 of the header hold the directory position, low byte first. Setting
             // the top byte to 0x7F makes it huge but still positive, so this tests the range and
             // not the sign.
             bytes[8] = '\x7F';
             bytes[11] = '\x7F';
             put(w, "a.wad", bytes);
         },
         Program::Wadout, {"a.wad", "A"}, 1, "Directory of a.wad lies past the end of the file.\n", {}, {}},
        {"directory position past the end, listing",
         [](const std::string& w) {
             std::string bytes = WadBuilder().add("A", "xyz").build();
             // Changing the lowest byte alone gives position 127, in a file of 31 bytes: 12 of
             // header, 3 of data and one record of 16. A near miss must be caught as well as a
             // huge value.
             bytes[8] = '\x7F';
             put(w, "a.wad", bytes);
         },
         Program::Wadout, {"-l", "a.wad"}, 1, "Directory of a.wad lies past the end of the file.\n", {}, {}},
        {"negative entry count, listing",
         [](const std::string& w) { put(w, "a.wad", WadBuilder().add("A", "xyz").build_with_count(-1)); },
         Program::Wadout, {"-l", "a.wad"}, 1, "Directory of a.wad has a negative entry count.\n", {}, {}},
        {"negative entry count, replace",
         [](const std::string& w) {
             // The same count that wadout refuses, met here through wadput, whose message has its
             // own wording and no full stop.
             put(w, "src.wad", WadBuilder().add("A", "xyz").build_with_count(-1));
             put(w, "A.DRI", "abcd");
             put(w, "batch.txt", "A,A\r\n");
         },
         Program::Wadput, {"-r", "batch.txt", "src.wad", "new.wad"}, 1,
         "Directory of WAD file src.wad has a negative entry count\n", {"new.wad"}, {}},
        {"directory past the end, append",
         [](const std::string& w) {
             std::string bytes = WadBuilder().add("A", "xyz").build();
             // The second byte adds 0x7F00, so the position becomes 0x7F0F, or 32527.
             bytes[9] = '\x7F';
             put(w, "src.wad", bytes);
             put(w, "A.DRI", "abcd");
             put(w, "batch.txt", "A,B\r\n");
         },
         Program::Wadput, {"-a", "batch.txt", "src.wad", "new.wad"}, 1,
         "Directory of WAD file src.wad lies past the end of the file\n", {"new.wad"}, {}},
        {"control bytes in entry names",
         [](const std::string& w) {
             // The literal is split after \x7F because B is a hex digit and would be taken into
             // the escape. Two treatments are expected of such names: in file names the bad
             // characters become '!', and in listings and messages the control bytes are shown as
             // \x1B and \x7F.
             put(w, "a.wad", WadBuilder().add("\x1B[2J", "1").add("A\x7F" "B", "2").build());
             put(w, "list.txt", "\x1B[2J\r\nA\x7F" "B\r\n");
         },
         Program::Wadout, {"a.wad", "@list.txt"}, 0,
         "Warning WAD entry contains illegal file name characters.\nWrote 1 bytes to !!2J.DRI.\n"
         "Warning WAD entry contains illegal file name characters.\nWrote 1 bytes to A!B.DRI.\n",
         {}, {{"!!2J.DRI", "1"}, {"A!B.DRI", "2"}}},
        {"control bytes in a listing",
         [](const std::string& w) { put(w, "a.wad", WadBuilder().add("\x1B[2J", "1").add("A\x7F" "B", "2").build()); },
         Program::Wadout, {"-l", "a.wad"}, 0,
         "No.   Entry           Size    Position\n----  --------  ----------  ----------\n"
         "   1  \\x1B[2J            1          12\n   2  A\\x7F" "B             1          13\n",
         {}, {}},
        {"control bytes in an entry that is not there",
         [](const std::string& w) { put(w, "a.wad", WadBuilder().add("A", "1").build()); },
         Program::Wadout, {"a.wad", "\x1B[2J"}, 1, "Can't locate entry \\x1B[2J\n", {}, {}},
        {"control bytes in a text map line and in a file name",
         [](const std::string& w) {
             put(w, "M.MAP", "[THINGS]\r\n\x1B[2J\r\n[END]\r\n");
             // Split for the same reason, C being a hex digit. This file converts first and its
             // result line stays on the console ahead of the map's failure.
             put(w, "\x1B" "C.MUS", "MUS");
         },
         Program::Rawgen, {}, 1,
         kRawgenStart + "Converting \\x1B" "C.MUS... Wrote 4 bytes.\nConverting M.MAP... \n"
                        "Error in scanning data string in M.MAP, line 2\n\\x1B[2J\r\n\n",
         {"M.DRI"}, {}},
        {"map raw entry file whose section table is all zeros",
         [](const std::string& w) {
             // The table takes the first 80 bytes. The ten bytes after it are there so that the
             // file is not merely empty behind its table: it has data, but no section claims it.
             put(w, "M.DRI", std::string(80, '\0') + std::string(10, 'x'));
             put(w, "batch.txt", "M,*\r\n");
         },
         Program::Wadput, {"-n", "batch.txt", "new.wad"}, 1,
         "Map file M.DRI: its section table holds no section with data\n", {"new.wad"}, {}},
        {"entry names that would leave the directory",
         [](const std::string& w) {
             // Slashes and backslashes become '!', while dots stay: ".." is harmless once .DRI is
             // appended, giving "...DRI". Bytes above 0x7F pass unchanged and without a warning.
             put(w, "a.wad", WadBuilder().add("../X", "1").add("..", "2").add("/ETC", "3").add("A\\B", "4")
                                 .add("\xC3\xA9T\xFF", "5").build());
             put(w, "list.txt", "../X\r\n..\r\n/ETC\r\nA\\B\r\n\xC3\xA9T\xFF\r\n");
         },
         Program::Wadout, {"a.wad", "@list.txt"}, 0,
         "Warning WAD entry contains illegal file name characters.\nWrote 1 bytes to ..!X.DRI.\n"
         "Wrote 1 bytes to ...DRI.\n"
         "Warning WAD entry contains illegal file name characters.\nWrote 1 bytes to !ETC.DRI.\n"
         "Warning WAD entry contains illegal file name characters.\nWrote 1 bytes to A!B.DRI.\n"
         "Wrote 1 bytes to \xC3\xA9T\xFF.DRI.\n",
         {}, {{"..!X.DRI", "1"}, {"...DRI", "2"}, {"!ETC.DRI", "3"}, {"A!B.DRI", "4"}, {"\xC3\xA9T\xFF.DRI", "5"}}},
        {"batch list with NUL bytes",
         [](const std::string& w) {
             put(w, "a.wad", small_archive());
             // The explicit length carries the string past its NUL bytes. The line that starts
             // with NUL ends the list without an error, so PLAYPAL is exported and DSPISTOL is
             // not.
             put(w, "list.txt", std::string("PLAYPAL\r\n\0\0\0\r\nDSPISTOL\r\n", 22));
         },
         Program::Wadout, {"a.wad", "@list.txt"}, 0, "Wrote 768 bytes to PLAYPAL.DRI.\n", {"DSPISTOL.DRI"}, {}},
        {"batch list of 10,000 lines",
         [](const std::string& w) {
             put(w, "a.wad", small_archive());
             std::string list;
             // Ten times the limit of 1000. PLAYPAL.DRI must be absent although every line names a
             // good entry, so the list has to be counted before the first export.
             for (int i = 0; i < 10000; ++i) list += "PLAYPAL\r\n";
             put(w, "list.txt", list);
         },
         Program::Wadout, {"a.wad", "@list.txt"}, 1, "Too many entries in batch file (at most 1000).\n", {"PLAYPAL.DRI"}, {}},
        {"export onto a full disk",
         [](const std::string& w) {
             put(w, "a.wad", small_archive());
             // Writing to /dev/full fails as on a full disk, and the link puts it under the very
             // name the export will open. No special file system is needed.
             fs::create_symlink("/dev/full", w + "/PLAYPAL.DRI");
         },
         Program::Wadout, {"a.wad", "PLAYPAL"}, 1, "Error writing file PLAYPAL.DRI.\n", {}, {}},
        {"map export onto a full disk",
         [](const std::string& w) {
             // The 120000 bytes of VERTEXES make the failure show during the export: the line for
             // THINGS is expected, but none for VERTEXES, which must not be reported as written.
             put(w, "a.wad",
                 WadBuilder("IWAD")
                     .add("MAP01")
                     .add("THINGS", std::string(20, '\1'))
                     .add("VERTEXES", std::string(4 * 30000, '\2'))
                     .build());
             fs::create_symlink("/dev/full", w + "/MAP01.MAP");
         },
         Program::Wadout, {"a.wad", "MAP01"}, 1, "Wrote THINGS (20 bytes)\nError writing file MAP01.MAP.\n", {}, {}},
        {"listing onto a full disk",
         [](const std::string& w) {
             put(w, "a.wad", small_archive());
             fs::create_symlink("/dev/full", w + "/dir.txt");
         },
         Program::Wadout, {"-ldir.txt", "a.wad"}, 1, "Error writing file dir.txt.\n", {}, {}},
        {"missing archive",
         [](const std::string&) {}, Program::Wadout, {"nothing.wad", "A"}, 1, "Unable to open nothing.wad\n", {}, {}},
        {"PCX run past the row and past the file",
         [precious](const std::string& w) {
             // In PCX coding 0xFF announces a run of 63 pixels. Two runs give 126, which passes
             // the end of the first 64 pixel row yet falls far short of the 4096 the image needs.
             put(w, "IMG.PCX", pcx_header(64, 64) + std::string("\xFF\x01\xFF\x02", 4));
             put(w, "IMG.DRI", precious);
         },
         Program::Rawgen, {}, 1, kRawgenStart + "Converting IMG.PCX... Can't convert PCX file. (the file ends inside the image)\n", {}, {{"IMG.DRI", precious}}},
        {"PNG declaring 100000 x 100000 pixels in a few bytes",
         [precious](const std::string& w) {
             PngSpec spec;
             spec.width = spec.height = 1;
             spec.samples = {0};
             spec.before_image.push_back({"PLTE", std::string(3, '\0')});
             const std::string one = build_png(spec);
             // Swaps the header chunk of a good 1 x 1 image. The signature takes 8 bytes and the
             // IHDR chunk 25 (length 4, type 4, data 13, checksum 4), so the rest of the file
             // begins at 33. The expected message speaks of dimensions, so the image must be
             // refused for its size and not for its missing pixels.
             put(w, "IMG.PNG", one.substr(0, 8) + png_chunk("IHDR", u32be(100000) + u32be(100000) + std::string("\x08\x03\0\0\0", 5)) +
                                   one.substr(33));
             put(w, "IMG.DGH", "1,1,0,0\r\n");
             put(w, "IMG.DRI", precious);
         },
         Program::Rawgen, {}, 1,
         kRawgenStart + "Converting IMG.PNG... Can't convert PNG file. (100000 x 100000 pixels, more than 320 x 200)\n",
         {}, {{"IMG.DRI", precious}}},
        {"text map with a line of a million characters and no [END]",
         [precious](const std::string& w) {
             put(w, "M.MAP", "[VERTEXES] FORMAT: X, Y\r\n" + std::string(1000000, '7') + "\r\n");
             put(w, "M.DRI", precious);
         },
         Program::Rawgen, {}, 1,
         kRawgenStart + "Converting M.MAP... \nError in scanning data string in M.MAP, line 2\n" + std::string(499, '7') +
             "\n",
         {},
         {{"M.DRI", precious}}},
        {"text map without [END]",
         [](const std::string& w) { put(w, "M.MAP", "[VERTEXES] FORMAT: X, Y\r\n     1,      2\r\n"); },
         Program::Rawgen, {}, 1, kRawgenStart + "Converting M.MAP... \nMap file M.MAP ends before [END].\n",
         {"M.DRI"}, {}},
        {"importer batch file with NUL bytes",
         [](const std::string& w) {
             put(w, "A.DRI", "abcd");
             // All 28 bytes are passed, including the NUL that opens the second line. As with
             // wadout's lists, that line ends the batch quietly: PLAYPAL is stored, COLORMAP is
             // never reached and the status is 0.
             put(w, "batch.txt", std::string("A,PLAYPAL\r\n\0,X\r\nA,COLORMAP\r\n", 28));
         },
         Program::Wadput, {"-n", "batch.txt", "new.wad"}, 0, "Storing entry PLAYPAL from A.DRI...Wrote 4 bytes\n", {}, {}},
        {"importer batch file of 10,000 lines",
         [](const std::string& w) {
             put(w, "A.DRI", "abcd");
             std::string batch;
             // Four times the limit of 2500. A.DRI exists, so nothing but the number of lines can
             // cause the refusal.
             for (int i = 0; i < 10000; ++i) batch += "A,PLAYPAL\r\n";
             put(w, "batch.txt", batch);
         },
         Program::Wadput, {"-n", "batch.txt", "new.wad"}, 1, "Too many lines in batch file (more than 2500)\n", {"new.wad"}, {}},
        {"map raw entry file whose table points past its end",
         [](const std::string& w) {
             // Position and length of THINGS sit 40 bytes apart in the table. Read low byte first,
             // bytes 40 to 42 make 0x10010, or 65552, so a section starting at 80 ends far beyond
             // the 90 bytes of the file.
             std::string table(80, '\0');
             table[0] = 80;          // THINGS at 80 ...
             table[40] = '\x10';     // ... 4096 bytes long, in a file of 90
             table[41] = '\x00';
             table[42] = '\x01';
             put(w, "M.DRI", table + std::string(10, 'x'));
             put(w, "batch.txt", "M,*\r\n");
         },
         Program::Wadput, {"-n", "batch.txt", "new.wad"}, 1, "Map file M.DRI: THINGS runs past the end of the file\n",
         {"new.wad"}, {}},
        {"source record past the end of the source",
         [](const std::string& w) {
             // A is sound and comes first, so its copy line is expected before B fails. The new
             // archive is half built by then, and neither it nor the work file may remain.
             put(w, "src.wad", WadBuilder().add("A", "xyz").add_record("B", 12, 1000000).build());
             put(w, "A.DRI", "abcd");
             put(w, "batch.txt", "A,C\r\n");
         },
         Program::Wadput, {"-r", "batch.txt", "src.wad", "new.wad"}, 1,
         "Copying A (3 bytes)...Done\nEntry B of WAD file src.wad runs past the end of the file\n", {"new.wad"}, {}},
        {"source directory ends before its count",
         [](const std::string& w) {
             // Unlike wadout, which lists what it finds, wadput must refuse a directory shorter
             // than its count: one record is there, five are promised.
             put(w, "src.wad", WadBuilder().add("A", "xyz").build_with_count(5));
             put(w, "A.DRI", "abcd");
             put(w, "batch.txt", "A,C\r\n");
         },
         Program::Wadput, {"-a", "batch.txt", "src.wad", "new.wad"}, 1,
         "Copying A (3 bytes)...Done\nDirectory of WAD file src.wad ends after 1 of its 5 entries\n", {"new.wad"}, {}},
        {"an existing work file is kept",
         [precious](const std::string& w) {
             put(w, "A.DRI", "abcd");
             put(w, "batch.txt", "A,PLAYPAL\r\n");
             // The work file's name is already taken by a file of the user's, so the import must
             // stop without replacing or deleting it.
             put(w, "xyz_123.456", precious);
         },
         Program::Wadput, {"-n", "batch.txt", "new.wad"}, 1, "Will not overwrite existing work file xyz_123.456\n", {"new.wad"}, {}},
        {"missing raw entry file",
         [](const std::string& w) { put(w, "batch.txt", "A,PLAYPAL\r\n"); },
         Program::Wadput, {"-n", "batch.txt", "new.wad"}, 1, "Can't find file A.DRI\n", {"new.wad"}, {}},
    };
    for (const auto& fault : faults) {
        // The row is picked out by its name text. Renaming it in the table alone would send it to
        // check(), which fails on any work file left behind.
        if (fault.name == "an existing work file is kept") {
            // The table's general check wants no work file afterwards; this
            // case wants the user's own file of that name kept whole.
            ScratchDir dir;
            // Only setup, args and out are taken from the row here; the status and the file checks
            // are written out below, so changing those fields in the table has no effect.
            fault.setup(dir.path());
            const auto result = run_wadput(dir.path(), fault.args);
            EXPECT_EQ(result.status, 1) << result.out;
            EXPECT_EQ(result.out, fault.out);
            EXPECT_EQ(dir.read("xyz_123.456"), precious);
            EXPECT_FALSE(dir.exists("new.wad"));
            continue;
        }
        check(fault);
    }
}

TEST(FaultTable, ReadOnlyInputsAreRead) {
    // Changing to another user takes root, and root itself passes over permission bits, so
    // read-only files would prove nothing under its own account.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    ScratchDir dir;
    // The other user must be able to create dir.txt and new.wad here; only the input files are to
    // be closed to writing.
    fs::permissions(dir.path(), fs::perms::all);
    dir.write("a.wad", small_archive());
    dir.write("A.DRI", "abcd");
    dir.write("batch.txt", "A,PLAYPAL\r\n");
    for (const auto& name : {"a.wad", "A.DRI", "batch.txt"})
        fs::permissions(dir / name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    RunOptions as_nobody;
    // Put in front of the program's command line. Besides user and group, the supplementary groups
    // are dropped, so no access is left over from root.
    as_nobody.prefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    // Opening an input for writing as well as reading would be refused here, so success shows that
    // the programs ask for read access only.
    const auto list = run_wadout(dir.path(), {"-ldir.txt", "a.wad"}, as_nobody);
    EXPECT_EQ(list.status, 0) << list.out;
    const auto put = run_wadput(dir.path(), {"-r", "batch.txt", "a.wad", "new.wad"}, as_nobody);
    EXPECT_EQ(put.status, 0) << put.out;
    EXPECT_TRUE(dir.exists("new.wad"));
}

}  // namespace
