#pragma once

struct Breadcrumb;
struct SentryEvent;

// What the log handler and the breadcrumb buffer need of the crash-report client. Callable from any thread; the
// client serialises its own state.
class CrashReportClient {
public:
    virtual ~CrashReportClient() = default;

    // True once the client has been started.
    virtual bool isEnabled() const = 0;
    // Kept for the client's later reports.
    virtual void addBreadcrumb(const Breadcrumb& breadcrumb) = 0;
    virtual void captureEvent(const SentryEvent& event) = 0;
};
