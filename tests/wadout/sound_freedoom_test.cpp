// Every sound of freedoom2.wad exported with -m -c DS: each entry that passes
// the sound test (the six of more than 65,535 samples too) becomes a WAV
// whose samples are the entry's bytes after its header; sox reads them with
// the right rate and length.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/tools.h"
#include "tests/support/wad_reader.h"
#include "tests/wadout/export_fixtures.h"


namespace {

unsigned byte_at(const std::string& bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

bool long_sound(const std::string& data) { return byte_at(data, 6) != 0 || byte_at(data, 7) != 0; }

bool in_any_section(const ReadWad& wad, std::size_t index) {
    bool patch = false, flat = false, sprite = false;
    for (std::size_t i = 0; i < index; ++i) {
        const auto& name = wad.records[i].name;
        if (name == "P_START") patch = true;
        if (name == "P_END") patch = false;
        if (name == "F_START") flat = true;
        if (name == "F_END") flat = false;
        if (name == "S_START") sprite = true;
        if (name == "S_END") sprite = false;
    }
    return patch || flat || sprite;
}

TEST(SoundFreedoom, EverySoundBecomesAWavOfItsSamples) {
    REQUIRE_FREEDOOM(path, "freedoom2.wad");
    const ReadWad wad = read_wad_file(path);
    ScratchDir dir;
    const auto result = run_wadout(dir.path(), {"-q", "-m", "-c", path, "DS"});
    ASSERT_EQ(result.status, 0) << result.out.substr(0, 2000);
    const bool sox = command_works("test -x /usr/bin/soxi");
    int sounds = 0, checked_by_sox = 0, long_sounds = 0;
    for (std::size_t i = 0; i < wad.records.size(); ++i) {
        const auto& record = wad.records[i];
        if (record.name.compare(0, 2, "DS") != 0 || record.size <= 0 || in_any_section(wad, i)) continue;
        const std::string data = wad.data(record);
        if (!passes_sound_test(data)) {
            EXPECT_FALSE(dir.exists(record.name + ".WAV")) << record.name;
            continue;
        }
        ++sounds;
        long_sounds += long_sound(data);
        const std::string wav = dir.read(record.name + ".WAV");
        ASSERT_EQ(wav.size(), 44 + data.size() - 8) << record.name;
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        EXPECT_EQ(wav.substr(24, 4), data.substr(2, 2) + std::string(2, '\0')) << record.name;  // rate
        EXPECT_EQ(wav.substr(40, 4), data.substr(4, 4)) << record.name;                         // count
        EXPECT_EQ(wav.substr(44), data.substr(8)) << record.name;
        // sox on every tenth sound and on the long ones keeps the test quick.
        if (sox && (sounds % 10 == 1 || long_sound(data))) {
            const unsigned rate = byte_at(data, 2) | (byte_at(data, 3) << 8);
            const std::vector<std::pair<std::string, std::string>> facts = {
                {"-r", std::to_string(rate)}, {"-s", std::to_string(data.size() - 8)}, {"-c", "1"}, {"-b", "8"}};
            for (const auto& [option, value] : facts) {
                const auto soxi = run_in(dir.path(), "/usr/bin/soxi", {option, record.name + ".WAV"});
                ASSERT_EQ(soxi.status, 0) << soxi.err;
                EXPECT_EQ(soxi.out, value + "\n") << record.name << " " << option;
            }
            ++checked_by_sox;
        }
    }
    EXPECT_GT(sounds, 50);
    // DSBOSDTH, DSBOSPIT, DSBOSPN, DSBOSSIT, DSBRSSIT and DSSKEACT hold more
    // than 65,535 samples.
    EXPECT_EQ(long_sounds, 6);
    if (!sox) GTEST_SKIP() << "sox is not installed (Debian package sox); the WAV bytes were checked";
    EXPECT_GT(checked_by_sox, 5);
}

}  // namespace
