#include "cliprocess.h"
#include "reproductions.h"

#include <gtest/gtest.h>

namespace brasvel::test
{

std::vector<Reproduction> JoinReproductions()
{
    return {};
}

} // namespace brasvel::test
