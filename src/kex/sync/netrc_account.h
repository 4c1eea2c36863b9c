// The account that ~/.netrc gives a server, for messages alone: libcurl reads the file and
// sends the password itself; this reads only the login name and passes the password over.
#pragma once

#include <string>

namespace quince::kex {

// The netrc file libcurl reads: $HOME/.netrc.
std::string NetrcPath();

// The login of host's entry (else of the default entry); empty when there is none.
std::string NetrcLogin(const std::string& path, const std::string& host);

}  // namespace quince::kex
