// brasvel-cli: starts the command line and returns its exit status.
#include "cli/commandline.h"

int main(int argc, char* argv[])
{
    return brasvel::cli::RunCommandLine(argc, argv);
}
