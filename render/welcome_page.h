// The installer's first screen: picture, name, slogan, install button, agreement row.
#pragma once

#include "render/gradient_button.h"

#include <string>

// The install button's light band.
extern ButtonShine InstallShine;

// Draws the page and writes InstallButtonRect, AgreeCheckRect, LicenseLinkRect and
// CustomToggleRect.
void DrawWelcomePage();

// The version in the top-left corner (also on the progress and finish pages).
void DrawVersionLabel();

// "V" + version, cut just before the third "." of the combined text.
std::wstring VersionLabelText(const std::wstring& version);
