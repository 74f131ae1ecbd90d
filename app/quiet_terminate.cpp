#include <cstdlib>

// A GUI program has no console to print the name of an uncaught exception to, so the quiet
// handler loses nothing; taking it keeps the runtime's name demangler out of the executable.
// Only the shipped executables link this file: test programs keep the verbose handler.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}
