#pragma once
// Keeps the picture size limit changed for the scope of a test.
#include <cstdint>

#include "host/picture.h"

namespace testsupport {

class ScopedMaxBytes {
public:
    explicit ScopedMaxBytes(std::int64_t bytes) : saved_(host::Picture::MaxBytes()) {
        host::Picture::SetMaxBytes(bytes);
    }
    ~ScopedMaxBytes() { host::Picture::SetMaxBytes(saved_); }
    ScopedMaxBytes(const ScopedMaxBytes&) = delete;
    ScopedMaxBytes& operator=(const ScopedMaxBytes&) = delete;

private:
    std::int64_t saved_;
};

}  // namespace testsupport
