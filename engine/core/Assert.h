// HP_ASSERT(condition, message) states an invariant that only a programming error can break. Debug and
// sanitizer builds check it and stop at once with the condition, the message and the place; release builds
// compile it out, condition and all. Content and input errors are not invariants: they stay errors with
// messages that name the file and the field.
#pragma once

#if !defined(NDEBUG) || defined(HP_ASSERTS_ON)
#define HP_ASSERTS_ACTIVE 1
#else
#define HP_ASSERTS_ACTIVE 0
#endif

namespace engine::detail {
[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file, int line);
}

#if HP_ASSERTS_ACTIVE
#define HP_ASSERT(condition, message)                                                                                  \
    ((condition) ? static_cast<void>(0) : ::engine::detail::AssertFailed(#condition, message, __FILE__, __LINE__))
#else
// Unevaluated: the condition still names what it checks, so nothing it reads looks unused.
#define HP_ASSERT(condition, message) static_cast<void>(sizeof(!(condition)))
#endif
