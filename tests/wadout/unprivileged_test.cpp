// A run as an unprivileged user: a read-only archive and batch list, as a
// package installs them, are listed and exported normally.
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/wad_reader.h"
#include "tests/wadout/export_fixtures.h"


namespace {

// Drops user, group and supplementary groups together, since a group kept from root could still
// grant access that the mode bits deny to others.
RunOptions as_nobody() {
    RunOptions options;
    options.prefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    return options;
}

// Only root can switch to another uid this way, and root itself ignores the permission bits, so a
// run without the switch would prove nothing.
bool can_change_user() { return geteuid() == 0 && file_exists("/usr/bin/setpriv"); }

TEST(Unprivileged, ReadOnlyArchiveIsListedAndExported) {
    if (!can_change_user()) GTEST_SKIP() << "needs root and setpriv to run as another user";
    WadBuilder wad;
    wad.add("PLAYPAL", "palette").add("E1M1").add("THINGS", std::string(10, '\0'));
    WadoutRun run(wad);
    run.dir.write("list.txt", "PLAYPAL\nE1M1\n");
    // The directory belongs to root, so uid 65534 needs the write bit for others to create dir.txt
    // and the exported files in it.
    ASSERT_EQ(chmod(run.dir.path().c_str(), 0777), 0);
    // Mode 0444 makes any attempt to open the archive for writing fail for uid 65534.
    ASSERT_EQ(chmod((run.dir / "a.wad").c_str(), 0444), 0);
    ASSERT_EQ(chmod((run.dir / "list.txt").c_str(), 0444), 0);

    auto result = run_wadout(run.dir.path(), {"-ldir.txt", "a.wad"}, as_nobody());
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, 0);
    // Compares just the 38 characters of the column headings, not the rows.
    EXPECT_EQ(run.dir.read("dir.txt").substr(0, 38), "No.   Entry           Size    Position");

    result = run_wadout(run.dir.path(), {"a.wad", "@list.txt"}, as_nobody());
    EXPECT_EQ(result.out, "Wrote 7 bytes to PLAYPAL.DRI.\nWrote THINGS (10 bytes)\nGenerated map file E1M1.MAP.\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(run.dir.read("PLAYPAL.DRI"), "palette");
}

TEST(Unprivileged, InstalledIwadIsExported) {
    if (!can_change_user()) GTEST_SKIP() << "needs root and setpriv to run as another user";
    REQUIRE_FREEDOOM(path, "freedoom2.wad");
    const ReadWad wad = read_wad_file(path);
    WadoutRun run;
    ASSERT_EQ(chmod(run.dir.path().c_str(), 0777), 0);
    const auto result = run_wadout(run.dir.path(), {path, "PLAYPAL"}, as_nobody());
    EXPECT_EQ(result.status, 0);
    for (const auto& record : wad.records)
        if (record.name == "PLAYPAL") {
            // EXPECT_TRUE on the comparison keeps a mismatch from printing the binary palette.
            EXPECT_TRUE(run.dir.read("PLAYPAL.DRI") == wad.data(record));
        }
}

}  // namespace
