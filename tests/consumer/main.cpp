#include <cstdio>

#include "geometry/doublerect.h"
#include "host/int32.h"

int main() {
    Vantry::DoubleRect r(0.5, 0.5, 10, 10);
    host::Rect px = r.Rect();
    if (px.Width != 11 || host::Int32(-2.7) != -2) return 1;
    std::puts("ok");
    return 0;
}
