// The uninstaller's pages, dispatching on UninstallPage: 0 feedback, 1 retention, 3 removal
// progress, 4 done.
#pragma once

#include <windows.h>

#include "uninstall/plugin_removal.h"

void DrawUninstallPage();

void DrawRetentionPage();
void DrawUninstallProgressPage();
void DrawUninstallDonePage();

// The removal spinner's rotation in degrees at a frame tick: half a turn per second.
float SpinnerAngle(DWORD tick);

// The progress bar is filled only above 1 %; the percentage rounds to the nearest whole.
bool RemovalBarFilled(float progress);
int RemovalPercent(float progress);

// The done page's badge scale `elapsedMs` after entry: up to 1.15 in 300 ms, back to 1.0 by
// 500 ms, both along smoothstep.
float DoneEntryScale(DWORD elapsedMs);

// The done page's line about a plug-in copy that stayed, by why it stayed; empty when it went.
const wchar_t* PluginKeptLine(PluginKept kept);
