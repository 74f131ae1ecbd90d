// The directory the installer window proposes: where the product is already installed, so that
// the next release goes over it instead of beside it.
#pragma once

#include <string>

#include "ui/install_request.h"

// `registered` (the registration's InstallLocation), in the spelling the install button would
// give it, when the button's checks accept it with `probes`; otherwise `configuredDefault`.
std::wstring StartingInstallDir(const std::wstring& configuredDefault,
                                const std::wstring& registered, const InstallProbes& probes);

// The install button's probes of the running system that only look: a directory counts as
// creatable when it exists as a folder (nothing is created), and no product counts as running
// (that refusal belongs to the press).
InstallProbes ExistingFolderProbes();
