#pragma once

// Whether the transcript scanners' wide paths may run: the processor has the
// instructions and the C library lets its own string functions use them. On
// glibc that is its view of the processor, which its tunables narrow
// (GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2 holds back its functions and these
// paths alike); elsewhere the processor's own report.

#if defined(__x86_64__)
#if __has_include(<sys/platform/x86.h>)
// glibc's header is written in C: its _Bool is C++'s bool.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#endif

namespace kestrovan {

// AVX2, and BMI1 when `bitManipulation`. glibc names its view
// CPU_FEATURE_ACTIVE from 2.33 on and CPU_FEATURE_USABLE in 2.32, whose
// header has no CPU_FEATURE_ACTIVE; without either, the processor's report.
inline bool wideInstructionsActive(bool bitManipulation = false) {
#if defined(CPU_FEATURE_ACTIVE)
    return CPU_FEATURE_ACTIVE(AVX2) && (!bitManipulation || CPU_FEATURE_ACTIVE(BMI1));
#elif defined(CPU_FEATURE_USABLE)
    return CPU_FEATURE_USABLE(AVX2) && (!bitManipulation || CPU_FEATURE_USABLE(BMI1));
#else
    return __builtin_cpu_supports("avx2") && (!bitManipulation || __builtin_cpu_supports("bmi"));
#endif
}

}  // namespace kestrovan
#endif
