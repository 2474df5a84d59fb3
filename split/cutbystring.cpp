#include "split/cut.h"
#include "split/savepieces.h"
#include "split/textcutter.h"

#include "textio/textfile.h"

namespace brasvel::split
{

CutOutcome CutByString(std::string_view inputPath, std::string_view marker)
{
    if (marker.empty())
        return CutOutcome::MarkerNotFound;
    const textio::Text text = textio::LoadText(std::filesystem::path(inputPath));
    MarkerCutter cutter(text, marker);
    return SavePieces(inputPath, cutter) == 0 ? CutOutcome::MarkerNotFound : CutOutcome::Done;
}

} // namespace brasvel::split
