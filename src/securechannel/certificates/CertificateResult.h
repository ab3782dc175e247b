/*
 * Holds either the value or the error that stopped the operation. The implicit constructors let a
 * function return either one directly. Callers test the result first, because the accessors
 * dereference an optional without checking it.
 */
#pragma once

#include "securechannel/certificates/CertificateError.h"

#include <optional>

// The value of a certificate operation, or the error that stopped it.
template <typename T> class CertificateResult final {
public:
    CertificateResult(T value) : m_value(std::move(value)) {}                // NOLINT(google-explicit-constructor)
    CertificateResult(CertificateError error) : m_error(std::move(error)) {} // NOLINT(google-explicit-constructor)

    explicit operator bool() const { return m_value.has_value(); }
    const T& value() const { return *m_value; }
    T& value() { return *m_value; }
    const T* operator->() const { return &*m_value; }
    T* operator->() { return &*m_value; }
    // Moves the value out but leaves the optional engaged, so the result still tests true
    // afterwards.
    T take() { return std::move(*m_value); }
    const CertificateError& error() const { return *m_error; }

private:
    std::optional<T> m_value;
    std::optional<CertificateError> m_error;
};
