#pragma once
// Marks a plain arithmetic loop for an extra AVX2 clone, picked at load time, on x86-64 Linux
// with GCC (the baseline build has only SSE2). Elsewhere a no-op.

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define VEXLORA_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VEXLORA_VECTOR_CLONES
#endif
