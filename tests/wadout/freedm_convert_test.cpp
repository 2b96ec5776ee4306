// Real data: Debian's freedm.wad exported whole with -c. Its ENDOOM and many
// map entries begin with numbers that pass the picture test although they
// are no pictures; every entry must still be written, each as its kind.
#include <atomic>
#include <cstdlib>
#include <map>
#include <set>
#include <thread>

#include "tests/support/doom_picture.h"
#include "tests/support/wad_reader.h"
#include "tests/wadout/export_fixtures.h"

namespace {

// A picture as the tests read one: inside its entry and of a size the
// picture test admits.
std::optional<DecodedImage> picture_of(const std::string& data) {
    auto image = decode_doom_picture(data);
    if (image && (image->width > 320 || image->height > 200)) return std::nullopt;
    return image;
}

struct Expected {
    const ReadRecord* record;
    bool flat = false;
    bool sections = false;  // a patch or sprite
};

// What the entry written in dir must be, by the tests' own reading of the
// sections and of the picture.
void check_written(const ScratchDir& dir, const ReadWad& wad, const Expected& e) {
    const ReadRecord& r = *e.record;
    const std::string base = file_base(r.name);
    const std::string data = wad.data(r);
    SCOPED_TRACE(r.name + " at " + std::to_string(r.position));
    if (e.flat) {
        const auto image = decode_pcx(dir.read(base + ".PCX"));
        ASSERT_TRUE(image.has_value());
        const std::string bytes = wad.bytes.substr(static_cast<std::size_t>(r.position), 4096);
        ASSERT_EQ(image->pixels.size(), bytes.size());
        for (std::size_t i = 0; i < bytes.size(); ++i)
            ASSERT_EQ(image->pixels[i], static_cast<unsigned char>(bytes[i])) << i;
        return;
    }
    if (!e.sections) {
        if (r.name.compare(0, 2, "DS") == 0 && dir.exists(base + ".WAV")) return;  // the sound tests check these
        if (r.name.compare(0, 2, "D_") == 0) {
            // A MIDI file is written as .MID, anything else as .MUS.
            EXPECT_TRUE(dir.read(base + (data.compare(0, 4, "MThd") == 0 ? ".MID" : ".MUS")) == data);
            return;
        }
        // Wall textures go as text (the texture road tests check them).
        if (r.name == "TEXTURE1" || r.name == "TEXTURE2" || r.name == "PNAMES") {
            EXPECT_TRUE(dir.exists(base + ".TXT"));
            EXPECT_FALSE(dir.exists(base + ".DRI"));
            return;
        }
    }
    if (const auto picture = picture_of(data)) {
        EXPECT_TRUE(dir.exists(base + ".dgh"));
        const auto image = decode_pcx(dir.read(base + ".PCX"));
        ASSERT_TRUE(image.has_value());
        ASSERT_EQ(image->pixels.size(), picture->pixels.size());
        for (std::size_t i = 0; i < picture->pixels.size(); ++i)
            ASSERT_EQ(image->pixels[i], picture->pixels[i] < 0 ? 247 : picture->pixels[i]) << i;
        return;
    }
    ASSERT_TRUE(dir.exists(base + ".DRI"));
    EXPECT_TRUE(dir.read(base + ".DRI") == data);
}

TEST(FreedmExport, EveryEntryIsWrittenWithConversion) {
    const std::string path = freedoom_path("freedm.wad");
    if (path.empty()) {
        if (std::getenv("CI")) FAIL() << "freedm.wad is missing on CI";
        GTEST_SKIP() << "freedm.wad is not installed (Debian package freedm)";
    }
    const ReadWad wad = read_wad_file(path);
    std::string palette;
    std::map<std::string, int> count;
    for (const auto& record : wad.records) {
        ++count[record.name];
        if (record.name == "PLAYPAL") palette = wad.data(record).substr(0, 768);
    }
    ASSERT_EQ(palette.size(), 768u);

    // Each entry with data and the section it lies in.
    std::vector<Expected> entries;
    bool patch = false, flat = false, sprite = false;
    for (const auto& record : wad.records) {
        const std::string& n = record.name;
        if (n == "P_START" || n == "P_END") patch = n == "P_START";
        else if (n == "F_START" || n == "F_END") flat = n == "F_START";
        else if (n == "S_START" || n == "S_END") sprite = n == "S_START";
        else if (record.size > 0) entries.push_back(Expected{&record, flat, !flat && (patch || sprite)});
    }

    // Names that occur once go through batch lists of at most 1000 names; two
    // names that give the same file name go into different lists.
    std::vector<std::vector<const Expected*>> lists;
    std::vector<std::set<std::string>> files;
    for (const auto& e : entries) {
        if (count[e.record->name] != 1) continue;
        const std::string file = file_base(e.record->name);
        std::size_t k = 0;
        while (k < lists.size() && (lists[k].size() == 1000 || files[k].count(file))) ++k;
        if (k == lists.size()) {
            lists.emplace_back();
            files.emplace_back();
        }
        lists[k].push_back(&e);
        files[k].insert(file);
    }
    std::size_t checked = 0;
    bool endoom = false;
    for (const auto& list : lists) {
        WadoutRun run;
        run.dir.write("wadout.pal", palette);
        std::string text;
        for (const auto* e : list) text += e->record->name + "\r\n";
        run.dir.write("list.txt", text);
        const auto result = run.run({"-q", "-c", path, "@list.txt"});
        ASSERT_EQ(result.status, 0) << result.out;
        for (const auto* e : list) {
            check_written(run.dir, wad, *e);
            endoom = endoom || e->record->name == "ENDOOM";
            ++checked;
        }
    }
    EXPECT_TRUE(endoom);

    // Repeated names (the maps' entries): one run per entry, by start
    // position, spread over a few workers with a directory each.
    std::vector<const Expected*> repeated;
    for (const auto& e : entries)
        if (count[e.record->name] > 1) repeated.push_back(&e);
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 6; ++w) {
        workers.emplace_back([&] {
            WadoutRun run;
            run.dir.write("wadout.pal", palette);
            for (std::size_t i = next++; i < repeated.size(); i = next++) {
                const ReadRecord& record = *repeated[i]->record;
                const auto result = run.run({"-q", "-c", path, record.name, std::to_string(record.position)});
                EXPECT_EQ(result.status, 0) << record.name << " at " << record.position;
                check_written(run.dir, wad, *repeated[i]);
            }
        });
    }
    for (auto& worker : workers) worker.join();
    checked += repeated.size();
    EXPECT_EQ(checked, entries.size());
}

}  // namespace
