// The desktop's secret store (the Secret Service, through libsecret) as a source of a
// server's password, for users who keep their passwords there rather than in ~/.netrc.
// Asked only when a session bus runs; the password stays in memory, for libcurl.
//
// The entry is a network password (the schema "org.gnome.keyring.NetworkPassword" that
// other programs use): server, protocol (http or https) and, when the URL names one, user.
// secret-tool stores one:
//   secret-tool store --label="Calendar" server cal.example.org protocol https user ann
//
// libsecret stays inside secret_store.cpp.
#pragma once

#include <string>

#include "kex/sync/dav_url.h"

namespace quince::kex {

// The account and password stored for the URL's server; false when no store runs or it
// holds none.
bool SecretForServer(const DavUrl& url, std::string* user, std::string* password);

}  // namespace quince::kex
