// Reporting of exceptions caught at the host boundary, and warnings, through
// Qt's logging category "driftpane".
#include "host/errors.h"

#include <QLoggingCategory>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

Q_LOGGING_CATEGORY(lcDriftpane, "driftpane", QtWarningMsg)

namespace host {

namespace {

// Appends s with line breaks turned into spaces, so that the report stays
// on one line.
void AppendOneLine(std::string& line, const char* s) {
    for (; *s; ++s) line.push_back(*s == '\n' || *s == '\r' ? ' ' : *s);
}

void Log(const std::string& message) {
    qCWarning(lcDriftpane, "%s", message.c_str());
}

}  // namespace

void ReportException(const char* where, const char* what) noexcept {
    if (!where) where = "?";
    if (!what) what = "unknown exception";
    try {
        std::string line;
        AppendOneLine(line, where);
        line += ": ";
        AppendOneLine(line, what);
        Log(line);
    } catch (...) {
        // Out of memory: write the parts as they are, without allocating.
        std::fputs("driftpane: ", stderr);
        std::fputs(where, stderr);
        std::fputs(": ", stderr);
        std::fputs(what, stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
}

void Warn(const char* format, ...) noexcept {
    if (!format) return;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    const char* text = buffer;
    if (std::strncmp(text, "driftpane: ", 11) == 0) text += 11;
    std::size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r')) --n;
    try {
        Log(std::string(text, n));
    } catch (...) {
        std::fwrite(text, 1, n, stderr);
        std::fputc('\n', stderr);
    }
}

}  // namespace host
