/*
 * Runs every row from the three reproduction lists as its own parameterized test, each in a fresh
 * temporary folder that is passed to the row's check. Rows marked posixOnly are skipped on the
 * other build. Each test is named after its row, with every character that is not a letter or
 * digit turned into an underscore, because parameter names in a test name may hold only those.
 */
#include "cliprocess.h"
#include "reproductions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace
{
using namespace brasvel::test;

std::vector<Reproduction> AllReproductions()
{
    std::vector<Reproduction> rows;
    // The rows keep the order of the lists: join first, then piece sets, then commands.
    for (auto part : {JoinReproductions, PieceSetReproductions, CommandReproductions}) {
        std::vector<Reproduction> more = part();
        rows.insert(rows.end(), more.begin(), more.end());
    }
    return rows;
}

class Reproductions : public testing::TestWithParam<Reproduction>
{
};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Reproductions);

TEST_P(Reproductions, NothingLost)
{
    const Reproduction& row = GetParam();
    if (row.posixOnly && RunsAnotherBuild())
        GTEST_SKIP() << "POSIX only";
    TempDir dir;
    row.check(dir);
}

INSTANTIATE_TEST_SUITE_P(Cli, Reproductions, testing::ValuesIn(AllReproductions()), [](const auto& info) {
    std::string name = info.param.name;
    std::replace_if(
        name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
    return name;
});

} // namespace
