#pragma once
// The commands, each given what the command line asked and the sink its work reports to. Each returns the
// exit status, or throws: UsageError, WorkFailed, the platform's errors, OperationCancelled, StrictLoss.

#include "cli/request.h"
#include "cli/worksink.h"

namespace brasvel::cli
{

int RunSplit(const Request& request, WorkSink& sink);
int RunMerge(const Request& request, WorkSink& sink);
int RunJoin(const Request& request, WorkSink& sink);
int RunReplace(const Request& request, WorkSink& sink);
int RunConvert(const Request& request, WorkSink& sink);

} // namespace brasvel::cli
