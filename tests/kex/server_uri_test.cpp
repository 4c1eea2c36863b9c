// postgresql:// URIs: passwords found wherever libpq would find them, and masked.
#include "kex/store/server_uri.h"

#include <gtest/gtest.h>

namespace quince::kex {
namespace {

TEST(ServerUri, PasswordsAreFoundAndMasked) {
  const struct {
    const char* uri;
    bool password;
    const char* masked;
  } cases[] = {
      {"postgresql://host/db", false, "postgresql://host/db"},
      {"postgresql://ann@host/db", false, "postgresql://ann@host/db"},
      {"postgresql://ann:pw@host:5432/db", true, "postgresql://ann:****@host:5432/db"},
      {"postgres://ann:pw@/db?host=/run", true, "postgres://ann:****@/db?host=/run"},
      {"postgresql://host/db?user=ann&password=pw", true,
       "postgresql://host/db?user=ann&password=****"},
      {"postgresql://host/db?password=pw&user=ann", true,
       "postgresql://host/db?password=****&user=ann"},
      {"postgresql:///db?%70assword=pw", true, "postgresql:///db?%70assword=****"},
      {"postgresql:///db?sslpassword=pw", true, "postgresql:///db?sslpassword=****"},
      {"postgresql://a:b@h/db?password=c", true, "postgresql://a:****@h/db?password=****"},
      // A colon after the host part is a port, not a password.
      {"postgresql://host:5432/db", false, "postgresql://host:5432/db"},
      {"postgresql://host/db?passfile=/home/ann/.pgpass", false,
       "postgresql://host/db?passfile=/home/ann/.pgpass"},
      {"postgresql://ann:@host/db", false, "postgresql://ann:@host/db"},
      {"/var/lib/NOTE.KEX", false, "/var/lib/NOTE.KEX"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ServerUriHasPassword(c.uri), c.password) << c.uri;
    EXPECT_EQ(MaskServerUri(c.uri), c.masked) << c.uri;
  }
  EXPECT_TRUE(IsServerUri("postgres://x"));
  EXPECT_FALSE(IsServerUri("postgresql:/x"));
}

}  // namespace
}  // namespace quince::kex
