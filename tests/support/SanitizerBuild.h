#pragma once

// Which sanitizer instruments this build. The test support code replaces C library functions
// (the allocator, the lock functions), and the sanitizers' runtimes own some of those
// themselves: the replacements have to know when to stand aside.

#if defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define TAMSEL_ADDRESS_SANITIZER 1
 #endif
 #if __has_feature(thread_sanitizer)
  #define TAMSEL_THREAD_SANITIZER 1
 #endif
#endif

#if defined(__SANITIZE_ADDRESS__) && ! defined(TAMSEL_ADDRESS_SANITIZER)
 #define TAMSEL_ADDRESS_SANITIZER 1
#endif

#if defined(__SANITIZE_THREAD__) && ! defined(TAMSEL_THREAD_SANITIZER)
 #define TAMSEL_THREAD_SANITIZER 1
#endif

#ifndef TAMSEL_ADDRESS_SANITIZER
 #define TAMSEL_ADDRESS_SANITIZER 0
#endif

#ifndef TAMSEL_THREAD_SANITIZER
 #define TAMSEL_THREAD_SANITIZER 0
#endif
