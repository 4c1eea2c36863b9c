// postgresql:// URIs as the network edition takes them with -db / --db: recognised, and
// shown in messages with any password masked.
#pragma once

#include <string>
#include <string_view>

namespace quince::kex {

// Whether text is a postgresql:// (or postgres://) URI.
bool IsServerUri(std::string_view text);

// Whether the URI carries a password (user:password@, or a password or sslpassword
// parameter, also when written with percent escapes).
bool ServerUriHasPassword(std::string_view uri);

// The URI with every password replaced by "****", for messages and logs.
std::string MaskServerUri(std::string_view uri);

// Why a URI with a password is refused on a command line (where every user of the machine
// can read it), with the URI masked.
std::string PasswordRefusal(std::string_view uri);

}  // namespace quince::kex
