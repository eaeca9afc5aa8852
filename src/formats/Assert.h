#pragma once
// The project's assert: on in every build, NDEBUG or not, for programmers' mistakes. It prints the
// condition, what to fix, file and line on stderr, then aborts. It lives in the lowest layer so the
// GUI library and the engine share it. Keep it off per-pixel and per-vertex paths.

namespace Assert {

// Prints the failed condition with its message and where it failed, then aborts.
[[noreturn]] void Fail(const char* condition, const char* fix, const char* file, int line);

}  // namespace Assert

#define KESTRUNE_ASSERT(condition, fix) \
    ((condition) ? static_cast<void>(0) : ::Assert::Fail(#condition, fix, __FILE__, __LINE__))
