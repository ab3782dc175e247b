#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// A thin owner of one SQLite connection and its prepared statements. Values only ever reach SQL through bound
// parameters; statement texts are constants of the caller. Failures are values: the SQLite message and code.
class SqliteDatabase final {
public:
    struct Failure final {
        int code = 0;
        QString message;
    };

    // One prepared statement; binding counts parameters from 1, columns from 0.
    class Statement final {
    public:
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;
        Statement(Statement&&) = default;
        Statement& operator=(Statement&&) = default;
        ~Statement() = default;

        Statement& bind(int index, const QString& text);
        Statement& bind(int index, const QByteArray& bytes);
        Statement& bind(int index, double number);
        Statement& bind(int index, qint64 number);
        // A row is ready (true), the statement is done (false), or it failed.
        std::optional<bool> step();
        // Ready to step again with new bindings.
        void reset();
        QString text(int column) const;
        QByteArray bytes(int column) const;
        double number(int column) const;
        qint64 integer(int column) const;

    private:
        friend class SqliteDatabase;
        struct Finalize final {
            void operator()(sqlite3_stmt* statement) const;
        };
        explicit Statement(sqlite3_stmt* statement) : m_statement(statement) {}
        std::unique_ptr<sqlite3_stmt, Finalize> m_statement;
    };

    // Opens (creating) the file, or an in-memory database for an empty path; nothing, with the reason, on failure.
    static std::unique_ptr<SqliteDatabase> open(const QString& filePath, Failure* failure);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Statements of the caller's own text, without parameters or results.
    std::optional<Failure> execute(const char* sql);
    std::optional<Statement> prepare(const char* sql);
    // Runs the body in one transaction: committed when it returns nothing, rolled back when it returns a failure.
    std::optional<Failure> transaction(const std::function<std::optional<Failure>()>& body);
    // The last error of this connection.
    Failure lastFailure() const;

private:
    explicit SqliteDatabase(sqlite3* connection) : m_connection(connection) {}
    sqlite3* m_connection;
};
