#include "merge/plainmerge.h"

#include "platform/file.h"

namespace brasvel::merge
{

void MergePlain(const std::vector<std::filesystem::path>& files, const std::filesystem::path& output)
{
    platform::OutputFile out(output);
    for (const auto& file : files) {
        platform::InputFile in(file);
        platform::CopyBytes(in, out, in.Size());
    }
    out.Commit();
}

} // namespace brasvel::merge
