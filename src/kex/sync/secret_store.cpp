// Passwords from the desktop's secret store.
#include "kex/sync/secret_store.h"

#include <libsecret/secret.h>

#include <cstdlib>

namespace quince::kex {

// Searches by host and scheme, plus the user when the URL names one, and takes the first entry
// that gives both a text password and a non-empty account name. The outputs count only when it
// returns true.
bool SecretForServer(const DavUrl& url, std::string* user, std::string* password) {
  // Without a session bus there is no secret store, and libsecret would only say so.
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (bus == nullptr || *bus == '\0') return false;
  // Made without destroy functions, the table only borrows its strings: url must outlive it, and
  // the unref below frees none of them.
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attributes, const_cast<char*>("server"), const_cast<char*>(url.host.c_str()));
  g_hash_table_insert(attributes, const_cast<char*>("protocol"),
                      const_cast<char*>(url.scheme.c_str()));
  if (!url.user.empty())
    g_hash_table_insert(attributes, const_cast<char*>("user"), const_cast<char*>(url.user.c_str()));
  GError* error = nullptr;
  GList* found = secret_password_searchv_sync(
      SECRET_SCHEMA_COMPAT_NETWORK, attributes,
      static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr,
      &error);
  g_hash_table_unref(attributes);
  if (error != nullptr) {
    g_error_free(error);
    return false;
  }
  bool done = false;
  for (GList* at = found; at != nullptr && !done; at = at->next) {
    auto* item = static_cast<SecretRetrievable*>(at->data);
    SecretValue* value = secret_retrievable_retrieve_secret_sync(item, nullptr, nullptr);
    if (value == nullptr) continue;
    const gchar* text = secret_value_get_text(value);
    if (text != nullptr) {
      GHashTable* own = secret_retrievable_get_attributes(item);
      const auto* name = static_cast<const char*>(g_hash_table_lookup(own, "user"));
      *user = name != nullptr ? name : url.user;
      *password = text;
      g_hash_table_unref(own);
      // With no user attribute on the entry and none in the URL, the account is still empty, so
      // the loop tries the next entry.
      done = !user->empty();
    }
    secret_value_unref(value);
  }
  // Releases each item along with the list; no match is a null list, which is fine here.
  g_list_free_full(found, g_object_unref);
  return done;
}

}  // namespace quince::kex
