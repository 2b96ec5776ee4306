// Real data: freedoom's IWADs, which nobody here wrote. The listing file
// against the tests' own reading of the directory, every entry with data
// exported raw, and every map's text file read back into its entries.
#include <atomic>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "tests/support/wad_reader.h"
#include "tests/wadout/export_fixtures.h"


namespace {

// Builds the expected listing file from the tests' own reading of the directory, so an error in
// wadout's reader can't hide in both sides of the comparison. Rows keep directory order and count
// from 1, empty and repeated entries included.
std::string listing_of(const ReadWad& wad) {
    std::string text = "No.   Entry           Size    Position\r\n----  --------  ----------  ----------\r\n";
    char row[100];
    for (std::size_t i = 0; i < wad.records.size(); ++i) {
        const auto& record = wad.records[i];
        std::snprintf(row, sizeof row, "%4zu  %-8s  %10d  %10d\r\n", i + 1, record.name.c_str(), record.size,
                      record.position);
        text += row;
    }
    return text;
}

TEST(FreedoomExport, ListingFileEqualsTheDirectory) {
    for (const char* iwad : {"freedoom2.wad", "freedoom1.wad"}) {
        REQUIRE_FREEDOOM(path, iwad);
        const ReadWad wad = read_wad_file(path);
        // Stops a reading that came back nearly empty, for which the comparison below would prove
        // little.
        ASSERT_GT(wad.records.size(), 1000u);
        WadoutRun run;
        const auto result = run.run({"-ldir.txt", path});
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.status, 0);
        // Compared with == inside EXPECT_TRUE so that a mismatch prints the archive's name and not
        // two listings of over a thousand rows.
        EXPECT_TRUE(run.dir.read("dir.txt") == listing_of(wad)) << iwad;
    }
}

// A listing on the screen that is no terminal (a pipe, input from
// /dev/null) is not paged: a script counts every entry.
TEST(FreedoomExport, ListingIntoAPipeCountsEveryEntry) {
    REQUIRE_FREEDOOM(path, "freedoom2.wad");
    const ReadWad wad = read_wad_file(path);
    WadoutRun run;
    RunOptions shell;
    shell.env["WADOUT_DIR"] = run.dir.path();
    // The program and the archive go in as $0 and $1, quoted inside the script, so blanks in
    // either path do no harm.
    const auto result = run_in(run.dir.path(), "sh",
                               {"-c", std::string("\"$0\" -l \"$1\" </dev/null | wc -l"), wadout_exe(), path}, shell);
    EXPECT_EQ(result.out, std::to_string(wad.records.size() + 2) + "\n");  // the heading's two lines and a row each
    EXPECT_EQ(result.status, 0);
}

TEST(FreedoomExport, EveryEntryWithDataExportsRaw) {
    REQUIRE_FREEDOOM(path, "freedoom2.wad");
    const ReadWad wad = read_wad_file(path);
    std::map<std::string, int> count;
    // Empty entries count too: a name held by one marker and one entry with data counts as 2 and
    // is exported by position further down.
    for (const auto& record : wad.records) ++count[record.name];

    // Names that occur once go through batch lists of at most 1000 names; two
    // names that give the same file name go into different lists.
    std::vector<std::vector<const ReadRecord*>> lists;
    // files[k] holds the file names that lists[k] will produce; the two vectors must grow
    // together.
    std::vector<std::set<std::string>> files;
    for (const auto& record : wad.records) {
        if (record.size <= 0 || count[record.name] != 1) continue;
        // First fit: take the first list that has room and doesn't yet produce this file name. If
        // two entry names give the same file name, the first goes into list 0 and the second into
        // list 1, where it can't overwrite the other's output.
        std::size_t k = 0;
        while (k < lists.size() && (lists[k].size() == 1000 || files[k].count(file_base(record.name)))) ++k;
        if (k == lists.size()) {
            lists.emplace_back();
            files.emplace_back();
        }
        // The pointers stay valid because wad is const and outlives the lists.
        lists[k].push_back(&record);
        files[k].insert(file_base(record.name));
    }
    std::size_t checked = 0;
    for (std::size_t k = 0; k < lists.size(); ++k) {
        WadoutRun run;
        std::string list;
        for (const auto* record : lists[k]) list += record->name + "\r\n";
        run.dir.write("list.txt", list);
        const auto result = run.run({"-q", path, "@list.txt"});
        ASSERT_EQ(result.status, 0) << result.out;
        for (const auto* record : lists[k]) {
            const std::string file = file_base(record->name) + ".DRI";
            ASSERT_TRUE(run.dir.exists(file)) << file;
            EXPECT_TRUE(run.dir.read(file) == wad.data(*record)) << record->name;
            ++checked;
        }
    }
    // Repeated names (the maps' entries): one run per entry, by start
    // position, spread over a few workers with a directory each.
    std::vector<const ReadRecord*> repeated;
    for (const auto& record : wad.records)
        if (record.size > 0 && count[record.name] > 1) repeated.push_back(&record);
    // Shared by the workers: next++ hands out each index once, so no entry is exported twice or
    // skipped, and a worker stops at its first index past the end.
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 6; ++w) {
        workers.emplace_back([&] {
            // Entries of the same name write the same .DRI file, so workers must not share a
            // directory, and each result is read back before the worker's next run replaces it.
            WadoutRun run;
            for (std::size_t i = next++; i < repeated.size(); i = next++) {
                const ReadRecord& record = *repeated[i];
                // The name alone would fit several entries; the start position picks the one
                // meant.
                const auto result = run.run({"-q", path, record.name, std::to_string(record.position)});
                EXPECT_EQ(result.status, 0) << record.name << " at " << record.position;
                EXPECT_TRUE(run.dir.read(record.name + ".DRI") == wad.data(record))
                    << record.name << " at " << record.position;
            }
        });
    }
    // The workers hold references to this function's locals, so they must end before it returns.
    for (auto& worker : workers) worker.join();
    checked += repeated.size();
    // Counts the entries with data afresh, to show that the once-only and the repeated names
    // together cover them all.
    std::size_t with_data = 0;
    for (const auto& record : wad.records) with_data += record.size > 0;
    EXPECT_EQ(checked, with_data);
}

