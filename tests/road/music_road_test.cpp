// Music both ways on freedoom2.wad, whose music is all MIDI: every track
// exported with -c as .MID, turned into MUS by rawgen -m, stored by wadput,
// and exported again with -c -i as MIDI. Python's mido, an independent MIDI
// reader, finds the same notes (channel, key, velocity) at the same times
// within one 140 Hz tick, and timidity, a real player, renders every track
// of both to WAV without error and of the same length within two ticks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "tests/support/program_runner.h"
#include "tests/support/scratch.h"
#include "tests/support/tools.h"
#include "tests/support/wad_reader.h"

namespace {

// Prints one line per track that differs; exits 1 if any does.
const char* kCompareNotes = R"(import sys, mido
def notes(path):
    t, out = 0.0, []
    for msg in mido.MidiFile(path):
        t += msg.time
        if msg.type == 'note_on' and msg.velocity > 0:
            out.append((msg.channel, msg.note, msg.velocity, t))
    return sorted(out, key=lambda n: (n[0], n[1], n[3]))
source, converted, bad = sys.argv[1], sys.argv[2], 0
for name in sys.argv[3:]:
    a, b = notes(source + '/' + name), notes(converted + '/' + name)
    if len(a) != len(b):
        print(name, 'has', len(a), 'notes, converted', len(b)); bad += 1; continue
    for x, y in zip(a, b):
        if x[:3] != y[:3] or abs(x[3] - y[3]) > 1 / 140 + 1e-6:
            print(name, 'note', x, 'became', y); bad += 1; break
print(len(sys.argv) - 3 - bad, 'tracks alike')
sys.exit(1 if bad else 0)
)";

constexpr const char* kTimidityConfig = "/etc/timidity/timgm6mb.cfg";
constexpr long kRate = 8000;  // samples a second of the renders: 57 a tick

TEST(FreedoomMusicRoad, MidiToMusAndBackKeepsEveryNoteAndPlays) {
    REQUIRE_FREEDOOM(wad_path, "freedoom2.wad");
    REQUIRE_TOOL("/usr/bin/python3 -c 'import mido'", "mido", "python3-mido");
    REQUIRE_TOOL(std::string("test -x /usr/bin/timidity && test -f ") + kTimidityConfig, "timidity",
                 "timidity, timgm6mb-soundfont");
    ScratchDir source, mus, converted;
    RunResult run = run_wadout(source.path(), {"-m", "-c", wad_path, "D_"});
    ASSERT_EQ(run.status, 0) << run.out;
    std::vector<std::string> tracks;
    for (const std::string& name : source.names()) tracks.push_back(name);
    ASSERT_EQ(tracks.size(), 35u);  // every one a .MID

    std::string batch;
    for (const std::string& name : tracks) {
        mus.write(name, source.read(name));
        const std::string base = name.substr(0, name.size() - 4);
        batch += base + "," + base + "\r\n";
    }
    run = run_rawgen_with(mus.path(), {"-m"});
    ASSERT_EQ(run.status, 0) << run.out;
    mus.write("batch.txt", batch);
    run = run_wadput(mus.path(), {"-n", "batch.txt", "mus.wad"});
    ASSERT_EQ(run.status, 0) << run.out;
    run = run_wadout(converted.path(), {"-m", "-c", "-i", mus / "mus.wad", "D_"});
    ASSERT_EQ(run.status, 0) << run.out;
    for (const std::string& name : tracks) {
        ASSERT_TRUE(converted.exists(name)) << name;
        EXPECT_EQ(converted.read(name).compare(0, 4, "MThd"), 0) << name;
    }

    ScratchDir work;
    work.write("compare.py", kCompareNotes);
    std::vector<std::string> args = {"compare.py", source.path(), converted.path()};
    args.insert(args.end(), tracks.begin(), tracks.end());
    run = run_in(work.path(), "/usr/bin/python3", args);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "35 tracks alike\n");

    // One timidity run renders all: each file to its own .wav beside it,
    // mono 16-bit at 8 kHz without effects, which keeps it quick.
    for (const std::string& name : tracks) {
        work.write("s" + name, source.read(name));
        work.write("c" + name, converted.read(name));
    }
    args = {"-c", kTimidityConfig, "-Ow", "-s", std::to_string(kRate), "--output-mono",
            "-EFreverb=0", "-EFchorus=0", "-EFresamp=0"};
    for (const std::string& name : tracks) {
        args.push_back("s" + name);
        args.push_back("c" + name);
    }
    run = run_in(work.path(), "/usr/bin/timidity", args);
    ASSERT_EQ(run.status, 0) << run.err;
    const long two_ticks = 2 * kRate / 140;
    for (const std::string& name : tracks) {
        const std::string base = name.substr(0, name.size() - 4);
        ASSERT_TRUE(work.exists("s" + base + ".WAV") && work.exists("c" + base + ".WAV")) << name;
        const long from_source = static_cast<long>(work.read("s" + base + ".WAV").size() - 44) / 2;
        const long from_converted = static_cast<long>(work.read("c" + base + ".WAV").size() - 44) / 2;
        EXPECT_GT(from_source, 60 * kRate) << name;  // a minute or more of music
        EXPECT_LE(std::labs(from_source - from_converted), two_ticks) << name;
    }
}

}  // namespace
