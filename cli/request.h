#pragma once
// What the command line asks for, as parsed.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brasvel::cli
{

struct Request {
    std::string command; // split, merge, join, replace, convert

    // split
    std::optional<std::string> size;
    std::optional<std::int64_t> parts;
    std::optional<std::string> marker;
    bool lines = false;
    bool checksums = false;
    bool text = false;
    bool binary = false;
    bool verbose = false;
    std::optional<std::string> name;      // what pieces of standard input are named after
    std::optional<std::string> outputDir; // where the pieces go, when not beside the file
    int digits = 0;                       // piece numbers zero-padded to this many digits

    // join
    bool allowOutside = false; // pieces may lie outside the manifest's folder
    bool check = false;        // check the pieces, write nothing

    std::string file;                 // split, replace, convert; the manifest or first piece of join
    std::vector<std::string> files;   // merge
    std::string output;               // -o, empty when not given
    std::vector<std::string> markers; // merge: START END
    std::string oldString, newString; // replace

    // Every command.
    std::optional<unsigned> codePage;
    bool strict = false;
    bool progress = false;
    bool noProgress = false;
    bool quiet = false;
};

} // namespace brasvel::cli