// Reads a text map file back into its sections' bytes, in file order.
std::vector<std::pair<std::string, std::string>> read_map_text(const std::string& text) {
    // A vector of pairs, not a map, because the caller compares the order of the sections with the
    // directory.
    std::vector<std::pair<std::string, std::string>> sections;
    std::size_t at = 0;
    bool ended = false;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a line without CR LF";
            break;
        }
        const std::string line = text.substr(at, end - at);
        at = end + 2;
        // Checked before the line is looked at, so [END] itself passes and whatever line follows
        // it fails.
        EXPECT_FALSE(ended) << "text after [END]";
        // Must come before the test for '[', or [END] would be taken for a section.
        if (line == "[END]") {
            ended = true;
        } else if (line[0] == '[') {
            // The name ends before the bracket: in "[THINGS] FORMAT: ..." the ']' is at 7, so 6
            // characters are taken from position 1.
            sections.emplace_back(line.substr(1, line.find(']') - 1), std::string());
        } else if (sections.empty()) {
            ADD_FAILURE() << "a line before the first section";
        } else if (sections.back().first == "REJECT" || sections.back().first == "BLOCKMAP") {
            // Two hex digits make a byte: "1F" becomes 31.
            for (std::size_t i = 0; i + 1 < line.size(); i += 2)
                sections.back().second.push_back(static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16)));
        } else {
            const std::string& name = sections.back().first;
            std::vector<std::string> fields;
            std::stringstream split(line);
            for (std::string field; std::getline(split, field, ',');) fields.push_back(field);
            for (std::size_t i = 0; i < fields.size(); ++i) {
                // Columns count from 0. Texture names are 8-byte fields; the other columns are
                // 16-bit numbers, with the flags written in binary.
                const bool texture = (name == "SIDEDEFS" && i >= 2 && i <= 4) || (name == "SECTORS" && (i == 2 || i == 3));
                const bool flags = (name == "THINGS" && i == 4) || (name == "LINEDEFS" && i == 2);
                std::string& bytes = sections.back().second;
                if (texture) {
                    std::string field = fields[i].substr(1);  // after the blank of ", "
                    // Takes off the padding: "-" and seven blanks become "-", which the resize
                    // fills up with seven zero bytes. For a field of blanks find_last_not_of gives
                    // npos, npos + 1 is 0, and the whole field is erased.
                    field.erase(field.find_last_not_of(' ') + 1);
                    field.resize(8, '\0');
                    bytes += field;
                } else if (flags) {
                    // Base 2: "0000000000011101" is 0x001D, stored as 1D 00.
                    bytes += u16le(static_cast<unsigned>(std::stoul(fields[i], nullptr, 2)));
                } else {
                    // stoi skips the leading blanks, and the mask brings negative numbers back to
                    // 16 bits: -32 becomes 0xFFE0, stored as E0 FF.
                    bytes += u16le(static_cast<unsigned>(std::stoi(fields[i])) & 0xFFFF);
                }
            }
        }
    }
    EXPECT_TRUE(ended) << "no [END] line";
    return sections;
}

TEST(FreedoomExport, EveryMapReadsBackIntoItsEntries) {
    REQUIRE_FREEDOOM(path, "freedoom2.wad");
    const ReadWad wad = read_wad_file(path);
    std::string list;
    std::map<std::string, std::size_t> markers;  // map name -> index of its marker
    // Ends one short of the last record because the body looks at i + 1.
    for (std::size_t i = 0; i + 1 < wad.records.size(); ++i) {
        // A map's marker is taken to be an empty entry with THINGS right after it.
        if (wad.records[i].size == 0 && wad.records[i + 1].name == "THINGS") {
            markers[wad.records[i].name] = i;
            list += wad.records[i].name + "\n";
        }
    }
    ASSERT_EQ(markers.size(), 32u);
    WadoutRun run;
    run.dir.write("maps.txt", list);
    const auto result = run.run({path, "@maps.txt"});
    ASSERT_EQ(result.status, 0);
    for (const auto& [name, index] : markers) {
        const auto sections = read_map_text(run.dir.read(name + ".MAP"));
        // The sections must match the records after the marker one by one, in name, order and
        // bytes; an empty section still uses up its record.
        std::size_t k = index + 1;
        for (const auto& [section, bytes] : sections) {
            ASSERT_LT(k, wad.records.size());
            EXPECT_EQ(section, wad.records[k].name) << name;
            EXPECT_TRUE(bytes == wad.data(wad.records[k])) << name << " " << section;
            ++k;
        }
        // The loop checks just the sections it finds, so a text that stops early would pass
        // without this count.
        EXPECT_EQ(sections.size(), 10u) << name;
        EXPECT_NE(result.out.find("Generated map file " + name + ".MAP.\n"), std::string::npos);
    }
}

}  // namespace
