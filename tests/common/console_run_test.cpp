// The top of a run: a failure's message on a line of its own (or as the
// result an open line waits for), -q silencing only the failures of that
// kind, and the exit status.
#include <gtest/gtest.h>

#include <cstdio>

#include "common/console_run.h"

using namespace wad;

namespace {

struct Captured {
    std::string out;
    int status = -1;
};

template <typename Body>
Captured run_captured(bool quiet_option, Body&& body) {
    std::FILE* out = std::tmpfile();
    std::FILE* in = std::tmpfile();
    Console console(out, in);
    bool quiet = false;
    Captured captured;
    captured.status = run_program(console, quiet, [&] {
        quiet = quiet_option;
        return body(console);
    });
    std::rewind(out);
    for (int c; (c = std::fgetc(out)) != EOF;) captured.out.push_back(static_cast<char>(c));
    std::fclose(out);
    std::fclose(in);
    return captured;
}

TEST(ConsoleRun, FailureMessagesStandOnALineOfTheirOwn) {
    auto result = run_captured(false, [](Console& console) -> int {
        console.print("Storing entry %s from %s...", "A", "A.DRI");
        throw Failure("Error writing file new.wad.");
    });
    EXPECT_EQ(result.out, "Storing entry A from A.DRI...\nError writing file new.wad.\n");
    EXPECT_EQ(result.status, 1);

    result = run_captured(false, [](Console& console) -> int {
        console.print("Wrote 3 bytes\n");
        throw Failure("Can't find file B.DRI");
    });
    EXPECT_EQ(result.out, "Wrote 3 bytes\nCan't find file B.DRI\n");

    // The result of a line begun for one completes it.
    result = run_captured(false, [](Console& console) -> int {
        console.begin_result_line("Converting %s... ", "A.MUS");
        throw Failure("Can't convert.");
    });
    EXPECT_EQ(result.out, "Converting A.MUS... Can't convert.\n");

    // An answered prompt has ended its line.
    result = run_captured(false, [](Console& console) -> int {
        console.print("Ready? ");
        console.read_line();
        throw Failure("Stopped.");
    });
    EXPECT_EQ(result.out, "Ready? Stopped.\n");
}

TEST(ConsoleRun, QuietSilencesOnlyItsKind) {
    for (const bool quiet : {false, true}) {
        auto result = run_captured(quiet, [](Console&) -> int { throw Failure::unless_quiet("Unable to open a.wad"); });
        EXPECT_EQ(result.out, quiet ? "" : "Unable to open a.wad\n");
        EXPECT_EQ(result.status, 1);
        result = run_captured(quiet, [](Console&) -> int { throw Failure("No entries in batch file"); });
        EXPECT_EQ(result.out, "No entries in batch file\n");
        EXPECT_EQ(result.status, 1);
    }
    const auto result = run_captured(true, [](Console& console) {
        console.print("done\n");
        return 0;
    });
    EXPECT_EQ(result.out, "done\n");
    EXPECT_EQ(result.status, 0);
}

}  // namespace
