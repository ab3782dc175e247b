/*
 * Wraps the SQLite C calls so that connections and prepared statements are released by their
 * owners and errors come back as values. A connection from open() makes statements through
 * prepare(); the caller binds, steps, and reads columns while a row is current. SQLite keeps the
 * last error in the connection, so lastFailure() has to be read before another call on it replaces
 * the error. Statements must be destroyed before their connection, because SQLite refuses to close
 * one that still has statements.
 */
#include "telemetry/analytics/SqliteDatabase.h"

#include <sqlite3.h>

#include <limits>

namespace {

int byteCount(qsizetype size)
{
    // Larger values are never ours; SQLite takes an int.
    return size > std::numeric_limits<int>::max() ? -1 : static_cast<int>(size);
}

} // namespace

void SqliteDatabase::Statement::Finalize::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
}

SqliteDatabase::Statement& SqliteDatabase::Statement::bind(int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, since utf8 is gone when this returns.
    sqlite3_bind_text(m_statement.get(), index, utf8.constData(), byteCount(utf8.size()), SQLITE_TRANSIENT);
    return *this;
}

SqliteDatabase::Statement& SqliteDatabase::Statement::bind(int index, const QByteArray& bytes)
{
    sqlite3_bind_blob(m_statement.get(), index, bytes.constData(), byteCount(bytes.size()), SQLITE_TRANSIENT);
    return *this;
}

SqliteDatabase::Statement& SqliteDatabase::Statement::bind(int index, double number)
{
    sqlite3_bind_double(m_statement.get(), index, number);
    return *this;
}

SqliteDatabase::Statement& SqliteDatabase::Statement::bind(int index, qint64 number)
{
    sqlite3_bind_int64(m_statement.get(), index, number);
    return *this;
}

std::optional<bool> SqliteDatabase::Statement::step()
{
    const int result = sqlite3_step(m_statement.get());
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result == SQLITE_DONE) {
        return false;
    }
    return std::nullopt;
}

void SqliteDatabase::Statement::reset()
{
    sqlite3_reset(m_statement.get());
}

QString SqliteDatabase::Statement::text(int column) const
{
    // The text is asked for before its size: the first call converts the value to UTF-8, and the
    // byte count then measures that form.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement.get(), column));
    return QString::fromUtf8(data, sqlite3_column_bytes(m_statement.get(), column));
}

QByteArray SqliteDatabase::Statement::bytes(int column) const
{
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_statement.get(), column));
    return QByteArray(data, sqlite3_column_bytes(m_statement.get(), column));
}

double SqliteDatabase::Statement::number(int column) const
{
    return sqlite3_column_double(m_statement.get(), column);
}

qint64 SqliteDatabase::Statement::integer(int column) const
{
    return sqlite3_column_int64(m_statement.get(), column);
}

std::unique_ptr<SqliteDatabase> SqliteDatabase::open(const QString& filePath, Failure* failure)
{
    sqlite3* connection = nullptr;
    const QByteArray path = filePath.isEmpty() ? QByteArray(":memory:") : filePath.toUtf8();
    const int result =
        sqlite3_open_v2(path.constData(), &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result != SQLITE_OK) {
        if (failure != nullptr) {
            *failure = {result, connection != nullptr ? QString::fromUtf8(sqlite3_errmsg(connection))
                                                      : QString::fromUtf8(sqlite3_errstr(result))};
        }
        // A failed open usually still yields a connection that has to be closed; its message is
        // copied above, before it goes.
        sqlite3_close(connection);
        return nullptr;
    }
    // Another connection (a second copy of the program) may hold the file for a moment.
    sqlite3_busy_timeout(connection, 2000);
    return std::unique_ptr<SqliteDatabase>(new SqliteDatabase(connection));
}

SqliteDatabase::~SqliteDatabase()
{
    sqlite3_close(m_connection);
}

std::optional<SqliteDatabase::Failure> SqliteDatabase::execute(const char* sql)
{
    // The statements of the text run in order up to the first that fails; outside a transaction
    // the earlier ones keep their effect.
    if (sqlite3_exec(m_connection, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        return lastFailure();
    }
    return std::nullopt;
}

std::optional<SqliteDatabase::Statement> SqliteDatabase::prepare(const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_connection, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return std::nullopt;
    }
    return Statement(statement);
}

std::optional<SqliteDatabase::Failure> SqliteDatabase::transaction(const std::function<std::optional<Failure>()>& body)
{
    // IMMEDIATE takes the write lock here, so a competing writer is met before the body has run.
    // SQLite does not nest BEGIN, so the body must not call transaction() again.
    if (std::optional<Failure> failure = execute("BEGIN IMMEDIATE")) {
        return failure;
    }
    std::optional<Failure> failure = body();
    if (!failure) {
        failure = execute("COMMIT");
    }
    if (failure) {
        // A failed COMMIT can leave the transaction open, so it is rolled back as well. The
        // failure was copied earlier, so the caller gets the original error and not one of the
        // rollback.
        execute("ROLLBACK");
    }
    return failure;
}

SqliteDatabase::Failure SqliteDatabase::lastFailure() const
{
    return {sqlite3_extended_errcode(m_connection), QString::fromUtf8(sqlite3_errmsg(m_connection))};
}
