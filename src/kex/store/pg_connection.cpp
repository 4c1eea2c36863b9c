// The connection to the note server over libpq.
//
// Layout: rows; connecting (first and again); running statements; streaming; notices.
//
// Every statement goes through the extended protocol with its values as parameters: the
// store's statements are prepared by name once per connection, fixed ones run unnamed.
// Results come back in binary form, so a 480-byte record arrives as its bytes.
#include "kex/store/pg_connection.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quince::kex {
namespace {

using Clock = std::chrono::steady_clock;

// A connection made again waits this long after a failed attempt, twice as long after the
// next failure, and so on up to the longest wait.
constexpr std::chrono::milliseconds kFirstRetry{250};
constexpr std::chrono::milliseconds kLongestRetry{5000};

// A lost server must not hold a service for the minutes TCP would wait.
constexpr const char* kConnectTimeoutSeconds = "10";

std::string FirstLine(const char* text) {
  if (text == nullptr) return {};
  std::string line(text);
  const std::size_t end = line.find('\n');
  if (end != std::string::npos) line.erase(end);
  return line;
}

std::uint64_t BigEndian(const char* bytes, int length) {
  std::uint64_t value = 0;
  for (int i = 0; i < length; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

}  // namespace

// --- rows

PgRows::PgRows(pg_result* result) : result_(result) {}
PgRows::~PgRows() {
  if (result_ != nullptr) PQclear(result_);
}
PgRows::PgRows(PgRows&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
PgRows& PgRows::operator=(PgRows&& other) noexcept {
  if (this != &other) {
    if (result_ != nullptr) PQclear(result_);
    result_ = other.result_;
    other.result_ = nullptr;
  }
  return *this;
}

int PgRows::Count() const { return result_ != nullptr ? PQntuples(result_) : 0; }

bool PgRows::IsNull(int row, int column) const {
  return result_ == nullptr || PQgetisnull(result_, row, column) != 0;
}

std::int64_t PgRows::Number(int row, int column) const {
  if (IsNull(row, column)) return 0;
  const int length = PQgetlength(result_, row, column);
  const std::uint64_t raw = BigEndian(PQgetvalue(result_, row, column), length);
  switch (length) {
    case 2:
      return static_cast<std::int16_t>(raw);
    case 4:
      return static_cast<std::int32_t>(raw);
    case 8:
      return static_cast<std::int64_t>(raw);
    default:
      return 0;
  }
}

std::string_view PgRows::Bytes(int row, int column) const {
  if (IsNull(row, column)) return {};
  return std::string_view(PQgetvalue(result_, row, column),
                          static_cast<std::size_t>(PQgetlength(result_, row, column)));
}

std::int64_t PgRows::Affected() const {
  if (result_ == nullptr) return 0;
  const char* tuples = PQcmdTuples(result_);
  return tuples != nullptr && *tuples != '\0' ? std::strtoll(tuples, nullptr, 10) : 0;
}

// --- connecting

PgConnection::PgConnection() = default;
PgConnection::~PgConnection() { Close(); }

void PgConnection::Close() {
  if (conn_ != nullptr) PQfinish(conn_);
  conn_ = nullptr;
  prepared_.clear();
}

namespace {

// Opens a connection: our defaults first, then the URI (whose fields override them), and
// libpq fills the rest from its environment, service file and password file.
pg_conn* ConnectTo(const std::string& uri, const char* application) {
  std::vector<const char*> keys;
  std::vector<const char*> values;
  if (std::getenv("PGCONNECT_TIMEOUT") == nullptr) {
    keys.push_back("connect_timeout");
    values.push_back(kConnectTimeoutSeconds);
  }
  // A server that vanished from the network is noticed within a minute or so.
  for (const auto& [key, value] :
       {std::pair{"keepalives_idle", "30"}, std::pair{"keepalives_interval", "10"},
        std::pair{"keepalives_count", "3"}}) {
    keys.push_back(key);
    values.push_back(value);
  }
  keys.push_back("fallback_application_name");
  values.push_back(application);
  if (!uri.empty()) {
    keys.push_back("dbname");
    values.push_back(uri.c_str());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  return PQconnectdbParams(keys.data(), values.data(), 1);
}

}  // namespace

namespace {

// The server's warnings go to stderr behind the program's name; its notices ("already
// exists, skipping") are of no use to a user.
void ShowWarning(void* program, const pg_result* result) {
  const char* severity = PQresultErrorField(result, PG_DIAG_SEVERITY_NONLOCALIZED);
  const char* text = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
  if (severity == nullptr || text == nullptr || std::strcmp(severity, "WARNING") != 0) return;
  std::fprintf(stderr, "%s: warning: %s\n", static_cast<const char*>(program), text);
}

}  // namespace

int PgConnection::Connect(const std::string& uri, const char* application) {
  Close();
  uri_ = uri;
  application_ = application;
  conn_ = ConnectTo(uri_, application_);
  if (conn_ == nullptr) {
    error_ = "out of memory for a connection to the note server";
    return kPgFailed;
  }
  if (PQstatus(conn_) != CONNECTION_OK) {
    error_ = "cannot connect to " + Describe() + ": " + FirstLine(PQerrorMessage(conn_));
    Close();
    return kPgFailed;
  }
  PQsetNoticeReceiver(conn_, ShowWarning, const_cast<char*>(application_));
  delay_ = std::chrono::milliseconds(0);
  return kPgOk;
}

std::string PgConnection::Describe() const {
  if (conn_ == nullptr) return "the note server";
  const char* host = PQhost(conn_);
  const char* port = PQport(conn_);
  const char* db = PQdb(conn_);
  const char* user = PQuser(conn_);
  std::string text = "the note server";
  if (db != nullptr && *db != '\0')
    text += std::string(" (database ") + db;
  else
    text += " (";
  if (host != nullptr && *host != '\0') {
    text += std::string(" on ") + host;
    if (port != nullptr && *port != '\0') text += std::string(" port ") + port;
  }
  if (user != nullptr && *user != '\0') text += std::string(" as ") + user;
  return text + ")";
}

std::string PgConnection::User() const {
  const char* user = conn_ != nullptr ? PQuser(conn_) : nullptr;
  return user != nullptr ? user : "";
}

void PgConnection::NoteLostConnection() {
  if (conn_ != nullptr && PQstatus(conn_) == CONNECTION_BAD) {
    Close();
    nextAttempt_ = Clock::now();
    delay_ = std::chrono::milliseconds(0);
  }
}

bool PgConnection::Usable(bool mayReconnect) {
  if (conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK) return true;
  NoteLostConnection();
  if (!mayReconnect) {
    error_ =
        "the connection to the note server was lost inside a transaction; nothing of it "
        "was stored";
    return false;
  }
  const auto now = Clock::now();
  if (now < nextAttempt_) {
    error_ = unreachable_;
    return false;
  }
  conn_ = ConnectTo(uri_, application_);
  if (conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK) {
    PQsetNoticeReceiver(conn_, ShowWarning, const_cast<char*>(application_));
    delay_ = std::chrono::milliseconds(0);
    reconnected_ = true;
    return true;
  }
  unreachable_ = "cannot connect to " + Describe() + ": " +
                 (conn_ != nullptr ? FirstLine(PQerrorMessage(conn_)) : "out of memory");
  error_ = unreachable_;
  Close();
  delay_ = std::clamp(delay_ * 2, kFirstRetry, kLongestRetry);
  nextAttempt_ = now + delay_;
  return false;
}

bool PgConnection::Reconnected() {
  const bool was = reconnected_;
  reconnected_ = false;
  return was;
}

// --- running statements

int PgConnection::Outcome(pg_result* result) {
  const ExecStatusType status = PQresultStatus(result);
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_SINGLE_TUPLE)
    return kPgOk;
  // The server's own words without its "ERROR:" in front; libpq's when the server said none.
  const char* primary =
      result != nullptr ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  error_ = FirstLine(primary != nullptr ? primary : PQerrorMessage(conn_));
  NoteLostConnection();
  const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  const std::string code = state != nullptr ? state : "";
  if (code == "42501") return kPgNotAllowed;  // insufficient privilege, row policies
  if (code == "40001" || code == "40P01" || code == "55P03") return kPgBusy;
  if (code == "42P01" || code == "3F000" || code == "42883") return kPgUndefined;
  return kPgFailed;
}

int PgConnection::Prepare(const PgStatement& statement) {
  if (std::find(prepared_.begin(), prepared_.end(), statement.name) != prepared_.end())
    return kPgOk;
  pg_result* made = PQprepare(conn_, statement.name, statement.sql, 0, nullptr);
  const int outcome = Outcome(made);
  PQclear(made);
  if (outcome == kPgOk) prepared_.emplace_back(statement.name);
  return outcome;
}

namespace {

struct Parameters {
  std::vector<const char*> values;
  std::vector<int> lengths;
  std::vector<int> formats;

  explicit Parameters(const std::vector<PgValue>& given) {
    for (const PgValue& value : given) {
      values.push_back(value.binary ? static_cast<const char*>(value.bytes) : value.text.c_str());
      lengths.push_back(value.binary ? static_cast<int>(value.size) : 0);
      formats.push_back(value.binary ? 1 : 0);
    }
  }
  int Count() const { return static_cast<int>(values.size()); }
};

}  // namespace

int PgConnection::Run(const PgStatement& statement, const std::vector<PgValue>& values,
                      PgRows* rows) {
  if (conn_ == nullptr) return error_ = "not connected to the note server", kPgFailed;
  if (int outcome = Prepare(statement); outcome != kPgOk) return outcome;
  const Parameters parameters(values);
  pg_result* result =
      PQexecPrepared(conn_, statement.name, parameters.Count(), parameters.values.data(),
                     parameters.lengths.data(), parameters.formats.data(), 1);
  const int outcome = Outcome(result);
  if (outcome == kPgOk && rows != nullptr)
    *rows = PgRows(result);
  else
    PQclear(result);
  return outcome;
}

int PgConnection::RunFixed(const char* sql, PgRows* rows) {
  if (conn_ == nullptr) return error_ = "not connected to the note server", kPgFailed;
  pg_result* result = PQexecParams(conn_, sql, 0, nullptr, nullptr, nullptr, nullptr, 1);
  int outcome = Outcome(result);
  // A COMMIT of a transaction that failed on the way is answered with ROLLBACK.
  if (outcome == kPgOk && std::strcmp(sql, "COMMIT") == 0 &&
      std::strcmp(PQcmdStatus(result), "ROLLBACK") == 0) {
    error_ = "the transaction failed and was rolled back";
    outcome = kPgFailed;
  }
  if (outcome == kPgOk && rows != nullptr)
    *rows = PgRows(result);
  else
    PQclear(result);
  return outcome;
}

// --- streaming

int PgConnection::Stream(const PgStatement& statement, const std::vector<PgValue>& values,
                         const std::function<bool(std::string_view)>& take) {
  if (conn_ == nullptr) return error_ = "not connected to the note server", kPgFailed;
  if (int outcome = Prepare(statement); outcome != kPgOk) return outcome;
  const Parameters parameters(values);
  if (PQsendQueryPrepared(conn_, statement.name, parameters.Count(), parameters.values.data(),
                          parameters.lengths.data(), parameters.formats.data(), 1) == 0) {
    error_ = FirstLine(PQerrorMessage(conn_));
    NoteLostConnection();
    return kPgFailed;
  }
  PQsetSingleRowMode(conn_);
  int outcome = kPgOk;
  bool wanted = true;
  bool cancelled = false;
  // Every result of the statement is read, whatever happens, so that the connection is
  // ready for the next one.
  while (pg_result* result = PQgetResult(conn_)) {
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_SINGLE_TUPLE) {
      if (wanted && outcome == kPgOk) {
        wanted = take(std::string_view(PQgetvalue(result, 0, 0),
                                       static_cast<std::size_t>(PQgetlength(result, 0, 0))));
        if (!wanted && !cancelled) {
          // The reader has what it wants: the server need not send the rest.
          if (PGcancel* cancel = PQgetCancel(conn_)) {
            char ignored[256];
            PQcancel(cancel, ignored, sizeof ignored);
            PQfreeCancel(cancel);
          }
          cancelled = true;
        }
      }
    } else if (status != PGRES_TUPLES_OK && outcome == kPgOk) {
      // The end of a read that was cancelled on purpose is no failure.
      const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
      const bool ourCancel = cancelled && state != nullptr && std::strcmp(state, "57014") == 0;
      if (!ourCancel) outcome = Outcome(result);
    }
    PQclear(result);
    if (conn_ == nullptr) break;  // lost on the way
  }
  return outcome;
}

// --- notices

std::vector<std::string> PgConnection::TakeNotices() {
  std::vector<std::string> payloads;
  if (conn_ == nullptr) return payloads;
  if (PQconsumeInput(conn_) == 0) {
    error_ = FirstLine(PQerrorMessage(conn_));
    NoteLostConnection();
    return payloads;
  }
  while (PGnotify* notice = PQnotifies(conn_)) {
    payloads.emplace_back(notice->extra != nullptr ? notice->extra : "");
    PQfreemem(notice);
  }
  return payloads;
}

}  // namespace quince::kex
