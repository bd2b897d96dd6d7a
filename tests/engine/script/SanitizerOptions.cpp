// Sanitizer settings of the script tests: an allocation too large to serve
// returns null (the engine then reports its out-of-memory error) instead of
// aborting, as it would without the sanitizer; scripts can ask for such
// sizes.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
