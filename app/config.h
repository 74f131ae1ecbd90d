// The configuration text embedded in the executable (RCDATA 101) and the values derived from it.
#pragma once

#include <d2d1.h>
#include <string>

// The whole resource as UTF-16 code units, byte-order mark included; empty when there is none.
extern std::wstring SetupConfig;

// Appearance values, derived once by LoadSetupConfig (uninstall mode later overrides some).
extern D2D1_COLOR_F PrimaryColor;
extern D2D1_COLOR_F SecondaryColor;
extern float CornerRadius;
extern float WindowWidth;
extern float WindowHeight;
extern float UninstallWindowWidth;
extern float UninstallWindowHeight;
extern bool ShadowEnabled;

// Loads SetupConfig from the executable's own resources and derives the values above. Never fails:
// a missing resource leaves the text empty, so every lookup answers its default.
void LoadSetupConfig();

// Recomputes the derived values from SetupConfig as it stands.
void DeriveAppearanceValues();

// The value of `key` in [section], or `fallback` when it is missing or empty. Searches afresh on
// every call; ConfigLookup does the same on any text.
std::wstring ConfigGet(const std::wstring& section, const std::wstring& key,
                       const std::wstring& fallback);
std::wstring ConfigLookup(const std::wstring& text, const std::wstring& section,
                          const std::wstring& key, const std::wstring& fallback);

// "#RRGGBB" (as wcstol reads it) to a colour with alpha 1, or `fallback`.
D2D1_COLOR_F ParseConfigColor(const std::wstring& value, D2D1_COLOR_F fallback);

// The leading decimal integer of `value`, as _wtoi reads it.
int ParseConfigInt(const std::wstring& value);

bool WideEquals(const std::wstring& text, const wchar_t* literal);
