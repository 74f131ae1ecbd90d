// The uninstaller's pages, dispatching on UninstallPage.
#pragma once

void DrawUninstallPage();
