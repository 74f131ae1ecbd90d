#include <cstdlib>

// A GUI program has no console to print the name of an uncaught exception to, so the quiet
// handler loses nothing; taking it keeps the runtime's name demangler out of the executable.
// Only the shipped executables link this file: test programs keep the verbose handler.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}

// The program catches no exception, so the library's throws end in the handler above anyway.
// Ending them here keeps out what building the exception objects needs: the runtime's
// copy-on-write strings and message formatting (about 30 KB in each executable).
namespace std {
void __throw_bad_alloc() { std::abort(); }
void __throw_bad_array_new_length() { std::abort(); }
void __throw_bad_function_call() { std::abort(); }
void __throw_invalid_argument(const char*) { std::abort(); }
void __throw_length_error(const char*) { std::abort(); }
void __throw_logic_error(const char*) { std::abort(); }
void __throw_out_of_range(const char*) { std::abort(); }
void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }
void __throw_system_error(int) { std::abort(); }
}  // namespace std
