// Replace and append mode on small archives: identification kept, matching
// by exact name, first slot wins, every match replaced, unused lines never
// opened, map lines, the NUL-name end of the source walk, append order.
#include <gtest/gtest.h>

#include "tests/support/wad_builder.h"
#include "tests/wadput/wadput_fixtures.h"


namespace {

using wadput_test::directory_of;
using wadput_test::expect_packed_layout;
using wadput_test::map_raw_file;
using Names = std::vector<std::string>;

// What one run leaves behind: its console text and status, and the archive it wrote. `wad` keeps
// its default value when there is no new.wad.
struct ModeRun {
    RunResult result;
    ReadWad wad;
};

// Writes the source and the batch into `dir` under fixed names and runs wadput there with relative
// names. The raw .DRI files a batch needs must be in `dir` before the call. The source is always
// passed, so `mode` has to be one that takes it, -r or -a.
ModeRun run_mode(ScratchDir& dir, const std::string& mode, const std::string& source, const std::string& batch) {
    dir.write("src.wad", source);
    dir.write("b.txt", batch);
    ModeRun run{run_wadput(dir.path(), {mode, "b.txt", "src.wad", "new.wad"}), {}};
    // Reading is skipped when no archive was written, so a failing run can still be judged by its
    // text, status and folder.
    if (dir.exists("new.wad")) run.wad = read_wad_file(dir / "new.wad");
    return run;
}

// THINGS and LINEDEFS occur under both maps with different data (t1 and t2), so a test can tell
// whether one or both were matched. The data takes 3 + 4 * 2 = 11 bytes and, after the 12-byte
// header, ends at 23.
WadBuilder two_maps(const std::string& identification) {
    WadBuilder builder(identification);
    builder.add("PLAYPAL", "pal").add("MAP01").add("THINGS", "t1").add("LINEDEFS", "l1");
    builder.add("MAP02").add("THINGS", "t2").add("LINEDEFS", "l2");
    return builder;
}

TEST(WadputReplace, NoMatchCopiesEverythingAndKeepsTheIdentification) {
    // With xWAD the first letter is shown to be free; the lower-case "wad" of the source checks
    // below is refused.
    for (const std::string id : {"IWAD", "PWAD", "xWAD"}) {
        ScratchDir dir;
        // Neither line may match: no entry is called NOMATCH, and playpal differs from PLAYPAL in
        // case. NOFILE.DRI and X.DRI do not exist, so a run that tried to open them would not end
        // with status 0.
        const ModeRun run = run_mode(dir, "-r", two_maps(id).build(), "NOFILE,NOMATCH\nX,playpal\n");
        EXPECT_EQ(run.result.out,
                  "Copying PLAYPAL (3 bytes)...Done\n"
                  "Copying MAP01 (0 bytes)...Done\n"
                  "Copying THINGS (2 bytes)...Done\n"
                  "Copying LINEDEFS (2 bytes)...Done\n"
                  "Copying MAP02 (0 bytes)...Done\n"
                  "Copying THINGS (2 bytes)...Done\n"
                  "Copying LINEDEFS (2 bytes)...Done\n");
        EXPECT_EQ(run.result.status, 0);
        EXPECT_EQ(run.wad.identification, id);
        // The builder's layout is already packed, so the data and the names
        // equal the source's; only marker positions differ (the data's end).
        const ReadWad source = read_wad_bytes(two_maps(id).build());
        EXPECT_EQ(directory_of(run.wad), directory_of(source));
        EXPECT_EQ(run.wad.directory_position, source.directory_position);
        // The 12 header bytes and the 11 data bytes. The header holds the entry count and the
        // directory's position, so those are compared too.
        EXPECT_EQ(run.wad.bytes.substr(0, 23), source.bytes.substr(0, 23));
        // MAP02 has no data and takes the end of the data written before it: 12 + 3 + 2 + 2 = 19.
        EXPECT_EQ(run.wad.records[4].position, 19);
        expect_packed_layout(run.wad);
        // Listing the whole folder also shows that the run leaves no other file behind.
        EXPECT_EQ(dir.names(), (Names{"b.txt", "new.wad", "src.wad"}));
    }
}

TEST(WadputReplace, EveryMatchReplacedFromTheFirstMatchingLine) {
    ScratchDir dir;
    dir.write("T.DRI", "new things");
    dir.write("U.DRI", "unused");
    // U.DRI exists, so if the second line won, the run would still succeed and only the output
    // would tell. MISSING.DRI does not exist; its line differs from THINGS in case and must not be
    // acted on.
    const ModeRun run = run_mode(dir, "-r", two_maps("IWAD").build(), "T,THINGS\nU,THINGS\nMISSING,things\n");
    EXPECT_EQ(run.result.out,
              "Copying PLAYPAL (3 bytes)...Done\n"
              "Copying MAP01 (0 bytes)...Done\n"
              "Storing entry THINGS from T.DRI...Wrote 10 bytes\n"
              "Copying LINEDEFS (2 bytes)...Done\n"
              "Copying MAP02 (0 bytes)...Done\n"
              "Storing entry THINGS from T.DRI...Wrote 10 bytes\n"
              "Copying LINEDEFS (2 bytes)...Done\n");
    EXPECT_EQ(run.result.status, 0);
    EXPECT_EQ(directory_of(run.wad),
              (Names{"PLAYPAL:3", "MAP01:0", "THINGS:10", "LINEDEFS:2", "MAP02:0", "THINGS:10", "LINEDEFS:2"}));
    EXPECT_EQ(run.wad.data(run.wad.records[2]), "new things");
    EXPECT_EQ(run.wad.data(run.wad.records[5]), "new things");
    // The first copy starts at 12 + 3 = 15, the second at 15 + 10 + 2 = 27.
    EXPECT_NE(run.wad.records[2].position, run.wad.records[5].position);  // each its own copy
    EXPECT_EQ(run.wad.data(run.wad.records[6]), "l2");
    expect_packed_layout(run.wad);
}

TEST(WadputReplace, StoredNameIsTheBatchLinesAndStarNamesStoreMaps) {
    ScratchDir dir;
    dir.write("M.DRI", map_raw_file({{0, "things"}, {1, "lines"}}));
    WadBuilder source;
    source.add("A", "a").add("*MAP", "old map").add("B", "b");
    // The source entry is found by the name after the comma, star included, while the new marker
    // takes the name before it, M. One source record becomes eleven at the same place between A
    // and B, and the marker has no console line of its own.
    const ModeRun run = run_mode(dir, "-r", source.build(), "M,*MAP\n");
    EXPECT_EQ(run.result.out,
              "Copying A (1 bytes)...Done\n"
              "Storing THINGS (6 bytes)\n"
              "Storing LINEDEFS (5 bytes)\n"
              "Storing SIDEDEFS (0 bytes)\n"
              "Storing VERTEXES (0 bytes)\n"
              "Storing SEGS (0 bytes)\n"
              "Storing SSECTORS (0 bytes)\n"
              "Storing NODES (0 bytes)\n"
              "Storing SECTORS (0 bytes)\n"
              "Storing REJECT (0 bytes)\n"
              "Storing BLOCKMAP (0 bytes)\n"
              "Copying B (1 bytes)...Done\n");
    EXPECT_EQ(directory_of(run.wad), (Names{"A:1", "M:0", "THINGS:6", "LINEDEFS:5", "SIDEDEFS:0", "VERTEXES:0",
                                            "SEGS:0", "SSECTORS:0", "NODES:0", "SECTORS:0", "REJECT:0",
                                            "BLOCKMAP:0", "B:1"}));
    expect_packed_layout(run.wad);
}

TEST(WadputReplace, ZeroSizeEntriesAndSharedData) {
    ScratchDir dir;
    WadBuilder source;
    const std::int32_t shared = source.add_loose_data("shared");
    source.add_loose_data("not covered by any record");
    // ONE and TWO point at the same six bytes. MARK's position lies far past the end of this small
    // source, which must not matter for an entry of size 0.
    source.add_record("ONE", shared, 6).add_record("MARK", 12345, 0).add_record("TWO", shared, 6);
    const ModeRun run = run_mode(dir, "-r", source.build(), "X,NONE\n");
    EXPECT_EQ(run.result.out,
              "Copying ONE (6 bytes)...Done\n"
              "Copying MARK (0 bytes)...Done\n"
              "Copying TWO (6 bytes)...Done\n");
    EXPECT_EQ(directory_of(run.wad), (Names{"ONE:6", "MARK:0", "TWO:6"}));
    EXPECT_EQ(run.wad.records[1].position, 18);  // the new WAD's end at that point
    // Header, six bytes each for ONE and TWO, and three directory records: 72 bytes. Shared data
    // is written once per entry, and the loose string no record covers is left out.
    EXPECT_EQ(run.wad.bytes.size(), 12u + 12u + 3 * 16u);
    EXPECT_EQ(run.wad.data(run.wad.records[2]), "shared");
    expect_packed_layout(run.wad);
}

// Unchanged entries are copied several at a time. The source below has
// padding between entries, a run longer than one read, more pieces than one
// write takes, more entries without gaps than one run holds, a large entry
// without gaps, data shared with the entry before and entries without data
// between them: every entry's bytes and every line must be those of a copy
// made one entry at a time.
TEST(WadputReplace, PaddedRunsCopyEveryEntryExactly) {
    WadBuilder source;
    std::vector<std::pair<std::string, std::string>> expected;  // name, data
    // Puts the padding behind the data, so the gap comes before the next entry. Padding is not
    // noted in `expected`: a byte of it copied into an entry shows up as a mismatch.
    auto padded = [&](const std::string& name, const std::string& data, const std::string& padding) {
        source.add_record(name, source.add_loose_data(data), static_cast<std::int32_t>(data.size()));
        if (!padding.empty()) source.add_loose_data(padding);
        expected.emplace_back(name, data);
    };
    auto named = [](char letter, int number) {
        std::string name(1, letter);
        return name += std::to_string(number);
    };
    // 400 entries of 3,000 bytes with 1-3 bytes after each: 1.2 MB of source.
    for (int i = 0; i < 400; ++i)
        padded(named('P', i), std::string(3000, static_cast<char>('a' + i % 26)) + std::to_string(i),
               std::string(1 + i % 3, '\xEE'));
    // 1,500 small entries with gaps: more pieces than one gathered write.
    for (int i = 0; i < 1500; ++i) {
        // The decimal text of i * 7 is one to five bytes long, so the pieces differ in size as
        // well as in content.
        padded(named('S', i), std::to_string(i * 7), "-");
        if (i % 100 == 0) {
            // An entry without data in the middle of the run, with a position unrelated to its
            // neighbours. It must get its line and its record without disturbing the copying
            // around it.
            source.add_record(named('M', i), 999999, 0);
            expected.emplace_back(named('M', i), "");
        }
    }
    // 70,000 entries of 300 bytes without gaps: more entries than one run
    // holds, copied inside the kernel in two runs.
    for (int i = 0; i < 70000; ++i)
        padded(named('G', i), std::string(299, static_cast<char>('A' + i % 26)) + static_cast<char>(i), "");
    // A large entry without gaps, and the same data again under another name.
    std::string large(1500000, 'L');
    // Marks the first byte of each 4,096-byte block with the block's number modulo 256; in data
    // that is otherwise all L, a block lost or moved would go unnoticed without it.
    for (std::size_t i = 0; i < large.size(); i += 4096) large[i] = static_cast<char>(i / 4096);
    const std::int32_t large_at = source.add_loose_data(large);
    source.add_record("LARGE", large_at, static_cast<std::int32_t>(large.size()));
    // Starts inside LARGE, so the source position steps back here instead of going on from LARGE's
    // end. The 20 bytes must appear a second time in the new WAD.
    source.add_record("AGAIN", large_at + 10, 20);
    expected.emplace_back("LARGE", large);
    expected.emplace_back("AGAIN", large.substr(10, 20));
    // An entry past LARGE again, so copying has to move forward after the step back.
    padded("LAST", "last", "");

    ScratchDir dir;
    const ModeRun run = run_mode(dir, "-r", source.build(), "X,NONE\n");
    std::string lines;
    for (const auto& [name, data] : expected)
        lines += "Copying " + name + " (" + std::to_string(data.size()) + " bytes)...Done\n";
    EXPECT_EQ(run.result.out, lines);
    EXPECT_EQ(run.result.status, 0);
    // Stops here on a wrong count, since the loop below indexes the records by the expected
    // entries.
    ASSERT_EQ(run.wad.records.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(run.wad.records[i].name, expected[i].first) << i;
        // Compared inside EXPECT_TRUE so that a failure prints the entry's name and not up to 1.5
        // MB of data.
        EXPECT_TRUE(run.wad.data(run.wad.records[i]) == expected[i].second) << expected[i].first;
    }
    expect_packed_layout(run.wad);
}

TEST(WadputSourceWalk, NulNameEndsTheWalkAndNameBytesAfterNulBecomeNul) {
    WadBuilder source;
    // The length 7 is given because the string would otherwise end at its NUL. The entry with the
    // empty name is the one that ends the walk, so neither it nor LATER may reach the new WAD.
    source.add(std::string("AB\0CDEF", 7), "ab").add("KEEP", "k").add("", "gone").add("LATER", "l");
    for (const std::string mode : {"-r", "-a"}) {
        ScratchDir dir;
        dir.write("N.DRI", "new");
        const ModeRun run = run_mode(dir, mode, source.build(), "N,NEW\n");
        EXPECT_EQ(run.result.status, 0) << run.result.out;
        // No entry is called NEW, so replacing adds nothing, while appending still stores the
        // batch's entry after the shortened walk.
        const Names expected = mode == "-r" ? Names{"AB:2", "KEEP:1"} : Names{"AB:2", "KEEP:1", "NEW:3"};
        EXPECT_EQ(directory_of(run.wad), expected) << mode;
        EXPECT_TRUE(run.result.out.starts_with("Copying AB (2 bytes)...Done\nCopying KEEP (1 bytes)...Done\n"))
            << run.result.out;
        // The first record's name field is "AB" and six NUL bytes.
        const std::size_t first = static_cast<std::size_t>(run.wad.directory_position);
        // The name follows the record's position and size, four bytes each. CDEF from the source
        // must not be carried over.
        EXPECT_EQ(run.wad.bytes.substr(first + 8, 8), std::string("AB\0\0\0\0\0\0", 8));
    }
}

TEST(WadputReplace, CopyLinesShowEveryByteOfAFullNameAndTheSize) {
    // Eight bytes fill the name field completely, leaving no NUL to end it.
    const std::string high("\xC9\x01z-[]^_", 8);
    WadBuilder source;
    source.add("ABCDEFGH", std::string(123456, 'a')).add(high, "h").add("E", "");
    ScratchDir dir;
    const ModeRun run = run_mode(dir, "-r", source.build(), "N,NONE\n");
    // Every byte, a control byte escaped.
    EXPECT_EQ(run.result.out, "Copying ABCDEFGH (123456 bytes)...Done\nCopying \xC9\\x01z-[]^_"
                              " (1 bytes)...Done\nCopying E (0 bytes)...Done\n");
    EXPECT_EQ(directory_of(run.wad), (Names{"ABCDEFGH:123456", high + ":1", "E:0"}));
}

TEST(WadputAppend, SourceFirstThenTheBatchInBatchOrder) {
    ScratchDir dir;
    WadBuilder source("IWAD");
    Names expected;
    for (int i = 0; i < 100; ++i) {
        const std::string name = std::string("E").append(std::to_string(i));
        // Sizes run 0, 1, 2, 3, 4 and over again, so every fifth entry has no data.
        source.add(name, std::string(i % 5, 'x'));
        expected.push_back(name + ":" + std::to_string(i % 5));
    }
    dir.write("P.DRI", "pal");
    dir.write("Q.DRI", "second");
    // E0 is also a source entry. Appending does not replace it: the old E0 stays first and the new
    // one becomes record 100, right after the 100 copied ones.
    const ModeRun run = run_mode(dir, "-a", source.build(), "P,E0\nQ,LAST\n");
    EXPECT_EQ(run.result.status, 0);
    expected.push_back("E0:3");
    expected.push_back("LAST:6");
    EXPECT_EQ(run.wad.identification, "IWAD");
    EXPECT_EQ(directory_of(run.wad), expected);
    EXPECT_EQ(run.wad.data(run.wad.records[100]), "pal");
    expect_packed_layout(run.wad);
    EXPECT_TRUE(run.result.out.ends_with("Copying E99 (4 bytes)...Done\n"
                                         "Storing entry E0 from P.DRI...Wrote 3 bytes\n"
                                         "Storing entry LAST from Q.DRI...Wrote 6 bytes\n"));
}

TEST(WadputSourceChecks, NotAWadFileAndMissingFiles) {
    // `source` is the raw content of src.wad and `out` the complete console text expected.
    struct Case {
        std::string mode;
        std::string source;
        std::string out;
    };
    const std::string wad = WadBuilder().add("A", "a").add("THINGS", "t").build();
    // Replacing only the first four bytes keeps the rest of the archive valid, so the refusal is
    // due to the identification alone. The last two cases meet the same missing file at different
    // times: -r at the slot of THINGS, after copying A, and -a once the whole source is copied.
    const std::vector<Case> cases = {
        {"-r", "Pwad" + wad.substr(4), "Not a WAD file\n"},
        {"-a", "xwad" + wad.substr(4), "Not a WAD file\n"},
        {"-r", "PWAD\0\0\0", "Not a WAD file\n"},  // ends inside the header
        {"-a", "", "Not a WAD file\n"},
        {"-r", wad, "Copying A (1 bytes)...Done\nCan't find file MISSING.DRI\n"},
        {"-a", wad, "Copying A (1 bytes)...Done\nCopying THINGS (1 bytes)...Done\nCan't find file MISSING.DRI\n"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        const ModeRun run = run_mode(dir, c.mode, c.source, "MISSING,THINGS\n");
        EXPECT_EQ(run.result.out, c.out);
        EXPECT_EQ(run.result.status, 1);
        // No new.wad remains, even when entries had already been copied before the failure.
        EXPECT_EQ(dir.names(), (Names{"b.txt", "src.wad"}));
    }
}

}  // namespace
