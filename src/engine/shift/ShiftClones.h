#pragma once
// The shifters' hot loops are built twice (AVX2 and plain) and picked at load time.
// ThreadSanitizer cannot run that picker (it runs before the sanitizer is set up): one plain
// build there.
#if defined(__SANITIZE_THREAD__)
#define SONAVEL_SHIFT_CLONES
#else
#define SONAVEL_SHIFT_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
