// The process's exit codes, the ones deployment tools know; nothing else may leave the process.
#pragma once

constexpr int kExitSuccess = 0;
constexpr int kExitDiskFull = 112;            // ERROR_DISK_FULL
constexpr int kExitElevationNeeded = 740;     // ERROR_ELEVATION_REQUIRED
constexpr int kExitCancelled = 1602;          // ERROR_INSTALL_USEREXIT
constexpr int kExitFailed = 1603;             // ERROR_INSTALL_FAILURE
constexpr int kExitNothingToRemove = 1605;    // ERROR_UNKNOWN_PRODUCT
constexpr int kExitAnotherSetup = 1618;       // ERROR_INSTALL_ALREADY_RUNNING
constexpr int kExitBadCommandLine = 1639;     // ERROR_INVALID_COMMAND_LINE
constexpr int kExitProductRunning = 15618;    // ERROR_PACKAGES_IN_USE

// What the run has come to so far, when it ends without reaching its last page: 0 until then.
// Set by the failure or refusal that ends an unattended run, and by the last failure or
// refusal an interactive user saw before closing the window.
extern int ExitOutcome;

// The process's exit code: 0 when the last page (finish or done) was reached, else the
// recorded outcome, else the user cancelled.
int FinalExitCode(bool lastPageReached, int outcome);

// `code` when it is one of the codes above, else kExitFailed.
int KnownExitCode(unsigned long code);
