#pragma once
// The command line shared by the desktop window and the headless driver.
#include <string>
#include <vector>

#include "engine/app/HostOptions.h"

namespace tw {

enum class CommandLineResult { Run, Help, Error };

// Fills `options` from the arguments (without the program name). On Error, `error` says
// what was wrong in one line.
CommandLineResult parseCommandLine(const std::vector<std::string>& args, HostOptions& options,
                                   std::string& error);
const char* commandLineUsage();

}  // namespace tw
