#pragma once

#include "fuzz/fuzz_checks.h"

#include <cstdio>
#include <cstdlib>

namespace tollvex::fuzz {

// A broken promise is a crash to libFuzzer, so the input is kept as an artifact.
inline int RunCheck(Finding (*check)(Bytes), const std::uint8_t* data, std::size_t size)
{
    if (const Finding finding = check(Bytes(data, size))) {
        std::fprintf(stderr, "FUZZ CHECK FAILED: %s\n", finding->c_str());
        std::abort();
    }
    return 0;
}

} // namespace tollvex::fuzz
