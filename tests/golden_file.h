#pragma once
// An output compared with its golden file, a file of the tree reviewed once by
// eye. With POLYCONE_UPDATE_GOLDEN=1 in the environment a golden file that
// differs (or is missing) is rewritten from the output instead, so that a
// deliberate change of the output is one ctest run and a `git diff` to review.
// tests/cli/run_cli.cmake does the same for polycone-cli's standard output.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace pc::test {

inline bool UpdatingGoldenFiles() {
    const char* v = std::getenv("POLYCONE_UPDATE_GOLDEN");
    return v && std::string(v) == "1";
}

inline void ExpectSameAsGolden(const std::string& actual, const std::filesystem::path& golden) {
    std::ifstream in(golden, std::ios::binary);
    const bool found = static_cast<bool>(in);
    std::stringstream want;
    if (found) want << in.rdbuf();
    if (found && want.str() == actual) return;
    if (UpdatingGoldenFiles()) {
        std::ofstream out(golden, std::ios::binary | std::ios::trunc);
        out << actual;
        out.close();
        if (!out)
            ADD_FAILURE() << "could not rewrite " << golden;
        else
            std::cerr << "updated " << golden.string() << "\n";
        return;
    }
    ASSERT_TRUE(found) << "missing " << golden << " (POLYCONE_UPDATE_GOLDEN=1 writes it)";
    EXPECT_EQ(actual, want.str()) << "differs from " << golden
                                  << " (POLYCONE_UPDATE_GOLDEN=1 rewrites it)";
}

} // namespace pc::test
