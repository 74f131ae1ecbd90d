// The switches of an unattended run. Whole tokens compared without regard to case, in any order;
// a value may be quoted ("/DIR="C:\a b""), and "/D=" takes the rest of the line unquoted.
#pragma once

#include <string>

enum class SetupUi {
  kInteractive,
  kProgressOnly,  // /SILENT: the progress and last pages, no input, closes by itself
  kNone,          // /S, /VERYSILENT: no window at all
};

struct SetupSwitches {
  bool valid = true;  // false: a switch this role does not take, or one without its value
  bool help = false;  // /? or /HELP
  SetupUi ui = SetupUi::kInteractive;
  bool dirGiven = false;
  std::wstring dir;   // /DIR= or /D=, as given
  bool noDesktop = false;
  bool noVst3 = false;
  std::wstring log;   // /LOG=; empty: no log
  bool elevated = false;  // the uninstaller's own elevated restart
};

// Splits and judges `commandLine` (without the program name; may be null) for the installer
// (`uninstaller` false) or the uninstaller, which takes no directory or options. Both take
// /uninstall (the mode is decided elsewhere, "/UNINSTALL" leaves the installer an installer)
// and /elevated, the mark of a copy started elevated by a running setup.
SetupSwitches ParseSetupSwitches(const wchar_t* commandLine, bool uninstaller);

// The switches set for this run by the entry point.
extern SetupSwitches Switches;

// Whether this run takes no input and shows no message box.
inline bool Unattended() { return Switches.ui != SetupUi::kInteractive; }

// The usage text of /? for the given role.
const wchar_t* UsageText(bool uninstaller);
