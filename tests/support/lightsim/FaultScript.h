#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

// What a test wants to go wrong, and for which requests. A rule pairs a match (the Nth request the light receives,
// or the requests of one method and path) with one fault and a number of times it applies; the first rule that
// matches a request and has uses left is spent on it.
//
// Faults come in two kinds. A status, silence or drop replaces the light's handling: the request changes nothing. The
// others (stall, reset, oversized, truncated, garbage) spoil only the answer: the light handles the request as usual,
// then answers late, cuts the connection, or sends a broken body.
struct Fault final {
    enum class Kind {
        Status,    // answer with this status; the body is the one given, else the path's current document
        Stall,     // answer only after the delay
        Silence,   // never answer; the connection stays open
        Drop,      // reset the connection at once, without a byte of answer
        Reset,     // send the head and half the body, then reset the connection
        Oversized, // answer 200 with a JSON body of exactly `size` bytes
        Truncated, // answer with the first half of the body
        Garbage,   // answer 200 with bytes that are neither JSON nor UTF-8
    };

    Kind kind = Kind::Status;
    int status = 0;
    std::optional<QByteArray> body = std::nullopt;
    std::chrono::milliseconds delay{0};
    qsizetype size = 0;

    static Fault withStatus(int status, std::optional<QByteArray> body = std::nullopt);
    static Fault stall(std::chrono::milliseconds delay);
    static Fault silence();
    static Fault drop();
    static Fault reset();
    static Fault oversized(qsizetype size);
    static Fault truncated();
    static Fault garbage();
};

struct RequestMatch final {
    std::optional<int> number; // the Nth request the light receives, counting from 1
    QByteArray method;         // empty: any method
    QString path;              // empty: any path

    static RequestMatch nth(int number);
    static RequestMatch to(const QByteArray& method, const QString& path);
    static RequestMatch any();

    bool matches(int requestNumber, const QByteArray& requestMethod, const QString& requestPath) const;
};

class FaultScript final {
public:
    static constexpr int always = -1;

    void add(const RequestMatch& match, const Fault& fault, int times = 1);
    void clear();

    // Spends and returns the fault of the first rule that matches the request, if any.
    std::optional<Fault> take(int requestNumber, const QByteArray& method, const QString& path);

private:
    struct Rule final {
        RequestMatch match;
        Fault fault;
        int remaining = 1;
    };
    QList<Rule> m_rules;
};
