// One connection to the workgroup's note server through libpq: statements prepared once
// per connection and run with their values as parameters, rows read in binary, a read
// streamed row by row, change notices, and a connection that was lost made again, at
// growing intervals, once the server is back.
//
// Where the server is comes from libpq alone (a postgresql:// URI, or PGHOST, PGPORT,
// PGDATABASE, PGUSER, PGSERVICE, ~/.pgpass); a password never passes through this code.
// libpq stays inside pg_connection.cpp.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace quince::kex {

// A statement of the store: a name unique in the store and its text with $1, $2 ...
struct PgStatement {
  const char* name;
  const char* sql;
};

// One value for a parameter: text (numbers are sent in their decimal form), or bytes.
struct PgValue {
  std::string text;
  const void* bytes = nullptr;
  std::size_t size = 0;
  bool binary = false;

  static PgValue Number(std::int64_t value) { return PgValue{std::to_string(value)}; }
  static PgValue Text(std::string value) { return PgValue{std::move(value)}; }
  static PgValue Flag(bool value) { return PgValue{value ? "t" : "f"}; }
  static PgValue Bytes(const void* data, std::size_t length) {
    PgValue value;
    value.bytes = data;
    value.size = length;
    value.binary = true;
    return value;
  }
};

// The rows of a statement, in binary form.
class PgRows {
 public:
  PgRows() = default;
  explicit PgRows(pg_result* result);
  ~PgRows();
  PgRows(PgRows&& other) noexcept;
  PgRows& operator=(PgRows&& other) noexcept;
  PgRows(const PgRows&) = delete;
  PgRows& operator=(const PgRows&) = delete;

  int Count() const;
  bool IsNull(int row, int column) const;
  // A smallint, integer or bigint column; 0 for NULL.
  std::int64_t Number(int row, int column) const;
  // A bytea or text column as it is stored.
  std::string_view Bytes(int row, int column) const;
  // The command's row count (INSERT, UPDATE, DELETE).
  std::int64_t Affected() const;

 private:
  pg_result* result_ = nullptr;
};

// The store's codes for what a statement did (the values of StoreCode).
enum PgOutcome : int {
  kPgOk = 0,
  kPgFailed = 2,      // the statement failed, or the server cannot be reached
  kPgNotAllowed = 3,  // the server's rights or row policies refused it
  kPgBusy = 4,        // a lock or serialisation conflict
  kPgUndefined = 5,   // a table or schema that does not exist
};

class PgConnection {
 public:
  PgConnection();
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  // Connects to the server the URI names (empty: libpq's environment). On failure the
  // error says why. application is the name the server shows for the connection.
  int Connect(const std::string& uri, const char* application);
  void Close();
  bool IsOpen() const { return conn_ != nullptr; }

  // Whether the connection works, making it again when it was lost, it may be made
  // (mayReconnect), and the wait since the last attempt is over. A connection made again
  // has lost its prepared statements and its LISTEN; Reconnected() tells once.
  bool Usable(bool mayReconnect);
  bool Reconnected();

  // Runs a statement (prepared on the first run on this connection) with its values.
  int Run(const PgStatement& statement, const std::vector<PgValue>& values, PgRows* rows);
  // Hands the first column of every row to take as it arrives, until take returns false
  // (the rest of the read is cancelled).
  int Stream(const PgStatement& statement, const std::vector<PgValue>& values,
             const std::function<bool(std::string_view)>& take);
  // A fixed statement without values (a transaction's start and end, schema statements).
  int RunFixed(const char* sql, PgRows* rows = nullptr);

  // Change notices received since the last call: their payloads.
  std::vector<std::string> TakeNotices();

  // The last failure, one line.
  const std::string& Error() const { return error_; }
  // Where the connection goes, for messages: database, host and user, never a password.
  std::string Describe() const;
  // The database role the connection logs in as.
  std::string User() const;

 private:
  int Prepare(const PgStatement& statement);
  int Outcome(pg_result* result);
  void NoteLostConnection();

  pg_conn* conn_ = nullptr;
  std::string uri_;
  const char* application_ = "quince";
  std::vector<std::string> prepared_;
  std::string error_;
  std::string unreachable_;  // why the last attempt to connect again failed
  bool reconnected_ = false;
  std::chrono::steady_clock::time_point nextAttempt_{};
  std::chrono::milliseconds delay_{0};
};

}  // namespace quince::kex
