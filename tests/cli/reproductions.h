#pragma once
// Runs of brasvel-cli that once lost data, read what they should not or misreported: one table of them, its
// rows kept beside the commands they concern.

#include "support/testsupport.h"

#include <functional>
#include <string>
#include <vector>

namespace brasvel::test
{

struct Reproduction {
    std::string name;
    // Signals, descriptors, pipes and permissions that only a POSIX build has.
    bool posixOnly = false;
    // Makes the files in the folder, runs the tool there and checks its answer and every file afterwards.
    std::function<void(const TempDir& dir)> check;
};

std::vector<Reproduction> JoinReproductions();
std::vector<Reproduction> PieceSetReproductions();
std::vector<Reproduction> CommandReproductions();

} // namespace brasvel::test
