// The installer's inputs: command-line switches, response files (with Include= nesting)
// and INSTALL.CFG.
#pragma once

#include <string>
#include <vector>

#include "install/install_state.h"

namespace quince {

// Reads the switches. Any recognised switch turns unattended mode on; an argument that
// matches none is remembered as the invalid argument.
void ParseCommandLine(const std::vector<std::string>& arguments, InstallOptions* options);

// Removes the white space before the first "=" and the white space right after it.
void NormaliseResponseLine(std::string* line);

// Reads a response file into the options at nesting `depth` (0 for a file named on the
// command line). A line that matches no key (or whose include failed) becomes the
// invalid response-file line. 0, the open or read error, or -1 when nested too deep.
int ReadResponseFile(const std::string& name, int depth, InstallOptions* options);

// Reads INSTALL.CFG of the installer's directory into the product configuration.
// 0 or the open error (the defaults then stay).
int ReadProductConfig(const std::string& installerDirectory, ProductConfig* config);

// A decimal number as INSTALL.CFG holds it: leading white space, an optional sign,
// digits up to the first other character; 0 without digits.
long ConfigNumber(const std::string& text);

}  // namespace quince
