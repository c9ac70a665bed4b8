#pragma once
#include "driftpane/driftpane_export.h"
#include <stdexcept>
#include <string>

namespace host {

// Raised when an operation is used on a missing (nil) object: a rectangle,
// picture, graphics, scroller or scroll bounds that does not exist yet or any
// more. Event handlers and timer actions are shielded from it at the host
// boundary, which reports it through the logging category "driftpane" and
// keeps the application running.
class DRIFTPANE_EXPORT NilObjectException : public std::logic_error {
public:
    explicit NilObjectException(const std::string& what) : std::logic_error(what) {}  // with the message `what`
};

// Throws NilObjectException naming `what` when p is null, else returns *p.
template <class P>
auto& Deref(const P& p, const char* what) {
    if (!p) throw NilObjectException(std::string("nil object: ") + what);
    return *p;
}

// Runs f, catching every exception so that none crosses into the framework's
// event loop. Reports what was caught (see Warn) with `where` as context.
// Returns false when an exception was caught.
template <class F>
bool Guard(const char* where, F&& f) noexcept;

// Reports an exception that Guard caught (see Warn), with `where` as context.
DRIFTPANE_EXPORT void ReportException(const char* where, const char* what) noexcept;

// Writes a warning, formatted as by printf, through Qt's logging category
// "driftpane" (filter it with QT_LOGGING_RULES="driftpane.warning=false" or
// QLoggingCategory::setFilterRules). A leading "driftpane: " and a trailing
// line end are dropped: the category names the source.
DRIFTPANE_EXPORT void Warn(const char* format, ...) noexcept
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

template <class F>
bool Guard(const char* where, F&& f) noexcept {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        ReportException(where, e.what());
    } catch (...) {
        ReportException(where, "unknown exception");
    }
    return false;
}

}  // namespace host
