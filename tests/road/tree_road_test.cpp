// The whole archive out and back in, one command each way: wadout -w -c
// (and -p) writes the tree of each freedoom IWAD and freedm, wadput -b
// builds it again, and the rebuilt archive has the same directory and every
// entry byte for byte, pictures decoding to the same pixels and offsets.
// Then the edit road (a sprite repainted with PIL, a sound re-saved with
// sox, manifest lines added and removed), dsda-doom playing the IWAD's
// demos on the rebuilt archive, and DeuTex extracting the same tree from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "tests/support/doom_picture.h"
#include "tests/support/program_runner.h"
#include "tests/support/scratch.h"
#include "tests/support/tools.h"
#include "tests/support/wad_reader.h"

namespace fs = std::filesystem;

namespace {

// The tree of the archive in dir/tree and the archive rebuilt from it.
std::string out_and_back(const ScratchDir& dir, const std::string& iwad, bool png, const std::string& rebuilt = "new.wad") {
    std::vector<std::string> args = {"-q", "-wtree", "-c"};
    if (png) args.push_back("-p");
    args.push_back(iwad);
    const RunResult out = run_wadout(dir.path(), args);
    EXPECT_EQ(out.status, 0) << out.out.substr(0, 2000);
    EXPECT_EQ(out.out, "");
    const RunResult in = run_wadput(dir.path(), {"-b", "tree/MANIFEST.TXT", rebuilt});
    EXPECT_EQ(in.status, 0) << in.out.substr(0, 2000);
    return dir / rebuilt;
}

// Same name and bytes, or both the same picture.
bool same_entry(const std::string& before, const std::string& after, int& pictures) {
    if (before == after) return true;
    const auto a = decode_doom_picture(before);
    const auto b = decode_doom_picture(after);
    if (!a || !b) return false;
    ++pictures;
    return std::tie(a->width, a->height, a->left, a->top, a->pixels) ==
           std::tie(b->width, b->height, b->left, b->top, b->pixels);
}

void expect_same_archive(const ReadWad& original, const ReadWad& rebuilt, const std::string& what) {
    EXPECT_EQ(rebuilt.identification, original.identification) << what;
    ASSERT_EQ(rebuilt.records.size(), original.records.size()) << what;
    int pictures = 0;
    for (std::size_t i = 0; i < original.records.size(); ++i) {
        ASSERT_EQ(rebuilt.records[i].name, original.records[i].name) << what << " record " << i;
        EXPECT_TRUE(same_entry(original.data(original.records[i]), rebuilt.data(rebuilt.records[i]), pictures))
            << what << " " << original.records[i].name;
    }
    // Pictures whose posts rawgen lays out otherwise than the archive did.
    std::printf("%s: %zu entries, %d pictures encoded anew with the same pixels\n", what.c_str(),
                original.records.size(), pictures);
}

TEST(WholeRoadTree, EveryArchiveThereAndBackInPcxAndPng) {
    REQUIRE_FREEDOOM(freedoom1, "freedoom1.wad");
    REQUIRE_FREEDOOM(freedoom2, "freedoom2.wad");
    REQUIRE_FREEDOOM(freedm, "freedm.wad");
    for (const std::string& iwad : {freedoom1, freedoom2, freedm}) {
        const ReadWad original = read_wad_file(iwad);
        for (bool png : {false, true}) {
            ScratchDir dir;
            const ReadWad rebuilt = read_wad_file(out_and_back(dir, iwad, png));
            expect_same_archive(original, rebuilt, iwad + (png ? " PNG" : " PCX"));
        }
    }
    // freedm's 4-byte sound stubs, which DeuTex drops, are kept.
    const ReadWad original = read_wad_file(freedm);
    ScratchDir dir;
    const ReadWad rebuilt = read_wad_file(out_and_back(dir, freedm, false));
    for (const char* stub : {"DSPEDTH", "DSBSPWLK", "DSFLAME", "DSFLAMST"}) {
        const auto found = std::find_if(rebuilt.records.begin(), rebuilt.records.end(),
                                        [&](const ReadRecord& r) { return r.name == stub; });
        ASSERT_NE(found, rebuilt.records.end()) << stub;
        EXPECT_EQ(found->size, 4) << stub;
    }
}

std::size_t index_of(const ReadWad& wad, const std::string& name) {
    for (std::size_t i = 0; i < wad.records.size(); ++i)
        if (wad.records[i].name == name) return i;
    ADD_FAILURE() << name << " not found";
    return 0;
}

TEST(WholeRoadTree, EditsComeBackAndNothingElseChanges) {
    REQUIRE_FREEDOOM(iwad, "freedoom2.wad");
    REQUIRE_PIL();
    REQUIRE_TOOL("test -x /usr/bin/sox", "/usr/bin/sox", "sox");
    ScratchDir dir;
    const ReadWad original = read_wad_file(iwad);
    out_and_back(dir, iwad, false, "same.wad");
    const std::string sprite = "POSSA1", sound = "DSPISTOL", removed = "DEMO4";
    ASSERT_TRUE(dir.exists("tree/sprites/" + sprite + ".PCX"));
    ASSERT_TRUE(dir.exists("tree/sounds/" + sound + ".WAV"));

    // PIL repaints the sprite's top left corner; sox re-saves the sound at
    // half its volume.
    const RunResult paint = run_in(dir / "tree/sprites", "/usr/bin/python3",
                                   {"-c",
                                    "from PIL import Image\n"
                                    "im = Image.open('" + sprite + ".PCX')\n"
                                    "im.putpixel((0, 0), 100); im.putpixel((1, 0), 101)\n"
                                    "im.save('" + sprite + ".PCX')\n"});
    ASSERT_EQ(paint.status, 0) << paint.err;
    const RunResult sox = run_in(dir / "tree/sounds", "/usr/bin/sox",
                                 {sound + ".WAV", "-b", "8", "quiet.wav", "vol", "0.5"});
    ASSERT_EQ(sox.status, 0) << sox.err;
    fs::rename(dir / "tree/sounds/quiet.wav", dir / ("tree/sounds/" + sound + ".WAV"));
    // A new sprite between S_START and S_END, a new sound after DSPISTOL, a
    // line removed.
    fs::copy_file(dir / "tree/sprites/TROOA1.PCX", dir / "tree/sprites/NEWSA1.PCX");
    fs::copy_file(dir / "tree/sprites/TROOA1.dgh", dir / "tree/sprites/NEWSA1.dgh");
    std::string manifest = dir.read("tree/MANIFEST.TXT");
    manifest.replace(manifest.find("\r\nS_END\r\n"), 9, "\r\nNEWSA1 sprites/NEWSA1.PCX\r\nS_END\r\n");
    const std::string sound_line = sound + "  sounds/" + sound + ".WAV\r\n";
    manifest.replace(manifest.find(sound_line), sound_line.size(), sound_line + "DSNEW sounds/" + sound + ".WAV\r\n");
    const std::string removed_line = removed + "     lumps/" + removed + ".DRI\r\n";
    ASSERT_NE(manifest.find(removed_line), std::string::npos);
    manifest.erase(manifest.find(removed_line), removed_line.size());
    dir.write("tree/MANIFEST.TXT", manifest);
    const RunResult build = run_wadput(dir.path(), {"-b", "tree/MANIFEST.TXT", "new.wad"});
    ASSERT_EQ(build.status, 0) << build.out;

    // The straight road's archive with exactly those changes.
    const ReadWad same = read_wad_file(dir / "same.wad");
    const ReadWad edited = read_wad_file(dir / "new.wad");
    std::vector<std::string> names, expected_names;
    for (const auto& r : edited.records) names.push_back(r.name);
    for (const auto& r : same.records) {
        if (r.name == removed) continue;
        if (r.name == "S_END") expected_names.push_back("NEWSA1");
        expected_names.push_back(r.name);
        if (r.name == sound) expected_names.push_back("DSNEW");
    }
    ASSERT_EQ(names, expected_names);
    std::size_t at = 0;
    for (const auto& r : same.records) {
        if (r.name == removed) continue;
        while (edited.records[at].name != r.name) ++at;
        const std::string before = same.data(r), after = edited.data(edited.records[at]);
        if (r.name == sprite) {
            const auto a = decode_doom_picture(before), b = decode_doom_picture(after);
            ASSERT_TRUE(a && b);
            EXPECT_EQ(b->at(0, 0), 100);
            EXPECT_EQ(b->at(1, 0), 101);
            EXPECT_NE(a->pixels, b->pixels);
            std::vector<int> rest_a = a->pixels, rest_b = b->pixels;
            rest_a[0] = rest_b[0] = rest_a[1] = rest_b[1] = 0;
            EXPECT_EQ(rest_a, rest_b);
        } else if (r.name == sound) {
            EXPECT_NE(after, before);
            EXPECT_EQ(after.substr(0, 4), before.substr(0, 4));  // format 3 and the rate
            EXPECT_EQ(after.size(), before.size());
            EXPECT_EQ(edited.data(edited.records[at + 1]), after);  // DSNEW
        } else {
            EXPECT_EQ(after, before) << r.name;
        }
        ++at;
    }
    EXPECT_EQ(edited.data(edited.records[index_of(edited, "NEWSA1")]), same.data(same.records[index_of(same, "TROOA1")]));
    (void)original;
}

// dsda-doom plays each demo of the IWAD; its status comes back through a
// shell line, as a refusal is a status the test runner would take for a crash.
std::string play(const ScratchDir& dir, const std::string& iwad, const std::string& demo) {
    fs::remove(dir / "analysis.txt");
    RunOptions options;
    options.env = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"HOME", dir.path()}};
    const RunResult run = run_in(dir.path(), "/bin/sh",
                                 {"-c", "\"$@\"; echo \"status $?\"", "sh", "/usr/games/dsda-doom", "-iwad", iwad,
                                  "-nodraw", "-nosound", "-timedemo", demo, "-analysis"},
                                 options);
    EXPECT_NE(run.out.find("status 0"), std::string::npos) << run.out << run.err;
    const std::string all = run.out + run.err;
    const std::size_t timed = all.find("Timed ");
    EXPECT_NE(timed, std::string::npos) << all;
    return (timed == std::string::npos ? "" : all.substr(timed, all.find(" gametics", timed) - timed)) + "\n" +
           (dir.exists("analysis.txt") ? dir.read("analysis.txt") : "");
}

