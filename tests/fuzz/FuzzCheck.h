// The fuzz targets' oracle check: a failed condition prints what was
// expected, with a printf-style note, and aborts, so that libFuzzer keeps
// the input that caused it.
#pragma once

#include <cstdio>
#include <cstdlib>

#define CHECK(cond, ...)                                       \
    do {                                                       \
        if (!(cond)) {                                         \
            std::fprintf(stderr, "check failed: %s: ", #cond); \
            std::fprintf(stderr, __VA_ARGS__);                 \
            std::fprintf(stderr, "\n");                        \
            std::abort();                                      \
        }                                                      \
    } while (0)
