// Reporting of exceptions caught at the host boundary.
#include "host/errors.h"

#include <cstdio>
#include <string>

namespace host {

namespace {
// Appends s with line breaks turned into spaces, so that the report stays
// on one line.
void AppendOneLine(std::string& line, const char* s) {
    for (; *s; ++s) line.push_back(*s == '\n' || *s == '\r' ? ' ' : *s);
}
}  // namespace

void ReportException(const char* where, const char* what) noexcept {
    if (!where) where = "?";
    if (!what) what = "unknown exception";
    try {
        std::string line = "driftpane: ";
        AppendOneLine(line, where);
        line += ": ";
        AppendOneLine(line, what);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stderr);
    } catch (...) {
        // Out of memory: write the parts as they are, without allocating.
        std::fputs("driftpane: ", stderr);
        std::fputs(where, stderr);
        std::fputs(": ", stderr);
        std::fputs(what, stderr);
        std::fputc('\n', stderr);
    }
    std::fflush(stderr);
}

}  // namespace host
