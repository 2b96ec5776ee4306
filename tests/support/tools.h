// Finding the real tools the tests run as peers and clients (paint programs,
// sound tools, node builders, engines, DeuTex): a test without its tool is
// skipped with the reason, and on CI (CI set), where every tool is
// installed, it fails.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Whether the shell command succeeds, its output discarded.
bool command_works(const std::string& command);

// Requires the tool that the shell command `check` finds (e.g.
// "test -x /usr/bin/sox"); `what` names it, `package` is its Debian package.
#define REQUIRE_TOOL(check, what, package)                                                      \
    do {                                                                                        \
        if (!command_works(check)) {                                                            \
            if (std::getenv("CI")) FAIL() << what << " is missing on CI";                       \
            GTEST_SKIP() << what << " is not installed (Debian package " << package << ")";     \
        }                                                                                       \
    } while (0)

#define REQUIRE_PIL() REQUIRE_TOOL("/usr/bin/python3 -c 'import PIL.Image'", "PIL", "python3-pil")
