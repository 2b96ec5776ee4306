// Every kind of output that cannot be created (a directory stands in its
// place): the message that names it, status 1, and nothing under -q.
#include <filesystem>

#include "tests/wadout/export_fixtures.h"

namespace {

TEST(UncreatableOutput, NamedUnlessQuietAndStatusOne) {
    const std::string thing = u16le(1) + u16le(2) + u16le(3) + u16le(4) + u16le(5);
    const std::string sound = u16le(3) + u16le(11025) + u32le(1) + "z";
    struct Case {
        std::string archive;
        Names args;  // -q is put in front for the quiet run
        std::string blocked;
        std::string message;
    };
    const std::vector<Case> cases = {
        {WadBuilder().add("A", "a").build(), {"a.wad", "A"}, "A.DRI", "Can't create output file A.DRI\n"},
        {WadBuilder().add("D_X", "mus").build(), {"-c", "a.wad", "D_X"}, "D_X.MUS", "Can't create output file D_X.MUS\n"},
        {WadBuilder().add("DSX", sound).build(), {"-c", "a.wad", "DSX"}, "DSX.WAV", "Can't create output file DSX.WAV\n"},
        {WadBuilder().add("E1M1").add("THINGS", thing).build(), {"a.wad", "E1M1"}, "E1M1.MAP",
         "Unable to create file E1M1.MAP.\n"},
        {WadBuilder().add("A", "a").add("B", "b").build(), {"-ldir.txt", "a.wad"}, "dir.txt",
         "could not create directory file dir.txt.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blocked);
        WadoutRun run(c.archive);
        std::filesystem::create_directory(run.dir / c.blocked);
        auto result = run.run(c.args);
        EXPECT_EQ(result.out, c.message);
        EXPECT_EQ(result.status, 1);
        Names quiet{"-q"};
        quiet.insert(quiet.end(), c.args.begin(), c.args.end());
        result = run.run(quiet);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(run.outputs(), Names{c.blocked});
    }
}

}  // namespace