TEST(WholeRoadTree, AnEnginePlaysTheDemosOnTheRebuiltArchive) {
    REQUIRE_FREEDOOM(iwad, "freedoom2.wad");
    REQUIRE_TOOL("test -x /usr/games/dsda-doom", "dsda-doom", "dsda-doom");
    ScratchDir dir;
    const std::string rebuilt = out_and_back(dir, iwad, false);
    const ReadWad original = read_wad_file(iwad);
    for (const std::string demo : {"DEMO1", "DEMO2", "DEMO3"}) {
        dir.write(demo + ".lmp", original.data(original.records[index_of(original, demo)]));
        const std::string on_original = play(dir, iwad, demo + ".lmp");
        EXPECT_NE(on_original.find("Timed "), std::string::npos);
        EXPECT_EQ(play(dir, rebuilt, demo + ".lmp"), on_original) << demo;
    }
}

// Every file of a directory tree, by its path inside it.
std::map<std::string, std::string> files_under(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files[entry.path().string().substr(root.size())] = read_file(entry.path());
    return files;
}

TEST(WholeRoadTree, DeutexExtractsTheSameTreeFromTheRebuiltArchive) {
    REQUIRE_FREEDOOM(iwad, "freedoom2.wad");
    REQUIRE_TOOL("test -x /usr/games/deutex", "DeuTex", "deutex");
    ScratchDir dir;
    const std::string rebuilt = out_and_back(dir, iwad, true);
    fs::create_directory(dir / "iwad");
    fs::create_symlink(iwad, dir / "iwad/doom2.wad");
    for (const char* into : {"fromold", "fromnew"}) {
        fs::create_directory(dir / into);
        const auto run = run_in(dir.path(), "/usr/games/deutex",
                                {"-doom2", "iwad", "-dir", into, "-x", std::string(into) == "fromold" ? iwad : rebuilt});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
    }
    const auto from_old = files_under(dir / "fromold");
    EXPECT_GT(from_old.size(), 3000u);
    EXPECT_TRUE(from_old == files_under(dir / "fromnew"));
}

}  // namespace
